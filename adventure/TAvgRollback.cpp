// Rollback copies of the play-through.
#include "adventure/TAvgRollback.h"

#include <cstring>

void TAvgRollback::Take(const TGameState& state, const TGameState& sceneStart, const std::vector<int32_t>& logVoices)
{
    Line line;
    line.state = std::make_unique<TGameState>();
    std::memcpy(line.state.get(), &state, sizeof state);
    // Consecutive lines of the same scene share one scene-start copy: a start byte-equal to the
    // previous line's reuses its shared pointer instead of allocating another.
    if (!lines_.empty() && std::memcmp(lines_.back().sceneStart.get(), &sceneStart, sizeof sceneStart) == 0) {
        line.sceneStart = lines_.back().sceneStart;
    } else {
        auto copy = std::make_shared<TGameState>();
        std::memcpy(copy.get(), &sceneStart, sizeof sceneStart);
        line.sceneStart = std::move(copy);
    }
    line.logVoices = logVoices;
    lines_.push_back(std::move(line));
    // Past kMaxLines the oldest lines drop from the front; a shared scene start is freed only once
    // no remaining line holds it.
    while (lines_.size() > kMaxLines)
        lines_.pop_front();
}

const TAvgRollback::Line* TAvgRollback::StepBack()
{
    // The newest line is the one now showing, so stepping back needs at least two; with one,
    // nothing is popped and null comes back.
    if (lines_.size() < 2)
        return nullptr;
    lines_.pop_back();
    return &lines_.back();
}

size_t TAvgRollback::MemoryBytes() const
{
    size_t bytes = 0;
    const TGameState* lastShared = nullptr;
    for (const Line& l : lines_) {
        bytes += sizeof(TGameState) + l.logVoices.size() * sizeof(int32_t);
        // A shared scene start is counted once per run of adjacent lines holding the same pointer,
        // which matches Take sharing only with the previous line.
        if (l.sceneStart.get() != lastShared)
            bytes += sizeof(TGameState);
        lastShared = l.sceneStart.get();
    }
    return bytes;
}
