// The achievement notice: a dark box with one line of text in the top right corner.
#include "app/UnitHostNotice.h"

#include "engine/image/LuImage.h"
#include "engine/ui/LuStdPanel.h"
#include "engine/ui/LuStdText.h"

namespace {

constexpr int32_t kBoxWidth = 400;
constexpr int32_t kBoxHeight = 40;
constexpr int32_t kBoxX = 1280 - kBoxWidth - 16;
constexpr int32_t kBoxY = 16;
constexpr uint32_t kBoxColour = 0x202028;
constexpr uint32_t kTextColour = 0xFFE080;
constexpr int32_t kTextSize = 20;

}  // namespace

// A panel that hides itself when its ticks run out.
class TNoticeBox : public LuStdPanel {
public:
    void Start(int32_t ticks)
    {
        ticksLeft_ = ticks;
        Show();
    }
    bool TickEvent() override
    {
        if (ticksLeft_ > 0 && --ticksLeft_ == 0)
            Hide();
        return LuStdPanel::TickEvent();
    }

private:
    int32_t ticksLeft_ = 0;
};

TAchievementNotice::TAchievementNotice(LuStdPanel* root)
    : root_(root), background_(std::make_unique<LuImage>()), box_(std::make_unique<TNoticeBox>()),
      text_(std::make_unique<LuStdText>())
{
    if (background_->SetSize(kBoxWidth, kBoxHeight) && background_->Create())
        background_->FillRect(0, 0, kBoxWidth - 1, kBoxHeight - 1, kBoxColour);
    box_->SetPosition(kBoxX, kBoxY);
    box_->SetSize(kBoxWidth, kBoxHeight);
    box_->SetImage(background_.get());
    box_->Hide();
    text_->SetPosition(0, (kBoxHeight - kTextSize) / 2);
    text_->SetSize(kBoxWidth, kTextSize);
    text_->SetFontSize(kTextSize);
    text_->SetColour(kTextColour);
    text_->SetCentering(true);
    text_->SetAntiAlias(true);
    box_->AddChildPanel(text_.get());
}

TAchievementNotice::~TAchievementNotice()
{
    if (root_)
        root_->RemoveChildPanel(box_.get());
    box_->RemoveChildPanel(text_.get());
}

void TAchievementNotice::Show(const std::string& text)
{
    if (!root_)
        return;
    // Added again so it is the last child, drawn over the screen's own panels.
    root_->RemoveChildPanel(box_.get());
    root_->AddChildPanel(box_.get());
    box_->Activate();
    text_->Activate();
    text_->SetText(LuStrA(text.c_str()));
    if (!text_->IsBuilt())
        text_->Build();
    text_->Render();
    box_->Start(kShownTicks);
}

bool TAchievementNotice::Shown() const
{
    return box_->IsShown();
}
