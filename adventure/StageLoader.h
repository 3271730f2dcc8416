// Decoding the stage's pictures away from the frame: a loader thread decodes (and colours) the
// pictures a scene asks for while the frames keep their pace, and keeps the last few decoded.
#pragma once

#include "adventure/StageLayers.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class LuFileSystem;

// Where a picture comes from.
enum class TStageSource : int32_t { kBackgrounds = 0, kCharacters = 1 };

// One picture as the stage wants it: file, colouring, and (for backgrounds) its mask file.
struct TStagePictureKey {
    TStageSource source = TStageSource::kBackgrounds;
    std::string name;
    int32_t tintMode = 0;
    int32_t colourFilter = 0;
    bool operator==(const TStagePictureKey&) const = default;
};

class TStageLoader {
public:
    using FilesMaker = std::function<std::unique_ptr<LuFileSystem>()>;
    static constexpr size_t kKeep = 12;  // decoded pictures kept for later requests

    TStageLoader() = default;
    ~TStageLoader();
    TStageLoader(const TStageLoader&) = delete;
    TStageLoader& operator=(const TStageLoader&) = delete;

    // The file systems pictures are read from on the frame's thread (requests decoded there when
    // no loader thread runs).
    void SetFiles(LuFileSystem* backgrounds, LuFileSystem* characters);
    // Starts the loader thread with file systems of its own; false when they cannot be made.
    bool StartThread(FilesMaker backgrounds, FilesMaker characters);
    // Ends the thread (after the picture it is decoding) and forgets everything.
    void Stop();
    bool Threaded() const { return worker_.joinable(); }

    // Asks for the picture; nothing happens when it is decoded or under way.
    void Request(const TStagePictureKey& key);
    // Whether the picture can be taken without waiting.
    bool Ready(const TStagePictureKey& key);
    // The picture: decoded ahead, waited for while the thread decodes it, or decoded here.
    // An empty picture when the file is missing or broken.
    TStagePicture Take(const TStagePictureKey& key);
    // Waits until no request is waiting or being decoded (tests force the order with it).
    void WaitIdle();

    // Time spent decoding, for the measurements: the last picture and the total.
    double LastDecodeMs() const { return lastDecodeMs_; }
    int32_t Decoded() const { return decoded_; }

private:
    struct Entry {
        TStagePictureKey key;
        bool done = false;
        TStagePicture picture;
    };
    void Run(FilesMaker backgrounds, FilesMaker characters);
    static TStagePicture Decode(LuFileSystem* files, const TStagePictureKey& key);
    Entry* Find(const TStagePictureKey& key);
    void Trim();

    LuFileSystem* bgFiles_ = nullptr;
    LuFileSystem* charFiles_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Entry> entries_;          // newest last
    std::deque<TStagePictureKey> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
    std::atomic<double> lastDecodeMs_{0};
    std::atomic<int32_t> decoded_{0};
};
