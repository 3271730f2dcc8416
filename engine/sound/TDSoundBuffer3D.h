// Sound: a whole sound placed in space around the listener (mono only).
#pragma once

#include "engine/sound/TDSoundBuffer.h"

// The position becomes a left/right balance and a distance fall-off; a source with more than
// one channel cannot be placed and its creation fails.
class TDSoundBuffer3D : public TDSoundBuffer {
public:
    explicit TDSoundBuffer3D(TDSound* owner);
    ~TDSoundBuffer3D() override;

    bool CreateBuffer() override;
    void ReleaseBuffer() override;

    // Listener at the origin, +x to the right, +z ahead.
    bool SetPosition(float x, float y, float z);
    bool SetVelocity(float x, float y, float z);
};
