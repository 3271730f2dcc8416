// Images in device textures.
#include "engine/d3d/LuD3dTexture.h"

#include "engine/d3d/TD3d.h"

LuD3dTexture::LuD3dTexture(TD3d* d3d) : d3d_(d3d)
{
    // Texture pixels take 4 bytes each, so the layout is set before any size or texture exists.
    SetStoredLayout(4, kLuFormatA888);
}

LuD3dTexture::~LuD3dTexture()
{
    // Qualified so this class's Release runs, ending any lock before the texture is let go.
    LuD3dTexture::Release();
}

bool LuD3dTexture::Create()
{
    if (IsCreated() || !d3d_)
        return false;
    // The texture takes the stored size, which SetSize may have set before creation.
    texture_ = d3d_->CreateTexture(Width(), Height());
    if (!texture_)
        return false;
    SetCreatedState(true);
    // A new texture starts with no mapped memory, no lock and no pending change.
    SetMemory(nullptr, 0);
    SetLockState(false, 0);
    ResetChangeState();
    return true;
}

void LuD3dTexture::Release()
{
    if (IsLocked() && texture_)
        texture_->Unlock(false);
    SetLockState(false, 0);
    SetMemory(nullptr, 0);
    texture_.reset();
    SetCreatedState(false);
}

bool LuD3dTexture::SetSize(int32_t width, int32_t height)
{
    if (width < 1 || height < 1 || IsSizeLocked() || IsLocked())
        return false;
    // The size is kept even when not created, so a later Create uses it.
    SetStoredSize(width, height);
    if (!IsCreated())
        return true;
    // Create refuses while created, so the old texture is dropped first.
    texture_.reset();
    SetCreatedState(false);
    return Create();
}

bool LuD3dTexture::Lock()
{
    if (!IsCreated())
        return false;
    // Only the first lock maps memory; nested locks count. Lock, Lock gives a count of 2; one
    // Unlock leaves 1 with the memory still mapped, and the second unmaps it.
    if (LockCount() == 0)
        SetMemory(texture_->Lock(), texture_->Pitch());
    SetLockState(true, LockCount() + 1);
    return true;
}

bool LuD3dTexture::Unlock()
{
    if (!IsCreated() || !IsLocked())
        return false;
    const int32_t count = LockCount() - 1;
    SetLockState(count > 0, count);
    if (count == 0) {
        // Image operations mark what they write (and a lock that only reads writes nothing).
        texture_->Unlock(false);
        SetMemory(nullptr, 0);
    }
    return true;
}

void LuD3dTexture::MarkUploadArea(const LuRect& area)
{
    if (!texture_ || area.IsEmpty())
        return;
    const os::GfxRect r{area.left, area.top, area.Width(), area.Height()};
    if (IsLocked()) {
        texture_->MarkDirty(r);
    } else {
        // An unlocked texture is locked just long enough to mark the area.
        texture_->Lock();
        texture_->MarkDirty(r);
        texture_->Unlock(false);
    }
}

void LuD3dTexture::NotifyChanged()
{
    // The dirty area is marked before the base notifies, so a callback that draws sees it queued
    // for upload.
    MarkUploadArea(Dirty());
    LuBaseImage::NotifyChanged();
}
