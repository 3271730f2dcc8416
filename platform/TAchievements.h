// The thirteen achievements: which are unlocked, kept in a small file in the per-user folder.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// System flags 30..42 stand for "ACH_TROPHY01".."ACH_TROPHY13". An achievement is unlocked at
// most once: the file remembers it across runs, and Unlock answers true only the first time.
// Game thread (or the thread stepping frames) only.
class TAchievements {
public:
    static constexpr int32_t kCount = 13;
    static constexpr int32_t kFirstFlag = 30;
    static constexpr const char* kFileName = "Achievements.ini";

    // folder: the per-user folder; empty keeps the achievements in memory only.
    explicit TAchievements(std::string folder);

    // "ACH_TROPHY01".."ACH_TROPHY13" for 0..12; empty for any other index.
    static const char* ApiName(int32_t index);
    // "Trophy01".."Trophy13": the name shown in the notice.
    static std::string DisplayName(int32_t index);
    // The index of an API name, or -1.
    static int32_t IndexOf(const std::string& apiName);
    // The index a system flag stands for, or -1 outside 30..42.
    static int32_t IndexOfFlag(int32_t flag);

    // Reads the file; a missing, unreadable or foreign file leaves nothing unlocked (false).
    bool Load();
    // The store answers at once, so achievements can always be unlocked.
    bool IsReady() const { return true; }
    bool Achieved(int32_t index) const;
    // Unlocks one achievement: true (and the file rewritten, the listener told) only when it
    // was not unlocked before. An index outside 0..12 does nothing.
    bool Unlock(int32_t index);
    // Unlocks every achievement whose system flag is set and that is not unlocked yet; answers
    // the indexes unlocked now.
    std::vector<int32_t> Sync(const std::function<bool(int32_t flag)>& flagSet);

    // Told of every new unlock (after the file was written or failed to be).
    using Listener = std::function<void(int32_t index)>;
    void SetListener(Listener listener) { listener_ = std::move(listener); }

    // The file's full path (empty without a folder).
    std::string Path() const;
    // False after the last write failed (the unlock still counts for this run).
    bool LastWriteOk() const { return lastWriteOk_; }

private:
    bool Write();

    std::string folder_;
    std::array<bool, kCount> achieved_{};
    Listener listener_;
    bool lastWriteOk_ = true;
};
