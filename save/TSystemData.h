// Save data: what belongs to the player rather than to one play-through.
#pragma once

#include <cstddef>
#include <cstdint>

struct THighScore {
    int32_t score;
    int32_t tick;
    int32_t check;
    char name[4];
};

// Laid out byte for byte as the system save stores it.
struct TSystemData {
    uint8_t sysFlags[8];
    int32_t sysVars[8];
    uint8_t cgFlags[16];
    uint64_t playTimeMs;
    char songTags[256][4];
    THighScore scores[3][256];
    uint8_t reserved[64];
    uint8_t songUnlocked[24];                 // byte n (1..20) is 1 when song n is enabled

    bool SysFlag(int i) const { return i >= 0 && i < 64 && (sysFlags[i / 8] >> (i % 8) & 1) != 0; }
    void SetSysFlag(int i, bool on);
    void SetCgFlag(int k);
    bool CgFlag(int k) const { return k >= 0 && k < 128 && (cgFlags[k / 8] >> (k % 8) & 1) != 0; }
};

static_assert(sizeof(TSystemData) == 13464);
static_assert(offsetof(TSystemData, playTimeMs) == 56);
static_assert(offsetof(TSystemData, scores) == 1088);
static_assert(offsetof(TSystemData, songUnlocked) == 13440);

// Flags, variables, CG flags and play time zero, song tags empty, every score record cleared with the
// name "    ", no song unlocked.
void ResetSystemData(TSystemData& data);
