// Rollback: a copy of the whole play-through taken at each line the player reads, so that the
// story can be stepped back to an earlier line as a load would put it back. Bounded: at most
// kMaxLines copies of the game state (97,580 bytes each, about 9.3 MiB in all); the scene-start
// copy is shared between lines of the same scene.
#pragma once

#include "save/TGameState.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class TAvgRollback {
public:
    static constexpr size_t kMaxLines = 100;

    struct Line {
        std::unique_ptr<TGameState> state;
        std::shared_ptr<const TGameState> sceneStart;
        std::vector<int32_t> logVoices;  // the voice of each log ring line (-1 none)
    };

    // Records the state at a line the player now reads; the oldest line goes beyond the bound.
    void Take(const TGameState& state, const TGameState& sceneStart, const std::vector<int32_t>& logVoices);
    // Forgets the newest line and answers the one before it (null when there is none, nothing
    // forgotten then). The answer stays valid until the next Take, StepBack or Clear.
    const Line* StepBack();
    void Clear() { lines_.clear(); }
    size_t Depth() const { return lines_.size(); }
    // Memory held by the copies (the bound stated above).
    size_t MemoryBytes() const;

private:
    std::deque<Line> lines_;
};
