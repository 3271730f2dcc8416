// The sub-windows: panels from the "SubWinUnit" form, the message and novel windows, drawing and
// the mouse events they report.
#include "adventure/TSubWinUnit.h"

#include "engine/base/LuCBFunc.h"
#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"
#include "engine/image/TFontBuf.h"
#include "engine/ui/LuPanelLoad.h"
#include "os/OsDebug.h"

#include <algorithm>

namespace {

// The panels made from the form, stored under these names. P() finds them by name, and the
// windows' code depends on every name used elsewhere being listed here.
const char* const kPanels[] = {"MesWin",  "MesBack", "MesText",  "MesRain", "MesFrame", "NovelWin", "NovelText",
                               "LogWin",  "LogText", "LogBar",   "DateWin", "Month1",   "Month2",   "DateSep",
                               "Day1",    "Day2",    "Week",     "TimeWin", "Hour1",    "Hour2",    "TimeSep",
                               "Min1",    "Min2",    "SelWin",   "SelCur",  "SelText",  "MenuWin",  "PlaceWin",
                               "InfoWin"};
// These are created as buttons. B() casts without checking, so it is only valid for these names.
const char* const kButtons[] = {"MesLook",  "MesAuto",  "MesSkip",  "MesWait",  "NovelWait", "LogPos",
                                "LogUp",    "LogDown",  "MenuBtn1", "MenuBtn2", "MenuBtn3",  "MenuBtn4",
                                "MenuBtn5", "MenuBtn6", "MenuBtn7", "MenuBtn8", "MenuBtn9"};
// Message and novel page sizes: 4 lines at 40 px and 16 lines at 38 px. kSteps is the number of
// counter steps an open or close animation takes.
constexpr int32_t kMesLines = 4;
constexpr int32_t kMesPitch = 40;
constexpr int32_t kNovelLines = 16;
constexpr int32_t kNovelPitch = 38;
constexpr int32_t kSteps = 5;

// Draws a piece of a panel's picture, clipped to the picture's size. Alpha above 127 counts as
// opaque and uses the mask if the panel has one. Otherwise the picture's format picks an
// alpha-aware or a plain blit. Lower alpha fades through the mask or blends, and alpha 0 or less
// draws nothing.
void DrawPicture(LuStdPanel& panel, LuBaseImage& dest, int32_t dx, int32_t dy, int32_t x, int32_t y, int32_t w,
                 int32_t h, int32_t alpha)
{
    LuBaseImage* picture = panel.Image();
    if (picture == nullptr || alpha <= 0 || w <= 0 || h <= 0)
        return;
    w = std::min(w, picture->Width() - x);
    h = std::min(h, picture->Height() - y);
    if (w <= 0 || h <= 0 || x < 0 || y < 0)
        return;
    LuBaseAlpha* mask = panel.Mask();
    if (alpha > 127) {
        if (mask != nullptr)
            dest.BlitAlpha(dx, dy, *picture, x, y, w, h, *mask);
        else if (picture->Format() == 7)
            dest.BlitImageAlpha(dx, dy, *picture, x, y, w, h);
        else
            dest.Blit(dx, dy, *picture, x, y, w, h);
    } else if (mask != nullptr) {
        dest.BlitAlphaFade(dx, dy, *picture, x, y, w, h, *mask, alpha);
    } else {
        dest.BlendInto(dx, dy, *picture, x, y, w, h, alpha);
    }
}

} // namespace

// The member order in the header matters here. font_ is built before lineFont_, and lineFont_
// before mes_, novel_ and log_, which hold a reference to it. Panels must exist before BindEvents
// looks them up.
TSubWinUnit::TSubWinUnit()
    : TStdForm("SubWinUnit"),
      font_(std::make_unique<TFontBuf>()),
      lineFont_(std::make_unique<subwin::TLineFont>(font_.get())),
      mes_(kMesLines, kMesPitch, *lineFont_),
      novel_(kNovelLines, kNovelPitch, *lineFont_),
      log_(*lineFont_)
{
    MakePanels();
    BindEvents();
}

