// The PCM layout of a sound buffer or of the audio output.
#pragma once

#include <cstdint>

// Little-endian PCM: 8-bit samples are unsigned, 16-bit samples signed; channels interleave.
struct OsAudioFormat {
    uint16_t channels = 2;
    uint32_t rate = 48000;
    uint16_t bits = 16;

    uint32_t BlockAlign() const { return uint32_t(channels) * bits / 8; }
    // What the mixer plays: 1 or 2 channels, 8 or 16 bits and a non-zero rate.
    bool IsPlayable() const { return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate != 0; }
    bool operator==(const OsAudioFormat&) const = default;
};

// Converts an attenuation in hundredths of a decibel (-10000 .. 0) to a linear gain.
double OsAttenuationToGain(int32_t hundredthsDb);
