/*
 * Keeps the stage panel's picture: a 1280×450 background image built from song pictures or
 * animation frames, with a stepped cross-fade, and four characters drawn over it. Attach supplies
 * the panel and song, and CreateImage must succeed before any background call has an effect.
 * StepBackground and StepCharacters advance by pulses and invalidate only the panel areas that
 * changed. DrawStage then copies the damaged part of the background and blits each visible
 * character's current cell in the order SortCharacters keeps. Each character's miss animation
 * overrides its one-shot interrupt animation, which overrides its looping set animation.
 */
#include "music/TMusicStage.h"

#include "engine/base/LuStream.h"
#include "engine/image/LuImageLoad.h"

#include <algorithm>

void TMusicStage::Attach(LuStdPanel* panel, const TSongData* song, bool backgroundAnimation, bool characterAnimation)
{
    panel_ = panel;
    song_ = song;
    backgroundAnimation_ = backgroundAnimation;
    characterAnimation_ = characterAnimation;
}

bool TMusicStage::CreateImage()
{
    // Creating the image is idempotent: an existing image is kept as it is.
    if (image_.IsCreated())
        return true;
    return image_.SetBytesPerPixel(LuScreenBytesPerPixel()) && image_.SetSize(kWidth, kHeight) && image_.Create();
}

void TMusicStage::Release()
{
    // Unlike ResetStage, Release also frees the stage image, so CreateImage is needed again before
    // anything shows.
    newImages_.clear();
    oldImages_.clear();
    image_.Release();
    fadeSpeed_ = 0;
    current_ = previous_ = Show{};
}

void TMusicStage::InvalidateStage()
{
    if (panel_)
        panel_->InvalidateRect(0, 0, kWidth, kHeight);
}

void TMusicStage::ClearStage()
{
    if (image_.IsCreated())
        image_.Clear();
    InvalidateStage();
}

void TMusicStage::ResetStage()
{
    current_ = Show{};
    previous_ = Show{};
    fadeSpeed_ = 0;
    fadeCounter_ = 0;
    newImages_.clear();
    oldImages_.clear();
    ClearStage();
    // Characters go back to their defaults: hidden at x = kWidth, set 0, no interrupt, no miss
    // animation, and identity draw order.
    characters_.fill(Character{});
    order_ = {0, 1, 2, 3};
}

std::unique_ptr<LuImage> TMusicStage::NewImage()
{
    auto image = std::make_unique<LuImage>();
    if (!image->SetBytesPerPixel(LuScreenBytesPerPixel()) || !image->SetSize(kWidth, kHeight) || !image->Create())
        return nullptr;
    return image;
}

bool TMusicStage::Decode(const TPictureSlot& slot, LuBaseImage& into)
{
    // The stream is rewound on every decode, so the same slot can be shown again later.
    if (!slot.stream || !slot.stream->Rewind())
        return false;
    // slot.kind indexes this table (0 BMP, 1 JPEG, 2 PNG). Any other kind fails before the table
    // is touched.
    static constexpr int32_t kKinds[] = {kLuImageBmp, kLuImageJpeg, kLuImagePng};
    if (slot.kind < 0 || slot.kind > 2)
        return false;
    return LoadImageFromStream(into, kKinds[slot.kind], *slot.stream, 0, 0, nullptr);
}

void TMusicStage::ShowBackgroundPicture(int32_t slot, int32_t fade)
{
    ShowBackground(1, slot, fade);
}

void TMusicStage::ShowBackgroundAnimation(int32_t slot, int32_t fade)
{
    ShowBackground(2, slot, fade);
}

