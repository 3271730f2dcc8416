// Panels, events and forms: the state of one animation over an animation table.
#pragma once

#include <array>
#include <cstdint>

class LuAnimeTable;

// The entries of an animation table as the state reads them: 4-byte entries (kind, cell, duration
// as little-endian uint16) and the end index of each of the 16 sequences (sequence k occupies
// [end(k - 1), end(k)), sequence 0 starts at 0). Ends beyond entryCount are cut to it.
struct LuAnimeFrames {
    const uint8_t* entries = nullptr;
    int32_t entryCount = 0;
    int32_t blockCount = 0;
    std::array<int32_t, 16> ends{};
};

// Entry kinds.
namespace LuAnimeKind {
constexpr uint8_t kHold = 0;       // stop here
constexpr uint8_t kAdvance = 1;    // next entry after the duration
constexpr uint8_t kRandom = 2;     // next entry after a random duration below the given one
constexpr uint8_t kRestart = 3;    // back to the sequence's first entry
constexpr uint8_t kNextSeq = 4;    // continue with the next sequence
}  // namespace LuAnimeKind

class LuCustomAnimeStat {
public:
    static constexpr int32_t kSequences = 16;

    virtual const uint8_t* GetEntry(int32_t frame) const = 0;
    // A random tick count below n (n > 0), else -1.
    virtual int32_t RandomTicks(int32_t n) = 0;
    virtual ~LuCustomAnimeStat() = default;
    virtual void Reserved() {}
    virtual void Restart();
    virtual int32_t SequenceCount() const = 0;
    virtual bool IsLoaded() const = 0;
    virtual int32_t FrameCount(int32_t sequence) const = 0;

    // False for a sequence of 16 or more.
    bool Start(int32_t sequence);
    // Answers whether the shown cell changed (true also when the frame has no entry).
    bool SetFrame(int32_t frame);
    // One tick; answers whether the shown cell changed.
    bool Step();

    bool changed = true;
    bool paused = false;
    uint8_t sequence = 0;
    uint8_t frame = 0;
    uint8_t kind = 0;
    uint8_t cell = 0;
    uint16_t duration = 0;
    int32_t elapsed = 0;
    bool spare = false;

protected:
    LuCustomAnimeStat() = default;
};

class LuAnimeStat : public LuCustomAnimeStat {
public:
    // Advances the shared animation random generator by a clock-derived count, so that every
    // animation draws from a different point of its sequence.
    LuAnimeStat();

    const uint8_t* GetEntry(int32_t frame) const override;
    int32_t RandomTicks(int32_t n) override;
    int32_t SequenceCount() const override { return kSequences; }
    bool IsLoaded() const override { return frames_.entries != nullptr; }
    int32_t FrameCount(int32_t sequence) const override;

    // Loads the frames (the view's bytes must outlive the state's use of them); an empty view unloads.
    void SetFrames(const LuAnimeFrames& frames);
    const LuAnimeFrames& Frames() const { return frames_; }
    // The view of a loaded table (the table must outlive the state's use of it); null unloads.
    static LuAnimeFrames FramesOf(const LuAnimeTable* table);

private:
    int32_t SequenceStart(int32_t sequence) const;

    LuAnimeFrames frames_;
};
