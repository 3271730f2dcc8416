// Script engine: scene table, compiled scripts, the stack machine, its commands, and the story compiler.
//
// This header fixes the binary layout shared by the engine, the compiler and the disassembler.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace script {

// Scene table "Scene.tbl".
inline constexpr char kSceneMagic[4] = {'Q', 'L', '1', '0'};
inline constexpr int32_t kSceneHeaderSize = 28;
inline constexpr int32_t kSceneRecordMin = 23;  // fixed fields and at least the name's terminator
inline constexpr int32_t kSceneName = 22;       // offset of the name inside a record

// Compiled script "scr%04d.vbc": a 64-byte header; the offsets of the fields the engine reads.
inline constexpr int32_t kHeaderSize = 64;
inline constexpr int32_t kHdrNumber = 8;
inline constexpr int32_t kHdrStamp = 12;
inline constexpr int32_t kHdrCodeOffset = 28;
inline constexpr int32_t kHdrCodeSize = 32;
inline constexpr int32_t kHdrLabelCount = 36;
inline constexpr int32_t kHdrCallOffset = 40;
inline constexpr int32_t kHdrCallSize = 44;
inline constexpr int32_t kHdrStringOffset = 52;
inline constexpr int32_t kHdrStringSize = 56;
inline constexpr int32_t kHdrStringCount = 60;

// A label block: size (u32), name field length L (u16), 4 unread bytes, the name, then code.
inline constexpr int32_t kLabelHeader = 10;

// Call table record kinds.
inline constexpr uint16_t kCallLocal = 1;
inline constexpr uint16_t kCallFar = 2;
inline constexpr uint16_t kCallScene = 3;

// A string reference with the top bit set names a string variable.
inline constexpr uint32_t kStringVarBit = 0x80000000u;

// The machine's own operation codes (below 64); codes from 64 call command (code - 64).
enum Op : uint16_t {
    kNop = 0, kPush = 1, kDrop = 2, kJump = 3, kJumpZero = 4, kJumpNotZero = 5, kCall = 6,
    kDup = 8, kSwap = 9, kDupSecond = 10, kSwapUnder = 11, kReturn = 14, kHalt = 15, kNot = 16,
    kMul = 19, kDiv = 20, kMod = 21, kAdd = 22, kSub = 23,
    kLess = 24, kLessEq = 25, kGreater = 26, kGreaterEq = 27, kEqual = 28, kNotEqual = 29,
    kAnd = 30, kOr = 31,
    kSetFlag = 32, kGetFlag = 33, kSetSysFlag = 34, kGetSysFlag = 35, kSetVar = 36, kGetVar = 37,
    kSetSysVar = 38, kGetSysVar = 39, kSetString = 40, kSign = 41, kSetResult = 42, kGetResult = 43,
    kGetSavedSysFlag = 44, kGetSavedSysVar = 45, kGetSecond = 46, kSceneJump = 48, kDebug = 63,
    kCommandBase = 64,
};

// True for the instructions followed by a 32-bit operand.
inline bool HasOperand(uint16_t op) { return op == kPush || op == kJump || op == kJumpZero || op == kJumpNotZero; }
inline int32_t InstructionLength(uint16_t op) { return HasOperand(op) ? 6 : 2; }

// The name the disassembler gives a machine instruction; null when the code has no handler.
const char* InstructionName(uint16_t op);

// One row of the command table: command i is operation code 64 + i.
struct CommandInfo {
    const char* name;
    uint8_t args;
    bool returnsValue;
    uint8_t stringArgs;  // bit k set: argument k is a string reference
};

inline constexpr int kCommandCount = 89;
const CommandInfo& Command(int index);
// The command index of a name, or -1.
int FindCommand(const std::string& name);

// Little-endian field access on byte buffers (callers check the bounds).
inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }

// "scr%04d.vbc".
std::string ScriptFileName(int32_t number);

} // namespace script
