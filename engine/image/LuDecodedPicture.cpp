// Where decoders put their rows: the picture's own memory or straight into the target image.
#include "engine/image/LuImageLoad.h"

#include <new>
#include <stdexcept>
#include <utility>

bool LuPixelBuffer::Allocate(size_t size)
{
    // Old bytes are freed first; a size of 0 leaves an empty buffer and succeeds.
    clear();
    if (size == 0)
        return true;
    bytes_.reset(new (std::nothrow) uint8_t[size]);
    if (!bytes_)
        return false;
    size_ = size;
    return true;
}

void LuPixelBuffer::clear()
{
    bytes_.reset();
    size_ = 0;
}

LuDecodedPicture::~LuDecodedPicture()
{
    // Unlocks any target still locked because EndTarget was never called.
    if (direct_ && target_ != nullptr)
        target_->Unlock();
    if (maskDirect_ && maskTarget_ != nullptr)
        maskTarget_->Unlock();
}

LuDecodedPicture::LuDecodedPicture(LuDecodedPicture&& other) noexcept
    : width(other.width), height(other.height), format(other.format), pixels(std::move(other.pixels)),
      mask(std::move(other.mask)), target_(other.target_), maskTarget_(other.maskTarget_),
      targetX_(other.targetX_), targetY_(other.targetY_), direct_(other.direct_), wentToTarget_(other.wentToTarget_),
      maskDirect_(other.maskDirect_), maskWentToTarget_(other.maskWentToTarget_), rowBytes_(other.rowBytes_)
{
    // The moved-from picture gives up its locks, so only one destructor unlocks each target.
    other.direct_ = false;
    other.target_ = nullptr;
    other.maskDirect_ = false;
    other.maskTarget_ = nullptr;
}

void LuDecodedPicture::SetTarget(LuBaseImage* image, int32_t x, int32_t y)
{
    target_ = image;
    targetX_ = x;
    targetY_ = y;
}

void LuDecodedPicture::SetMaskTarget(LuBaseAlpha* mask)
{
    maskTarget_ = mask;
}

bool LuDecodedPicture::BeginMaskTarget(const char* failure)
{
    if (maskTarget_ == nullptr)
        return false;
    // Sums in 64 bits so that offset plus width cannot overflow before the INT32_MAX check.
    const int64_t fitW = int64_t{targetX_} + width;
    const int64_t fitH = int64_t{targetY_} + height;
    // An uncreated mask is sized to just hold the picture at its offset and then created; e.g. x
    // 10 and width 100 give 110. Any failure throws with the caller's message.
    if (!maskTarget_->IsCreated()) {
        if (targetX_ < 0 || targetY_ < 0 || fitW > INT32_MAX || fitH > INT32_MAX ||
            !maskTarget_->SetSize(static_cast<int32_t>(fitW), static_cast<int32_t>(fitH)) || !maskTarget_->Create()) {
            throw std::runtime_error(failure);
        }
    }
    // A created mask is written directly only when the picture fits and the lock succeeds;
    // otherwise the answer is false and the picture uses its own mask.
    const bool fits = targetX_ >= 0 && targetY_ >= 0 && fitW <= maskTarget_->Width() && fitH <= maskTarget_->Height();
    maskDirect_ = fits && maskTarget_->Lock();
    return maskDirect_;
}

void LuDecodedPicture::Begin(int32_t w, int32_t h, int32_t fmt, bool withMask, const char* failure)
{
    width = w;
    height = h;
    format = fmt;
    // Format 0 is taken as one byte per pixel and never goes to the target image.
    const size_t bpp = fmt == 0 ? 1 : static_cast<size_t>(LuFormatBytes(fmt));
    rowBytes_ = static_cast<size_t>(w) * bpp;
    // The mask goes to its target when possible, otherwise into w x h bytes of the picture's own
    // memory; if both fail, this throws.
    if (withMask && !BeginMaskTarget(failure) && !mask.Allocate(static_cast<size_t>(w) * static_cast<size_t>(h)))
        throw std::runtime_error(failure);
    if (target_ != nullptr && fmt != 0) {
        if (!target_->IsCreated()) {
            const int64_t fitW = int64_t{targetX_} + w;
            const int64_t fitH = int64_t{targetY_} + h;
            if (targetX_ < 0 || targetY_ < 0 || fitW > INT32_MAX || fitH > INT32_MAX ||
                !target_->SetSize(static_cast<int32_t>(fitW), static_cast<int32_t>(fitH)) || !target_->Create()) {
                throw std::runtime_error(failure);
            }
        }
        const bool fits = targetX_ >= 0 && targetY_ >= 0 && int64_t{targetX_} + w <= target_->Width() &&
                          int64_t{targetY_} + h <= target_->Height();
        // A format mismatch or a failed lock falls through to the picture's own buffer rather than
        // failing.
        if (fits && target_->Format() == fmt && target_->Lock()) {
            direct_ = true;
            return;
        }
    }
    if (!pixels.Allocate(rowBytes_ * static_cast<size_t>(h)))
        throw std::runtime_error(failure);
}

uint8_t* LuDecodedPicture::Row(int32_t y)
{
    // Direct rows are the target's rows, offset by targetY_ rows and targetX_ pixels.
    if (direct_)
        return target_->Row(targetY_ + y) + static_cast<size_t>(targetX_) * static_cast<size_t>(target_->BytesPerPixel());
    return pixels.data() + rowBytes_ * static_cast<size_t>(y);
}

uint8_t* LuDecodedPicture::MaskRow(int32_t y)
{
    if (maskDirect_)
        return maskTarget_->Row(targetY_ + y) + targetX_;
    // The picture's own mask rows are packed at width bytes each.
    return mask.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
}

void LuDecodedPicture::EndTarget()
{
    // The mask target is unlocked and forgotten once; a later call only handles the picture.
    if (maskDirect_) {
        maskDirect_ = false;
        maskTarget_->Unlock();
        maskTarget_ = nullptr;
        maskWentToTarget_ = true;
    }
    if (!direct_)
        return;
    direct_ = false;
    // Only the rectangle the picture covered is marked changed.
    target_->MarkChanged(LuRect{targetX_, targetY_, targetX_ + width, targetY_ + height});
    target_->Unlock();
    // Still reported as having gone to the target.
    target_ = nullptr;
    wentToTarget_ = true;
}
