// The stage's picture loader.
#include "adventure/StageLoader.h"

#include "engine/base/LuFileSystem.h"

#include <chrono>

namespace {

// Milliseconds elapsed on the steady clock since start, as a double, so fractions of a millisecond
// are kept.
double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Stop joins the worker before the object goes away, because the worker's lambda captured this.
TStageLoader::~TStageLoader()
{
    Stop();
}

void TStageLoader::SetFiles(LuFileSystem* backgrounds, LuFileSystem* characters)
{
    bgFiles_ = backgrounds;
    charFiles_ = characters;
}

// Stop runs first, so at most one worker exists at a time. The makers are called on the worker
// itself, which then owns the file systems they return. Only an empty maker gives false here.
bool TStageLoader::StartThread(FilesMaker backgrounds, FilesMaker characters)
{
    Stop();
    if (!backgrounds || !characters)
        return false;
    stopping_ = false;
    worker_ = std::thread([this, backgrounds, characters] { Run(backgrounds, characters); });
    return true;
}

// Clearing the queue and setting stopping_ under the lock lets both the worker and any Take
// waiting on changed_ wake up. The join waits for a decode already under way. The flags are reset
// afterwards, so StartThread can be called again.
void TStageLoader::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    busy_ = false;
    stopping_ = false;
}

// Only background pictures get a mask file. The tint is applied before the colour filter, and
// neither is applied when the file fails to load.
TStagePicture TStageLoader::Decode(LuFileSystem* files, const TStagePictureKey& key)
{
    TStagePicture picture;
    if (!files || key.name.empty())
        return picture;
    picture = LoadStagePicture(*files, key.name);
    if (!picture.Loaded())
        return picture;
    if (key.source == TStageSource::kBackgrounds) {
        if (auto mask = LoadStageMask(*files, key.name))
            picture.mask = std::move(mask);
    }
    ApplyTint(*picture.image, key.tintMode);
    ApplyColourFilter(*picture.image, key.colourFilter);
    return picture;
}

// The lock is released during Decode, so Request, Ready and Take on the frame's thread only wait
// for queue bookkeeping. The result is stored only if the entry is still listed. Each decode wakes
// every waiter.
void TStageLoader::Run(FilesMaker backgrounds, FilesMaker characters)
{
    std::unique_ptr<LuFileSystem> bg = backgrounds();
    std::unique_ptr<LuFileSystem> chars = characters();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        const TStagePictureKey key = queue_.front();
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        const auto start = std::chrono::steady_clock::now();
        TStagePicture picture = Decode(key.source == TStageSource::kBackgrounds ? bg.get() : chars.get(), key);
        const double ms = MsSince(start);
        lock.lock();
        busy_ = false;
        lastDecodeMs_ = ms;
        ++decoded_;
        if (Entry* e = Find(key)) {
            e->picture = std::move(picture);
            e->done = true;
        }
        changed_.notify_all();
    }
}

// A linear search of the list. Callers must hold mutex_.
TStageLoader::Entry* TStageLoader::Find(const TStagePictureKey& key)
{
    for (Entry& e : entries_)
        if (e.key == key)
            return &e;
    return nullptr;
}

// Walks from the oldest entry. For example, with 14 entries and kKeep 12, the first two finished
// entries are erased, and entries still in the queue are passed over.
void TStageLoader::Trim()
{
    // Drops the oldest finished pictures beyond the limit (pictures under way stay).
    size_t count = entries_.size();
    for (auto it = entries_.begin(); it != entries_.end() && count > kKeep;) {
        if (it->done) {
            it = entries_.erase(it);
            --count;
        } else {
            ++it;
        }
    }
}

// Without a thread this does nothing, and Take later decodes on the caller's thread. A key that is
// already listed is not queued again.
void TStageLoader::Request(const TStagePictureKey& key)
{
    if (key.name.empty() || !Threaded())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Find(key))
            return;
        entries_.push_back(Entry{key, false, {}});
        queue_.push_back(key);
        Trim();
    }
    changed_.notify_all();
}

// Also true for a key that was never requested, because Take then decodes it on the spot rather
// than waiting for the worker.
bool TStageLoader::Ready(const TStagePictureKey& key)
{
    if (key.name.empty() || !Threaded())
        return true;
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = Find(key);
    return e == nullptr || e->done;
}

// A finished entry is removed when it is taken, so taking the same key twice decodes it twice. If
// Stop wakes the wait before the entry is done, or the key was never listed, the picture is
// decoded here from the files given to SetFiles.
TStagePicture TStageLoader::Take(const TStagePictureKey& key)
{
    if (!key.name.empty() && Threaded()) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (Find(key)) {
            changed_.wait(lock, [&] {
                const Entry* e = Find(key);
                return e == nullptr || e->done || stopping_;
            });
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (it->key == key && it->done) {
                    TStagePicture picture = std::move(it->picture);
                    entries_.erase(it);
                    return picture;
                }
            }
        }
    }
    const auto start = std::chrono::steady_clock::now();
    TStagePicture picture = Decode(key.source == TStageSource::kBackgrounds ? bgFiles_ : charFiles_, key);
    lastDecodeMs_ = MsSince(start);
    ++decoded_;
    return picture;
}

// Wakes once the worker has emptied the queue and busy_ is false, or when stopping_ is set.
void TStageLoader::WaitIdle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || (queue_.empty() && !busy_); });
}
