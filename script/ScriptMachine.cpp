// The instruction set of the script machine: stack, arithmetic, jumps, calls, flags and variables.
#include "engine/base/LuErrors.h"
#include "save/TSystemData.h"
#include "script/ScriptEngine.h"
#include "script/ScriptHost.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

using namespace script;

namespace {

// Keeps the low 32 bits as two's complement: 0x7FFFFFFF + 1 becomes INT_MIN, and 2^32 becomes 0.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Division and remainder defined for every input: x / 0 is -1 (x >= 0) or 0, x % 0 is 0, and the one
// quotient 32 bits cannot hold, INT_MIN / -1, stays INT_MIN (remainder 0).
int32_t Divide(int32_t b, int32_t a)
{
    if (a == 0)
        return b >= 0 ? -1 : 0;
    if (a == -1)
        return Wrap(-static_cast<int64_t>(b));
    // C++ division truncates toward zero, so -7 / 2 is -3.
    return b / a;
}

// The remainder takes the sign of the dividend (-7 % 2 is -1). A divisor of -1 gives 0 directly,
// which also covers INT_MIN % -1.
int32_t Remainder(int32_t b, int32_t a) { return a == 0 || a == -1 ? 0 : b % a; }

// Flag i is bit i % 8 of byte i / 8, lowest bit first; flag 10 is bit 2 of byte 1. Callers check
// the index with InRange before calling.
bool FlagBit(const uint8_t* bits, int32_t i) { return (bits[i / 8] >> (i % 8) & 1) != 0; }

void SetFlagBit(uint8_t* bits, int32_t i, bool on)
{
    const uint8_t bit = static_cast<uint8_t>(1u << (i % 8));
    bits[i / 8] = on ? static_cast<uint8_t>(bits[i / 8] | bit) : static_cast<uint8_t>(bits[i / 8] & ~bit);
}

bool InRange(int32_t v, int32_t count) { return v >= 0 && v < count; }

// "scr" + decimal digits (0..65535) + "::" + label.
bool ParseFarTarget(const char* text, int32_t& number, std::string& label)
{
    if (std::strncmp(text, "scr", 3) != 0)
        return false;
    const char* p = text + 3;
    int64_t value = 0;
    int digits = 0;
    // Gives up as soon as the value passes 65535, so a long run of digits cannot overflow.
    // 'scr12::start' yields 12 and 'start', while 'scr::x' and 'scr70000::x' are rejected.
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        value = value * 10 + (*p - '0');
        if (value > 65535)
            return false;
    }
    if (digits == 0 || p[0] != ':' || p[1] != ':')
        return false;
    number = static_cast<int32_t>(value);
    label = p + 2;
    return true;
}

} // namespace

void ScriptEngine::Push(int32_t value)
{
    // stackPointer is the next free slot, so a push needs it in [0, kStack).
    if (state_.stackPointer < 0 || state_.stackPointer >= TGameState::kStack)
        throw EGameErr();
    state_.stack[state_.stackPointer++] = value;
}

int32_t ScriptEngine::Pop()
{
    // Never pops below stackBase, so values under the current base stay untouched.
    if (state_.stackPointer <= state_.stackBase || state_.stackPointer > TGameState::kStack)
        throw EGameErr();
    return state_.stack[--state_.stackPointer];
}

int32_t ScriptEngine::Operand() const
{
    // The 32-bit operand follows the 2-byte opcode. The bound is computed in 64 bits so that a pc
    // near the top of the range cannot wrap past the check.
    const uint64_t at = static_cast<uint32_t>(state_.pc) + 2ull;
    if (at + 4 > loaded_.code.size())
        throw EGameErr();
    return ReadI32(&loaded_.code[at]);
}

