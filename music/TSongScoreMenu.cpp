/*
 * A menu unit that lists saved high scores for one difficulty, kRows songs to a page, with paging,
 * difficulty and exit buttons. The constructor builds the named panels. Initialize loads their
 * pictures, cuts a ten-digit picture out of the glyph strip for the score numbers and attaches the
 * root under the host's root panel, and Finish releases all of it; the destructor calls Finish
 * only when Initialize ran. Prepare takes the difficulty from the config, SetRank recounts the
 * pages and shows page 0, and ButtonClick moves between ranks and pages through the same calls.
 * Rank 0 is normal, 1 is hard and 2 is easy.
 */
#include "music/TSongScoreMenu.h"

#include <cstring>

#include "engine/base/LuFileSystem.h"
#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuImageLoad.h"
#include "engine/ui/LuPanelLoad.h"
#include "game/audio/GameAudio.h"
#include "game/host/Settings.h"
#include "music/SongFolder.h"
#include "music/TSongScoreMenuGlyphs.h"
#include "save/TSongList.h"
#include "save/TSystemData.h"

namespace {
// Button tags start at 1; ButtonClick ignores any tag not listed here.
enum Tag : int32_t { kEasyTag = 1, kNormalTag, kHardTag, kBackTag, kFwdTag, kExitTag };
constexpr int32_t kDigitTop = 33;   // the strip's cell of "0"

// Does nothing when the host gives no audio object.
void PlaySystemSound(TUnitHost& host, int32_t index)
{
    if (GameAudio* audio = host.Audio())
        audio->PlaySystemSound(index);
}
}  // namespace

// Panels are created by name and linked into their tree, then the root is hidden until the unit
// shows it.
TSongScoreMenu::TSongScoreMenu(TUnitHost& host, std::string songRoot)
    : TGameUnit(host, "SongScoreMenu"), songRoot_(std::move(songRoot))
{
    root_ = CreatePanel("SongScorePanel");
    easy_ = CreateButton("BtnEasy");
    normal_ = CreateButton("BtnNormal");
    hard_ = CreateButton("BtnHard");
    for (int32_t i = 0; i < kRows; ++i) {
        const std::string n = std::to_string(i);
        bases_[i] = CreatePanel("PanelBase" + n);
        songs_[i] = CreatePanel("PanelSong" + n);
        names_[i] = CreatePanel("PanelName" + n);
        scores_[i] = CreateNum("NumScore" + n);
    }
    back_ = CreateButton("BtnBack");
    fwd_ = CreateButton("BtnFwd");
    curPg_ = CreateNum("NumCurPg");
    maxPg_ = CreateNum("NumMaxPg");
    exit_ = CreateButton("BtnExit");
    LinkParents();
    root_->Hide();
}

TSongScoreMenu::~TSongScoreMenu()
{
    if (started_)
        Finish();
    // Detaches the root from the panel it was added to, so that panel keeps no pointer to it.
    if (root_->ParentPanel())
        root_->ParentPanel()->RemoveChildPanel(root_.get());
}

bool TSongScoreMenu::Initialize()
{
    LuFileSystem* files = host_.GameFiles();
    const std::pair<LuStdButton*, int32_t> buttons[] = {{easy_.get(), kEasyTag}, {normal_.get(), kNormalTag},
                                                        {hard_.get(), kHardTag}, {back_.get(), kBackTag},
                                                        {fwd_.get(), kFwdTag},   {exit_.get(), kExitTag}};
    // Each button gets its tag and the click handler; a button whose text is not empty uses that
    // text as the name of its picture file.
    for (auto [button, tag] : buttons) {
        button->SetTag(tag);
        button->Listen(this, &TSongScoreMenu::ButtonClick);
        if (files != nullptr && button->Text().Length() > 0)
            SetPanelImageFile(*button, button->Text(), *files);
    }
    if (files != nullptr) {
        for (LuStdPanel* panel : {root_.get(), static_cast<LuStdPanel*>(curPg_.get())}) {
            if (panel->Text().Length() > 0)
                SetPanelImageFile(*panel, panel->Text(), *files);
        }
        for (auto& base : bases_)
            SetPanelImageFile(*base, "RankBase.png", *files);
        CreateImageFromFile("RankAlphabet.png", *files, strip_, stripMask_);
    }
    // The total-page number is drawn with the current-page number's picture, mask and draw mode,
    // so the two look alike; Finish clears these shared pointers.
    maxPg_->SetImage(curPg_->Image());
    maxPg_->SetMask(curPg_->Mask());
    maxPg_->SetDrawMode(curPg_->DrawMode());
    if (strip_) {
        // The digit cells of the strip, cut out as a picture of ten digits for the score numbers.
        const int32_t cw = strip_->Width(), ch = strip_->Height() / glyph_strip::kCells;
        digits_ = std::make_unique<LuImage>();
        if (digits_->SetBytesPerPixel(strip_->BytesPerPixel()) && digits_->SetSize(cw, ch * 10) && digits_->Create())
            digits_->Blit(0, 0, *strip_, 0, kDigitTop * ch, cw, ch * 10);
        if (stripMask_) {
            digitsMask_ = std::make_unique<LuAlpha>();
            if (digitsMask_->SetSize(cw, ch * 10) && digitsMask_->Create()) {
                // The mask is copied row by row, cw bytes a row, from the same ten cells.
                for (int32_t y = 0; y < ch * 10; ++y)
                    std::memcpy(digitsMask_->Row(y), stripMask_->Row(kDigitTop * ch + y), static_cast<size_t>(cw));
            }
        }
        for (int32_t i = 0; i < kRows; ++i) {
            scores_[i]->SetImage(digits_.get());
            scores_[i]->SetMask(digitsMask_.get());
            // Masked drawing is used only when the mask was made; otherwise the scores are copied
            // straight.
            scores_[i]->SetDrawMode(digitsMask_ ? LuDrawMode::kMask : LuDrawMode::kCopy);
            glyph_strip::PreparePanel(*names_[i], *strip_, 4);
        }
    }
    // The root is added under the host's root only once; it is activated and then hidden, so it
    // stays out of view until shown.
    if (LuStdPanel* root = host_.RootPanel(); root && !root_->ParentPanel()) {
        root->AddChildPanel(root_.get());
        root_->ActivateTree();
        root_->Hide();
    }
    started_ = true;
    return true;
}