TSubWinUnit::~TSubWinUnit() = default;

// Returns null for unknown names. Callers dereference the result, so they rely on the name being
// one that MakePanels created.
LuStdPanel* TSubWinUnit::P(const char* name) const
{
    auto it = p_.find(name);
    return it == p_.end() ? nullptr : it->second;
}

LuStdButton* TSubWinUnit::B(const char* name) const { return static_cast<LuStdButton*>(P(name)); }

// owned_ holds ownership, and p_ is only the lookup by name. LinkParents runs after every panel
// exists. The root windows start hidden until their Show call.
void TSubWinUnit::MakePanels()
{
    for (const char* name : kPanels) {
        std::unique_ptr<LuStdPanel> panel = CreatePanel(name);
        p_[name] = panel.get();
        owned_.push_back(std::move(panel));
    }
    for (const char* name : kButtons) {
        std::unique_ptr<LuStdButton> button = CreateButton(name);
        p_[name] = button.get();
        owned_.push_back(std::move(button));
    }
    std::unique_ptr<LuStdText> info = CreateText("InfoText");
    p_["InfoText"] = info.get();
    owned_.push_back(std::move(info));
    LinkParents();
    for (const char* root : {"MesWin", "MesWait", "NovelWin", "LogWin", "DateWin", "TimeWin", "SelWin", "MenuWin",
                             "PlaceWin", "InfoWin"})
        P(root)->Hide();
    // Mouse control is turned on only for SelText and off for the other three text layers.
    for (const char* name : {"MesText", "NovelText", "LogText", "SelText"})
        P(name)->SetMouseControl(name == std::string("SelText"));
}

// Size and capacity match the line masks of TSubWinText: 832 × 32 pixels and up to 88 bytes.
bool TSubWinUnit::MakeFonts()
{
    font_->SetWidth(subwin::kLineWidth);
    font_->SetHeight(subwin::kGlyphRows);
    font_->SetCapacity(subwin::kLineBytes);
    font_->SetAntiAlias(true);
    font_->SetFontSize(26);
    font_->Description().faceName = "Microsoft YaHei";
    font_->Description().charset = 136;
    return font_->Build();
}

// A font failure is only logged; text is still laid out. Panels with no picture name, and
// InfoText, are skipped. The three Attach results are combined so that each runs even after an
// earlier one fails.
bool TSubWinUnit::Start(LuFileSystem* files)
{
    files_ = files;
    if (!MakeFonts() && os::DebugEnabled())
        os::DebugOut("subwin: the text font could not be prepared; text is laid out but not drawn");
    if (files != nullptr) {
        for (auto& [name, panel] : p_) {
            if (panel->Text().IsEmpty() || name == "InfoText")
                continue;
            if (!SetPanelImageFile(*panel, panel->Text(), *files) && os::DebugEnabled())
                os::DebugOut(std::string("subwin: picture missing: ") + panel->Text().c_str());
        }
    }
    for (const char* name : {"MesWin", "NovelWin", "LogWin", "DateWin", "TimeWin", "PlaceWin", "InfoWin"})
        P(name)->SetAutoSize(false);
    bool ok = mes_.Attach(P("MesText"));
    ok = novel_.Attach(P("NovelText")) && ok;
    ok = log_.Attach(P("LogText")) && ok;
    if (CreatePanelImage(*P("SelText"), P("SelText")->Width(), P("SelText")->Height(), true)) {
        LuBaseImage* picture = P("SelText")->Image();
        picture->FillRect(0, 0, picture->Width() - 1, picture->Height() - 1, 0xFFFFFF);
        P("SelText")->SetDrawMode(1);
        P("SelText")->Mask()->Clear();
    }
    choiceMask_ = std::make_unique<LuAlpha>();
    if (!choiceMask_->SetSize(subwin::kLineWidth, subwin::kGlyphRows) || !choiceMask_->Create())
        choiceMask_.reset();
    // 25 percent gives backAlpha_ = 75 × 128 / 100 = 96, the same value as the default.
    SetTransparency(25);
    ShowDigits();
    return ok;
}