void ScriptEngine::Step()
{
    // A halted or waiting machine does nothing. A negative scriptNumber_, or a pc at or past the
    // end of the code, halts the machine instead of failing.
    if (state_.halted || state_.waiting)
        return;
    if (scriptNumber_ < 0 || static_cast<uint32_t>(state_.pc) >= loaded_.code.size()) {
        state_.halted = 1;
        return;
    }
    if (static_cast<uint64_t>(state_.pc) + 2 > loaded_.code.size())
        throw EGameErr();
    ++steps_;
    const uint16_t op = ReadU16(&loaded_.code[state_.pc]);
    // nextPc_ defaults to the following instruction; jumps, calls and returns overwrite it during
    // execution.
    nextPc_ = Wrap(static_cast<int64_t>(state_.pc) + InstructionLength(op));
    try {
        // Opcodes below kCommandBase are machine instructions, the next kCommandCount values are
        // engine commands, and anything higher is an error.
        if (op < kCommandBase)
            Execute(op);
        else if (op < kCommandBase + kCommandCount)
            RunCommand(op - kCommandBase);
        else
            throw EGameErr();
    } catch (...) {
        // Even on failure, pc moves past the faulting instruction before EGameErr is rethrown, so
        // a repeated Step does not retry it.
        state_.pc = nextPc_;
        throw EGameErr();
    }
    state_.pc = nextPc_;
}

// Saves the caller's script, stamp, stack bounds and result registers, with nextPc_ as the return
// address. It must run while nextPc_ still holds the instruction after the call, before nextPc_ is
// redirected. The callee starts with result and second cleared.
void ScriptEngine::PushFrame()
{
    if (state_.callDepth < 0 || state_.callDepth >= TGameState::kFrames)
        throw EGameErr();
    TCallFrame& f = state_.frames[state_.callDepth++];
    f.script = state_.scriptNumber;
    f.stamp = state_.stamp;
    f.returnPc = nextPc_;
    f.stackBase = state_.stackBase;
    f.stackPointer = state_.stackPointer;
    f.result = state_.result;
    f.second = state_.second;
    state_.result = state_.second = 0;
}

void ScriptEngine::DoCall()
{
    const int32_t offset = Pop();
    const std::vector<uint8_t>& calls = loaded_.calls;
    if (offset < 0 || static_cast<uint64_t>(offset) + 4 > calls.size()) {
        state_.halted = 1;
        return;
    }
    // Each call record starts at the popped offset and holds its kind at +2; local calls also
    // carry a label index at +4.
    const uint16_t kind = ReadU16(&calls[offset + 2]);
    if (kind == kCallLocal) {
        if (static_cast<uint64_t>(offset) + 8 > calls.size()) {
            state_.halted = 1;
            return;
        }
        const int32_t label = ReadI32(&calls[offset + 4]);
        // Label -1 pushes a frame and sets nextPc_ to -1. As an unsigned pc that lies past the
        // code, so the next Step halts.
        const int32_t entry = label == -1 ? -1 : EntryAddress(label);
        PushFrame();
        nextPc_ = entry;
        if (label != -1 && entry < 0)
            state_.halted = 1;
        return;
    }
    if (kind != kCallFar) {
        state_.halted = 1;
        return;
    }
    const char* text = CallText(offset);
    if (text == nullptr) {
        state_.halted = 1;
        return;
    }
    const std::string target = text;
    // The frame is pushed before the new script is loaded, so the caller's script number and
    // return address are saved. If loading or the label lookup fails, the machine halts with that
    // frame still pushed.
    PushFrame();
    int32_t number = 0;
    std::string label;
    if (!ParseFarTarget(target.c_str(), number, label) || !LoadScript(number)) {
        state_.halted = 1;
        return;
    }
    state_.scriptNumber = scriptNumber_;
    state_.stamp = LoadedStamp();
    const int32_t entry = EntryAddress(FindLabel(label));
    if (entry < 0) {
        state_.halted = 1;
        return;
    }
    nextPc_ = entry;
}

