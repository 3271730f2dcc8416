/*
 * Runs an on-screen keyboard of 48 cells in an 8x6 grid: 46 characters, then Backspace (46) and
 * End (47). Mouse moves, arrow keys and PointAt move the selection frame over a cell and set
 * cursor_, whose character is drawn after name_ as a preview. Clicks, Enter and typed characters
 * add to name_ until it holds kMaxName. The constructor builds the panels; Initialize wires
 * listeners and pictures and hangs the hidden root under the host's root panel. SetScore resets
 * the name before each entry, and End hands control back to the host. The free functions read and
 * write the best-score table through song_list.
 */
#include "music/TNameEntryMenu.h"

#include <algorithm>

#include "engine/base/LuFileSystem.h"
#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"
#include "engine/image/LuImageLoad.h"
#include "engine/ui/LuPanelLoad.h"
#include "game/audio/GameAudio.h"
#include "music/TSongScoreMenuGlyphs.h"
#include "save/TSongList.h"
#include "save/TSystemData.h"

namespace {
// Index order matches IndexOfTyped and the cell tags; "*" and "+" (43, 44) have no typed key and
// are reached only through the grid.
constexpr const char* kTexts[TNameEntryMenu::kCharacters] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "-", "#", ".", ":", "/", "!", "?", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "+", " "};
// Cell c sits at column c % 8, row c / 8: cell 13 is at (890, 174), cell 47 at (1074, 514).
constexpr int32_t kGridX = 430, kGridY = 89, kStepX = 92, kStepY = 85;
// Windows virtual-key codes, as KeyDown receives them.
constexpr int32_t kVkBack = 0x08, kVkReturn = 0x0D, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;

void PlaySystemSound(TUnitHost& host, int32_t index)
{
    if (GameAudio* audio = host.Audio())
        audio->PlaySystemSound(index);
}

// Whether the song's record for the rank holds the score (the table may have had no room).
bool IsRecorded(TSystemData& data, int32_t rank, std::string_view tag, int32_t score)
{
    // A negative slot means the song has no entry, so nothing was recorded.
    const int32_t slot = song_list::FindOrAdd(data, tag, false);
    return slot >= 0 && data.scores[rank][slot].score == score;
}

int32_t CellX(int32_t cell) { return kGridX + kStepX * (cell % 8); }
int32_t CellY(int32_t cell) { return kGridY + kStepY * (cell / 8); }
}  // namespace

TNameEntryMenu::TNameEntryMenu(TUnitHost& host) : TGameUnit(host, "NameEntryMenu")
{
    root_ = CreatePanel("NameEntryPanel");
    frame_ = CreateButton("BtnSelFrame");
    // Cells 0..44 are Btn0..Btn44; cell 45 is the space key.
    for (int32_t i = 0; i < 45; ++i)
        cells_[i] = CreateButton("Btn" + std::to_string(i));
    cells_[45] = CreateButton("BtnSpc");
    cells_[kBackSpaceCell] = CreateButton("BtnBackSpace");
    cells_[kEndCell] = CreateButton("BtnEnd");
    score_ = CreateNum("NumScore");
    anime_ = CreateButton("BtnAnime");
    namePanel_ = CreatePanel("PanelName0");
    LinkParents();
    root_->Hide();
}

TNameEntryMenu::~TNameEntryMenu()
{
    // Pictures are released only if Initialize ran; then the root is unhooked so its parent keeps
    // no pointer to it.
    if (started_)
        Finish();
    if (root_->ParentPanel())
        root_->ParentPanel()->RemoveChildPanel(root_.get());
}

bool TNameEntryMenu::Initialize()
{
    LuFileSystem* files = host_.GameFiles();
    for (int32_t i = 0; i < 48; ++i) {
        // The tag is the cell index, read back by every listener; only Backspace and End listen
        // for entering, which clears the preview.
        cells_[i]->SetTag(i);
        cells_[i]->Listen(this, &TNameEntryMenu::CellClick);
        cells_[i]->Listen(this, &TNameEntryMenu::CellMouseMove);
        if (i >= kBackSpaceCell)
            cells_[i]->Listen(this, &TNameEntryMenu::CellMouseEnter);
    }
    root_->Listen(this, &TNameEntryMenu::RootKeyDown);
    root_->Listen(this, &TNameEntryMenu::RootKeyPress);
    root_->Listen<TNameEntryMenu, LuEvent>(LuEventType::kShown, this, &TNameEntryMenu::RootShown);
    if (files != nullptr) {
        CreateImageFromFile("NameAlphabet.png", *files, strip_, stripMask_);
        for (LuStdPanel* panel : {root_.get(), static_cast<LuStdPanel*>(frame_.get()),
                                  static_cast<LuStdPanel*>(score_.get()), static_cast<LuStdPanel*>(anime_.get())}) {
            if (panel->Text().Length() > 0)
                SetPanelImageFile(*panel, panel->Text(), *files);
        }
    }
    frame_->SetMouseControl(false);
    if (strip_)
        glyph_strip::PreparePanel(*namePanel_, *strip_, kMaxName);
    // Hung under the host's root only when it has no parent yet; it stays hidden until shown.
    if (LuStdPanel* root = host_.RootPanel(); root && !root_->ParentPanel()) {
        root->AddChildPanel(root_.get());
        root_->ActivateTree();
        root_->Hide();
    }
    started_ = true;
    return true;
}

