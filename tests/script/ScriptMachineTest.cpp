// The stack machine on hand-assembled bytecode: arithmetic, jumps, calls, limits and malformed input.
#include "ScriptFixture.h"

#include "engine/base/LuErrors.h"

#include <gtest/gtest.h>

#include <climits>

using namespace scripttest;
using namespace script;

namespace {

struct BinaryCase {
    uint16_t op;
    int32_t b, a, expected;
};

TEST(ScriptMachine, ArithmeticIsDefinedForEveryInput)
{
    // The table pins down results for edge inputs. Division truncates toward zero and the
    // remainder takes the dividend's sign (7 / -2 = -3, 7 % -2 = 1). Division by zero gives -1 for
    // dividends 5 and 0, and 0 for -5. Modulo by zero gives 0. Overflow wraps, so INT_MIN / -1
    // stays INT_MIN. Logical and/or return only 0 or 1.
    const BinaryCase cases[] = {
        {kDiv, 7, -2, -3}, {kMod, 7, -2, 1}, {kDiv, -7, 2, -3}, {kMod, -7, 2, -1},
        {kDiv, 5, 0, -1}, {kDiv, -5, 0, 0}, {kDiv, 0, 0, -1}, {kMod, 5, 0, 0},
        {kDiv, INT_MIN, -1, INT_MIN}, {kMod, INT_MIN, -1, 0},
        {kAdd, INT_MAX, 1, INT_MIN}, {kSub, INT_MIN, 1, INT_MAX}, {kMul, 65536, 65536, 0}, {kMul, -3, 7, -21},
        {kLess, 1, 2, 1}, {kLessEq, 2, 2, 1}, {kGreater, 1, 2, 0}, {kGreaterEq, -1, -1, 1},
        {kEqual, 4, 4, 1}, {kNotEqual, 4, 4, 0}, {kAnd, 3, 0, 0}, {kAnd, -1, 5, 1}, {kOr, 0, 0, 0}, {kOr, 0, -9, 1},
    };
    for (const BinaryCase& c : cases) {
        Machine m;
        // The operand b is pushed first and a second, so a is on top; every comparison in the
        // table therefore reads as "b op a". For example, {kLess, 1, 2, 1} checks 1 < 2. A fresh
        // Machine per case keeps one result from leaking into the next.
        ASSERT_TRUE(m.Start(OneLabel(Code().Push(c.b).Push(c.a).Op(c.op).Op(kHalt))));
        m.RunToEnd();
        EXPECT_EQ(m.Top(), c.expected) << InstructionName(c.op) << " " << c.b << ", " << c.a;
    }
}

TEST(ScriptMachine, StackShufflesAndUnaryOperations)
{
    Machine m;
    // 1 2 3 swapunder -> 2 1 3; swap -> 2 3 1; dup2 -> 2 3 3 1; not -> 2 3 3 0; sign(-5) pushes the sign bit.
    ASSERT_TRUE(m.Start(OneLabel(Code().Push(1).Push(2).Push(3).Op(kSwapUnder).Op(kSwap).Op(kDupSecond).Op(kNot)
                                     .Push(-5).Op(kSign).Op(kHalt))));
    m.RunToEnd();
    // stack[0] is the bottom of the stack. Exactly five values remain, which shows that not and
    // sign replace their operand rather than adding a value.
    ASSERT_EQ(m.state->stackPointer, 5);
    const int32_t expected[] = {2, 3, 3, 0, INT32_MIN};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m.state->stack[i], expected[i]) << i;
}

TEST(ScriptMachine, ConditionalJumpsAreRelativeToTheJump)
{
    Machine m;
    // jz over a push when the value is 0, jnz back-and-forth counting v0 down from 3.
    Code c;
    c.Push(0).Op(kJumpZero, 12).Push(111);                    // 0x0e jz +12 skips the push
    c.Push(0).Push(3).Op(kSetVar);                             // v0 = 3
    // loop and here share the same constant base, so their difference is a pure relative
    // displacement. The base cancels and only the byte distance between the loop start and the
    // jump matters.
    const int32_t loop = 10 + 5 + static_cast<int32_t>(c.bytes.size());
    c.Push(0).Push(0).Op(kGetVar).Push(1).Op(kSub).Op(kSetVar); // v0 -= 1
    c.Push(0).Op(kGetVar);
    const int32_t here = 10 + 5 + static_cast<int32_t>(c.bytes.size());
    // The displacement is negative, so jnz branches back while v0 is nonzero. v0 goes 3, 2, 1, 0,
    // so the body runs three times. Each jnz pops the value it tested.
    c.Op(kJumpNotZero, loop - here).Op(kHalt);
    ASSERT_TRUE(m.Start(OneLabel(c)));
    m.RunToEnd();
    // An empty stack shows that both jz and jnz consumed their operand and that the skipped push
    // of 111 never ran.
    EXPECT_EQ(m.state->stackPointer, 0);
    EXPECT_EQ(m.state->sceneVars[0], 0);
    EXPECT_TRUE(m.state->halted);
}