std::vector<LuDisplayPanel*> TSubWinUnit::LowerWindows()
{
    return {P("DateWin"), P("TimeWin"), P("PlaceWin"), P("InfoWin")};
}

std::vector<LuDisplayPanel*> TSubWinUnit::UpperWindows()
{
    return {P("MesWin"), P("MesWait"), P("NovelWin"), P("LogWin"), P("SelWin")};
}

LuDisplayPanel* TSubWinUnit::MenuWindow() { return P("MenuWin"); }

// Index 0 maps to "MenuBtn1" and index 8 to "MenuBtn9".
LuDisplayPanel* TSubWinUnit::MenuButton(int32_t index) const
{
    if (index < 0 || index >= kMenuButtons)
        return nullptr;
    return B(("MenuBtn" + std::to_string(index + 1)).c_str());
}

// With no callback set, the event counts as unhandled (false).
bool TSubWinUnit::Send(const EventCallback& cb, int32_t code) { return cb ? cb(code) : false; }

// For example, 0 percent gives alpha 128, drawn opaque; 100 percent gives 0, drawn not at all.
void TSubWinUnit::SetTransparency(int32_t percent)
{
    percent = std::clamp(percent, 0, 100);
    backAlpha_ = (100 - percent) * 128 / 100;
    P("MesBack")->InvalidateAll();
}

// Returns the rows hidden at both the top and bottom edges. Opening counts down from 5, so the
// band shrinks from half the height to 0; closing grows it back. For example, height 200 while
// opening at counter 3 gives 100 × 3 / 5 = 60 rows.
int32_t TSubWinUnit::Band(int32_t height, int32_t state, int32_t counter) const
{
    int32_t k = 0;
    if (state == kOpening)
        k = counter;
    else if (state == kClosing)
        k = kSteps - counter;
    return (height / 2) * k / kSteps;
}

// The requested rows [p->y, p->y + height) are cut to the visible band [g, H − g), and the
// destination moves down by the same amount. The back panel uses the transparency alpha; the frame
// is drawn at 128.
bool TSubWinUnit::DrawMesBand(const LuStdDrawParam* p, bool background)
{
    if (p->dest == nullptr || p->panel == nullptr)
        return true;
    const int32_t g = Band(p->panel->Height(), mesState_, mesCounter_);
    const int32_t top = std::max(p->y, g);
    const int32_t bottom = std::min(p->y + p->height, p->panel->Height() - g);
    if (bottom > top)
        DrawPicture(*p->panel, *p->dest, p->destX, p->destY + (top - p->y), p->x, top, p->width, bottom - top,
                    background ? backAlpha_ : 128);
    return true;
}

bool TSubWinUnit::DrawSelBand(const LuStdDrawParam* p)
{
    if (p->dest == nullptr || p->panel == nullptr)
        return true;
    const int32_t g = Band(p->panel->Height(), selState_, selCounter_);
    const int32_t top = std::max(p->y, g);
    const int32_t bottom = std::min(p->y + p->height, p->panel->Height() - g);
    if (bottom > top)
        DrawPicture(*p->panel, *p->dest, p->destX, p->destY + (top - p->y), p->x, top, p->width, bottom - top, 128);
    return true;
}

// Tints what lies under the window grey, with b in each channel; 128 means no tint. Idle gives 64.
// Opening goes from 128 at counter 5 down to 64 at 0; for example, counter 3 gives (192 − 320) / 5
// + 128 = 103. Closing goes from 64 back to 128.
bool TSubWinUnit::DrawDarken(const LuStdDrawParam* p, int32_t state, int32_t counter)
{
    if (p->dest == nullptr)
        return true;
    int32_t b = 64;
    if (state == kOpening)
        b = (counter * 64 - 320) / 5 + 128;
    else if (state == kClosing)
        b = 128 - counter * 64 / 5;
    b = std::clamp(b, 0, 128);
    if (b < 128)
        p->dest->Tint(p->destX, p->destY, p->destX + p->width - 1, p->destY + p->height - 1,
                      static_cast<uint32_t>(b) * 0x010101u);
    return true;
}