// kind 1 shows a picture slot and kind 2 shows an animation slot. The return value is false when
// there is no song or stage image, or when the slot is absent.
bool TMusicStage::ShowBackground(int32_t kind, int32_t slot, int32_t fade)
{
    if (!song_ || !image_.IsCreated())
        return false;
    // The show that fades out.
    if (!backgroundAnimation_ || fade < 1) {
        // With background animation off, or a fade below 1, the change is instant and no outgoing
        // image is kept.
        oldImages_.clear();
        fadeSpeed_ = 0;
    } else {
        previous_ = current_;
        // An outgoing animation keeps its own frames so it can go on animating during the fade. A
        // picture is captured from the composed image_ instead.
        if (current_.kind == 2) {
            oldImages_ = std::move(newImages_);
        } else {
            oldImages_.clear();
            if (auto copy = NewImage()) {
                copy->Blit(0, 0, image_, 0, 0, kWidth, kHeight);
                oldImages_.push_back(std::move(copy));
            }
        }
        fadeCounter_ = 0;
        // fadeSpeed_ is the number of pulses per fade level, capped at 8. Levels run from 0 to 15,
        // and the fade ends at level 16. For example, fade 4 ends after 64 pulses, and fade 8 or
        // more ends after 128.
        fadeSpeed_ = std::min(fade, 8);
        lastLevel_ = 0;
    }
    newImages_.clear();
    const bool present = kind == 1 ? slot >= 0 && slot < kPictureSlots && song_->pictures[static_cast<size_t>(slot)].Present()
                                   : slot >= 0 && slot < kBgAnimations && song_->bgAnimations[static_cast<size_t>(slot)].count > 0;
    // An absent slot also cancels any fade in progress and blanks the stage.
    if (!present) {
        current_ = Show{};
        oldImages_.clear();
        fadeSpeed_ = 0;
        ClearStage();
        return false;
    }
    current_ = Show{kind, slot, 0, 0};
    if (kind == 1) {
        const TPictureSlot& picture = song_->pictures[static_cast<size_t>(slot)];
        // An instant change decodes straight into image_. Clearing it first means a failed decode
        // leaves a blank stage rather than the old picture.
        if (fadeSpeed_ == 0) {
            image_.Clear();
            Decode(picture, image_);
            InvalidateStage();
        } else if (auto image = NewImage()) {
            Decode(picture, *image);
            newImages_.push_back(std::move(image));
        }
    } else {
        const TBgAnimation& anim = song_->bgAnimations[static_cast<size_t>(slot)];
        // Allocation stops at the first failure. ShowImage returns null for frames that were never
        // made, and Rebuild then draws nothing new for them.
        for (int32_t i = 0; i < anim.count; ++i) {
            auto image = NewImage();
            if (!image)
                break;
            Decode(anim.pictures[static_cast<size_t>(i)], *image);
            newImages_.push_back(std::move(image));
        }
        if (fadeSpeed_ == 0 && !newImages_.empty()) {
            image_.Blit(0, 0, *newImages_[0], 0, 0, kWidth, kHeight);
            InvalidateStage();
        }
    }
    // This draws fade level 0 immediately, so the first frame of the fade appears without waiting
    // for a step.
    if (fadeSpeed_ > 0)
        Rebuild();
    return true;
}

bool TMusicStage::StepShow(Show& show, const TSongData& song)
{
    if (show.kind != 2 || show.slot < 0 || show.slot >= kBgAnimations)
        return false;
    const TBgAnimation& anim = song.bgAnimations[static_cast<size_t>(show.slot)];
    // An animation with one frame never changes, so it never forces a rebuild.
    if (anim.count <= 1)
        return false;
    bool changed = false;
    // Leftover pulses carry over, and several frames can pass in one step. For example, with
    // durations {3,5}, frame 0 and 9 pulses: frame 1 with 6 pulses left, then frame 0 with 1 pulse
    // left.
    while (show.pulses >= anim.durations[static_cast<size_t>(show.frame)]) {
        show.pulses -= anim.durations[static_cast<size_t>(show.frame)];
        show.frame = (show.frame + 1) % anim.count;
        changed = true;
    }
    return changed;
}