TEST(ScriptMachine, LocalCallLeavesExactlyOneValue)
{
    // An empty callee still returns 0, and a callee that leaves 1 2 3 returns only the top value,
    // 3. Either way, the caller sees exactly one value.
    struct Case {
        Code callee;
        int32_t expected;
    };
    const Case cases[] = {
        {Code().Op(kReturn), 0},
        {Code().Push(1).Push(2).Push(3).Op(kReturn), 3},
    };
    for (const Case& c : cases) {
        ScriptImage image;
        image.labels.push_back({"sub", c.callee});
        image.labels.push_back({"main", {}});
        const int32_t record = image.AddLocalCall(image.LabelOffset("sub"));
        // The result register is set to 42 before the call and read after it. The expected stack
        // [callee value, 42] shows that the callee's frame does not clobber the caller's register.
        image.labels[1].code.Push(42).Op(kSetResult).Push(record).Op(kCall).Op(kGetResult).Op(kHalt);
        Machine m;
        ASSERT_TRUE(m.Start(image, "main"));
        m.RunToEnd();
        ASSERT_EQ(m.state->stackPointer, 2);
        EXPECT_EQ(m.state->stack[0], c.expected);
        EXPECT_EQ(m.state->stack[1], 42) << "the caller's result register comes back";
        EXPECT_EQ(m.state->callDepth, 0);
    }
}

TEST(ScriptMachine, FarCallLoadsTheOtherScriptAndComesBack)
{
    ScriptImage other;
    other.number = 12;
    other.stamp = 77;
    // The "pad" label keeps "main" off the start of the image. A far call that landed at the start
    // would halt before pushing 9.
    other.labels.push_back({"pad", Code().Op(kHalt)});
    other.labels.push_back({"main", Code().Push(9).Op(kReturn)});
    ScriptImage first;
    const int32_t record = first.AddTextCall(kCallFar, "scr12::main");
    first.labels.push_back({"main", Code().Push(record).Op(kCall).Push(1).Op(kAdd).Op(kHalt)});
    Machine m;
    m.source.Add(other);
    ASSERT_TRUE(m.Start(first));
    m.RunToEnd();
    EXPECT_EQ(m.Top(), 10);
    // After the return, the machine reports script 1 as loaded again, not script 12.
    EXPECT_EQ(m.engine->LoadedScript(), 1);
    EXPECT_EQ(m.state->scriptNumber, 1);
}

// Each bad target is followed by Push(5). A stack pointer below 2 proves nothing after the fault
// ran. The limit is 2 rather than 1 because "running off the end" legitimately leaves its 1
// behind.
TEST(ScriptMachine, BadTargetsHaltTheMachine)
{
    struct Case {
        const char* what;
        std::function<Code(ScriptImage&)> build;
    };
    const std::vector<Case> cases = {
        {"jump to -1", [](ScriptImage&) { return Code().Op(kJump, -100000); }},
        {"jump past the end", [](ScriptImage&) { return Code().Op(kJump, 0x7FFFFFFF); }},
        {"call record past the table", [](ScriptImage& i) { i.AddLocalCall(0); return Code().Push(8).Op(kCall); }},
        {"call record at -4", [](ScriptImage& i) { i.AddLocalCall(0); return Code().Push(-4).Op(kCall); }},
        {"local call to label -1", [](ScriptImage& i) { return Code().Push(i.AddLocalCall(-1)).Op(kCall).Push(5); }},
        {"local call to a label outside the code", [](ScriptImage& i) { return Code().Push(i.AddLocalCall(100000)).Op(kCall).Push(5); }},
        {"far call number too large", [](ScriptImage& i) { return Code().Push(i.AddTextCall(kCallFar, "scr99999999::x")).Op(kCall).Push(5); }},
        {"far call malformed", [](ScriptImage& i) { return Code().Push(i.AddTextCall(kCallFar, "scr12:main")).Op(kCall).Push(5); }},
        {"far call to a missing script", [](ScriptImage& i) { return Code().Push(i.AddTextCall(kCallFar, "scr40::main")).Op(kCall).Push(5); }},
        {"far call to a missing label", [](ScriptImage& i) { return Code().Push(i.AddTextCall(kCallFar, "scr1::nope")).Op(kCall).Push(5); }},
        {"unknown call kind", [](ScriptImage& i) { return Code().Push(i.AddTextCall(9, "x")).Op(kCall).Push(5); }},
        {"scene jump to an unknown scene", [](ScriptImage& i) { return Code().Push(i.AddTextCall(kCallScene, "nowhere")).Op(kSceneJump).Push(5); }},
        {"return at depth 0", [](ScriptImage&) { return Code().Op(kReturn).Push(5); }},
        {"running off the end", [](ScriptImage&) { return Code().Push(1); }},
    };
    for (const Case& c : cases) {
        ScriptImage image;
        image.labels.push_back({"main", {}});
        // build runs after the main label exists, so any call records it adds land in the same
        // image the machine starts.
        image.labels[0].code = c.build(image);
        Machine m;
        ASSERT_TRUE(m.Start(image)) << c.what;
        // These cases stop the machine quietly, unlike the faults below, which throw EGameErr.
        EXPECT_NO_THROW(m.RunToEnd()) << c.what;
        EXPECT_TRUE(m.state->halted) << c.what;
        EXPECT_LT(m.state->stackPointer, 2) << c.what << ": nothing after the bad target ran";
    }
}

