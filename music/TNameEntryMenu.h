// Music game: the name entry after a new best score in music mode. The player types a name of up
// to four characters on an on-screen keyboard (mouse, arrow keys and Enter, or typing), and the
// game flow records the score under that name in the system data.
// Pictures besides the form's: the glyph strip "NameAlphabet.png" the name is drawn with.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/LuEvent.h"
#include "game/host/TGameUnit.h"

class LuAlpha;
class LuImage;
struct TSystemData;

class TNameEntryMenu : public TGameUnit {
public:
    static constexpr int32_t kMaxName = 4;
    static constexpr int32_t kCharacters = 46;    // 0-25 A-Z, 26-32 "-#.:/!?", 33-42 0-9, 43 "*", 44 "+", 45 space
    static constexpr int32_t kBackSpaceCell = 46;
    static constexpr int32_t kEndCell = 47;

    explicit TNameEntryMenu(TUnitHost& host);
    ~TNameEntryMenu() override;

    // Prepare: listeners, the glyph strip "NameAlphabet.png", the form's pictures and the digits.
    bool Initialize() override;
    void Finish() override;
    LuDisplayPanel* UnitPanel() override;
    const char* TraceName() const override { return "nameentry"; }

    // Shows the score and starts with an empty name and no cursor.
    void SetScore(int32_t score);
    // The name typed (read by the game flow after the menu ended).
    const std::string& Name() const { return name_; }
    int32_t Cursor() const { return cursor_; }
    // The cell under the selection frame (0..47).
    int32_t FrameCell() const;

    void AddChar(int32_t index);
    void BackSpace();
    void End();
    // What the keyboard does: virtual-key downs (arrows, Backspace, Enter) and typed characters.
    void KeyDown(int32_t virtualKey);
    void KeyPress(int32_t character);
    // The cursor rests on a cell, as the pointer moving over it does.
    void PointAt(int32_t cell);

    // The text of character i ("" outside the set).
    static std::string_view CharText(int32_t index);
    // The character index a typed character stands for, -1 for none.
    static int32_t IndexOfTyped(int32_t character);
    LuStdPanel* NamePanel() const { return namePanel_.get(); }
    // The text drawn in the name panel now: the name, then the cursor's character as a preview.
    std::string ShownText() const;

private:
    void RedrawName();
    void MoveFrame(int32_t cell);
    void CellClick(LuMouseClickEvent* event, bool* handled);
    void CellMouseMove(LuMouseMoveEvent* event, bool* handled);
    void CellMouseEnter(LuMouseEnterEvent* event, bool* handled);
    void RootKeyDown(LuKeyDownEvent* event, bool* handled);
    void RootKeyPress(LuKeyPressEvent* event, bool* handled);
    void RootShown(LuEvent* event, bool* handled);

    std::unique_ptr<LuStdPanel> root_;
    std::unique_ptr<LuStdButton> frame_;
    std::array<std::unique_ptr<LuStdButton>, 48> cells_;
    std::unique_ptr<LuStdNum> score_;
    std::unique_ptr<LuStdButton> anime_;
    std::unique_ptr<LuStdPanel> namePanel_;
    std::unique_ptr<LuImage> strip_;
    std::unique_ptr<LuAlpha> stripMask_;
    std::string name_;
    int32_t cursor_ = -1;
    bool started_ = false;
};

// The best score stored for the song and rank (0 when none, or the rank is not 0..2).
int32_t NameEntryBestScore(const TSystemData& data, int32_t rank, std::string_view tag);
// Whether a score played in music mode enters the best-score table.
bool NameEntryIsNewBest(const TSystemData& data, int32_t rank, std::string_view tag, int32_t score);
// Records the score under the name (its first four bytes, zero-padded); false when the rank is
// not 0..2 or the table has no room for another song.
bool NameEntryRecord(TSystemData& data, int32_t rank, std::string_view tag, int32_t score, int32_t checkWord,
                     std::string_view name, uint32_t tick);
// Records the score as NameEntryRecord does (the tick from the millisecond clock) in the host's
// system data and writes the system save at once, so a new best is kept even when the game does
// not end normally afterwards. False when nothing was recorded or the save could not be written.
bool NameEntryKeepScore(TUnitHost& host, int32_t rank, std::string_view tag, int32_t score, int32_t checkWord,
                        std::string_view name);
