// Panels, events and forms: a button whose picture holds pattern runs for its looks, animated per tick.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "engine/ui/LuStdPanel.h"

// Animation of the cells of the current look.
namespace LuButtonAnime {
constexpr int32_t kWraparound = 0;  // "batWraparound": 0, 1, 2, 0, 1, 2, ...
constexpr int32_t kRoundtrip = 1;   // "batRoundtrip": 0, 1, 2, 1, 0, 1, ...
}  // namespace LuButtonAnime

// The picture holds the runs one after another: normal [0, N), focus [N, N+F), selected, down,
// disabled; the panel's cell count always equals N + F + S + D + X.
template <class Base>
class LuDisplayButton : public Base {
public:
    struct Run {
        int32_t start;
        int32_t end;
    };

    LuDisplayButton() = default;

    bool FireClick() override { return enabled_ ? Base::FireClick() : false; }
    bool FireMouseDown(int32_t button, int32_t flags, int32_t x, int32_t y) override {
        if (patDown_ > 0) Refresh();
        return Base::FireMouseDown(button, flags, x, y);
    }
    bool FireMouseUp(int32_t button, int32_t flags, int32_t x, int32_t y) override {
        if (patDown_ > 0) Refresh();
        return Base::FireMouseUp(button, flags, x, y);
    }
    bool FireMouseEnter() override {
        if (autoFocus_) {
            hovered_ = true;
            if (patFocus_ > 0) Refresh();
        }
        return Base::FireMouseEnter();
    }
    bool FireMouseLeave() override {
        if (autoFocus_) {
            hovered_ = false;
            if (patFocus_ > 0) Refresh();
        }
        return Base::FireMouseLeave();
    }
    bool TickEvent() override {
        if (!this->IsVisible()) return false;
        if (++counter_ >= animeWait_) {
            counter_ = 0;
            StepAnimation();
        }
        return Base::TickEvent();
    }
    void ResetInputState() override {
        if (autoFocus_) hovered_ = false;
        Base::ResetInputState();
    }

    // The cells of the look the button's state asks for: disabled, selected, down (pressed or
    // selected), focus (hovered), else normal; a look without cells falls through to the next.
    Run CurrentRun() const {
        const int32_t n = patNormal_, f = patFocus_, s = patSelected_, d = patDown_, x = patDisable_;
        if (!enabled_ && x > 0) return {n + f + s + d, n + f + s + d + x};
        if (selected_ && s > 0) return {n + f, n + f + s};
        if ((this->IsPressed() || selected_) && d > 0) return {n + f + s, n + f + s + d};
        if (hovered_ && f > 0) return {n, n + f};
        return {0, n};
    }

    // Shows the first cell of the current look and restarts its animation.
    void Refresh() {
        this->SetBlockIndex(CurrentRun().start);
        counter_ = 0;
    }

    void SetEnabled(bool on) {
        if (on == enabled_) return;
        enabled_ = on;
        Refresh();
    }
    void SetSelected(bool on) {
        if (on == selected_) return;
        selected_ = on;
        Refresh();
    }
    // Each count is taken when valid (normal at least 1, the others at least 0) and changed.
    void SetPatNormal(int32_t n) { SetPattern(patNormal_, n, 1); }
    void SetPatFocus(int32_t n) { SetPattern(patFocus_, n, 0); }
    void SetPatSelected(int32_t n) { SetPattern(patSelected_, n, 0); }
    void SetPatDown(int32_t n) { SetPattern(patDown_, n, 0); }
    void SetPatDisable(int32_t n) { SetPattern(patDisable_, n, 0); }
    void SetAutoFocus(bool on) {
        autoFocus_ = on;
        hovered_ = false;
        if (patFocus_ > 0) Refresh();
    }
    // Ticks per animation step; negative values are ignored.
    void SetAnimeWait(int32_t ticks) {
        if (ticks >= 0) animeWait_ = ticks;
    }
    void SetAnimeType(int32_t type) {
        if (type == LuButtonAnime::kWraparound) {
            if (animeType_ == LuButtonAnime::kRoundtrip) forward_ = true;
            animeType_ = type;
        } else if (type == LuButtonAnime::kRoundtrip) {
            animeType_ = type;
        }
    }
    // The form's identifiers; other names leave the type.
    void SetAnimeTypeName(std::string_view name) {
        if (name == "batWraparound") SetAnimeType(LuButtonAnime::kWraparound);
        else if (name == "batRoundtrip") SetAnimeType(LuButtonAnime::kRoundtrip);
    }

    bool Enabled() const { return enabled_; }
    bool Selected() const { return selected_; }
    int32_t PatNormal() const { return patNormal_; }
    int32_t PatFocus() const { return patFocus_; }
    int32_t PatSelected() const { return patSelected_; }
    int32_t PatDown() const { return patDown_; }
    int32_t PatDisable() const { return patDisable_; }
    int32_t AnimeWait() const { return animeWait_; }
    int32_t AnimeType() const { return animeType_; }
    bool AutoFocus() const { return autoFocus_; }
    bool Hovered() const { return hovered_; }

private:
    void SetPattern(int32_t& field, int32_t n, int32_t least) {
        if (n < least || n == field) return;
        field = n;
        this->SetNumBlock(patNormal_ + patFocus_ + patSelected_ + patDown_ + patDisable_);
        Refresh();
    }

    void StepAnimation() {
        const Run run = CurrentRun();
        const int32_t c = this->BlockIndex();
        int32_t next;
        if (forward_) {
            next = c + 1;
            if (next >= run.end) {
                if (animeType_ == LuButtonAnime::kWraparound) {
                    next = run.start;
                } else {
                    next = run.end - 2;
                    forward_ = false;
                }
            }
        } else {
            next = c - 1;
            if (next < run.start) {
                next = run.start + 1;
                forward_ = true;
            }
        }
        next = std::min(std::max(next, run.start), run.end - 1);
        if (next != c) this->SetBlockIndex(next);
    }

    bool enabled_ = true;
    bool selected_ = false;
    int32_t patNormal_ = 1;
    int32_t patFocus_ = 0;
    int32_t patSelected_ = 0;
    int32_t patDown_ = 0;
    int32_t patDisable_ = 0;
    int32_t animeWait_ = 1;
    bool autoFocus_ = true;
    int32_t animeType_ = LuButtonAnime::kWraparound;
    int32_t counter_ = 0;
    bool forward_ = false;
    bool hovered_ = false;
};

extern template class LuDisplayButton<LuStdPanel>;
using LuStdButton = LuDisplayButton<LuStdPanel>;
