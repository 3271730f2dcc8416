// Sound: RIFF WAVE files as PCM streams.
#pragma once

#include "engine/sound/LuAcmStream.h"

// Opened on construction; IsOpen tells whether the file was a WAVE we can read. The chunk walk
// stays inside the source: sizes that wrap or point past the end stop it.
class LuWaveStream : public LuAcmStream {
public:
    LuWaveStream(LuStream* source, bool realTime);

private:
    bool OpenWave();
};