LuBaseImage* TMusicStage::ShowImage(const Show& show, std::vector<std::unique_ptr<LuImage>>& images)
{
    // A picture always sits at index 0, while an animation indexes its frame list by the current
    // frame.
    const size_t index = show.kind == 2 ? static_cast<size_t>(show.frame) : 0;
    return index < images.size() ? images[index].get() : nullptr;
}

void TMusicStage::Rebuild()
{
    LuBaseImage* now = ShowImage(current_, newImages_);
    if (fadeSpeed_ > 0) {
        LuBaseImage* before = ShowImage(previous_, oldImages_);
        // The blend value passed is level × 8, which goes from 0 to 120 over the fade. If the
        // outgoing image is missing, the new one is copied in unblended.
        const int32_t level = fadeCounter_ / fadeSpeed_;
        if (before && now)
            image_.CrossFade(0, 0, *before, 0, 0, *now, 0, 0, kWidth, kHeight, level * 8);
        else if (now)
            image_.Blit(0, 0, *now, 0, 0, kWidth, kHeight);
    } else if (now) {
        image_.Blit(0, 0, *now, 0, 0, kWidth, kHeight);
    }
    // Every rebuild invalidates the whole stage.
    InvalidateStage();
}

void TMusicStage::StepBackground(int32_t n)
{
    if (!song_ || !image_.IsCreated())
        return;
    bool rebuild = false;
    if (current_.kind == 2) {
        current_.pulses += n;
        rebuild = StepShow(current_, *song_) || rebuild;
    }
    // The outgoing animation advances only while a fade runs.
    if (fadeSpeed_ > 0 && previous_.kind == 2) {
        previous_.pulses += n;
        rebuild = StepShow(previous_, *song_) || rebuild;
    }
    bool ended = false;
    if (fadeSpeed_ > 0) {
        fadeCounter_ += n;
        const int32_t level = fadeCounter_ / fadeSpeed_;
        // Once the fade ends, fadeSpeed_ is 0, so the Rebuild below copies the new image plainly.
        if (level > 15) {
            fadeSpeed_ = 0;
            ended = true;
        } else if (level != lastLevel_) {
            lastLevel_ = level;
            rebuild = true;
        }
    }
    if (rebuild || ended)
        Rebuild();
    // Outgoing images are dropped once the fade ends. A picture's own image is dropped too,
    // because image_ now holds it. Animation frames stay, because later steps still draw them.
    if (ended) {
        oldImages_.clear();
        if (current_.kind == 1)
            newImages_.clear();
    }
}

// The frame state keeps the frame index in the low byte, plus the kBackwards and kFinished bits.
// Once kFinished is set, the state stays finished until the caller resets it.
bool TMusicStage::Advance(int32_t& frame, int32_t& pulses, const TCellAnimation& anim, bool loop, int32_t n)
{
    if (frame & kFinished)
        return false;
    pulses += n;
    bool changed = false;
    // The loop also stops if the index is outside the animation, for example when frameCount is 0.
    while ((frame & 0xFF) < anim.frameCount && pulses >= anim.durations[static_cast<size_t>(frame & 0xFF)]) {
        const int32_t f = frame & 0xFF;
        pulses -= anim.durations[static_cast<size_t>(f)];
        // An animation with fewer than 2 frames finishes after its first duration, and this is not
        // reported as a change.
        if (anim.frameCount < 2) {
            frame = kFinished;
            return changed;
        }
        const int32_t last = anim.frameCount - 1;
        // Modes 0 and 2 run forward. Mode 2 with loop wraps to frame 0; otherwise the state stays
        // on the last frame marked finished.
        if (anim.mode == 0 || anim.mode == 2) {
            if (f + 1 > last)
                frame = loop && anim.mode == 2 ? 0 : (last | kFinished);
            else
                frame = f + 1;
        } else if (frame & kBackwards) {
            if (f - 1 < 0)
                frame = loop && anim.mode == 3 ? 1 : kFinished;
            else
                frame = (f - 1) | kBackwards;
        } else {
            frame = f + 1 > last ? ((last - 1) | kBackwards) : f + 1;
        }
        changed = changed || (frame & 0xFF) != f;
        if (frame & kFinished)
            return changed;
    }
    return changed;
}

