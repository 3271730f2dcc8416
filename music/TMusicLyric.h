// Music game: the lyric line under the stage, drawn with a dark border in two qualities.
#pragma once

#include "engine/image/LuAlpha.h"
#include "engine/image/LuFont.h"
#include "engine/image/LuImage.h"
#include "engine/ui/LuStdPanel.h"

#include <cstdint>
#include <memory>
#include <string>

class TMusicLyric {
public:
    // wordMode: 0 no lyrics, 1 normal, 2 high quality.
    void Attach(LuStdPanel* panel, int32_t wordMode);
    // Makes the font and pictures; false when the font or a picture cannot be made (the lyric
    // line then stays hidden).
    bool Create();
    void Release();

    void ShowLyric(const std::u16string_view text);
    void Hide();
    bool DrawLyric(const LuStdDrawParam* param);

    bool Ready() const { return ready_; }
    const std::u16string& Text() const { return text_; }
    int32_t TextWidth() const { return textWidth_; }
    LuImage& TextPicture() { return text_picture_; }

private:
    void RenderNormal();
    void RenderHigh();

    LuStdPanel* panel_ = nullptr;
    int32_t wordMode_ = 1;
    bool ready_ = false;
    LuFont font_;
    LuAlpha work_;
    LuImage text_picture_, border_;
    std::u16string text_;
    int32_t textWidth_ = 0;
};
