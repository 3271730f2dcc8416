// Menus: the save and load screen. 99 slots shown ten rows at a time with the stored game's
// calendar and the file's time, a scroll bar, the Save or Load button and Close. The menu writes
// and reads the slots itself and reports 5 (saved or loaded) or 6 (closed) to whoever opened it.
// Each row with a saved game shows a small picture of the screen as it was when that game was
// saved (an empty frame when the picture is missing or does not belong to the file).
// Pictures besides the form's: the backgrounds "SaveSaveScreen.png" and "SaveLoadScreen.png".
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/image/LuImage.h"
#include "engine/ui/LuEvent.h"
#include "game/host/FocusNav.h"
#include "game/host/TGameUnit.h"

class LuFileSystem;
class TMenuConfirm;
struct TSlotInfo;

class TSaveMenu : public TGameUnit, public TOverlayScreen {
public:
    static constexpr int32_t kSlots = 99;
    static constexpr int32_t kRows = 10;
    static constexpr int32_t kLastTop = kSlots - kRows;   // 89
    // The picture in each row, between the stored game's date and the file's time.
    static constexpr int32_t kThumbX = 196;
    static constexpr int32_t kThumbY = 1;
    static constexpr int32_t kThumbWidth = 64;
    static constexpr int32_t kThumbHeight = 36;
    enum Mode : int32_t { kSaveMode = 0, kLoadMode = 1 };
    enum Result : int32_t { kDone = 5, kClosed = 6 };

    // What one slot shows; filled when its row is first shown after Prepare.
    struct SlotRecord {
        bool read = false;
        bool exists = false;     // the file is there and decodes
        bool damaged = false;    // a file is there but cannot be loaded
        bool picture = false;    // its thumbnail is there, belongs to the file and decodes
        int32_t month = 0, day = 0, hour = 0, minute = 0;
        int32_t year = 0, fileMonth = 0, fileDay = 0, fileHour = 0, fileMinute = 0;
    };

    // Takes back the first row shown when the menu was last destroyed.
    explicit TSaveMenu(TUnitHost& host);
    // Keeps the first row shown for the next menu of this run.
    ~TSaveMenu() override;

    // Start: pictures, fonts, listeners; the screen is put on the root panel hidden.
    bool Initialize() override;
    // Stop: releases every picture and the text lines.
    void Finish() override;
    LuDisplayPanel* UnitPanel() override;
    const char* TraceName() const override { return "save"; }

    // TOverlayScreen: Open prepares the mode and shows the screen (in save mode it first keeps the
    // screen under it as the picture of the next save); Close hides it and releases the background
    // and the pictures. Whoever opens the screen reports it to the play trace.
    LuDisplayPanel* ScreenPanel() override { return UnitPanel(); }
    void Open(int32_t mode) override;
    void Close() override;
    void SetResultCallback(ResultCallback callback) override { callback_ = std::move(callback); }
    // Steps a question or notice that is open (its frame and the keys of the host's input);
    // without one, the keys of the host's input move the focus over the rows and buttons,
    // confirm presses, cancel closes as the close button does, and Page Up/Down scroll a page.
    void Frame(int32_t pulses) override;

    // The dialog that confirms an overwrite or a load and tells of a failed save (none: no
    // questions are asked, and a damaged file is never overwritten).
    void SetConfirm(TMenuConfirm* confirm) { confirm_ = confirm; }

    // Clears the slot cache and the selection, sets the mode's background and buttons, refreshes.
    void Prepare(int32_t mode);
    void Refresh();
    void SelectSlot(int32_t slot);
    // The action button: saves into or loads from the selected slot (after any confirmation).
    void Execute();
    void ScrollTo(int32_t top);
    // Keeps the screen under the menu (call before it is shown) as the picture the next save
    // writes beside its slot; false, and saves go without a picture, when there is none.
    bool CaptureThumbnail();
    // The picture the next save writes (null: none).
    LuImage* PendingThumbnail() const { return pending_.get(); }