void TSongScoreMenu::Finish()
{
    // Panels that only point at curPg_'s picture or at digits_ are cleared before those pictures
    // are released or reset.
    maxPg_->SetImage(nullptr);
    maxPg_->SetMask(nullptr);
    for (int32_t i = 0; i < kRows; ++i) {
        scores_[i]->SetImage(nullptr);
        scores_[i]->SetMask(nullptr);
        for (LuStdPanel* panel : {bases_[i].get(), songs_[i].get(), names_[i].get()})
            ReleasePanelImage(*panel);
    }
    for (LuStdPanel* panel : {root_.get(), static_cast<LuStdPanel*>(curPg_.get()), static_cast<LuStdPanel*>(easy_.get()),
                              static_cast<LuStdPanel*>(normal_.get()), static_cast<LuStdPanel*>(hard_.get()),
                              static_cast<LuStdPanel*>(back_.get()), static_cast<LuStdPanel*>(fwd_.get()),
                              static_cast<LuStdPanel*>(exit_.get())})
        ReleasePanelImage(*panel);
    digits_.reset();
    digitsMask_.reset();
    strip_.reset();
    stripMask_.reset();
    started_ = false;
}

LuDisplayPanel* TSongScoreMenu::UnitPanel() { return root_.get(); }

// Null when the panel with that name is not a button.
LuStdButton* TSongScoreMenu::Button(const char* name) const { return dynamic_cast<LuStdButton*>(Panel(name)); }

// A song is listed while its folder is a valid song and it has a score for the difficulty.
bool TSongScoreMenu::Qualifies(int32_t slot, int32_t rank) const
{
    // A song needs a positive score in this rank, a tag that song_list accepts, and a folder that
    // passes the validity test with no log; the tag is the slot's first four characters.
    const TSystemData& data = host_.SystemData();
    if (data.scores[rank][slot].score <= 0 || !song_list::IsSafeTag(data.songTags[slot]))
        return false;
    const std::string tag(data.songTags[slot], 4);
    return IsSongFolderValid(LuStrW::FromUtf8(songRoot_ + "/" + tag), LuStrA(tag), false, nullptr, nullptr);
}

// Counts every qualifying slot, testing each folder, then rounds up: 11 songs at 5 rows give 3
// pages, and no songs give 0.
int32_t TSongScoreMenu::PageCount() const
{
    const int32_t count = song_list::Count(host_.SystemData());
    int32_t n = 0;
    for (int32_t slot = 0; slot < count; ++slot)
        n += Qualifies(slot, rank_) ? 1 : 0;
    return (n + kRows - 1) / kRows;
}

bool TSongScoreMenu::Prepare() { return SetRank(host_.Config().musicRankMode); }

// Ranks outside 0 to 2 are refused and leave the current rank as it is; otherwise the page count
// is redone and page 0 is shown.
bool TSongScoreMenu::SetRank(int32_t rank)
{
    if (rank < 0 || rank > 2)
        return false;
    rank_ = rank;
    pages_ = PageCount();
    return ShowPage(0);
}