void TNameEntryMenu::Finish()
{
    for (LuStdPanel* panel : {root_.get(), static_cast<LuStdPanel*>(frame_.get()), static_cast<LuStdPanel*>(score_.get()),
                              static_cast<LuStdPanel*>(anime_.get()), namePanel_.get()})
        ReleasePanelImage(*panel);
    strip_.reset();
    stripMask_.reset();
    started_ = false;
}

LuDisplayPanel* TNameEntryMenu::UnitPanel() { return root_.get(); }

std::string_view TNameEntryMenu::CharText(int32_t index)
{
    return index >= 0 && index < kCharacters ? kTexts[index] : "";
}

int32_t TNameEntryMenu::IndexOfTyped(int32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a';
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    // Digits map to 33..42 and space to 45; the marks' order here matches kTexts 26..32. The Enter
    // and Backspace characters give -1, so those keys act only through KeyDown.
    if (c >= '0' && c <= '9')
        return 33 + (c - '0');
    if (c == ' ')
        return 45;
    static constexpr char kMarks[] = "-#.:/!?";
    for (int32_t i = 0; kMarks[i] != '\0'; ++i) {
        if (c == kMarks[i])
            return 26 + i;
    }
    return -1;
}

void TNameEntryMenu::SetScore(int32_t score)
{
    score_->SetNumber(score);
    name_.clear();
    cursor_ = -1;
    RedrawName();
}

int32_t TNameEntryMenu::FrameCell() const
{
    // Inverts CellX and CellY, clamped to the grid: a frame at (890, 174) gives column 5, row 1,
    // cell 13.
    const int32_t column = (frame_->X() - kGridX) / kStepX, row = (frame_->Y() - kGridY) / kStepY;
    return std::clamp(column, 0, 7) + 8 * std::clamp(row, 0, 5);
}

std::string TNameEntryMenu::ShownText() const
{
    std::string text = name_;
    // The preview is shown only while the name has room: name "AB" with cursor 2 shows "ABC".
    if (text.size() < kMaxName && cursor_ >= 0)
        text += CharText(cursor_);
    return text;
}

void TNameEntryMenu::RedrawName()
{
    if (strip_)
        glyph_strip::DrawText(*namePanel_, *strip_, stripMask_.get(), ShownText());
    namePanel_->InvalidateAll();
}

void TNameEntryMenu::MoveFrame(int32_t cell)
{
    if (cell >= 0 && cell < 48)
        frame_->SetPosition(CellX(cell), CellY(cell));
}

void TNameEntryMenu::PointAt(int32_t cell)
{
    if (cell < 0 || cell >= 48)
        return;
    // The pointer goes 8 px into the cell; Backspace and End clear the preview.
    host_.MovePointer(CellX(cell) + 8, CellY(cell) + 8);
    if (cell < kCharacters) {
        if (cell != cursor_) {
            cursor_ = cell;
            RedrawName();
        }
    } else if (cursor_ != -1) {
        cursor_ = -1;
        RedrawName();
    }
    MoveFrame(cell);
}

void TNameEntryMenu::AddChar(int32_t index)
{
    // The sound plays even when the character is refused. A full name sends the pointer to End, so
    // Enter then finishes.
    PlaySystemSound(host_, 7);
    if (name_.size() >= kMaxName || index < 0 || index >= kCharacters)
        return;
    name_ += CharText(index);
    RedrawName();
    if (name_.size() == kMaxName)
        PointAt(kEndCell);
}

void TNameEntryMenu::BackSpace()
{
    PlaySystemSound(host_, 7);
    if (name_.empty())
        return;
    name_.pop_back();
    RedrawName();
}

void TNameEntryMenu::End()
{
    PlaySystemSound(host_, 8);
    host_.EndUnit(0);
}

