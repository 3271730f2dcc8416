// The town map: up to ten destinations the script enabled, a thumbnail of the place under the
// pointer sliding in from the far side, and the destination clicked handed back to the adventure.
#pragma once

#include "engine/image/LuAlpha.h"
#include "engine/image/LuImage.h"
#include "engine/ui/TStdForm.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class LuFileSystem;
class TUnitHost;
struct TGameState;

class TMapUnit : public TStdForm {
public:
    static constexpr int32_t kDestinations = 10;
    // Codes sent to the adventure: left press, right press, destination chosen.
    static constexpr int32_t kLeftPress = 1;
    static constexpr int32_t kRightPress = 2;
    static constexpr int32_t kChosen = 5;

    struct Destination {
        int32_t frame, x, y;
    };
    static const std::array<Destination, kDestinations>& Destinations();

    explicit TMapUnit(TUnitHost& host);
    ~TMapUnit() override;

    // Hides the map and puts the buttons at their places; throws std::runtime_error
    // ("TMapUnit::Create Alloc Error") when the working picture cannot be made.
    void Start(LuFileSystem* imageFiles);
    // The panel the adventure puts above its windows.
    LuDisplayPanel* MapPanel() const { return mapWin_; }
    // The events 1, 2 and 5 go to the adventure.
    void SetEventCallback(std::function<bool(int32_t)> callback) { onEvent_ = std::move(callback); }

    // The destinations the script enabled (the first ten map flags of the game state).
    void SetEnabled(const std::array<bool, kDestinations>& enabled);
    void EnableFromState(const TGameState& state);
    bool Enabled(int32_t index) const { return enabled_[static_cast<size_t>(index)]; }
    bool NoneEnabled() const { return noneEnabled_; }

    // Shows the map (with no destination enabled, destination 0 is offered) and reports the screen
    // to the play trace; HideMap takes it down and reports the chosen destination.
    void ShowMap();
    void HideMap();
    bool Shown() const;
    // Moves the thumbnail for the frames passed.
    void UpdateMap(int32_t frames);

    int32_t Chosen() const { return chosen_; }
    int32_t State() const { return state_; }
    int32_t Hovered() const { return hovered_; }
    int32_t ThumbShown() const { return thumbShown_; }
    LuDisplayPanel* Thumbnail() const { return thumb_; }
    LuDisplayPanel* Button(int32_t index) const { return buttons_[static_cast<size_t>(index)]; }

    // Keys while the map is up: a direction points at the nearest shown destination that way (at
    // the first one while none is pointed at), the pointer following and the thumbnail sliding in
    // as under the mouse; confirm goes to the pointed destination as a click on it does. True when
    // the key was used.
    bool Keys(int32_t direction, bool confirm);

    // The pointer's part in the map, as its listeners see it (also for tests).
    void EnterDestination(int32_t index);
    void LeaveDestination();
    void ClickDestination(int32_t index);

private:
    void OnClick(LuEvent* event, bool* flag);
    void OnButtonDown(LuMouseDownEvent* event, bool* flag);
    void OnEnter(LuEvent* event, bool* flag);
    void OnLeave(LuEvent* event, bool* flag);
    void OnMapDown(LuMouseDownEvent* event, bool* flag);
    void Send(int32_t code);
    int32_t ThumbWidth() const;
    int32_t PointWidth() const;

    TUnitHost& host_;
    LuFileSystem* files_ = nullptr;
    std::vector<std::unique_ptr<LuStdPanel>> owned_;
    LuStdPanel* mapWin_ = nullptr;
    LuStdPanel* thumb_ = nullptr;
    std::array<LuStdButton*, kDestinations> buttons_{};
    std::function<bool(int32_t)> onEvent_;

    std::array<bool, kDestinations> enabled_{};
    bool noneEnabled_ = true;
    int32_t hovered_ = -1;
    int32_t thumbShown_ = -1;
    int32_t chosen_ = -1;
    int32_t state_ = 1;
    LuImage point_;
    LuAlpha pointMask_;
    bool traced_ = false;
};