const TCellAnimation* TMusicStage::Shown(int32_t nn) const
{
    if (!song_)
        return nullptr;
    const Character& c = characters_[static_cast<size_t>(nn)];
    const auto& cells = song_->cells[static_cast<size_t>(nn)];
    // The miss animation is stored after the regular sets, at index kCharacterSets of the
    // character's cells.
    if (c.missFrame >= 0)
        return &cells[kCharacterSets];
    const int32_t set = c.interrupt >= 0 ? c.interrupt : c.set;
    // An out-of-range set gives null, which CharacterRect turns into an empty rectangle and
    // DrawStage skips.
    return set >= 0 && set < kCharacterSets ? &cells[static_cast<size_t>(set)] : nullptr;
}

LuRect TMusicStage::CharacterRect(int32_t nn) const
{
    const Character& c = characters_[static_cast<size_t>(nn)];
    const TCellAnimation* anim = Shown(nn);
    const int32_t w = anim ? anim->cellWidth : 0, h = anim ? anim->cellHeight : 0;
    // The rectangle uses the shown animation's cell size. When nothing is shown it has zero size,
    // and InvalidateCharacter ignores it.
    return {c.x, c.y, c.x + w, c.y + h};
}

void TMusicStage::InvalidateCharacter(int32_t nn)
{
    if (panel_) {
        const LuRect r = CharacterRect(nn);
        if (r.right > r.left && r.bottom > r.top)
            panel_->InvalidateRect(r);
    }
}

void TMusicStage::SetCharacterSet(int32_t nn, int32_t set)
{
    if (nn < 0 || nn >= kCharacters || set < 0 || set >= kCharacterSets)
        return;
    Character& c = characters_[static_cast<size_t>(nn)];
    // The panel is invalidated before and after the change only when the set is what is visible.
    // This repaints both the old cell size and the new one.
    const bool showsSet = c.visible && c.interrupt < 0 && c.missFrame < 0;
    if (showsSet)
        InvalidateCharacter(nn);
    c.set = set;
    c.setFrame = c.setPulses = 0;
    if (showsSet)
        InvalidateCharacter(nn);
}

void TMusicStage::InterruptCharacter(int32_t nn, int32_t set)
{
    // Passing set -1 ends an interrupt early. The character then shows its set, unless a miss
    // animation is running.
    if (nn < 0 || nn >= kCharacters || set < -1 || set >= kCharacterSets)
        return;
    Character& c = characters_[static_cast<size_t>(nn)];
    const bool shows = c.visible && c.missFrame < 0;
    if (shows)
        InvalidateCharacter(nn);
    c.interrupt = set;
    c.interruptFrame = c.interruptPulses = 0;
    if (shows)
        InvalidateCharacter(nn);
}

void TMusicStage::PlaceCharacter(int32_t nn, int32_t x, int32_t y, int32_t pulses)
{
    if (nn < 0 || nn >= kCharacters)
        return;
    Character& c = characters_[static_cast<size_t>(nn)];
    // Coordinates off the stage hide the character and park it at x = kWidth, which also cancels
    // any glide.
    if (x >= kWidth || y >= kHeight) {
        if (c.visible) {
            InvalidateCharacter(nn);
            c.x = kWidth;
            c.y = 0;
            c.visible = 0;
            c.moveDuration = 0;
        }
        return;
    }
    // A character appearing for the first time jumps straight to its position without gliding.
    if (!c.visible) {
        c.visible = 1;
        c.x = x;
        c.y = y;
        c.moveDuration = 0;
        InvalidateCharacter(nn);
        return;
    }
    // A glide only records its endpoints here. The position does not change yet, so nothing is
    // invalidated until StepCharacters moves the character.
    if (characterAnimation_ && pulses > 0) {
        c.fromX = c.x;
        c.fromY = c.y;
        c.toX = x;
        c.toY = y;
        c.moveProgress = 0;
        c.moveDuration = pulses;
        return;
    }
    InvalidateCharacter(nn);
    c.x = x;
    c.y = y;
    c.moveDuration = 0;
    InvalidateCharacter(nn);
}