TEST(ScriptMachine, FaultsRaiseGameErrors)
{
    struct Case {
        const char* what;
        Code code;
    };
    // 257 pushes must overflow the stack, so the stack's capacity is below that count.
    Code overflow;
    for (int i = 0; i < 257; ++i)
        overflow.Push(i);
    // These cover: an opcode with no handler, a command index beyond the command table, a push
    // whose operand bytes are missing, and string index 3 in an image that has no strings.
    const Case cases[] = {
        {"stack underflow", Code().Op(kDrop)},
        {"stack overflow", overflow},
        {"operation code without a handler", Code().Op(7)},
        {"command code past the table", Code().Op(153)},
        {"operand cut by the end of the code", Code().Op(kNop).Op(kPush)},
        {"string reference above the count", Code().Push(3).Cmd("Text")},
    };
    for (const Case& c : cases) {
        Machine m;
        ASSERT_TRUE(m.Start(OneLabel(c.code))) << c.what;
        EXPECT_THROW(m.RunToEnd(), EGameErr) << c.what;
    }
}

TEST(ScriptMachine, CallDepthIsLimited)
{
    ScriptImage image;
    image.labels.push_back({"main", {}});
    // Record 0 targets offset 0, the start of main, so the code calls itself without end.
    const int32_t record = image.AddLocalCall(0);
    image.labels[0].code.Push(record).Op(kCall);  // calls itself for ever
    Machine m;
    ASSERT_TRUE(m.Start(image));
    EXPECT_THROW(m.RunToEnd(), EGameErr);
    // The depth counter stops at the frame limit. The failing call raises an error instead of
    // pushing past the last frame.
    EXPECT_EQ(m.state->callDepth, TGameState::kFrames);
}

