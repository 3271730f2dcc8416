// Music game: the song select of music mode. One song at a time (its title and information
// pictures), previous and next, play and leave. Only valid song folders are listed: the game's
// own songs once unlocked (or marked free to play), then other collections in collection order.
// Pictures besides the form's: each song's "songtitle_cn.png" and "songdata_cn.png" (a missing
// title shows the tag instead, a missing information picture an empty panel).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/LuEvent.h"
#include "game/host/TGameUnit.h"

class TSongSelectMenu : public TGameUnit {
public:
    enum Action : int32_t { kPlay = 0, kLeave = 1 };

    // songRoot: the folder holding the song folders ("Song" beside the game's data).
    TSongSelectMenu(TUnitHost& host, std::string songRoot);
    ~TSongSelectMenu() override;

    bool Initialize() override;
    void Finish() override;
    LuDisplayPanel* UnitPanel() override;
    const char* TraceName() const override { return "songselect"; }

    // Builds the song list; false when no song can be played. The screen then says so where the
    // title would stand and offers only the way out (BtnExit, Escape).
    bool Prepare();
    bool ShowSong(int32_t index);
    void Back();
    void Next();
    // Chooses the shown song and ends the run with 0; the flow plays ChosenTag() with ChosenRank().
    void Play();
    void Leave();

    const std::vector<std::string>& Songs() const { return songs_; }
    int32_t Index() const { return index_; }
    const std::string& ChosenTag() const { return chosenTag_; }
    // The difficulty the chosen song starts with (the configured one when it was chosen).
    int32_t ChosenRank() const { return chosenRank_; }
    LuStdPanel* TitlePanel() const { return title_.get(); }
    LuStdPanel* InfoPanel() const { return info_.get(); }
    LuStdButton* BackButton() const { return back_.get(); }
    LuStdButton* NextButton() const { return next_.get(); }
    LuStdButton* PlayButton() const { return play_.get(); }
    LuStdButton* ExitButton() const { return exit_.get(); }
    // Whether the title panel shows the replacement (the tag) for a missing picture.
    bool TitleReplaced() const { return titleReplaced_; }
    // The lines the screen shows instead of a song when there is none to play (empty otherwise).
    const std::vector<std::string>& NoSongLines() const { return noSongLines_; }

    // The upper-cased value of the first NAME=VALUE item named so (":" separated), or "".
    static std::string FindAttribute(std::string_view attributes, std::string_view name);
    // Collection order: "QL", "MW", "MX", "MY", "MZ", "NB", "NC", "NW", "NX", "NY", "NZ", then the rest.
    static bool TagBefore(const std::string& a, const std::string& b);

private:
    bool IsValid(const std::string& tag, std::string* attributes) const;
    void BuildSongList();
    void ShowNoSongs();
    void KeyDown(LuKeyDownEvent* event, bool* handled);
    void ButtonClick(LuMouseClickEvent* event, bool* handled);

    std::string songRoot_;
    std::unique_ptr<LuStdPanel> root_, title_, frame_, info_;
    std::unique_ptr<LuStdButton> back_, next_, play_, exit_;
    std::vector<std::string> songs_;
    std::vector<std::string> noSongLines_;
    int32_t index_ = 0;
    std::string chosenTag_;
    int32_t chosenRank_ = 0;
    bool titleReplaced_ = false;
    bool started_ = false;
};