void TSubWinUnit::BindEvents()
{
    using Cb = LuStdDrawParam;
    P("MesBack")->SetDrawCallback(LuMakeCallback<bool, const Cb*>([this](const Cb* p) { return DrawMesBand(p, true); }));
    P("MesFrame")->SetDrawCallback(LuMakeCallback<bool, const Cb*>([this](const Cb* p) { return DrawMesBand(p, false); }));
    P("NovelWin")->SetDrawCallback(
        LuMakeCallback<bool, const Cb*>([this](const Cb* p) { return DrawDarken(p, novelState_, novelCounter_); }));
    P("LogWin")->SetDrawCallback(
        LuMakeCallback<bool, const Cb*>([this](const Cb* p) { return DrawDarken(p, logState_, logCounter_); }));
    P("SelWin")->SetDrawCallback(LuMakeCallback<bool, const Cb*>([this](const Cb* p) { return DrawSelBand(p); }));
    // The separator is drawn only while sepCounter_ is below 15; otherwise its area stays blank.
    P("TimeSep")->SetDrawCallback(LuMakeCallback<bool, const Cb*>([this](const Cb* p) {
        if (sepCounter_ < 15 && p->dest != nullptr)
            DrawPicture(*p->panel, *p->dest, p->destX, p->destY, p->x, p->y, p->width, p->height, 128);
        return true;
    }));

    for (const char* name : {"MesWin", "MesBack", "MesFrame"})
        P(name)->Listen(this, &TSubWinUnit::MesMouseDown);
    B("MesLook")->Listen(this, &TSubWinUnit::LookMouseDown);
    // MesLook reports mouse downs of buttons 1 and 2 itself, and its click separately as
    // kLookClick.
    B("MesLook")->Listen<TSubWinUnit, LuEvent>(LuEventType::kMouseClick, this, &TSubWinUnit::LookClick);
    B("MesAuto")->Listen<TSubWinUnit, LuEvent>(LuEventType::kMouseClick, this, &TSubWinUnit::AutoClick);
    B("MesSkip")->Listen<TSubWinUnit, LuEvent>(LuEventType::kMouseClick, this, &TSubWinUnit::SkipClick);
    P("NovelWin")->Listen(this, &TSubWinUnit::NovelMouseDown);
    P("LogWin")->Listen(this, &TSubWinUnit::LogWinMouseDown);
    P("LogBar")->Listen(this, &TSubWinUnit::LogBarMouseDown);
    P("LogBar")->Listen(this, &TSubWinUnit::LogBarMouseMove);
    B("LogUp")->Listen<TSubWinUnit, LuEvent>(LuEventType::kMouseClick, this, &TSubWinUnit::LogUpClick);
    B("LogDown")->Listen<TSubWinUnit, LuEvent>(LuEventType::kMouseClick, this, &TSubWinUnit::LogDownClick);
    P("SelWin")->Listen(this, &TSubWinUnit::SelMouseDown);
    P("SelText")->Listen(this, &TSubWinUnit::SelTextMouseDown);
    P("SelText")->Listen(this, &TSubWinUnit::SelTextMouseMove);
    P("MenuWin")->Listen(this, &TSubWinUnit::MenuMouseDown);
    // Each menu button also passes its mouse downs to the menu window's handler.
    for (int32_t i = 0; i < kMenuButtons; ++i) {
        LuStdButton* b = B(("MenuBtn" + std::to_string(i + 1)).c_str());
        b->Listen<TSubWinUnit, LuEvent>(LuEventType::kMouseClick, this, &TSubWinUnit::MenuBtnClick);
        b->Listen<TSubWinUnit, LuEvent>(LuEventType::kMouseEnter, this, &TSubWinUnit::MenuBtnEnter);
        b->Listen(this, &TSubWinUnit::MenuMouseDown);
    }
}

// ---- message window ----

bool TSubWinUnit::MesShown() const { return P("MesWin")->IsVisible(); }

