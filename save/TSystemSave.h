// The system save as the window keeps it: the player's lasting data and read history, loaded at
// the game thread's start and written (with the play time) when the game ends normally.
#pragma once

#include "save/TReadHistory.h"
#include "save/TSaveFiles.h"
#include "save/TSystemData.h"

#include <cstdint>
#include <string>

class TSystemSave {
public:
    // folder: the per-user folder; empty means nothing is ever read or written.
    explicit TSystemSave(std::string folder);

    // Replaces the data from the file; false (reset data kept) when there is none or it is refused.
    bool Load();
    // Writes the data with the given play time; false (old file intact) when it cannot be written.
    bool Save(uint64_t playTimeMs);

    TSystemData& Data() { return data_; }
    TReadHistory& History() { return history_; }
    const TSaveFiles& Files() const { return files_; }

private:
    TSaveFiles files_;
    TSystemData data_;
    TReadHistory history_;
};
