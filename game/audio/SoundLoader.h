// Game audio: whole sounds decoded from Ogg files of a file system, flat or placed in space.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class LuFileSystem;
class LuStream;
class TDSound;
class TDSoundBuffer;

// A position around the listener in the device's units (listener at the origin).
struct SoundPlace {
    float x = 0;
    float y = 0;
    float z = 0;
};

// Placement coordinates of the script: 1..11 become 12 and -11..-1 become -12, so that a sound
// placed at all is never almost on top of the listener; 0 and anything beyond stay.
int32_t SnapPlacement(int32_t coordinate);
// The device position of a script placement (x, y): (x / 100, 0, y / 100) after snapping.
SoundPlace PlacementOf(int32_t x, int32_t y);

// Decodes a whole Ogg source into a flat buffer, or, with a place, into a placed (mono) buffer
// set at that place. Null for a missing device, an unreadable sound or any decoding failure.
std::unique_ptr<TDSoundBuffer> DecodeOgg(TDSound& sound, LuStream* source, const SoundPlace* place);

// Opens fileName in the file system, decodes it as above and closes the file again (the buffer
// holds the decoded sound). A missing file system or file gives null.
std::unique_ptr<TDSoundBuffer> LoadOgg(TDSound& sound, LuFileSystem* files, std::string_view fileName,
                                       const SoundPlace* place);

// A sound effect "name.ogg" at script placement (x, y): flat when both are 0, placed otherwise.
std::unique_ptr<TDSoundBuffer> LoadEffect(TDSound& sound, LuFileSystem* files, std::string_view name, int32_t x,
                                          int32_t y);
