// The presentation side of the script commands: what the adventure unit and the audio channels are asked
// to show or play. Every command records its effect in the game state first; the engine calls these only
// while it is not silent (volumes are passed on always). Every operation does nothing by default, so a
// headless host overrides only what it needs.
#pragma once

#include <cstdint>

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // Text and windows.
    virtual void ShowTextWindow(bool /*show*/) {}
    // Writes one piece of message text; speed in hundredths of a frame per character, 0 at once.
    virtual void PutText(const char* /*piece*/, int32_t /*speed*/) {}
    virtual void NewLine(bool /*novel*/) {}
    virtual void NewPage() {}
    // The writing position moved (Locate): the page and line are the game state's now; a move
    // back has cleared the page.
    virtual void Locate() {}
    virtual void SetNovelMode(bool /*on*/) {}
    virtual void KeyWait() {}
    virtual void Wait(int32_t /*ms*/) {}
    virtual void UpdateCursor(bool /*shown*/) {}
    virtual void ShowPlace(int32_t /*place*/) {}
    virtual void DateWindow(bool /*show*/, bool /*animated*/) {}
    virtual void TimeWindow(bool /*show*/, bool /*animated*/) {}
    virtual void UpdateDate() {}
    virtual void UpdateTime() {}

    // Stage.
    virtual void Fade(int32_t /*effect*/) {}
    virtual void ChangeCharacters() {}
    virtual void ShowAllCharacters() {}
    virtual void HideAllCharacters() {}
    // kind 1 slide left, 2 slide right.
    virtual void SlideCharacters(int32_t /*kind*/) {}
    virtual void Effect(int32_t /*effect*/) {}
    virtual void RainGauge(int32_t /*power*/) {}

    // Audio.
    virtual void PlayBgm(int32_t /*track*/, bool /*loop*/, bool /*fadeOld*/) {}
    virtual void StopBgm(bool /*fade*/) {}
    virtual void BgmVolume(int32_t /*volume*/) {}
    virtual void PlayVoice(int32_t /*voice*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void VoiceVolume(int32_t /*volume*/) {}
    virtual void PlaySe(int32_t /*se*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void StopSe() {}
    virtual void SeVolume(int32_t /*volume*/) {}
    virtual void PlayEnv(int32_t /*sound*/, bool /*fadeIn*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void StopEnv(bool /*fade*/) {}
    virtual void EnvVolume(int32_t /*volume*/) {}
    // Rain loop sound -1 (none) or 0..9; the old one is switched to the new one.
    virtual void RainSound(int32_t /*oldSound*/, int32_t /*newSound*/) {}
    virtual void RainVolume(int32_t /*volume*/) {}

    // Choices, map, music game, movies and flow. The three waiting requests are answered through
    // ScriptEngine::Answer.
    virtual void ShowChoices() {}
    virtual void OpenMap() {}
    virtual void StartMusicGame(int32_t /*code*/) {}
    virtual void ShowOpening() {}
    virtual void StartEnding(int32_t /*ending*/) {}
    virtual void SceneChanged() {}
    // Achievement 1..13 (system flags 30..42 set to non-zero).
    virtual void UnlockAchievement(int32_t /*number*/) {}
    virtual void DebugNotice(const char* /*text*/) {}
};