// Mounts the song's Song source in a local file system that lives until the picture has been set;
// false when it does not mount or has no songname_cn.png.
bool TSongScoreMenu::LoadSongName(const std::string& tag, LuStdPanel& panel) const
{
    LuFileSystem chart;
    if (!MountSongSource(chart, LuStrW::FromUtf8(songRoot_ + "/" + tag + "/Song")) || !chart.Exists("songname_cn.png"))
        return false;
    return SetPanelImageFile(panel, "songname_cn.png", chart);
}

bool TSongScoreMenu::ShowPage(int32_t page)
{
    // The difficulty buttons are marked before the range check, so they follow rank_ even when the
    // page is refused.
    easy_->SetSelected(rank_ == 2);
    normal_->SetSelected(rank_ == 0);
    hard_->SetSelected(rank_ == 1);
    // A negative page, or one whose first row index is over 255, is refused; the page is not
    // checked against pages_ here.
    if (page < 0 || page * kRows > 255)
        return false;
    const TSystemData& data = host_.SystemData();
    const int32_t count = song_list::Count(data);
    int32_t filled = 0, seen = 0;
    // Qualifying songs are counted in seen, and the first page * kRows of them are skipped; page 1
    // with 5 rows starts at the sixth.
    for (int32_t slot = 0; slot < count && filled < kRows; ++slot) {
        if (!Qualifies(slot, rank_) || seen++ < page * kRows)
            continue;
        const THighScore& record = data.scores[rank_][slot];
        const std::string tag(data.songTags[slot], 4);
        rowTags_[filled] = tag;
        // The previous song's picture is released before the new one is loaded, so a row whose
        // song has no picture is left empty.
        ReleasePanelImage(*songs_[filled]);
        // A song without its name picture still shows its row, with the picture area empty.
        LoadSongName(tag, *songs_[filled]);
        // The player name is at most four characters and need not end in a null, hence strnlen.
        if (strip_)
            glyph_strip::DrawText(*names_[filled], *strip_, stripMask_.get(),
                                  std::string_view(record.name, strnlen(record.name, 4)));
        scores_[filled]->SetNumber(record.score);
        for (LuDisplayPanel* p : {static_cast<LuDisplayPanel*>(bases_[filled].get()),
                                  static_cast<LuDisplayPanel*>(songs_[filled].get()),
                                  static_cast<LuDisplayPanel*>(names_[filled].get()),
                                  static_cast<LuDisplayPanel*>(scores_[filled].get())})
            p->Show();
        ++filled;
    }
    // Rows the page does not fill are hidden and their tags cleared.
    for (int32_t row = filled; row < kRows; ++row) {
        rowTags_[row].clear();
        for (LuDisplayPanel* p : {static_cast<LuDisplayPanel*>(bases_[row].get()),
                                  static_cast<LuDisplayPanel*>(songs_[row].get()),
                                  static_cast<LuDisplayPanel*>(names_[row].get()),
                                  static_cast<LuDisplayPanel*>(scores_[row].get())})
            p->Hide();
    }
    // With no pages the counter shows 0 of 0 and both paging buttons are off; otherwise the page
    // number is shown counting from 1.
    if (pages_ <= 0) {
        page_ = 0;
        curPg_->SetNumber(0);
        maxPg_->SetNumber(0);
        back_->SetEnabled(false);
        fwd_->SetEnabled(false);
    } else {
        page_ = page;
        curPg_->SetNumber(page + 1);
        maxPg_->SetNumber(pages_);
        back_->SetEnabled(page > 0);
        fwd_->SetEnabled(page < pages_ - 1);
    }
    return true;
}

void TSongScoreMenu::ButtonClick(LuMouseClickEvent* event, bool* /*handled*/)
{
    auto* button = dynamic_cast<LuDisplayPanel*>(event->currentTarget);
    if (button == nullptr)
        return;
    // A rank button acts only when it changes the rank; SetRank then returns to page 0.
    auto rankButton = [this](int32_t rank) {
        if (rank != rank_) {
            PlaySystemSound(host_, 1);
            SetRank(rank);
        }
    };
    switch (button->Tag()) {
    case kEasyTag: rankButton(2); break;
    case kNormalTag: rankButton(0); break;
    case kHardTag: rankButton(1); break;
    // Paging stays within 0 to pages_ - 1, and the sound plays only when the page changes.
    case kFwdTag:
        if (page_ < pages_ - 1) {
            PlaySystemSound(host_, 1);
            ShowPage(page_ + 1);
        }
        break;
    case kBackTag:
        if (page_ > 0) {
            PlaySystemSound(host_, 1);
            ShowPage(page_ - 1);
        }
        break;
    // Exit always plays its sound and ends the unit with 0.
    case kExitTag:
        PlaySystemSound(host_, 8);
        host_.EndUnit(0);
        break;
    default: break;
    }
}