void TNameEntryMenu::KeyDown(int32_t key)
{
    const int32_t cell = FrameCell();
    int32_t column = cell % 8, row = cell / 8;
    switch (key) {
    // Arrows wrap around: left from column 0 goes to 7, up from row 0 goes to row 5.
    case kVkLeft: column = (column + 7) % 8; break;
    case kVkRight: column = (column + 1) % 8; break;
    case kVkUp: row = (row + 5) % 6; break;
    case kVkDown: row = (row + 1) % 6; break;
    case kVkBack: BackSpace(); return;
    case kVkReturn:
        // Enter acts on the cell under the frame.
        if (cell == kBackSpaceCell)
            BackSpace();
        else if (cell == kEndCell)
            End();
        else
            AddChar(cell);
        return;
    default: return;
    }
    PointAt(column + 8 * row);
}

void TNameEntryMenu::KeyPress(int32_t character)
{
    const int32_t index = IndexOfTyped(character);
    if (index < 0)
        return;
    AddChar(index);
    // After typing, the pointer rests on End, which clears the preview.
    PointAt(kEndCell);
}

// ---- listeners ----

void TNameEntryMenu::CellClick(LuMouseClickEvent* event, bool* /*handled*/)
{
    auto* cell = dynamic_cast<LuDisplayPanel*>(event->currentTarget);
    if (cell == nullptr)
        return;
    if (cell->Tag() == kBackSpaceCell)
        BackSpace();
    else if (cell->Tag() == kEndCell)
        End();
    else
        AddChar(cell->Tag());
}

void TNameEntryMenu::CellMouseMove(LuMouseMoveEvent* event, bool* /*handled*/)
{
    auto* cell = dynamic_cast<LuDisplayPanel*>(event->currentTarget);
    if (cell == nullptr)
        return;
    const int32_t tag = cell->Tag();
    // Moving over Backspace or End leaves cursor_ alone; their enter listener clears it.
    if (tag < kCharacters && tag != cursor_) {
        cursor_ = tag;
        RedrawName();
    }
    MoveFrame(tag);
}

void TNameEntryMenu::CellMouseEnter(LuMouseEnterEvent* /*event*/, bool* /*handled*/)
{
    cursor_ = -1;
    RedrawName();
}

void TNameEntryMenu::RootKeyDown(LuKeyDownEvent* event, bool* /*handled*/) { KeyDown(event->keyCode); }

void TNameEntryMenu::RootKeyPress(LuKeyPressEvent* event, bool* /*handled*/) { KeyPress(event->character); }

// The screen comes up with the pointer (and so the frame and the preview) on the first key, "A".
void TNameEntryMenu::RootShown(LuEvent* event, bool* /*handled*/)
{
    // Shown events from child panels are ignored.
    if (event->target == root_.get())
        PointAt(0);
}

// ---- the best-score table ----

int32_t NameEntryBestScore(const TSystemData& data, int32_t rank, std::string_view tag)
{
    if (rank < 0 || rank > 2)
        return 0;
    // FindOrAdd takes a non-const reference, hence the cast; ranks outside 0..2 return 0 before
    // data.scores is indexed.
    const int32_t slot = song_list::FindOrAdd(const_cast<TSystemData&>(data), tag, false);
    return slot < 0 ? 0 : data.scores[rank][slot].score;
}

bool NameEntryIsNewBest(const TSystemData& data, int32_t rank, std::string_view tag, int32_t score)
{
    // Strictly greater: equalling the best is not new, and with no entry the best is 0.
    return rank >= 0 && rank <= 2 && score > NameEntryBestScore(data, rank, tag);
}

bool NameEntryRecord(TSystemData& data, int32_t rank, std::string_view tag, int32_t score, int32_t checkWord,
                     std::string_view name, uint32_t tick)
{
    if (rank < 0 || rank > 2)
        return false;
    // WriteScore may leave the table unchanged, so the result is read back.
    song_list::WriteScore(data, rank, tag, score, checkWord, name, tick);
    return IsRecorded(data, rank, tag, score);
}

bool NameEntryKeepScore(TUnitHost& host, int32_t rank, std::string_view tag, int32_t score, int32_t checkWord,
                        std::string_view name)
{
    if (rank < 0 || rank > 2)
        return false;
    TSystemData& data = host.SystemData();
    song_list::WriteScore(data, rank, tag, score, checkWord, name);
    // The save is written only when the score was recorded.
    return IsRecorded(data, rank, tag, score) && host.WriteSystemSave();
}
