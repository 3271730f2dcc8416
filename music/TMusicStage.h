// Music game: the stage above the staff (background pictures and animations with fades, four
// animated characters with their miss animation), drawn into the stage panel.
#pragma once

#include "engine/image/LuImage.h"
#include "engine/ui/LuStdPanel.h"
#include "music/TSongData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TMusicStage {
public:
    static constexpr int32_t kWidth = 1280;
    static constexpr int32_t kHeight = 450;
    // Frame states: the frame in the low byte, playing backwards, finished.
    static constexpr int32_t kBackwards = 0x100;
    static constexpr int32_t kFinished = 0x200;

    struct Show {
        int32_t kind = 0;  // 0 none, 1 picture, 2 animation
        int32_t slot = 0;
        int32_t frame = 0;
        int32_t pulses = 0;
    };

    struct Character {
        int32_t visible = 0;
        int32_t set = 0;
        int32_t setFrame = 0, setPulses = 0;
        int32_t interrupt = -1;
        int32_t interruptFrame = 0, interruptPulses = 0;
        int32_t missFrame = -1, missPulses = 0;
        int32_t x = kWidth, y = 0;
        int32_t fromX = 0, fromY = 0, toX = 0, toY = 0;
        int32_t moveProgress = 0, moveDuration = 0;
    };

    TMusicStage() = default;

    // The panel the stage shows in, the song it draws from and the unit's animation settings.
    void Attach(LuStdPanel* panel, const TSongData* song, bool backgroundAnimation, bool characterAnimation);
    bool CreateImage();
    void Release();

    void ResetStage();
    void ShowBackgroundPicture(int32_t slot, int32_t fade);
    void ShowBackgroundAnimation(int32_t slot, int32_t fade);
    void StepBackground(int32_t n);
    void SetCharacterSet(int32_t nn, int32_t set);
    void InterruptCharacter(int32_t nn, int32_t set);
    void PlaceCharacter(int32_t nn, int32_t x, int32_t y, int32_t pulses);
    void StartMissEffect();
    void StepCharacters(int32_t n);
    void SortCharacters();
    bool DrawStage(const LuStdDrawParam* param);

    // Advances a frame state by n pulses; true when the frame changed.
    static bool Advance(int32_t& frame, int32_t& pulses, const TCellAnimation& anim, bool loop, int32_t n);

    const Show& Current() const { return current_; }
    const Show& Previous() const { return previous_; }
    int32_t FadeSpeed() const { return fadeSpeed_; }
    int32_t FadeCounter() const { return fadeCounter_; }
    int32_t FadeLevel() const { return fadeSpeed_ > 0 ? fadeCounter_ / fadeSpeed_ : -1; }
    const Character& CharacterAt(int32_t nn) const { return characters_[static_cast<size_t>(nn)]; }
    const std::array<int32_t, 4>& Order() const { return order_; }
    LuImage& Image() { return image_; }

private:
    const TCellAnimation* Shown(int32_t nn) const;
    LuRect CharacterRect(int32_t nn) const;
    void InvalidateCharacter(int32_t nn);
    void InvalidateStage();
    void ClearStage();
    bool Decode(const TPictureSlot& slot, LuBaseImage& into);
    std::unique_ptr<LuImage> NewImage();
    bool ShowBackground(int32_t kind, int32_t slot, int32_t fade);
    static bool StepShow(Show& show, const TSongData& song);
    LuBaseImage* ShowImage(const Show& show, std::vector<std::unique_ptr<LuImage>>& images);
    void Rebuild();

    LuStdPanel* panel_ = nullptr;
    const TSongData* song_ = nullptr;
    bool backgroundAnimation_ = true;
    bool characterAnimation_ = true;
    LuImage image_;
    Show current_, previous_;
    std::vector<std::unique_ptr<LuImage>> newImages_, oldImages_;
    int32_t fadeSpeed_ = 0, fadeCounter_ = 0, lastLevel_ = -1;
    std::array<Character, 4> characters_;
    std::array<int32_t, 4> order_{0, 1, 2, 3};
};
