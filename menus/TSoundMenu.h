// Menus: the sound room reached from the title once unlocked. Nineteen pieces of music with play,
// stop, previous and next, repeat-one and play-all modes, and the track number and playing time.
// It plays through the game's music channel and watches it every frame.
// Pictures besides the form's: the digit strip "SoundTimeNum.png" of the four numbers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/ui/LuEvent.h"
#include "game/host/FocusNav.h"
#include "game/host/TGameUnit.h"

class LuFileSystem;

class TSoundMenu : public TGameUnit {
public:
    static constexpr int32_t kEntries = 19;      // entries that can be selected
    static constexpr int32_t kEntryButtons = 20; // "BtnSelBgm19" exists but selects nothing
    enum Repeat : int32_t { kOnce = 0, kAll = 1, kOne = 2 };

    explicit TSoundMenu(TUnitHost& host);
    ~TSoundMenu() override;

    bool Initialize() override;
    void Finish() override;
    LuDisplayPanel* UnitPanel() override;
    // Update: the displays, and what happens when a piece ends.
    void Frame(int32_t pulses) override;
    // Keys: the focus moves over the entries and buttons, confirm presses, cancel leaves as the
    // end button does.
    void Keys(int32_t pulses, TDInputUnit* input) override;
    const char* TraceName() const override { return "sound"; }

    // Each time the room opens: entry 0 selected, play once, the music stopped with a fade.
    void Prepare();
    // The music track of an entry: 29, 1..17, 30.
    static int32_t TrackOf(int32_t entry);

    void Select(int32_t entry);
    void Play();
    void Stop();
    void Back();
    void Forward();
    void ToggleLoop();
    void ToggleRepeat();

    int32_t Selected() const { return selected_; }
    int32_t RepeatMode() const { return repeatMode_; }
    bool Playing() const { return playing_; }
    LuStdButton* EntryButton(int32_t entry) const { return entries_.at(entry).get(); }
    LuStdButton* Button(const char* name) const;
    LuStdNum* Minutes() const { return min_.get(); }
    LuStdNum* Seconds() const { return sec_.get(); }
    LuStdNum* TrackTens() const { return track10_.get(); }
    LuStdNum* TrackUnits() const { return track1_.get(); }
    LuStdPanel* Light() const { return light_.get(); }

private:
    void PlayTrack(int32_t entry);
    void ShowTime(uint32_t ms);
    void EntryClick(LuMouseClickEvent* event, bool* handled);
    void ButtonClick(LuMouseClickEvent* event, bool* handled);

    std::unique_ptr<LuStdPanel> root_;
    std::unique_ptr<LuStdPanel> names_;
    std::unique_ptr<LuStdPanel> light_;
    std::array<std::unique_ptr<LuStdButton>, kEntryButtons> entries_;
    std::unique_ptr<LuStdButton> back_, play_, stop_, fwd_, repeat_, loop_, end_;
    std::unique_ptr<LuStdNum> track10_, track1_, min_, sec_;
    LuFileSystem* resFiles_ = nullptr;
    bool started_ = false;
    int32_t selected_ = -1;
    int32_t repeatMode_ = kOnce;
    bool playing_ = false;
    TFocusNav focus_{host_};
};
