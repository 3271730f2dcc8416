// Commands on the game state: text expansion and the text step, calendar and clock, rain, stage slots,
// choices. Most scripts here are compiled from source.
#include "ScriptFixture.h"

#include "script/ScriptCalendar.h"
#include "script/ScriptCompiler.h"
#include "script/ScriptText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace scripttest;

namespace {

// Compiles one source file as script 1 and starts its scene "main".
struct Compiled : Machine {
    // The source file is built as the "script 1" header, then the extra declarations, then scene
    // main. Every compiled script and Scene.tbl must be in source.files before Init so the engine
    // can load them. StartScene runs after Init, and started records whether it succeeded.
    explicit Compiled(const std::string& body, const std::string& extra = "")
    {
        const script::CompiledProject p =
            script::CompileProject({{"main.lus", "script 1\n" + extra + "scene main:\n" + body}});
        for (const auto& [number, bytes] : p.scripts)
            source.files[script::ScriptFileName(number)] = bytes;
        source.files["Scene.tbl"] = p.sceneTable;
        engine->Init();
        started = engine->StartScene("main");
    }
    // Runs to the end answering every wait with `answer`.
    void Finish(int32_t answer = 0)
    {
        // The cap of 10000 rounds keeps a script that never halts from hanging the test. A pending
        // wait is answered before each Run because a waiting machine does not run.
        for (int i = 0; i < 10000 && !state->halted; ++i) {
            if (state->waiting)
                engine->Answer(answer);
            engine->Run();
        }
    }
    bool started = false;
};

TEST(ScriptText, ExpandText)
{
    TGameState s{};
    ResetGameState(s);
    s.sceneVars[3] = -12;
    s.result = 42;
    std::strcpy(s.strVars[0], "Ren");
    struct Case {
        const char* in;
        const char* out;
    };
    // %vN, %r and %sN expand to a scene variable, the result and a string variable. Out-of-range
    // indices expand to nothing for %s and to 0 for %v, so "%s99 %v64 %v99999999999" gives " 0 0".
    // "\%" gives a literal percent sign. CR, LF and tab are removed. A four-byte UTF-8 character
    // is dropped, whether whole or cut off. A cut three-byte sequence is kept.
    const Case cases[] = {
        {"%v3 coins", "-12 coins"},
        {"a%vxb", "axb"},
        {"end %v", "end v"},
        {"%r!", "42!"},
        {"hi %s0.", "hi Ren."},
        {"%s99 %v64 %v99999999999", " 0 0"},
        {"100\\% sure", "100% sure"},
        {"50%", "50"},
        {"%q", "q"},
        {"a\\", "a"},
        {"line\\nbreak\\ppage", "line\\nbreak\\ppage"},
        {"a\r\nb\tc", "abc"},
        {"\xF0\x9F\x98\x80smile", "smile"},
        {"cut \xE3\x81", "cut \xE3\x81"},
        {"tail \xF0\x9F", "tail "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandText(c.in, s), c.out) << c.in;
}

TEST(ScriptText, CutsLandOnCharacterBoundaries)
{
    const std::string kana = "\xE3\x81\x82\xE3\x81\x84";  // two 3-byte characters
    // A limit of 5 falls inside the second three-byte character, so the cut moves back to 3 bytes.
    EXPECT_EQ(Utf8Truncate(kana, 5), "\xE3\x81\x82");
    EXPECT_EQ(Utf8Truncate(kana, 6), kana);
    EXPECT_EQ(Utf8Truncate("ab\xE3", 3), "ab\xE3") << "a lead byte cut by the end counts as whole";
}

TEST(ScriptTextStep, SpeakerLinesAreWrittenAtOnceAndTimeRuns)
{
    Machine m;
    ASSERT_TRUE(m.Start(OneLabel(Code().Op(script::kHalt))));
    const std::string piece30(30, 'a');
    std::string text = "\x81\x79Name\\n" + piece30;
    std::memcpy(m.state->message, text.c_str(), text.size() + 1);
    m.state->hour = 10;
    m.state->minute = 0;
    m.engine->Run();  // the name piece
    // The name piece is written with a delay of 0. The body piece is written at the text speed of
    // 300, goes to page[1] and triggers one NewLine call.
    m.engine->Run();  // the line mark and the 30-byte piece
    ASSERT_EQ(m.host.pieces.size(), 2u);
    EXPECT_EQ(m.host.pieces[0].second, 0);
    EXPECT_EQ(m.host.pieces[1].second, 300);
    EXPECT_EQ(m.state->millis, 3000) << "speed 300 x (30 / 3) ms; the name line adds nothing";
    EXPECT_EQ(m.state->line, 1);
    EXPECT_STREQ(m.state->page[1], piece30.c_str());
    EXPECT_EQ(m.host.calls, std::vector<std::string>{"NewLine"});
}

TEST(ScriptTextStep, TextIsMarkedReadOnceWritten)
{
    Compiled c("    \"First.\"\n    \"Second.\"\n");
    ASSERT_TRUE(c.started);
    c.Finish();
    // Read history is keyed by script number and message number: messages 1 and 2 of script 1 are
    // marked, and a third does not exist.
    EXPECT_TRUE(c.history.WasRead(1, 1));
    EXPECT_TRUE(c.history.WasRead(1, 2));
    EXPECT_FALSE(c.history.WasRead(1, 3));
    // The log holds both messages on their own lines.
    EXPECT_STREQ(c.state->log[c.state->logWrite - 1], "Second.");
}

TEST(ScriptTextStep, NewLinePastTheLastPageLineKeepsThePageSafe)
{
    std::string body;
    for (int i = 0; i < 20; ++i)
        body += "    NewLine\n";
    body += "    Text \"overflow\"\n";
    Compiled c(body);
    ASSERT_TRUE(c.started);
    c.Finish();
    // line stops at kPageLines. The Text that follows writes to no page line, so every page line
    // stays empty.
    EXPECT_EQ(c.state->line, TGameState::kPageLines);
    for (const auto& line : c.state->page)
        EXPECT_STREQ(line, "");
}

// The start clock, the time limit, the action and the expected clock. The all-zero limit used by
// most cases leaves the clock free to move.
struct ClockCase {
    const char* what;
    uint8_t month, day, hour, minute;
    int32_t millis;
    uint8_t limitMonth, limitDay, limitHour, limitMinute;
    std::function<void(TGameState&)> act;
    uint8_t wantMonth, wantDay, wantHour, wantMinute;
    int32_t wantMillis;
};

TEST(ScriptCalendar, DaysMinutesAndLimits)
{
    // The calendar has no leap day: three times 365 days returns to May 5, and the day before
    // March 1 is February 28. INT_MAX days is 2147483647 mod 365 = 307 days after January 1, which
    // is November 4. INT_MIN minutes is 117952 minutes after the year's start: 81 days and 1312
    // minutes, or March 23 at 21:52. INT_MAX ms is 24 days 20:31 plus 23647 ms.
    const ClockCase cases[] = {
        {"AddDay over the year end", 12, 31, 10, 0, 0, 0, 0, 0, 0, [](TGameState& s) { AddDays(s, 1); }, 1, 1, 10, 0, 0},
        {"AddDay back into February", 3, 1, 10, 0, 0, 0, 0, 0, 0, [](TGameState& s) { AddDays(s, -1); }, 2, 28, 10, 0, 0},
        {"AddDay a whole year", 5, 5, 10, 0, 0, 0, 0, 0, 0, [](TGameState& s) { AddDays(s, 365 * 3); }, 5, 5, 10, 0, 0},
        {"AddDay INT_MAX ends", 1, 1, 0, 0, 0, 0, 0, 0, 0, [](TGameState& s) { AddDays(s, INT_MAX); }, 11, 4, 0, 0, 0},
        {"AddMin across midnight", 11, 30, 23, 50, 0, 0, 0, 0, 0, [](TGameState& s) { AddMinutes(s, 20); }, 12, 1, 0, 10, 0},
        {"AddMin negative borrows", 1, 1, 0, 5, 0, 0, 0, 0, 0, [](TGameState& s) { AddMinutes(s, -10); }, 12, 31, 23, 55, 0},
        {"AddMin INT_MIN ends", 1, 1, 0, 0, 0, 0, 0, 0, 0, [](TGameState& s) { AddMinutes(s, INT_MIN); }, 3, 23, 21, 52, 0},
        {"limit stops the clock", 12, 20, 10, 0, 500, 12, 20, 18, 0, [](TGameState& s) { AddMinutes(s, 600); }, 12, 20, 18, 0, 0},
        {"past the limit nothing moves", 12, 20, 18, 1, 0, 12, 20, 18, 0, [](TGameState& s) { AddMinutes(s, 10); }, 12, 20, 18, 1, 0},
        {"at the limit a short wait keeps its ms", 12, 20, 18, 0, 0, 12, 20, 18, 0, [](TGameState& s) { AddMilliseconds(s, 5000); }, 12, 20, 18, 0, 5000},
        {"December is before a January limit", 12, 20, 10, 0, 0, 1, 5, 9, 0, [](TGameState& s) { AddDays(s, 1); }, 12, 21, 10, 0, 0},
        {"ms carry into minutes", 2, 28, 23, 59, 59000, 0, 0, 0, 0, [](TGameState& s) { AddMilliseconds(s, 2000); }, 3, 1, 0, 0, 1000},
        {"negative ms borrow", 1, 1, 0, 0, 0, 0, 0, 0, 0, [](TGameState& s) { AddMilliseconds(s, -1); }, 12, 31, 23, 59, 59999},
        {"INT_MAX ms wait", 1, 1, 0, 0, 0, 0, 0, 0, 0, [](TGameState& s) { AddMilliseconds(s, INT_MAX); }, 1, 25, 20, 31, 23647},
        {"SetDate keeps a valid day", 1, 31, 0, 0, 0, 0, 0, 0, 0, [](TGameState& s) { SetDateValue(s, 299); }, 2, 28, 0, 0, 0},
        {"SetTime ignores a bad hour", 1, 1, 7, 7, 900, 0, 0, 0, 0, [](TGameState& s) { SetTimeValue(s, 2561); }, 1, 1, 7, 7, 0},
    };
    for (const ClockCase& c : cases) {
        TGameState s{};
        ResetGameState(s);
        s.month = c.month, s.day = c.day, s.hour = c.hour, s.minute = c.minute, s.millis = c.millis;
        s.timeOfDay = TimeOfDay(c.hour);
        s.limitMonth = c.limitMonth, s.limitDay = c.limitDay, s.limitHour = c.limitHour, s.limitMinute = c.limitMinute;
        c.act(s);
        EXPECT_EQ(s.month, c.wantMonth) << c.what;
        EXPECT_EQ(s.day, c.wantDay) << c.what;
        EXPECT_EQ(s.hour, c.wantHour) << c.what;
        EXPECT_EQ(s.minute, c.wantMinute) << c.what;
        EXPECT_EQ(s.millis, c.wantMillis) << c.what;
        // timeOfDay must follow the hour after every action.
        EXPECT_EQ(s.timeOfDay, TimeOfDay(s.hour)) << c.what;
    }
}

TEST(ScriptCalendar, CommandsReadTheClock)
{
    Compiled c("    SetDate 1224\n    SetTime 1930\n    v0 = GetDate()\n    v1 = GetTime()\n    v2 = GetWeek()\n"
               "    SetDate 1101\n    v3 = GetWeek()\n    SetDate 101\n    v4 = GetWeek()\n    v5 = GetHour() * 100 + GetMin()\n");
    ASSERT_TRUE(c.started);
    c.Finish();
    EXPECT_EQ(c.state->sceneVars[0], 1224);
    EXPECT_EQ(c.state->sceneVars[1], 1930);
    // Week days for December 24, November 1 and January 1 come out as 6, 2 and 0.
    EXPECT_EQ(c.state->sceneVars[2], (30 + 24 + 1) % 7);
    EXPECT_EQ(c.state->sceneVars[3], 2);
    EXPECT_EQ(c.state->sceneVars[4], 0);
    EXPECT_EQ(c.state->sceneVars[5], 1930);
    EXPECT_EQ(c.state->timeOfDay, 2);
}

TEST(ScriptCommands, RainPowerLevels)
{
    struct Case {
        const char* command;
        int32_t start, expected;
    };
    // Power is clamped to the range 0 to 255, even for INT_MAX steps, and a negative set gives 0.
    // Level 4 is ignored: the power stays at 30.
    const Case cases[] = {
        {"SetRainLevel 2", 0, 100}, {"SetRainLevel 4", 30, 30}, {"AddRainPowLv 10", 100, 150},
        {"AddRainPowLv 60", 100, 160}, {"AddRainPowLv 1", 210, 255}, {"SubRainPowLv 10", 110, 99},
        {"SubRainPowLv 10", 100, 90}, {"SubRainPowLv 5", 30, 0}, {"AddRainPower 2147483647", 200, 255},
        {"SubRainPower 2147483647", 200, 0}, {"SetRainPower -5", 100, 0},
    };
    for (const Case& k : cases) {
        Compiled c(std::string("    ") + k.command + "\n");
        ASSERT_TRUE(c.started);
        c.state->rainPower = k.start;
        c.Finish();
        EXPECT_EQ(c.state->rainPower, k.expected) << k.command << " at " << k.start;
    }
}

TEST(ScriptCommands, RainSoundFollowsWeatherAndBackground)
{
    Compiled c("    SetWeather 2\n    SetRainPower 120\n    FadeBG 1010, 1\n    v0 = 0\n    FadeBG 999, 1\n"
               "    SetWeather 0\n    SetRainPower 10\n");
    ASSERT_TRUE(c.started);
    c.Finish();
    // Weather 0 with power 10 leaves no rain sound, so the earlier choice is undone.
    EXPECT_EQ(c.state->rainSound, -1);
    Compiled d("    SetWeather 2\n    SetRainPower 120\n    FadeBG 1010, 1\n    FadeBG 999, 1\n");
    d.Finish();
    EXPECT_EQ(d.state->rainSound, 7) << "inside background, level 2; black keeps the inside choice";
}

TEST(ScriptCommands, CharacterSlotRules)
{
    struct Case {
        const char* script;
        int32_t a, b, c, kind;
    };
    // Each case lists the expected slots 0 to 2 and changeKind. Character 3 and slot -1 are out of
    // range and change nothing. SlideCharL moves {1,2,3} to {2,3,-1}, and SlideCharR moves
    // {1,2,-1} to {-1,1,2}.
    const Case cases[] = {
        {"SetChar 1, 1\n    SetChar 2, 0", 2, -1, 1, 2},
        {"SetChar 1, 1\n    SetChar 2, 2", 1, -1, 2, 1},
        {"SetChar 1, 0\n    SetChar 2, 2\n    ClrChar 0", -1, 2, -1, 1},
        {"SetChar 1, 0\n    SetChar 2, 2\n    ClrChar 2", -1, 1, -1, 2},
        {"SetChar 1, 1\n    SetChar 2, 0\n    ClrChar 0", -1, 1, -1, 0},
        {"SetChar 1, 3\n    SetChar 2, -1", -1, -1, -1, 0},
        {"SetChar 1, 0\n    SetChar 2, 1\n    SetChar 3, 2\n    SlideCharL", 2, 3, -1, 0},
        {"SetChar 1, 0\n    SetChar 2, 1\n    SlideCharR", -1, 1, 2, 0},
        {"SetChar 1, 0\n    AllHideChar", -1, -1, -1, 0},
    };
    for (const Case& k : cases) {
        Compiled c(std::string("    ") + k.script + "\n");
        ASSERT_TRUE(c.started) << k.script;
        c.Finish();
        EXPECT_EQ(c.state->slots[0], k.a) << k.script;
        EXPECT_EQ(c.state->slots[1], k.b) << k.script;
        EXPECT_EQ(c.state->slots[2], k.c) << k.script;
        EXPECT_EQ(c.state->changeKind, k.kind) << k.script;
    }
}

TEST(ScriptCommands, FadesRecordTheBackgroundAndCgFlags)
{
    Compiled c("    FadeBG 512, 3\n    MoveChar 4, 1, 5\n    SetBG 1628\n    Fade 0\n");
    ASSERT_TRUE(c.started);
    c.Finish();
    // FadeBG 512 sets CG flag 12. SetBG 1628 records the background but sets no flag.
    EXPECT_TRUE(c.system->CgFlag(12));
    EXPECT_FALSE(c.system->CgFlag(127)) << "628 is past the CG range";
    EXPECT_EQ(c.state->shownBg, 1628);
    EXPECT_EQ(c.state->slots[1], 4);
    EXPECT_EQ(c.host.calls, (std::vector<std::string>{"Fade", "ChangeCharacters", "Fade"}));
}

TEST(ScriptCommands, ChoicesBranchOnTheAnswer)
{
    const std::string body =
        "    v9 = 3\n"
        "    choice:\n"
        "        \"One\":\n            v1 = 10\n"
        "        \"Two {v9}\" if v9 > 2:\n            v1 = 20\n"
        "        \"Three\" if v9 > 5:\n            v1 = 30\n"
        "    v2 = 1\n";
    // Answer 3 names no offered choice. v1 stays 0, and the script continues after the choice with
    // nothing left on the stack.
    for (int32_t answer : {0, 1, 3}) {
        Compiled c(body);
        ASSERT_TRUE(c.started);
        c.RunToEnd();
        ASSERT_TRUE(c.state->waiting);
        EXPECT_EQ(c.state->waitKind, 2);
        EXPECT_STREQ(c.state->choices[0], "One");
        EXPECT_STREQ(c.state->choices[1], "Two 3");
        EXPECT_STREQ(c.state->choices[2], "") << "a choice whose condition fails is not offered";
        c.Finish(answer);
        EXPECT_EQ(c.state->sceneVars[1], answer == 0 ? 10 : answer == 1 ? 20 : 0);
        EXPECT_EQ(c.state->sceneVars[2], 1);
        EXPECT_EQ(c.state->stackPointer, 0);
    }
}

TEST(ScriptCommands, WaitingCommandsTakeTheirAnswerLater)
{
    Compiled c("    v1 = MusicGame(102)\n    v2 = MapMove()\n");
    ASSERT_TRUE(c.started);
    c.RunToEnd();
    // MusicGame waits with kind 4 and records the song. The answer 45 becomes v1, and MapMove then
    // waits with kind 3.
    EXPECT_EQ(c.state->waitKind, 4);
    EXPECT_EQ(c.state->songCode, 102);
    EXPECT_FALSE(c.engine->Run()) << "a waiting machine does not run";
    c.engine->Answer(45);
    c.RunToEnd();
    EXPECT_EQ(c.state->waitKind, 3);
    c.engine->Answer(4);
    c.RunToEnd();
    EXPECT_TRUE(c.state->halted);
    EXPECT_EQ(c.state->sceneVars[1], 45);
    EXPECT_EQ(c.state->sceneVars[2], 4);
}

TEST(ScriptCommands, ArgumentsOutOfRangeAreIgnored)
{
    // Each out-of-range argument is ignored and the earlier value stays. RainVol 40 and
    // MusicGameEnable 20 are accepted, while 101 and 21 are not.
    Compiled c("    TextSpeed 5000\n    BGMVol 101\n    SEVol -1\n    SetWeather 6\n    ShowEnding 4\n    SetMap 1, 16\n"
               "    MusicGameEnable 21\n    Locate 88, 0\n    RainVol 40\n    RainVol 101\n    MusicGameEnable 20\n"
               "    TextSpeed 10000\n");
    ASSERT_TRUE(c.started);
    c.Finish();
    EXPECT_EQ(c.state->textSpeed, 10000);
    EXPECT_EQ(c.state->bgmVol, 100);
    EXPECT_EQ(c.state->seVol, 100);
    EXPECT_EQ(c.state->weather, 0);
    EXPECT_EQ(c.state->songCode, -1);
    for (uint8_t flag : c.state->mapFlags)
        EXPECT_EQ(flag, 0) << "map destination 16 does not exist";
    EXPECT_EQ(c.system->songUnlocked[20], 1);
    EXPECT_EQ(c.system->songUnlocked[21], 0) << "song 21 does not exist";
    EXPECT_EQ(c.state->line, 0) << "column 88 lies outside the page";
    EXPECT_STREQ(c.state->page[0], "");
    EXPECT_EQ(c.state->rainVol, 40);
}

// Positions given before a sound belong to that sound only; what plays is recorded for a load to
// restore, and volumes reach the host even while the machine is silent.
TEST(ScriptCommands, AudioBookkeeping)
{
    Compiled c("    VoicePos 5, 6\n    Voice 12\n    Voice 13\n    BGMPlayF 3, 0\n    SEPos 1, 2\n    SEPlay 4\n"
               "    EnvPos 7, 8\n    EnvPlayF 2, 1\n    VoiceVol 30\n    BGMStop\n    SongPlay 9\n    EnvStop\n"
               "    SEStop\n");
    ASSERT_TRUE(c.started);
    c.Finish();
    // A VoicePos applies only to the next Voice, so Voice 13 gets 0,0 and voicePos is cleared
    // afterwards. EnvPos stays recorded in envPos. BGMStop and EnvStop clear bgm and env, and
    // SongPlay does not set bgm.
    EXPECT_EQ(c.host.calls, (std::vector<std::string>{"Voice(12,5,6)", "Voice(13,0,0)", "Bgm(3,1,0)", "Se(4,1,2)",
                                                      "Env(2,1,7,8)", "VoiceVol(30)", "StopBgm(1)", "Bgm(9,0,1)",
                                                      "StopEnv(0)", "StopSe()"}));
    EXPECT_EQ(c.state->voicePos[0], 0);
    EXPECT_EQ(c.state->sePos[1], 0);
    EXPECT_EQ(c.state->envPos[0], 7);
    EXPECT_EQ(c.state->envPending[0], 0);
    EXPECT_EQ(c.state->voiceVol, 30);
    EXPECT_EQ(c.state->bgm, -1) << "a song is not restored by a load";
    EXPECT_EQ(c.state->env, -1);

    Compiled music("    BGMPlay 5\n    BGMVol 20\n");
    // While silent, BGMPlay only records bgm 5 with no host call, but the volume change still
    // reaches the host.
    music.engine->SetSilent(true);
    music.Finish();
    EXPECT_EQ(music.state->bgm, 5);
    EXPECT_EQ(music.host.calls, (std::vector<std::string>{"BgmVol(20)"}));
}

TEST(ScriptCommands, WindowCursorAndWaitCommands)
{
    Compiled c("    TextHide\n    TextHide\n    TextShow\n    HideCursor\n    HideCursor\n    ShowCursor\n"
               "    SkipDisable 1\n    Wait 1500\n    KeyWait\n");
    ASSERT_TRUE(c.started);
    c.state->textWindow = 1;
    const int32_t startMillis = c.state->millis;
    // The loop stops at the key wait. A repeated TextHide or HideCursor adds no host call.
    for (int i = 0; i < 100 && !c.state->halted && c.state->waitKind != 1; ++i)
        c.engine->Run();
    EXPECT_EQ(c.host.calls, (std::vector<std::string>{"TextWindow(0)", "TextWindow(1)", "Cursor(0)", "Cursor(1)",
                                                      "Wait(1500)", "KeyWait()"}));
    EXPECT_EQ(c.state->textWindow, 1);
    EXPECT_EQ(c.state->cursor, 1);
    EXPECT_EQ(c.state->millis, startMillis + 1500) << "a wait moves the story's clock";
    EXPECT_EQ(c.state->waitKind, 1);
    EXPECT_EQ(c.state->skipDisabled, 0) << "a key wait ends the skip ban";
}

// What novel mode, new pages and Locate write to the page and the backlog.
TEST(ScriptCommands, PageAndBacklogMoves)
{
    Compiled c("    \"one\"\n    NovelMode 1\n    \"two\"\n    Locate 3, 2\n    \"x\"\n    Locate 0, 1\n    \"y\"\n"
               "    NewPage\n    NovelMode 1\n");
    ASSERT_TRUE(c.started);
    c.Finish();
    // Novel mode clears the page into the backlog; a Locate forward starts a backlog line with its
    // indent and the next message its own; a Locate back clears the page (closing its line).
    const char* expected[] = {"one", "two", "   ", "x", "", "y", ""};
    // Index 4 is the empty line closed by Locate 0, 1, and index 6 is still unwritten.
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(c.state->log[i], expected[i]) << i;
    EXPECT_EQ(c.state->logWrite, 6) << "NewPage closes the last line; NovelMode 1 again changes nothing";
    EXPECT_EQ(c.state->novelMode, 1);
    EXPECT_EQ(c.state->line, 0);
    EXPECT_EQ(std::count(c.host.calls.begin(), c.host.calls.end(), "Novel(1)"), 1);
}

TEST(ScriptCommands, BacklogRingWrapsAndDropsTheOldestLine)
{
    std::string body;
    for (int i = 0; i < TGameState::kLogLines + 5; ++i)
        body += "    NewLine\n";
    Compiled c(body);
    ASSERT_TRUE(c.started);
    c.Finish();
    // After kLogLines + 5 lines the write position wraps around to 5, and the start moves to one
    // past it, dropping the oldest lines.
    EXPECT_EQ(c.state->logWrite, 5);
    EXPECT_EQ(c.state->logStart, 6);
}

} // namespace