// The wait icon shows only when the parts are shown and MesWaitIcon asked for it.
void TSubWinUnit::ShowMesParts(bool on)
{
    for (const char* name : {"MesText", "MesLook", "MesAuto", "MesSkip", "MesRain"}) {
        if (on)
            P(name)->Show();
        else
            P(name)->Hide();
    }
    if (on && mesWaitOn_)
        P("MesWait")->Show();
    else
        P("MesWait")->Hide();
}

// MesWin is shown at once, even when animating, so that the band callbacks run. The text and
// buttons stay hidden until UpdateMes brings the counter to 0.
void TSubWinUnit::ShowMes(bool instant)
{
    P("MesWin")->Show();
    if (instant) {
        ShowMesParts(true);
        mesState_ = kIdle;
        mesCounter_ = 0;
    } else {
        ShowMesParts(false);
        mesCounter_ = kSteps;
        mesState_ = kOpening;
    }
    P("MesWin")->InvalidateAll();
}

// The parts are hidden at once. The closing animation starts only if the window is visible, and
// MesWin is hidden when the counter reaches 0.
void TSubWinUnit::HideMes(bool instant)
{
    ShowMesParts(false);
    if (instant) {
        P("MesWin")->Hide();
        mesState_ = kIdle;
        mesCounter_ = 0;
    } else if (P("MesWin")->IsVisible()) {
        mesCounter_ = kSteps;
        mesState_ = kClosing;
    }
    P("MesWin")->InvalidateAll();
}

bool TSubWinUnit::PutText(const std::string& text, int32_t speed)
{
    // While the window is not visible, the text is placed without a reveal. The result is true
    // while a reveal or an open or close animation is running.
    return mes_.PutText(text, speed, !P("MesWin")->IsVisible()) || MesBusy();
}

void TSubWinUnit::NewLine() { mes_.NewLine(); }
void TSubWinUnit::ClearPage() { mes_.ClearPage(); }

// The icon is shown only when idle and visible. If it is requested during an animation it is left
// as it is; ShowMesParts shows it when opening ends.
void TSubWinUnit::MesWaitIcon(bool on)
{
    mesWaitOn_ = on;
    LuDisplayPanel* wait = P("MesWait");
    wait->SetPosition(1220, 670);
    if (mesState_ == kIdle && P("MesWin")->IsVisible() && on)
        wait->Show();
    else if (!on || mesState_ == kIdle)
        wait->Hide();
}

// While the window is animating, the text reveal does not advance. With cut set, the animation
// ends in this call.
void TSubWinUnit::UpdateMes(int32_t frames, bool cut)
{
    if (frames <= 0)
        return;
    if (mesState_ == kOpening || mesState_ == kClosing) {
        mesCounter_ = cut ? 0 : std::max(0, mesCounter_ - frames);
        P("MesWin")->InvalidateAll();
        if (mesCounter_ == 0) {
            if (mesState_ == kOpening)
                ShowMesParts(true);
            else
                P("MesWin")->Hide();
            mesState_ = kIdle;
        }
        return;
    }
    mes_.Update(frames, cut);
}

// ---- novel window ----

bool TSubWinUnit::NovelShown() const { return P("NovelWin")->IsVisible(); }

void TSubWinUnit::ShowNovelParts(bool on)
{
    if (on)
        P("NovelText")->Show();
    else
        P("NovelText")->Hide();
    if (on && novelWaitOn_)
        P("NovelWait")->Show();
    else
        P("NovelWait")->Hide();
}

void TSubWinUnit::ShowNovel(bool instant)
{
    P("NovelWin")->Show();
    if (instant) {
        ShowNovelParts(true);
        novelState_ = kIdle;
    } else {
        ShowNovelParts(false);
        novelCounter_ = kSteps;
        novelState_ = kOpening;
    }
    P("NovelWin")->InvalidateAll();
}

void TSubWinUnit::HideNovel(bool instant)
{
    ShowNovelParts(false);
    if (instant) {
        P("NovelWin")->Hide();
        novelState_ = kIdle;
    } else if (P("NovelWin")->IsVisible()) {
        novelCounter_ = kSteps;
        novelState_ = kClosing;
    }
    P("NovelWin")->InvalidateAll();
}