    int32_t Mode() const { return mode_; }
    int32_t TopSlot() const { return topSlot_; }
    int32_t SelectedSlot() const { return selectedSlot_; }
    const SlotRecord& Slot(int32_t slot) const { return slots_.at(slot); }
    // Panels the tests and the owner look at.
    LuStdPanel* Row(int32_t row) const { return rows_.at(row).get(); }
    LuStdText* SaveInfo(int32_t row) const { return saveInfo_.at(row).get(); }
    LuStdText* FileInfo(int32_t row) const { return fileInfo_.at(row).get(); }
    // How far right of its place in the form a row's first line moves when its number has two digits.
    int32_t NumberPad() const { return numberPad_; }
    LuStdPanel* Thumbnail(int32_t row) const { return thumbs_.at(row).get(); }
    LuStdButton* ActionButton() const;
    LuStdButton* CloseButton() const { return closeButton_.get(); }
    LuStdButton* UpButton() const { return upButton_.get(); }
    LuStdButton* DownButton() const { return downButton_.get(); }
    LuStdPanel* ScrollBack() const { return scrollBack_.get(); }
    LuStdButton* ScrollBar() const { return scrollBar_.get(); }
    LuStdPanel* Light() const { return light_.get(); }

private:
    void ReadSlot(int32_t slot);
    void ReadPicture(int32_t slot, const TSlotInfo& info);
    void DropPicture(int32_t slot);
    void DropPictures();
    LuImage* EmptyFrame();
    void ShowRow(int32_t row);
    void Report(int32_t result);
    void WriteSelected();
    void LoadSelected();
    void Notice(int32_t message);
    int32_t TopFromPointer(int32_t y) const;
    void FocusKeys(TDInputUnit* input);

    void SaveDataMouseDown(LuMouseDownEvent* event, bool* handled);
    void SaveMenuMouseWheel(LuMouseWheelEvent* event, bool* handled);
    void UpButtonClick(LuMouseClickEvent* event, bool* handled);
    void DownButtonClick(LuMouseClickEvent* event, bool* handled);
    void ScrollBackMouseDown(LuMouseDownEvent* event, bool* handled);
    void ScrollBackMouseMove(LuMouseMoveEvent* event, bool* handled);
    void ScrollBarMouseDown(LuMouseDownEvent* event, bool* handled);
    void ScrollBarMouseMove(LuMouseMoveEvent* event, bool* handled);
    void ActionButtonClick(LuMouseClickEvent* event, bool* handled);
    void CloseButtonClick(LuMouseClickEvent* event, bool* handled);

    // Row pictures: one per slot once read, in the screen's format with a frame drawn round it.
    std::array<std::unique_ptr<LuImage>, kSlots> pictures_;
    std::unique_ptr<LuImage> emptyFrame_;
    std::unique_ptr<LuImage> pending_;
    std::unique_ptr<LuStdPanel> root_;
    std::unique_ptr<LuStdPanel> light_;
    std::array<std::unique_ptr<LuStdPanel>, kRows> rows_;
    std::array<std::unique_ptr<LuStdText>, kRows> saveInfo_;
    // Where each row's first line stands in the form, and how far a line with a two-digit slot
    // number is moved right so the number stays in the column of the one-digit ones.
    std::array<int32_t, kRows> saveInfoX_{};
    int32_t numberPad_ = 0;
    std::array<std::unique_ptr<LuStdText>, kRows> fileInfo_;
    std::array<std::unique_ptr<LuStdPanel>, kRows> thumbs_;
    std::unique_ptr<LuStdButton> upButton_;
    std::unique_ptr<LuStdButton> downButton_;
    std::unique_ptr<LuStdPanel> scrollBack_;
    std::unique_ptr<LuStdButton> scrollBar_;
    std::unique_ptr<LuStdButton> saveButton_;
    std::unique_ptr<LuStdButton> loadButton_;
    std::unique_ptr<LuStdButton> closeButton_;
    std::array<SlotRecord, kSlots> slots_{};
    LuFileSystem* resFiles_ = nullptr;
    TMenuConfirm* confirm_ = nullptr;
    ResultCallback callback_;
    bool started_ = false;
    int32_t mode_ = kSaveMode;
    int32_t topSlot_ = 0;
    int32_t selectedSlot_ = -1;
    TFocusNav focus_{host_};
};
