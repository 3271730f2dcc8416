// Save data: the byte layout of the system save and the slot saves, encoded and decoded in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "save/TGameState.h"
#include "save/TReadHistory.h"
#include "save/TSystemData.h"

// Both files begin with "QLIN", the version as the bytes 0x00 0x01, and two bytes that are not read.
// The system save then holds the uncompressed size U (uint32) and the range-coded image of U bytes:
// the system data followed by the read history's used bytes. A slot save holds, right after the
// header, the range-coded image of exactly kSlotImageBytes: the live game state, the scene-start
// snapshot, a trailer length (0 in every file written here) and zeros. Every file is coded with a
// fresh coder, so no file depends on another.
namespace save_format {

constexpr uint8_t kMagic[4] = {'Q', 'L', 'I', 'N'};
constexpr uint8_t kVersion[2] = {0x00, 0x01};
constexpr int32_t kHeaderBytes = 8;

constexpr int32_t kSystemSizeOffset = 8;
constexpr int32_t kSystemStreamOffset = 12;
constexpr int32_t kSystemDataBytes = static_cast<int32_t>(sizeof(TSystemData));
// The largest image a system save may declare; at this size there is no room for a history.
constexpr int32_t kSystemImageLimit = 79000;
constexpr int32_t kSystemStreamCapacity = 158000;

constexpr int32_t kGameStateBytes = static_cast<int32_t>(sizeof(TGameState));
constexpr int32_t kSlotSnapshotOffset = kGameStateBytes;
constexpr int32_t kSlotTrailerOffset = 2 * kGameStateBytes;
constexpr int32_t kSlotImageBytes = 342620;
constexpr int32_t kSlotStreamCapacity = 685240;

// File sizes beyond these cannot come from an encoder with the capacities above.
constexpr int64_t kSystemFileLimit = kSystemStreamOffset + kSystemStreamCapacity;
constexpr int64_t kSlotFileLimit = kHeaderBytes + kSlotStreamCapacity;

} // namespace save_format

// The whole system save file; empty when the data cannot be encoded.
std::vector<uint8_t> EncodeSystemSave(const TSystemData& data, const TReadHistory& history);

// Decodes a system save file. Only when the header, the declared size, the exact decoded length,
// the read history and the song list all check out is anything replaced: data always, history only
// when the file carries one (a declared size of 13,464 or 79,000 leaves it as it is). Song tags that
// could not name a song folder are dropped from the list. False leaves both untouched.
bool DecodeSystemSave(const uint8_t* bytes, size_t size, TSystemData& data, TReadHistory& history);

// The whole slot file; empty when the blocks cannot be encoded.
std::vector<uint8_t> EncodeSlotSave(const TGameState& live, const TGameState& sceneStart);

// Decodes a slot file into scratch blocks, validates both (ValidateGameState) and only then copies
// them to live and sceneStart. False leaves both untouched.
bool DecodeSlotSave(const uint8_t* bytes, size_t size, TGameState& live, TGameState& sceneStart);
