// The adventure's calls into the stage (background, characters, weather) and the map. A stage or
// map that cannot be started (its form or sources unusable; a missing picture only leaves out what
// it draws) is left out with a line on stderr: the adventure then goes on without it (a change is
// a one-frame wait, a map question takes the first destination).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class LuDisplayPanel;
class LuFileSystem;
class TMapUnit;
class TStageUnit;
class TUnitHost;
struct TGameState;

class TAvgStageLink {
public:
    explicit TAvgStageLink(TUnitHost& host);
    ~TAvgStageLink();

    bool Start(LuFileSystem* files);
    void Stop();
    // Bottom of the adventure's panels (null without a stage) and the map panel.
    LuDisplayPanel* StagePanel();
    LuDisplayPanel* MapPanel();

    void Update(int32_t frames, bool instant);
    bool Busy() const;
    // The shown stage description of the state with a transition of the effect; true when a
    // transition started.
    bool Change(const TGameState& state, int32_t effect, int32_t frames);
    bool Move(const TGameState& state, int32_t kind);
    bool Effect(int32_t kind);
    // Weather, its extra value and rain level 0..4; true when a weather transition started.
    bool SetWeather(int32_t weather, int32_t extra, int32_t rainLevel);
    // Puts the state's stage up at once (the map background 997 without characters on a map stop).
    void Show(const TGameState& state, bool mapBackground);

    bool HasMap() const;
    // Goes on without the map, as when it could not start (tests); its panel must be taken down
    // by the caller first.
    void DropMap();
    // Clicks on the stage (1, 2, 3) and on the map (1, 2, 5: a destination chosen).
    void SetStageCallback(std::function<bool(int32_t code)> callback);
    void SetMapCallback(std::function<bool(int32_t code)> callback);
    bool OpenMap(const uint8_t flags[16]);
    void CloseMap();
    void HideMap();
    bool MapBusy() const;
    // The map's keys (TMapUnit::Keys); false without a map or when the keys are not its.
    bool MapKeys(int32_t direction, bool confirm);
    int32_t MapDestination() const;

private:
    TUnitHost& host_;
    std::unique_ptr<TStageUnit> stage_;
    std::unique_ptr<TMapUnit> map_;
};
