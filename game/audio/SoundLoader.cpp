/*
 * Turns script requests into decoded buffers. LoadEffect builds the file name and, for a nonzero
 * placement, a snapped position. LoadOgg opens the file, passes the stream to DecodeOgg and closes
 * it. DecodeOgg picks a flat or a positioned buffer. A std::exception from opening or decoding
 * comes back as a null buffer, as does any missing input.
 */
#include "game/audio/SoundLoader.h"

#include <exception>
#include <string>

#include "engine/base/LuFileSystem.h"
#include "engine/sound/TDSound.h"

namespace {
constexpr int32_t kNearest = 12;
constexpr float kPlacementUnit = 100.0f;
}  // namespace

int32_t SnapPlacement(int32_t coordinate) {
    // For example 5 becomes 12 and -3 becomes -12, while 12, 40 and -50 pass through.
    if (coordinate >= 1 && coordinate < kNearest) return kNearest;
    if (coordinate <= -1 && coordinate > -kNearest) return -kNearest;
    return coordinate;
}

SoundPlace PlacementOf(int32_t x, int32_t y) {
    // (5, 30) gives (0.12, 0, 0.3): script y becomes device z, and device y stays 0.
    return {float(SnapPlacement(x)) / kPlacementUnit, 0.0f, float(SnapPlacement(y)) / kPlacementUnit};
}

std::unique_ptr<TDSoundBuffer> DecodeOgg(TDSound& sound, LuStream* source, const SoundPlace* place) {
    if (source == nullptr) return nullptr;
    // A broken file must never take the game down: whatever the decoder throws means "no sound".
    try {
        if (place == nullptr) return sound.NewOggBuffer(source);
        // The position is set through the 3D type before the buffer is returned as its base type.
        std::unique_ptr<TDSoundBuffer3D> placed = sound.NewOgg3DBuffer(source);
        if (placed) placed->SetPosition(place->x, place->y, place->z);
        return placed;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::unique_ptr<TDSoundBuffer> LoadOgg(TDSound& sound, LuFileSystem* files, std::string_view fileName,
                                       const SoundPlace* place) {
    if (files == nullptr) return nullptr;
    std::unique_ptr<LuStream> file;
    try {
        file = files->Open(LuStrA(fileName));
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!file) return nullptr;
    std::unique_ptr<TDSoundBuffer> buffer = DecodeOgg(sound, file.get(), place);
    // Closed only after DecodeOgg returns, since decoding reads from this stream.
    files->Close(file);
    return buffer;
}

std::unique_ptr<TDSoundBuffer> LoadEffect(TDSound& sound, LuFileSystem* files, std::string_view name, int32_t x,
                                          int32_t y) {
    const std::string fileName = std::string(name) + ".ogg";
    if (x == 0 && y == 0) return LoadOgg(sound, files, fileName, nullptr);
    const SoundPlace place = PlacementOf(x, y);
    return LoadOgg(sound, files, fileName, &place);
}
