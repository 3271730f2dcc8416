// Music game: the rhythm game unit. Notes scroll over the staff, strikes are judged against the
// backing track's clock, a gauge and a score follow them; the stage and the lyric line above are
// driven by the song's direction file.
//
// The game flow: construct, set Settings(), Init(tag) (false: end the game with action 1),
// Start(), then Keys(pulses, input) once per frame step until the unit ends itself through the
// host; then Result(), Score(), CheckWord() and the host's action; Finish().
#pragma once

#include "game/host/TGameUnit.h"
#include "music/TMusicIO.h"
#include "music/TMusicLyric.h"
#include "music/TMusicStage.h"
#include "music/TSongData.h"
#include "music/TSongLoad.h"

#include <array>
#include <cstdint>
#include <memory>

struct TGameConfig;
class THostMusicInput;

struct TMusicSettings {
    bool waveTiming = true;         // false: timer timing
    int32_t mainVolume = 100;
    int32_t keyboardVolume = 100;
    int32_t rankMode = 0;           // 0 normal, 1 hard, 2 easy
    bool autoMode = false;
    int32_t wordMode = 1;           // 0 none, 1 normal, 2 high quality
    bool characterAnimation = true;
    bool backgroundAnimation = true;
    bool memorySaving = false;
    int32_t level = 0;
    // Beyond the classic rules, both off by default.
    bool timestampedJudging = false;  // a key is judged at the moment it was pressed
    int32_t audioOffsetMs = 0;        // added to the clock
};

// The devices the unit plays through; null ones are made from the host.
struct TMusicDevices {
    TMusicSound* sound = nullptr;
    TMusicClock* clock = nullptr;
    TMusicInput* input = nullptr;
};

class TMusicUnit : public TGameUnit {
public:
    static constexpr int32_t kKeys = 30;
    static constexpr int32_t kDrawListSize = 256;
    static constexpr int32_t kMaxScore = 999999999;
    static constexpr int32_t kKeySoundCache = 16;

    struct DrawEntry {
        int32_t x, y, sprite, key;
    };

    explicit TMusicUnit(TUnitHost& host, TMusicDevices devices = {});
    ~TMusicUnit() override;

    TMusicSettings& Settings() { return settings_; }
    // Takes the settings from the game's configuration (auto mode as given).
    void ApplyConfig(const TGameConfig& config, bool memorySaving, bool autoMode, int32_t level);

    // Plays the song folder given instead of "Song\" + tag (the song tool).
    void SetSongFolder(const LuStrW& folder) { songFolder_ = folder; }
    void SetSongTag(const LuStrA& tag) { tag_ = tag; }
    bool Init(const LuStrA& tag);
    bool Initialize() override { return Init(tag_); }
    void Start();
    void Step(int32_t pulses);
    void Stop();
    void Finish() override;

    void Keys(int32_t pulses, TDInputUnit* input) override;
    LuDisplayPanel* UnitPanel() override { return musicPanel_.get(); }
    const char* TraceName() const override { return "music"; }

    // Results.
    int32_t Result() const { return gauge_; }
    int32_t Score() const { return score_; }
    uint32_t CheckWord() const { return checkWord_; }
    bool Aborted() const { return aborted_; }
    int32_t Streak() const { return streak_; }
    int32_t Phase() const { return phase_; }
    int32_t SubPhase() const { return subPhase_; }
    bool IsInitialised() const { return initialised_; }
    const TSongLog& LoadLog() const { return log_; }
    const TSongData& Song() const { return song_; }
    int32_t NowMs() const { return static_cast<int32_t>(nowMs_); }
    int32_t Mood() const { return mood_; }
    const std::vector<DrawEntry>& DrawList() const { return drawList_; }
    void SetListener(TMusicPlayListener* listener) { listener_ = listener; }
    TMusicStage& Stage() { return stage_; }
    TMusicLyric& Lyric() { return lyric_; }

    // Draws the notes of the staff (its draw callback).
    bool DrawStaff(const LuStdDrawParam* param);

private:
    void BuildPanels();
    bool LoadUnitPictures();
    bool LoadSong();
    void ResetPlay();
    void ChangePhase(int32_t phase);
    void EndGame(int32_t action);

    // The clock.
    void ReadClock(uint32_t& ticks, uint32_t& ms);
    static uint32_t TicksOfMs(uint32_t ms) { return ms * 88 + ms / 5; }