bool TSubWinUnit::PutNovelText(const std::string& text, int32_t speed)
{
    return novel_.PutText(text, speed, !P("NovelWin")->IsVisible()) || NovelBusy();
}

void TSubWinUnit::NewNovelLine() { novel_.NewLine(); }
void TSubWinUnit::ClearNovelPage() { novel_.ClearPage(); }

void TSubWinUnit::PlaceNovelWait()
{
    LuDisplayPanel* text = P("NovelText");
    P("NovelWait")->SetPosition(text->X() + novel_.CurrentLineWidth(), text->Y() + novel_.Line() * kNovelPitch);
}

void TSubWinUnit::NovelWaitIcon(bool on)
{
    novelWaitOn_ = on;
    PlaceNovelWait();
    if (on && novelState_ == kIdle && P("NovelWin")->IsVisible())
        P("NovelWait")->Show();
    else
        P("NovelWait")->Hide();
}

// This works like UpdateMes: the reveal waits while the window is animating.
void TSubWinUnit::UpdateNovel(int32_t frames, bool cut)
{
    if (frames <= 0)
        return;
    if (novelState_ == kOpening || novelState_ == kClosing) {
        novelCounter_ = cut ? 0 : std::max(0, novelCounter_ - frames);
        P("NovelWin")->InvalidateAll();
        if (novelCounter_ == 0) {
            if (novelState_ == kOpening)
                ShowNovelParts(true);
            else
                P("NovelWin")->Hide();
            novelState_ = kIdle;
        }
        return;
    }
    novel_.Update(frames, cut);
}

// ---- mouse ----

void TSubWinUnit::MesMouseDown(LuMouseDownEvent* e, bool*)
{
    // Buttons 0, 1 and 2 send codes 1, 2 and 3, the kLeftClick, kRightClick and kMiddleClick
    // values.
    if (e->button >= 0 && e->button <= 2)
        Send(mesCallback_, e->button + 1);
}

void TSubWinUnit::LookMouseDown(LuMouseDownEvent* e, bool*)
{
    if (e->button == 1 || e->button == 2)
        Send(mesCallback_, e->button + 1);
}

void TSubWinUnit::LookClick(LuEvent*, bool*) { Send(mesCallback_, subwin_event::kLookClick); }
void TSubWinUnit::AutoClick(LuEvent*, bool*) { Send(mesCallback_, subwin_event::kAutoClick); }
void TSubWinUnit::SkipClick(LuEvent*, bool*) { Send(mesCallback_, subwin_event::kSkipClick); }

void TSubWinUnit::NovelMouseDown(LuMouseDownEvent* e, bool*)
{
    if (e->button >= 0 && e->button <= 2)
        Send(novelCallback_, e->button + 1);
}

// Button 1 sends kCloseLog here, not kRightClick.
void TSubWinUnit::LogWinMouseDown(LuMouseDownEvent* e, bool*)
{
    if (e->button == 1) {
        Send(logCallback_, subwin_event::kCloseLog);
        return;
    }
    if (e->button == 2) {
        Send(logCallback_, subwin_event::kMiddleClick);
        return;
    }
    if (e->button != 0)
        return;
    // A left press on a line with a voice asks for that voice; anywhere else it is a click.
    LuDisplayPanel* text = P("LogText");
    // The press is made relative to LogText. The line is the backlog top plus the row, so ly 0 is
    // the top line.
    const int32_t lx = e->x - text->X(), ly = e->y - text->Y();
    logClickedLine_ = -1;
    if (lx >= 0 && ly >= 0 && lx < text->Width() && ly < text->Height()) {
        const int32_t line = log_.Top() + ly / subwin::TSubWinLog::kPitch;
        if (log_.VoiceAt(line) >= 0) {
            // This is set before Send, so the callback can read LogClickedLine(). If the callback
            // returns false, the press falls through to kLeftClick and the line stays recorded.
            logClickedLine_ = line;
            if (Send(logCallback_, subwin_event::kLogLineClick))
                return;
        }
    }
    Send(logCallback_, subwin_event::kLeftClick);
}