void ScriptEngine::DoReturn()
{
    if (state_.callDepth <= 0) {
        state_.halted = 1;
        return;
    }
    if (state_.callDepth > TGameState::kFrames)
        throw EGameErr();
    const TCallFrame frame = state_.frames[--state_.callDepth];
    int32_t value = 0;
    // A value counts as returned only if the callee left the stack higher than it was at the call;
    // otherwise 0 is returned.
    if (state_.stackPointer > frame.stackPointer)
        value = Pop();
    if (frame.script != scriptNumber_ && !LoadScript(frame.script)) {
        state_.halted = 1;
        return;
    }
    state_.scriptNumber = scriptNumber_;
    state_.stamp = LoadedStamp();
    nextPc_ = frame.returnPc;
    if (frame.stackBase < 0 || frame.stackPointer < frame.stackBase || frame.stackPointer > TGameState::kStack)
        throw EGameErr();
    // Restoring the saved bounds discards whatever else the callee left, and then the single
    // return value is pushed. With the caller at stackPointer 5 and the callee at 7, the top value
    // is popped, the pointer goes back to 5, and the push leaves it at 6.
    state_.stackBase = frame.stackBase;
    state_.stackPointer = frame.stackPointer;
    state_.result = frame.result;
    state_.second = frame.second;
    Push(value);
}

void ScriptEngine::DoSceneJump()
{
    const int32_t offset = Pop();
    // The machine is halted before the scene starts. On success nextPc_ takes the pc left by
    // StartScene, so the final assignment in Step keeps it.
    state_.halted = 1;
    const char* text = CallText(offset);
    if (text == nullptr)
        return;
    if (StartScene(text)) {
        if (Presenting())
            host_->SceneChanged();
        nextPc_ = state_.pc;
    } else {
        state_.halted = 1;
    }
}

void ScriptEngine::Arithmetic(uint16_t op)
{
    // a is the top value (the right operand) and b the one below (the left): pushing 7, then 2,
    // then subtracting gives 5. Comparisons and logic push 0 or 1, and both sides of and/or have
    // already been evaluated.
    const int32_t a = Pop();
    const int32_t b = Pop();
    int32_t r = 0;
    switch (op) {
    case kMul: r = Wrap(static_cast<int64_t>(b) * a); break;
    case kDiv: r = Divide(b, a); break;
    case kMod: r = Remainder(b, a); break;
    case kAdd: r = Wrap(static_cast<int64_t>(b) + a); break;
    case kSub: r = Wrap(static_cast<int64_t>(b) - a); break;
    case kLess: r = b < a; break;
    case kLessEq: r = b <= a; break;
    case kGreater: r = b > a; break;
    case kGreaterEq: r = b >= a; break;
    case kEqual: r = b == a; break;
    case kNotEqual: r = b != a; break;
    case kAnd: r = b != 0 && a != 0; break;
    case kOr: r = b != 0 || a != 0; break;
    default: throw EGameErr();
    }
    Push(r);
}

