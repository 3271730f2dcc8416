// The movie player behind the movie unit: a movie file of the game's files decoded picture by
// picture onto a 1280 x 720 picture, and its sound decoded as it plays through a streaming buffer
// of the sound device (the sound thread decodes a couple of seconds ahead of what is heard).
#pragma once

#include "engine/base/LuFileSystem.h"
#include "engine/image/LuImage.h"

#include <cstdint>
#include <memory>
#include <string>

class MovieSoundStream;
class TDSound;
class TDSoundStream;
namespace os {
class MovieDecoder;
}

class MoviePlayer {
public:
    static constexpr int32_t kPictureW = 1280;
    static constexpr int32_t kPictureH = 720;
    // Frames exactly this high show only their rows 172 .. 890.
    static constexpr int32_t kTallRows = 1062;
    static constexpr int32_t kTallTop = 172;
    static constexpr int32_t kTallVisible = 719;
    // Sound longer than this is cut.
    static constexpr int32_t kMaxSoundSeconds = 600;

    MoviePlayer();
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Opens the movie `name` of `files`, or of the game's folder when `files` lacks it; its sound goes to `sound` (null: silent) at the volume
    // percentage. False, with the reason, when the file is missing or holds no playable pictures;
    // a movie whose sound cannot be decoded plays without it.
    bool Open(LuFileSystem* files, const std::string& name, TDSound* sound, int32_t volumePercent,
              std::string& error);
    void Close();
    bool IsOpen() const { return decoder_ != nullptr; }

    void StartSound();
    void StopSound();
    bool HasSound() const { return sound_ != nullptr; }
    // Milliseconds of the sound decoded so far (any thread).
    int64_t SoundDecodedMs() const;

    // Brings the picture to movie time `ms`; true when it changed.
    bool AdvanceTo(int64_t ms);
    // The last picture has had its time (or the file could not be read further).
    bool Ended() const { return ended_; }
    bool HasPicture() const { return hasPicture_; }
    // The picture on screen, stretched to 1280 x 720 in the screen's layout.
    LuImage& Picture() { return picture_; }
    // Counts the pictures shown, so drawers can tell a new one.
    int64_t PictureSerial() const { return serial_; }
    int64_t PictureMs() const;
    int32_t VideoWidth() const;
    int32_t VideoHeight() const;

private:
    void Stretch();

    LuFileSystem programFiles_;  // the game's folder
    std::unique_ptr<os::MovieDecoder> decoder_;
    std::unique_ptr<TDSoundStream> sound_;
    MovieSoundStream* soundSource_ = nullptr;  // owned by sound_
    LuImage picture_;
    bool hasPicture_ = false;
    bool ended_ = false;
    int64_t serial_ = 0;
};
