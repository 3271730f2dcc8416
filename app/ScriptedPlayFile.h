// The input file of a scripted play: one input a line, each at a frame of game time.
//
//   FRAME key NAME        press the key at FRAME and release it one frame step later
//   FRAME hold NAME       press the key and keep it held
//   FRAME release NAME    release a held key
//   FRAME click X Y       left click at a point of the 1280 x 720 picture
//   FRAME rclick X Y      right click
//   FRAME wheel N         turn the wheel N notches (positive: away from the player)
//   FRAME move X Y        move the pointer to a point of the picture without a click
//   FRAME shot NAME       write the frame shown at FRAME as NAME.png into the capture folder
//                         (NAME: letters, digits, '-' and '_')
//   FRAME pad BUTTON      press a button of the scripted pad at FRAME and release it one frame
//                         step later (a b x y back guide start leftstick rightstick leftshoulder
//                         rightshoulder dpup dpdown dpleft dpright lefttrigger righttrigger)
//   FRAME stick X Y       put the scripted pad's left stick at X Y (-32768 .. 32767 each, y down;
//                         0 0 centres it); it stays there until the next stick input
//
// NAME is a key name of the window system ("Return", "Escape", "Space", "Up", "PageUp", "Z",
// "F1", "Left Shift", ...). The scripted pad is a software pad that is plugged in with the first
// pad or stick input and read like a real one. "#" starts a comment; blank lines are skipped;
// frames never go back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TScriptedInput {
    enum Kind : int32_t { Key, Hold, Release, Click, RightClick, Wheel, Move, Shot, Pad, Stick };
    int64_t frame = 0;
    Kind kind = Key;
    int32_t scancode = 0;  // key kinds
    int32_t control = 0;   // pad: a PadControl of os/OsJoypad.h
    int32_t x = 0;         // clicks, the stick
    int32_t y = 0;
    int32_t wheel = 0;     // notches
    std::string name;      // shots
    int32_t line = 0;      // in the file, from 1
};

constexpr int64_t kScriptedFrameMax = 1000000000;
constexpr int32_t kScriptedWheelMax = 100;

// Parses the text of an input file named `name`; false with "name:LINE: what is wrong" in error.
bool ParseScriptedInputs(std::string_view text, const std::string& name, std::vector<TScriptedInput>& out,
                         std::string& error);
// Reads and parses the file; a file that cannot be read is an error too.
bool LoadScriptedInputs(const std::string& path, std::vector<TScriptedInput>& out, std::string& error);
// Whether any input is the scripted pad's (the play then needs the joypads).
bool UsesScriptedPad(const std::vector<TScriptedInput>& inputs);
