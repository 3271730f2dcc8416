/*
 * Keeps a font description, holds one shared font from LuFontCache for it, and draws or measures
 * text through that font. Ensure acquires the font lazily from the description. Every setter calls
 * Renew, which swaps in a font for the new description only when one was already held. Begin
 * records the target and colour and must come before drawing or measuring; End clears them. Narrow
 * text is decoded to UTF-16 in the charset's code page before it is used.
 */
#include "engine/image/LuFont.h"

#include "engine/image/LuFontCache.h"
#include "engine/image/LuFontName.h"
#include "engine/image/LuTextDraw.h"
#include "os/Font.h"

namespace {

// A null pointer or a non-positive length gives empty text.
std::u16string Decode(const char* bytes, int32_t length, uint8_t charset) {
    if (!bytes || length <= 0) return {};
    return LuFontDecodeNarrow(std::string_view(bytes, static_cast<std::size_t>(length)), charset);
}

// The width is the sum of the per-unit advances; for example, advances 7, 8 and 7 give 22.
int32_t SumOfAdvances(const os::Font& font, std::u16string_view text) {
    std::vector<int32_t> advances(text.size());
    font.Advances(text, advances.data());
    int32_t sum = 0;
    for (int32_t a : advances) sum += a;
    return sum;
}

}  // namespace

LuFont::~LuFont() {
    End();
    ReleaseHandle();
}

bool LuFont::Ensure() {
    if (handle_) return true;
    LuFontKey key;
    key.charset = charset_;
    key.SetFaceName(faceName_.View());
    key.height = height_;
    key.pitch = pitch_;
    key.family = family_;
    key.style = style_;
    key.quality = quality_;
    handle_ = LuFontCache::Acquire(key);
    return handle_ != nullptr;
}

void LuFont::ReleaseHandle() {
    LuFontCache::Release(handle_);
    handle_ = nullptr;
}

void LuFont::Renew() {
    if (!handle_) return;
    // The new font is acquired before the old one is released. When the description is unchanged,
    // the cache count therefore never reaches zero, and the shared font is not closed and
    // reopened.
    const os::Font* old = handle_;
    handle_ = nullptr;
    Ensure();
    LuFontCache::Release(old);
}

void LuFont::SetDescription(const LuFontDescription& desc) {
    charset_ = desc.charset;
    faceName_ = desc.faceName;
    height_ = desc.height;
    pitch_ = desc.pitch;
    // Family is not part of the description, so it is reset to 0 here.
    family_ = 0;
    style_ = desc.style;
    quality_ = desc.quality;
    Renew();
}

void LuFont::SetCharset(uint8_t charset) {
    charset_ = charset;
    Renew();
}

void LuFont::SetFaceName(const LuStrA& name) {
    faceName_ = name;
    Renew();
}

void LuFont::SetHeight(int32_t height) {
    height_ = height;
    Renew();
}

void LuFont::SetFixedPitch() {
    pitch_ = 1;
    Renew();
}

void LuFont::SetQuality(int32_t quality) {
    quality_ = quality;
    Renew();
}

void LuFont::SetFamily(int32_t family) {
    family_ = family;
    Renew();
}

void LuFont::SetStyle(int32_t style) {
    style_ = style;
    Renew();
}

bool LuFont::Begin(const LuDrawTarget& target, uint32_t colour) {
    if (!Ensure()) return false;
    if (begun_) End();
    target_ = target;
    // Only the low 24 bits (0xRRGGBB) are kept; any top byte is dropped.
    colour_ = colour & 0xFFFFFF;
    begun_ = true;
    return true;
}

void LuFont::End() {
    begun_ = false;
    // Forgets the target, so no pixel pointer into the picture is kept after End.
    target_ = LuDrawTarget{};
}

bool LuFont::DrawRaw(int32_t x, int32_t y, const char* bytes, int32_t length) {
    if (!begun_ || !handle_) return false;
    return LuDrawText(target_, *handle_, x, y, Decode(bytes, length, charset_), colour_);
}

bool LuFont::DrawA(int32_t x, int32_t y, const LuStrA& text) {
    return DrawRaw(x, y, text.c_str(), text.Length());
}

bool LuFont::DrawW(int32_t x, int32_t y, const LuStrW& text) {
    if (!begun_ || !handle_) return false;
    return LuDrawText(target_, *handle_, x, y, text.View(), colour_);
}

bool LuFont::MeasureA(const LuStrA& text, LuTextExtent* out) {
    if (!begun_ || !handle_ || !out) return false;
    // The height is the font's cell height from its metrics, whatever the text is.
    out->width = SumOfAdvances(*handle_, Decode(text.c_str(), text.Length(), charset_));
    out->height = handle_->Metrics().height;
    return true;
}

bool LuFont::MeasureW(const LuStrW& text, LuTextExtent* out) {
    if (!begun_ || !handle_ || !out) return false;
    out->width = SumOfAdvances(*handle_, text.View());
    out->height = handle_->Metrics().height;
    return true;
}

bool LuFont::FitW(const LuStrW& text, int32_t maxExtent, int32_t* fit, std::vector<int32_t>* extents,
                  LuTextExtent* whole) {
    if (!begun_ || !handle_) return false;
    const std::u16string_view units = text.View();
    std::vector<int32_t> advances(units.size());
    handle_->Advances(units, advances.data());
    int32_t sum = 0;
    int32_t count = 0;
    bool fitting = true;
    if (extents) extents->clear();
    // Once one running sum exceeds maxExtent, no later character counts, but the sum keeps growing
    // so that whole gets the full width. For example, advances 10, 12 and 9 with maxExtent 25 give
    // sums 10, 22 and 31, so fit is 2, extents is {10, 22} and the whole width is 31.
    for (int32_t a : advances) {
        sum += a;
        if (fitting && sum <= maxExtent) {
            ++count;
            if (extents) extents->push_back(sum);
        } else {
            fitting = false;
        }
    }
    if (fit) *fit = count;
    if (whole) *whole = LuTextExtent{sum, handle_->Metrics().height};
    return true;
}
