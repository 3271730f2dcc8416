/*
 * Places a mono sound in space. Creation asks the mixer for a 3D voice and puts it at the origin,
 * and SetPosition moves it from there. staticPlacement_, set in the constructor, makes the base
 * class ignore end callbacks once the voice exists.
 */
#include "engine/sound/TDSoundBuffer3D.h"

#include <cmath>

#include "os/AudioVoice.h"

TDSoundBuffer3D::TDSoundBuffer3D(TDSound* owner) : TDSoundBuffer(owner) { staticPlacement_ = true; }

TDSoundBuffer3D::~TDSoundBuffer3D() { ReleaseBuffer(); }

bool TDSoundBuffer3D::CreateBuffer() {
    if (!CreateVoice(kOsVoice3D)) return false;
    // voice_ is null when the format or size left the object silent.
    if (voice_) voice_->Set3DPosition(0, 0, 0);
    return true;
}

void TDSoundBuffer3D::ReleaseBuffer() { TDSoundBuffer::ReleaseBuffer(); }

bool TDSoundBuffer3D::SetPosition(float x, float y, float z) { return voice_ && voice_->Set3DPosition(x, y, z); }

bool TDSoundBuffer3D::SetVelocity(float x, float y, float z) {
    // Velocity only matters for Doppler shifts, which the mixer does not apply.
    return voice_ && std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}