void TMusicStage::StartMissEffect()
{
    if (!song_)
        return;
    for (int32_t nn = 0; nn < kCharacters; ++nn) {
        // Characters whose song has no miss animation skip it.
        if (song_->cells[static_cast<size_t>(nn)][kCharacterSets].frameCount <= 0)
            continue;
        Character& c = characters_[static_cast<size_t>(nn)];
        if (c.visible)
            InvalidateCharacter(nn);
        c.missFrame = 0;
        c.missPulses = 0;
        if (c.visible)
            InvalidateCharacter(nn);
    }
}

void TMusicStage::StepCharacters(int32_t n)
{
    if (!song_)
        return;
    for (int32_t nn = 0; nn < kCharacters; ++nn) {
        Character& c = characters_[static_cast<size_t>(nn)];
        if (!c.visible)
            continue;
        const auto& cells = song_->cells[static_cast<size_t>(nn)];
        // The set animation always loops. It is repainted only when neither an interrupt nor a
        // miss animation hides it.
        if (c.set >= 0 && c.set < kCharacterSets &&
            Advance(c.setFrame, c.setPulses, cells[static_cast<size_t>(c.set)], true, n) && c.interrupt < 0 &&
            c.missFrame < 0)
            InvalidateCharacter(nn);
        if (c.interrupt >= 0) {
            const TCellAnimation& anim = cells[static_cast<size_t>(c.interrupt)];
            const bool changed = Advance(c.interruptFrame, c.interruptPulses, anim, false, n);
            // An interrupt that finishes, or has no frames, ends. The character reverts to its
            // set, and both rectangles are repainted.
            if (c.interruptFrame >= kFinished || anim.frameCount <= 0) {
                InvalidateCharacter(nn);
                c.interrupt = -1;
                InvalidateCharacter(nn);
            } else if (changed && c.missFrame < 0) {
                InvalidateCharacter(nn);
            }
        }
        if (c.missFrame >= 0) {
            const TCellAnimation& anim = cells[kCharacterSets];
            const bool changed = Advance(c.missFrame, c.missPulses, anim, false, n);
            if (c.missFrame >= kFinished || anim.frameCount <= 0) {
                InvalidateCharacter(nn);
                c.missFrame = -1;
                InvalidateCharacter(nn);
            } else if (changed) {
                InvalidateCharacter(nn);
            }
        }
        if (c.moveDuration > 0) {
            c.moveProgress = std::min(c.moveProgress + n, c.moveDuration);
            const auto lerp = [&](int32_t from, int32_t to) {
                // This is a linear glide, computed in 64 bits so large distances times progress
                // cannot overflow. For example, moving from 0 to 100 over 10 pulses at progress 3
                // gives x = 30.
                return static_cast<int32_t>(from + (int64_t{to} - from) * c.moveProgress / c.moveDuration);
            };
            const int32_t x = lerp(c.fromX, c.toX), y = lerp(c.fromY, c.toY);
            if (x != c.x || y != c.y) {
                InvalidateCharacter(nn);
                c.x = x;
                c.y = y;
                InvalidateCharacter(nn);
            }
            if (c.moveProgress >= c.moveDuration)
                c.moveDuration = 0;
        }
    }
}