    // The phases.
    void AbortTest(int32_t n);
    void CurtainStep(int32_t n);
    void BeforeStep();
    void PlayStep(int32_t n);
    void AfterStep();
    void EndingStep(int32_t n);
    void ContinueStep(int32_t n);
    void StartPlay();
    void AskContinue();
    void AnswerContinue(bool yes);

    // The play step's parts.
    void Judge(int32_t n, uint32_t nowTicks);
    void ReadKeys(uint32_t nowTicks);
    void ReadPad();
    void RebuildDrawList(int32_t n, uint32_t nowTicks);
    void InvalidateStaff();
    void Strike(int32_t key);
    int32_t StrikeKeyOf(int32_t code) const;
    void FindAt(int32_t key, int64_t atTicks);
    void PlayKeySound(int32_t sound);
    void AddGauge(int32_t delta);
    void AddScore(int32_t delta);
    void SetMood(int32_t mood);
    void Miss(int32_t note);

    // Commands of the direction file.
    void RunCommands(int32_t section, uint32_t limitMs, bool byTime);
    void ExecuteCommand(int32_t section);

    // Visuals.
    void UpdateVisuals(int32_t n);
    void DrawGClef();
    void DrawLamps();
    void DrawScore();

    TMusicSettings settings_;
    std::unique_ptr<TMusicSound> ownSound_;
    std::unique_ptr<TMusicClock> ownClock_;
    std::unique_ptr<TMusicInput> ownInput_;
    TMusicSound* sound_ = nullptr;
    TMusicClock* clock_ = nullptr;
    TMusicInput* input_ = nullptr;
    THostMusicInput* hostInput_ = nullptr;
    TMusicPlayListener* listener_ = nullptr;

    LuStrA tag_;
    LuStrW songFolder_;
    TSongData song_;
    TSongLog log_;
    bool initialised_ = false;

    // Panels.
    std::unique_ptr<LuStdPanel> musicPanel_, bgPanel_, titlePanel_, sheetPanel_, scoreFramePanel_;
    std::array<std::unique_ptr<LuStdPanel>, 19> curtain_;
    std::array<std::unique_ptr<LuStdPanel>, 5> popBig_;
    std::array<std::unique_ptr<LuStdPanel>, 10> popSmall_;
    std::array<std::unique_ptr<LuStdPanel>, 9> scoreDigits_;
    std::array<std::unique_ptr<LuStdPanel>, 4> frames_;
    std::unique_ptr<LuStdPanel> hitLamp_, gClef_, wordPanel_, continueCount_, continueInfo_, caption_;

    // The unit's pictures.
    std::unique_ptr<LuImage> notePicture_, labelPicture_, clefPicture_;
    std::unique_ptr<LuAlpha> noteAlpha_, labelAlpha_, clefAlpha_;
    std::unique_ptr<LuImage> clefImage_;
    std::unique_ptr<LuAlpha> clefMask_;

    // Play state.
    int32_t phase_ = 0, subPhase_ = 0, phaseCounter_ = 0;
    uint32_t nowTicks_ = 0, nowMs_ = 0, judgedTicks_ = 0;
    int32_t firstVisible_ = 0, firstPending_ = 0;
    std::array<int32_t, kKeys> bestClass_{}, bestNote_{};
    std::vector<DrawEntry> drawList_;
    std::vector<LuRect> staffRects_;  // staff areas to redraw after this step
    int32_t hitLampCounter_ = 0;
    int32_t mood_ = 2, drawnMood_ = -1, moodCounter_ = 0;
    int32_t gauge_ = 20, score_ = 0, streak_ = 0;
    uint32_t checkWord_ = 0;
    int32_t lastKeySound_ = -1;
    int32_t abortCounter_ = 0;
    bool aborted_ = false;
    int32_t gaugeColour_ = 0, gaugeColourCounter_ = 0, captionCounter_ = 0, captionFrame_ = 0;
    std::array<uint8_t, 8> padNow_{}, padBefore_{};
    int32_t commandIndex_ = -1;
    uint32_t phaseClockMs_ = 0;  // the phase clock read by the previous step (phases 2 and 4)
    uint32_t stepMs_ = 0;        // the clock of the step running (reported with judgements)
    bool continueAsked_ = false;

    // Memory saving: the key sound cache.
    std::array<int32_t, kKeySoundCache> cacheSound_{};
    std::array<int32_t, kKeySoundCache> cacheBuffer_{};
    std::array<int32_t, kKeySoundCache> cacheOrder_{};

    TMusicStage stage_;
    TMusicLyric lyric_;
};
