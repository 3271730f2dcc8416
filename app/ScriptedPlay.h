// A scripted play under way: which window inputs each frame step enters.
#pragma once

#include "app/ScriptedPlayFile.h"
#include "os/OsInput.h"

#include <cstdint>
#include <string>
#include <vector>

class TScriptedPlay {
public:
    explicit TScriptedPlay(std::vector<TScriptedInput> inputs) : inputs_(std::move(inputs)) {}

    // The window inputs of the frame step that makes frame `frame`: first the releases of keys
    // and pad buttons pressed by "key" and "pad" in the step before, then every input due at or
    // before the frame, in file order. A step that covers several frames (real time) takes all of
    // theirs, but a release still waits for the next step, so the key or button reads as held in
    // one poll.
    std::vector<os::SyntheticInput> Take(int64_t frame);
    // The names of the shots due in the frames the last Take covered.
    std::vector<std::string> TakeShots() { return std::move(shots_); }
    // Every input has been entered.
    bool Done() const { return next_ >= inputs_.size() && releaseNext_.empty(); }

private:
    void Enter(const TScriptedInput& in, std::vector<os::SyntheticInput>& out);

    std::vector<TScriptedInput> inputs_;
    size_t next_ = 0;
    std::vector<os::SyntheticInput> releaseNext_;
    std::vector<std::string> shots_;
};
