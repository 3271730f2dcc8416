// Menus: the title screen. Eight buttons on the main page (new game, load, album, sound room,
// music mode, song scores, configuration, quit) and a second page with two ways of starting a
// new game. The menu never changes screens itself: every choice ends its run with an action code
// and the game flow does the rest.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/ui/LuEvent.h"
#include "game/host/TGameUnit.h"

class LuFileSystem;
class TMenuConfirm;

class TTitleMenu : public TGameUnit {
public:
    // Action codes the title ends its run with.
    enum Action : int32_t {
        kStay = 0,          // cancel: stay on the title, or back to its main page
        kNewGame = 1,       // new game from the first scene
        kLoad = 2,          // load a save (also: the save menu loaded one)
        kNewGameAlt = 3,    // new game from the second starting scene
        kSecondPage = 4,    // show the second page
        kAlbum = 5,
        kSoundRoom = 6,
        kMusicMode = 7,
        kSongScores = 8,
        kConfig = 9,
        kQuit = 10,
    };
    static constexpr int32_t kButtonCount = 8;
    // System flags: the sound room button is shown, and "new game" opens the second page.
    static constexpr int32_t kSoundRoomFlag = 60;
    static constexpr int32_t kSecondPageFlag = 61;

    explicit TTitleMenu(TUnitHost& host);
    ~TTitleMenu() override;

    // Makes the panels and loads the pictures (a missing picture leaves its button invisible).
    bool Initialize() override;
    void Finish() override;
    LuDisplayPanel* UnitPanel() override;
    // The title's key callback while it runs.
    void Keys(int32_t pulses, TDInputUnit* input) override;
    const char* TraceName() const override { return "title"; }

    // Before the title is shown: no highlight; the sound room button only once it is unlocked.
    void PreparePage();
    // The second page (the flow shows it for action 4 and closes it afterwards).
    void ShowSidePage();
    void CloseSidePage();
    bool SidePageShown() const;

    // Result callbacks of the configuration and save menus opened from the title: the
    // configuration menu's 6 (closed) ends the run with 0; the save menu's 5 (loaded) with 2
    // and its 6 with 0; other codes are ignored.
    void ConfigResult(int32_t code);
    void SaveResult(int32_t code);

    // The dialog used to confirm quitting (none: quitting needs no confirmation).
    void SetConfirm(TMenuConfirm* confirm) { confirm_ = confirm; }

    // The choice of a main button by its tag 0..7, as a click or the decide key makes it.
    void ChooseMain(int32_t tag);
    // The choice of a side button 0 (first scene) or 1 (second scene).
    void ChooseSide(int32_t side);

    int32_t Highlight() const { return highlight_; }
    int32_t SideHighlight() const { return sideHighlight_; }
    LuStdButton* MainButton(int32_t tag) const;
    LuStdButton* SideButton(int32_t side) const;

private:
    void MainKeys(TDInputUnit& input);
    void SideKeys(TDInputUnit& input);
    void MoveHighlight(int32_t direction);
    void SetSideHighlight(int32_t side);
    void PointAt(LuDisplayPanel& panel);
    bool Selectable(int32_t tag) const;
    void Quit();
    void ExitAnswer(bool yes);

    void BtnMouseEnter(LuMouseEnterEvent* event, bool* handled);
    void BtnMouseLeave(LuMouseLeaveEvent* event, bool* handled);
    void BtnClick(LuMouseClickEvent* event, bool* handled);
    void SideBtnMouseEnter(LuMouseEnterEvent* event, bool* handled);
    void SideBtnMouseLeave(LuMouseLeaveEvent* event, bool* handled);
    void SideBtnClick(LuMouseClickEvent* event, bool* handled);
    void SideMouseDown(LuMouseDownEvent* event, bool* handled);

    std::unique_ptr<LuStdPanel> root_;
    std::unique_ptr<LuStdPanel> back_;
    std::array<std::unique_ptr<LuStdButton>, kButtonCount> buttons_;
    std::unique_ptr<LuStdPanel> sideWin_;
    std::unique_ptr<LuStdPanel> sideFrame_;
    std::array<std::unique_ptr<LuStdButton>, 2> sideButtons_;
    std::unique_ptr<LuStdText> exeTime_;
    std::unique_ptr<LuStdText> scrTime_;
    LuFileSystem* resFiles_ = nullptr;
    TMenuConfirm* confirm_ = nullptr;
    bool started_ = false;
    int32_t highlight_ = -1;
    int32_t sideHighlight_ = -1;
};
