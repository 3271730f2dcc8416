// Save data: the record of which messages of which scripts the player has already read.
#pragma once

#include <cstdint>
#include <vector>

// A 64 KiB buffer: used bytes and record count, then one record per script (range bytes R, script
// number, stamp, R / 4 sorted disjoint ranges of message numbers as uint16 pairs). Stored whole in the
// system save after the system data.
class TReadHistory {
public:
    static constexpr int32_t kCapacity = 65536;
    static constexpr int32_t kMaxUsed = 65535;

    TReadHistory();

    void Clear();
    // A script was loaded: starts its record, or forgets its ranges when the stamp changed.
    void ScriptLoaded(int32_t script, uint32_t stamp);
    void MarkRead(int32_t script, int32_t message);
    bool WasRead(int32_t script, int32_t message);

    // The bytes in use (what the system save stores).
    const uint8_t* Data() const { return buffer_.data(); }
    int32_t Used() const;
    // Replaces the history with saved bytes; false (history cleared) when they are not well formed.
    bool Restore(const uint8_t* bytes, int32_t size);

private:
    int32_t Get(int32_t offset) const;
    void Put(int32_t offset, int32_t value);
    uint16_t Half(int32_t offset) const;
    void PutHalf(int32_t offset, uint16_t value);
    // Offset of the first of the ranges in [ranges, end) whose last message is at least message;
    // end when there is none.
    int32_t FirstRangeEndingAtOrAfter(int32_t ranges, int32_t end, int32_t message) const;
    int32_t FindRecord(int32_t script);
    void Remove(int32_t offset, int32_t count);
    bool Insert(int32_t offset, int32_t count);
    bool WellFormed() const;

    std::vector<uint8_t> buffer_;
    int32_t cachedScript_ = -1;
    int32_t cachedOffset_ = -1;
};
