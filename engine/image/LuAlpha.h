// 8-bit masks (0 transparent .. 255 opaque) and the mask arithmetic used for wipes and text.
#pragma once

#include "engine/image/LuDrawTarget.h"
#include "engine/image/LuRect.h"

#include <cstdint>
#include <memory>

class LuBaseAlpha {
public:
    virtual ~LuBaseAlpha();
    virtual bool Create() = 0;
    virtual void Release() = 0;
    virtual bool SetSize(int32_t width, int32_t height) = 0;
    virtual bool Lock() = 0;
    virtual bool Unlock() = 0;

    bool IsCreated() const { return created_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    LuRect Bounds() const { return {0, 0, width_, height_}; }
    uint8_t* Values() const { return values_; }
    int32_t Stride() const { return stride_; }
    uint8_t* Row(int32_t y) const { return values_ + static_cast<intptr_t>(y) * stride_; }
    bool IsLocked() const { return locked_; }
    int32_t LockCount() const { return lockCount_; }
    bool UseMmx() const { return useMmx_; }
    void SetUseMmx(bool on) { useMmx_ = on; }

    // Operations answer false when the mask is not created or a lock fails.
    bool Clear();
    // Inclusive corners in any order, clamped to +-32768.
    bool ClearRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Raw copy of w x h values read with the given stride; clipped to the mask.
    bool PutRows(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* bytes, int32_t stride);
    // Raw copy from another mask; the source rectangle must lie inside it.
    bool CopyFrom(int32_t x, int32_t y, LuBaseAlpha& src, int32_t sx, int32_t sy, int32_t w, int32_t h);
    // The value at (x, y), 0 outside.
    uint8_t GetValue(int32_t x, int32_t y);
    // One step of a wipe over the top-left w x h area (clipped to both masks), level clamped
    // to 0-255: v = min(255, src + level); LevelFrom writes 0 below 240 and (v - 240) x 17 above,
    // AddFrom writes v, SubFrom writes max(0, src - level).
    bool LevelFrom(LuBaseAlpha& src, int32_t w, int32_t h, int32_t level);
    bool AddFrom(LuBaseAlpha& src, int32_t w, int32_t h, int32_t level);
    bool SubFrom(LuBaseAlpha& src, int32_t w, int32_t h, int32_t level);

    LuDrawTarget DrawTarget() const;

protected:
    LuBaseAlpha();
    LuBaseAlpha(const LuBaseAlpha&) = delete;
    LuBaseAlpha& operator=(const LuBaseAlpha&) = delete;

    void SetCreatedState(bool created) { created_ = created; }
    void SetStoredSize(int32_t width, int32_t height) { width_ = width; height_ = height; }
    void SetMemory(uint8_t* values, int32_t stride) { values_ = values; stride_ = stride; }
    void SetLockState(bool locked, int32_t count) { locked_ = locked; lockCount_ = count; }

private:
    enum class WipeStep { kLevel, kAdd, kSub };
    bool Wipe(LuBaseAlpha& src, int32_t w, int32_t h, int32_t level, WipeStep step);

    bool created_ = false;
    int32_t width_ = 16;
    int32_t height_ = 16;
    bool locked_ = false;
    int32_t lockCount_ = 0;
    uint8_t* values_ = nullptr;
    int32_t stride_ = 0;
    bool useMmx_;
};

// A mask in one heap block (640 x 480 until resized); Create sets every value to 255.
class LuAlpha : public LuBaseAlpha {
public:
    LuAlpha();
    ~LuAlpha() override;
    bool Create() override;
    void Release() override;
    bool SetSize(int32_t width, int32_t height) override;
    bool Lock() override;
    bool Unlock() override;

    virtual bool HasDC() const { return false; }
    virtual bool GetDC(LuDrawTarget* out);
    virtual bool ReleaseDC(const LuDrawTarget& target);

protected:
    // (Re)allocates the values for the stored size; false (state unchanged) when it cannot.
    virtual bool AllocateValues();
    // Allocates rows of `stride` bytes filled with `fill`; false (state unchanged) when it cannot.
    bool Allocate(int32_t stride, bool bottomUp, uint8_t fill);
    void Free();

private:
    std::unique_ptr<uint8_t[]> memory_;
};

// A mask a text renderer can draw into: rows padded to 4 bytes, bottom-up in memory unless
// topDown is set (row 0 is still the top), created with every value 0.
class LuDibAlpha : public LuAlpha {
public:
    LuDibAlpha() = default;
    ~LuDibAlpha() override;
    void Release() override;
    bool SetSize(int32_t width, int32_t height) override;

    bool TopDown() const { return topDown_; }
    bool SetTopDown(bool on);
    bool HasDC() const override { return true; }
    bool GetDC(LuDrawTarget* out) override;
    bool ReleaseDC(const LuDrawTarget& target) override;

protected:
    bool AllocateValues() override;

private:
    bool topDown_ = false;
    bool dcOut_ = false;
};
