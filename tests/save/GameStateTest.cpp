// The game state block: reset values and the validation a loaded block must pass before it is used.
#include "save/TGameState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// A reset block must hold the new-game values checked here and must pass its own validation, so a
// freshly reset game is always loadable.
TEST(GameState, ResetDescribesANewGame)
{
    auto s = std::make_unique<TGameState>();
    ResetGameState(*s);
    EXPECT_EQ(s->month, 1);
    EXPECT_EQ(s->hour, 10);
    EXPECT_EQ(s->bg, 999);
    EXPECT_EQ(s->slots[2], -1);
    EXPECT_EQ(s->bgm, -1);
    EXPECT_EQ(s->rainVol, 100);
    EXPECT_TRUE(s->halted);
    // The validation test below starts every case from this reset block, so this check is what
    // lets a refusal there be blamed on the spoiled field alone.
    EXPECT_TRUE(ValidateGameState(*s));
}

// Each case takes a valid reset block, pushes one or two fields just outside what the game writes,
// and expects validation to refuse it.
TEST(GameState, ValidationRejectsFieldsTheGameNeverWrites)
{
    // The label is streamed into the failure message, and the lambda does the spoiling.
    struct Case {
        const char* what;
        std::function<void(TGameState&)> spoil;
    };
    // Some cases set a second field so that only the intended rule can fail. Base 3 over pointer 2
    // tests the ordering of the two stack fields. The frame case sets call depth 1 so frame 0 is
    // in use. 31 February shows that the day is checked against its month, not just against 31.
    // The limit day case sets limit month 1 for the same reason.
    const Case cases[] = {
        {"stack pointer 257", [](TGameState& s) { s.stackPointer = 257; }},
        {"stack base above the pointer", [](TGameState& s) { s.stackBase = 3; s.stackPointer = 2; }},
        {"call depth 65", [](TGameState& s) { s.callDepth = 65; }},
        {"frame stack pointer 300", [](TGameState& s) { s.callDepth = 1; s.frames[0].stackPointer = 300; }},
        {"wait kind 9", [](TGameState& s) { s.waitKind = 9; }},
        {"current line 17", [](TGameState& s) { s.line = 17; }},
        {"log index 1000", [](TGameState& s) { s.logWrite = 1000; }},
        {"log start -1", [](TGameState& s) { s.logStart = -1; }},
        {"month 13", [](TGameState& s) { s.month = 13; }},
        {"month 0", [](TGameState& s) { s.month = 0; }},
        {"31 February", [](TGameState& s) { s.month = 2; s.day = 31; }},
        {"milliseconds 60000", [](TGameState& s) { s.millis = 60000; }},
        {"limit day 32", [](TGameState& s) { s.limitMonth = 1; s.limitDay = 32; }},
        {"rain power 1000", [](TGameState& s) { s.rainPower = 1000; }},
        {"weather 6", [](TGameState& s) { s.weather = 6; }},
        {"change kind 5", [](TGameState& s) { s.changeKind = 5; }},
        {"rain sound 10", [](TGameState& s) { s.rainSound = 10; }},
        {"text speed 3001", [](TGameState& s) { s.textSpeed = 3001; }},
        {"text speed -1", [](TGameState& s) { s.textSpeed = -1; }},
        {"music volume 101", [](TGameState& s) { s.bgmVol = 101; }},
        {"voice volume -1", [](TGameState& s) { s.voiceVol = -1; }},
        {"effect volume 200", [](TGameState& s) { s.seVol = 200; }},
        {"ambience volume -5", [](TGameState& s) { s.envVol = -5; }},
        {"rain volume 1000", [](TGameState& s) { s.rainVol = 1000; }},
    };
    // Every case gets a fresh block, so earlier spoils never build up and hide a later case.
    for (const Case& c : cases) {
        auto s = std::make_unique<TGameState>();
        ResetGameState(*s);
        c.spoil(*s);
        EXPECT_FALSE(ValidateGameState(*s)) << c.what;
    }
}

// Validation cuts over-long text instead of refusing the block. Each char array is filled with 'x'
// and has no terminator, yet the block is accepted and each string then stops at the length
// checked below.
TEST(GameState, ValidationTerminatesEveryTextField)
{
    auto s = std::make_unique<TGameState>();
    ResetGameState(*s);
    std::memset(s->sceneName, 'x', sizeof s->sceneName);
    std::memset(s->message, 'x', sizeof s->message);
    std::memset(s->strVars, 'x', sizeof s->strVars);
    std::memset(s->page, 'x', sizeof s->page);
    std::memset(s->log, 'x', sizeof s->log);
    std::memset(s->choices, 'x', sizeof s->choices);
    // True here means the missing terminators were written in, not rejected.
    EXPECT_TRUE(ValidateGameState(*s));
    EXPECT_EQ(std::strlen(s->sceneName), 63u);
    EXPECT_EQ(std::strlen(s->message), 255u);
    // The two-dimensional arrays are checked on a row, so termination applies to each row and not
    // just once per array.
    EXPECT_EQ(std::strlen(s->strVars[15]), 191u);
    EXPECT_EQ(std::strlen(s->page[15]), 88u);
    EXPECT_EQ(std::strlen(s->log[999]), 88u);
    EXPECT_EQ(std::strlen(s->choices[3]), 88u);
}

} // namespace