void TMusicStage::SortCharacters()
{
    // The bottom edge is y plus the set animation's cell height. Interrupt and miss animations are
    // not considered here.
    auto bottom = [&](int32_t nn) {
        const Character& c = characters_[static_cast<size_t>(nn)];
        const TCellAnimation* anim =
            song_ && c.set >= 0 && c.set < kCharacterSets ? &song_->cells[static_cast<size_t>(nn)][static_cast<size_t>(c.set)] : nullptr;
        return int64_t{c.y} + (anim ? anim->cellHeight : 0);
    };
    bool moved = false;
    for (size_t i = 1; i < order_.size(); ++i) {
        const int32_t entry = order_[i];
        size_t j = i;
        // This is a stable insertion sort. Visible characters with a larger bottom edge move
        // later, so they are drawn on top. Hidden characters are moved past the entry toward the
        // end of the order.
        while (j > 0) {
            const int32_t before = order_[j - 1];
            const bool hidden = !characters_[static_cast<size_t>(before)].visible;
            if (!hidden && bottom(before) <= bottom(entry))
                break;
            order_[j] = before;
            --j;
        }
        if (j != i) {
            order_[j] = entry;
            moved = true;
        }
    }
    // A change of order can alter overlaps anywhere, so every visible character is repainted.
    if (moved)
        for (int32_t nn = 0; nn < kCharacters; ++nn)
            if (characters_[static_cast<size_t>(nn)].visible)
                InvalidateCharacter(nn);
}

bool TMusicStage::DrawStage(const LuStdDrawParam* p)
{
    // With no parameters or no destination, the call reports success without drawing.
    if (!p || !p->dest)
        return true;
    const LuRect damaged{p->x, p->y, p->x + p->width, p->y + p->height};
    if (image_.IsCreated()) {
        // The damaged area is in panel coordinates. It is clipped to the stage, and then shifted
        // by destX/destY minus x/y onto the destination.
        const LuRect r{std::max(damaged.left, 0), std::max(damaged.top, 0), std::min(damaged.right, kWidth),
                       std::min(damaged.bottom, kHeight)};
        if (r.right > r.left && r.bottom > r.top)
            p->dest->Blit(p->destX + r.left - p->x, p->destY + r.top - p->y, image_, r.left, r.top, r.right - r.left,
                          r.bottom - r.top);
    }
    for (int32_t nn : order_) {
        const Character& c = characters_[static_cast<size_t>(nn)];
        const TCellAnimation* anim = c.visible ? Shown(nn) : nullptr;
        if (!anim || anim->frameCount <= 0 || !anim->picture || anim->columns < 1)
            continue;
        // The frame comes from the highest-priority running animation, using only its low byte. It
        // is clamped to the last frame in case the state carries a larger index.
        const int32_t state = c.missFrame >= 0 ? c.missFrame : c.interrupt >= 0 ? c.interruptFrame : c.setFrame;
        const int32_t frame = std::min(state & 0xFF, anim->frameCount - 1);
        const int32_t cell = anim->cells[static_cast<size_t>(frame)];
        // The cell number selects a tile on the sheet by row and column. For example, with 4
        // columns and cells 64 wide, cell 6 gives sx = 128 and sy = one cell height.
        const int32_t sx = (cell % anim->columns) * anim->cellWidth;
        const int32_t sy = (cell / anim->columns) * anim->cellHeight;
        const LuRect r{std::max(damaged.left, c.x), std::max(damaged.top, c.y),
                       std::min<int32_t>(damaged.right, c.x + anim->cellWidth),
                       std::min<int32_t>(damaged.bottom, c.y + anim->cellHeight)};
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        const int32_t dx = p->destX + r.left - p->x, dy = p->destY + r.top - p->y;
        const int32_t srcX = sx + r.left - c.x, srcY = sy + r.top - c.y;
        // The copy is also clipped to the sheet picture, so a cell near its edge is not read past
        // the picture.
        const int32_t w = std::min(r.right - r.left, anim->picture->Width() - srcX);
        const int32_t h = std::min(r.bottom - r.top, anim->picture->Height() - srcY);
        if (w <= 0 || h <= 0)
            continue;
        if (anim->alpha)
            p->dest->BlitAlpha(dx, dy, *anim->picture, srcX, srcY, w, h, *anim->alpha);
        else
            p->dest->BlitKey(dx, dy, *anim->picture, srcX, srcY, w, h, anim->picture->GetPixel(0, 0) & 0xFFFFFF);
    }
    return true;
}