void ScriptEngine::Execute(uint16_t op)
{
    switch (op) {
    case kNop: return;
    case kPush: Push(Operand()); return;
    case kDrop: Pop(); return;
    // Jump offsets are relative to the jump instruction's own address, not to the next
    // instruction.
    case kJump: nextPc_ = Wrap(static_cast<int64_t>(state_.pc) + Operand()); return;
    case kJumpZero:
    case kJumpNotZero: {
        const int32_t operand = Operand();
        const int32_t a = Pop();
        // kJumpZero branches when the popped value is 0, and kJumpNotZero when it is not.
        if ((a == 0) == (op == kJumpZero))
            nextPc_ = Wrap(static_cast<int64_t>(state_.pc) + operand);
        return;
    }
    case kCall: DoCall(); return;
    case kDup: {
        const int32_t a = Pop();
        Push(a);
        Push(a);
        return;
    }
    case kSwap: {
        const int32_t a = Pop(), b = Pop();
        Push(a);
        Push(b);
        return;
    }
    // [.., b, a] becomes [.., b, b, a].
    case kDupSecond: {
        const int32_t a = Pop(), b = Pop();
        Push(b);
        Push(b);
        Push(a);
        return;
    }
    // [.., c, b, a] becomes [.., b, c, a].
    case kSwapUnder: {
        const int32_t a = Pop(), b = Pop(), c = Pop();
        Push(b);
        Push(c);
        Push(a);
        return;
    }
    case kReturn: DoReturn(); return;
    case kHalt: state_.halted = 1; return;
    case kNot: Push(Pop() == 0); return;
    case kMul: case kDiv: case kMod: case kAdd: case kSub: case kLess: case kLessEq: case kGreater:
    case kGreaterEq: case kEqual: case kNotEqual: case kAnd: case kOr:
        Arithmetic(op);
        return;
    case kSetFlag: {
        // The value is on top with the index below it. Setters ignore an out-of-range index, and
        // getters read it as 0.
        const int32_t a = Pop(), b = Pop();
        if (InRange(b, TGameState::kFlags))
            SetFlagBit(state_.sceneFlags, b, a != 0);
        return;
    }
    case kGetFlag: {
        const int32_t a = Pop();
        Push(InRange(a, TGameState::kFlags) ? FlagBit(state_.sceneFlags, a) : 0);
        return;
    }
    case kSetSysFlag: {
        const int32_t a = Pop(), b = Pop();
        if (!InRange(b, TGameState::kSysFlags))
            return;
        system_.SetSysFlag(b, a != 0);
        // Setting a system flag from 30 to 42 to a nonzero value also unlocks achievements 1 to
        // 13, but only while presenting.
        if (Presenting() && a != 0 && b >= 30 && b <= 42)
            host_->UnlockAchievement(b - 30 + 1);
        return;
    }
    case kGetSysFlag: {
        const int32_t a = Pop();
        Push(system_.SysFlag(a));
        return;
    }
    case kSetVar: {
        const int32_t a = Pop(), b = Pop();
        if (InRange(b, TGameState::kVars))
            state_.sceneVars[b] = a;
        return;
    }
    case kGetVar: {
        const int32_t a = Pop();
        Push(InRange(a, TGameState::kVars) ? state_.sceneVars[a] : 0);
        return;
    }
    case kSetSysVar: {
        const int32_t a = Pop(), b = Pop();
        if (InRange(b, TGameState::kSysVars))
            system_.sysVars[b] = a;
        return;
    }
    case kGetSysVar: {
        const int32_t a = Pop();
        Push(InRange(a, TGameState::kSysVars) ? system_.sysVars[a] : 0);
        return;
    }
    case kSetString: {
        const int32_t a = Pop(), b = Pop();
        if (!InRange(b, TGameState::kStrVars))
            return;
        // The text must leave room for a terminating zero, so it can hold at most kStrLen - 1
        // bytes. The slot is zeroed first so that a shorter string leaves no old bytes behind.
        const std::string text = StringOf(a);
        if (text.size() >= static_cast<size_t>(TGameState::kStrLen))
            throw EGameErr();
        std::memset(state_.strVars[b], 0, TGameState::kStrLen);
        std::memcpy(state_.strVars[b], text.data(), text.size());
        return;
    }
    // Pushes 0x80000000 (INT_MIN) for a negative value and 0 otherwise, not -1 or 1.
    case kSign: Push(static_cast<int32_t>(static_cast<uint32_t>(Pop()) & 0x80000000u)); return;
    case kSetResult: state_.result = Pop(); return;
    case kGetResult: Push(state_.result); return;
    case kGetSavedSysFlag: {
        const int32_t a = Pop();
        // Reads the copy of the system flags held in the game state, not the live system data.
        Push(InRange(a, TGameState::kSysFlags) ? FlagBit(state_.savedSysFlags, a) : 0);
        return;
    }
    case kGetSavedSysVar: {
        const int32_t a = Pop();
        Push(InRange(a, TGameState::kSysVars) ? state_.savedSysVars[a] : 0);
        return;
    }
    case kGetSecond: Push(state_.second); return;
    case kSceneJump: DoSceneJump(); return;
    case kDebug: {
        const std::string notice = "NOTICE: ExecCode_DEBUG (ScriptNum=" + std::to_string(scriptNumber_) + ")\n";
        if (host_ != nullptr)
            host_->DebugNotice(notice.c_str());
        else
            std::fputs(notice.c_str(), stderr);
        return;
    }
    default: throw EGameErr();
    }
}