TEST(ScriptMachine, FlagsAndVariablesIgnoreIndicesOutOfRange)
{
    Machine m;
    ASSERT_TRUE(m.Start(OneLabel(Code()
                                     .Push(511).Push(7).Op(kSetFlag).Push(512).Push(1).Op(kSetFlag)
                                     .Push(63).Push(-4).Op(kSetVar).Push(64).Push(9).Op(kSetVar).Push(-1).Push(9).Op(kSetVar)
                                     .Push(7).Push(5).Op(kSetSysVar).Push(8).Push(5).Op(kSetSysVar)
                                     .Push(511).Op(kGetFlag).Push(512).Op(kGetFlag).Push(63).Op(kGetVar).Push(64).Op(kGetVar)
                                     .Push(7).Op(kGetSysVar).Push(8).Op(kGetSysVar).Push(64).Op(kGetSysFlag).Op(kHalt))));
    m.RunToEnd();
    // Out-of-range reads push 0 and out-of-range writes are ignored. The valid ranges shown are
    // flags 0..511, variables 0..63 and system variables 0..7. Flag 511 was set with 7 but reads
    // back as 1.
    const int32_t expected[] = {1, 0, -4, 0, 5, 0, 0};
    ASSERT_EQ(m.state->stackPointer, 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(m.state->stack[i], expected[i]) << i;
    // Flags pack eight to a byte with the highest index in the top bit. Flag 511 is byte 63 (511 /
    // 8), bit 7 (511 % 8), which gives 0x80.
    EXPECT_EQ(m.state->sceneFlags[63], 0x80);
}

TEST(ScriptMachine, SystemFlagsUnlockAchievementsOnlyWhenSet)
{
    Machine m;
    ASSERT_TRUE(m.Start(OneLabel(Code().Push(35).Push(1).Op(kSetSysFlag).Push(36).Push(0).Op(kSetSysFlag)
                                     .Push(29).Push(1).Op(kSetSysFlag).Push(43).Push(1).Op(kSetSysFlag).Op(kHalt))));
    m.RunToEnd();
    // Three system flags are set to 1 and one is cleared, yet only achievement 6 is recorded.
    // Clearing flag 36 unlocks nothing.
    EXPECT_EQ(m.host.achievements, std::vector<int32_t>{6});
    EXPECT_TRUE(m.system->SysFlag(35));
    EXPECT_TRUE(m.system->SysFlag(43));
}

TEST(ScriptMachine, StringVariablesTakeStringsAndRejectLongOnes)
{
    ScriptImage image;
    const int32_t hello = image.AddString("hello");
    const int32_t longText = image.AddString(std::string(192, 'x'));
    image.labels.push_back({"main", Code().Push(2).Push(hello).Op(kSetString)
                                        .Push(3).Push(static_cast<int32_t>(kStringVarBit | 2)).Op(kSetString)
                                        .Push(16).Push(longText).Op(kSetString)
                                        .Push(4).Push(longText).Op(kSetString)});
    Machine m;
    ASSERT_TRUE(m.Start(image));
    // The run ends in a game error from the later assignments of the 192-character text. The
    // earlier assignments to variables 2 and 3 remain in place.
    EXPECT_THROW(m.RunToEnd(), EGameErr);
    EXPECT_STREQ(m.state->strVars[2], "hello");
    EXPECT_STREQ(m.state->strVars[3], "hello");
    // Reading string variable 40 gives an empty string rather than an error.
    EXPECT_EQ(m.engine->StringOf(static_cast<int32_t>(kStringVarBit | 40)), "");
}

TEST(ScriptMachine, SceneJumpStartsTheSceneAndResetsTheMachine)
{
    ScriptImage image;
    const int32_t record = image.AddTextCall(kCallScene, "second");
    image.labels.push_back({"main", Code().Push(1).Push(2).Push(record).Op(kSceneJump)});
    image.labels.push_back({"second", Code().Push(7).Op(kHalt)});
    Machine m;
    m.source.Add(image);
    // The date and time fields 1224 and 1830 become month 12, day 24 and hour 18, as the checks
    // below confirm.
    m.source.files["Scene.tbl"] = SceneTable({{"main", 1, 0}, {"second", 1, image.LabelOffset("second"), 1224, 1830}});
    m.engine->Init();
    ASSERT_TRUE(m.engine->StartScene("main"));
    m.RunToEnd();
    EXPECT_STREQ(m.state->sceneName, "second");
    // The 1 and 2 pushed before the jump are gone, which shows the scene jump resets the stack
    // before "second" runs.
    ASSERT_EQ(m.state->stackPointer, 1);
    EXPECT_EQ(m.Top(), 7);
    EXPECT_EQ(m.state->month, 12);
    EXPECT_EQ(m.state->day, 24);
    EXPECT_EQ(m.state->hour, 18);
    EXPECT_EQ(m.state->timeOfDay, 1);
    EXPECT_STREQ(m.sceneStart->sceneName, "main") << "the snapshot is the state before the jump";
}

TEST(ScriptMachine, SceneWithoutCodeHaltsOnTheFirstStep)
{
    ScriptImage image = OneLabel(Code().Push(1));
    Machine m;
    m.source.Add(image);
    // A code offset of -1 marks a scene with no code. Starting it leaves pc at -1, so the first
    // Run step halts.
    m.source.files["Scene.tbl"] = SceneTable({{"empty", 1, -1}, {"dated", 1, 0, 0, 1200, 0, 0}});
    m.engine->Init();
    m.state->month = 3;
    ASSERT_TRUE(m.engine->StartScene("empty"));
    EXPECT_EQ(m.state->pc, -1);
    m.engine->Run();
    EXPECT_TRUE(m.state->halted);
    ASSERT_TRUE(m.engine->StartScene("dated"));
    // Because the date field is 0, the month set beforehand stays at 3.
    EXPECT_EQ(m.state->month, 3) << "date 0 keeps the calendar even when the time is set";
    EXPECT_EQ(m.state->hour, 10);
    // An unknown scene name makes StartScene return false.
    EXPECT_FALSE(m.engine->StartScene("absent"));
}

} // namespace
