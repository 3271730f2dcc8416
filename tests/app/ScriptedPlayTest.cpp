// Scripted play: the input file parser and the inputs each frame step enters.
#include "app/ScriptedPlay.h"
#include "app/ScriptedPlayFile.h"
#include "os/OsInput.h"
#include "os/OsJoypad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(ScriptedPlayFile, GoodLines)
{
    // Each case is a single line parsed on its own; x, y and wheel are expected to be 0 wherever a
    // kind does not use them.
    struct Case {
        const char* line;
        int64_t frame;
        TScriptedInput::Kind kind;
        const char* key;  // the key name the scancode must match (null: no key)
        int32_t x, y, wheel;
        // Only pad lines set control, so every other case keeps the default of 0 and checks that
        // the parser leaves it unset.
        int32_t control = 0;
    };
    // Spacing around fields, a trailing '#' comment, a leading '+' on the frame and a trailing
    // '\r' are all accepted; key and pad names ignore letter case, and a key name may contain a
    // space, as in "Left Shift".
    const Case cases[] = {
        {"10 key Return", 10, TScriptedInput::Key, "Return", 0, 0, 0},
        {"0 key Escape", 0, TScriptedInput::Key, "Escape", 0, 0, 0},
        {"  12\tkey   Space  ", 12, TScriptedInput::Key, "Space", 0, 0, 0},
        {"5 key z", 5, TScriptedInput::Key, "Z", 0, 0, 0},  // names in any letter case
        {"7 key PageUp", 7, TScriptedInput::Key, "PageUp", 0, 0, 0},
        {"8 key F1 # the first function key", 8, TScriptedInput::Key, "F1", 0, 0, 0},
        {"9 hold Left Shift", 9, TScriptedInput::Hold, "Left Shift", 0, 0, 0},
        {"9 hold Down", 9, TScriptedInput::Hold, "Down", 0, 0, 0},
        {"30 release Up", 30, TScriptedInput::Release, "Up", 0, 0, 0},
        {"40 click 640 360", 40, TScriptedInput::Click, nullptr, 640, 360, 0},
        {"41 rclick 0 0", 41, TScriptedInput::RightClick, nullptr, 0, 0, 0},
        {"42 click 1279 719", 42, TScriptedInput::Click, nullptr, 1279, 719, 0},
        {"50 wheel -3", 50, TScriptedInput::Wheel, nullptr, 0, 0, -3},
        {"51 wheel +2", 51, TScriptedInput::Wheel, nullptr, 0, 0, 2},
        {"+52 key Up\r", 52, TScriptedInput::Key, "Up", 0, 0, 0},  // a file written on Windows
        {"60 move 300 200", 60, TScriptedInput::Move, nullptr, 300, 200, 0},
        {"61 shot title-page_2", 61, TScriptedInput::Shot, nullptr, 0, 0, 0},
        {"70 pad a", 70, TScriptedInput::Pad, nullptr, 0, 0, 0, os::kPadA},
        {"70 pad start", 70, TScriptedInput::Pad, nullptr, 0, 0, 0, os::kPadStart},
        {"71 pad LeftShoulder", 71, TScriptedInput::Pad, nullptr, 0, 0, 0, os::kPadLeftShoulder},
        {"72 pad righttrigger # auto", 72, TScriptedInput::Pad, nullptr, 0, 0, 0, os::kPadRightTrigger},
        {"73 pad dpdown", 73, TScriptedInput::Pad, nullptr, 0, 0, 0, os::kPadDpadDown},
        {"80 stick -32768 32767", 80, TScriptedInput::Stick, nullptr, -32768, 32767, 0},
        {"81 stick 0 0", 81, TScriptedInput::Stick, nullptr, 0, 0, 0},
        {"82 stick +12000 -5", 82, TScriptedInput::Stick, nullptr, 12000, -5, 0},
    };
    for (const Case& c : cases) {
        std::vector<TScriptedInput> out;
        std::string error;
        // "k" is the file name used in error messages; it only shows up if the ASSERT fails.
        ASSERT_TRUE(ParseScriptedInputs(c.line, "k", out, error)) << c.line << ": " << error;
        ASSERT_EQ(out.size(), 1u) << c.line;
        const TScriptedInput& in = out[0];
        EXPECT_EQ(in.frame, c.frame) << c.line;
        EXPECT_EQ(in.kind, c.kind) << c.line;
        EXPECT_EQ(in.line, 1) << c.line;
        if (c.key) {
            EXPECT_EQ(in.scancode, os::ScancodeFromName(c.key)) << c.line;
            // Requiring a nonzero scancode makes sure the expected name is itself a known key;
            // otherwise two unknown names would both give 0 and pass.
            EXPECT_NE(in.scancode, 0) << c.line;
        }
        EXPECT_EQ(in.x, c.x) << c.line;
        EXPECT_EQ(in.y, c.y) << c.line;
        EXPECT_EQ(in.wheel, c.wheel) << c.line;
        EXPECT_EQ(in.control, c.control) << c.line;
    }
}

TEST(ScriptedPlayFile, BadLinesNameTheFileAndLine)
{
    struct Case {
        const char* text;
        const char* error;  // the whole message
    };
    const Case cases[] = {
        {"key Return", "in.keys:1: \"key\" is not a frame number (0 to 1000000000)"},
        {"\n\n-1 key Return", "in.keys:3: \"-1\" is not a frame number (0 to 1000000000)"},
        {"1000000001 key Return", "in.keys:1: \"1000000001\" is not a frame number (0 to 1000000000)"},
        {"10", "in.keys:1: an input must follow the frame number"},
        {"10 # nothing", "in.keys:1: an input must follow the frame number"},
        {"10 press Return", "in.keys:1: unknown input \"press\" (key, hold, release, click, rclick, move, wheel, shot, pad or stick)"},
        {"10 Key Return", "in.keys:1: unknown input \"Key\" (key, hold, release, click, rclick, move, wheel, shot, pad or stick)"},
        {"10 key", "in.keys:1: key needs a key name"},
        {"10 key Retrun", "in.keys:1: unknown key name \"Retrun\""},
        {"10 hold NoSuchKey", "in.keys:1: unknown key name \"NoSuchKey\""},
        {"10 click 5", "in.keys:1: click needs two whole numbers X Y"},
        {"10 click 5 6 7", "in.keys:1: click needs two whole numbers X Y"},
        {"10 rclick a b", "in.keys:1: rclick needs two whole numbers X Y"},
        {"10 click 1280 0", "in.keys:1: the point 1280 0 lies outside the 1280 x 720 picture"},
        {"10 click 0 -1", "in.keys:1: the point 0 -1 lies outside the 1280 x 720 picture"},
        {"10 wheel 0", "in.keys:1: wheel needs a number of notches, -100 to 100 and not 0"},
        {"10 wheel 1.5", "in.keys:1: wheel needs a number of notches, -100 to 100 and not 0"},
        {"10 wheel 101", "in.keys:1: wheel needs a number of notches, -100 to 100 and not 0"},
        {"10 move 1280 5", "in.keys:1: the point 1280 5 lies outside the 1280 x 720 picture"},
        // A shot's name becomes a file name in the capture folder: nothing that leaves it.
        {"10 shot", "in.keys:1: shot needs a name of letters, digits, '-' and '_' (at most 64), not \"\""},
        {"10 shot ../title", "in.keys:1: shot needs a name of letters, digits, '-' and '_' (at most 64), not \"../title\""},
        {"10 shot a b", "in.keys:1: shot needs a name of letters, digits, '-' and '_' (at most 64), not \"a b\""},
        {"10 pad", "in.keys:1: pad needs a button name (a, b, x, y, back, guide, start, leftstick, rightstick, "
                   "leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright, lefttrigger or righttrigger)"},
        {"10 pad z", "in.keys:1: unknown pad button \"z\" (a, b, x, y, back, guide, start, leftstick, rightstick, "
                     "leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright, lefttrigger or righttrigger)"},
        {"10 pad a b", "in.keys:1: unknown pad button \"a b\" (a, b, x, y, back, guide, start, leftstick, rightstick, "
                       "leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright, lefttrigger or righttrigger)"},
        {"10 stick", "in.keys:1: stick needs two whole numbers X Y, each -32768 to 32767"},
        {"10 stick 5", "in.keys:1: stick needs two whole numbers X Y, each -32768 to 32767"},
        {"10 stick 5 6 7", "in.keys:1: stick needs two whole numbers X Y, each -32768 to 32767"},
        {"10 stick 32768 0", "in.keys:1: stick needs two whole numbers X Y, each -32768 to 32767"},
        {"10 stick 0 -32769", "in.keys:1: stick needs two whole numbers X Y, each -32768 to 32767"},
        {"10 stick 0.5 0", "in.keys:1: stick needs two whole numbers X Y, each -32768 to 32767"},
        {"10 stick 99999999999 0", "in.keys:1: stick needs two whole numbers X Y, each -32768 to 32767"},
        {"20 key Up\n10 key Down",
         "in.keys:2: frame 10 comes after frame 20 (inputs must be in frame order)"},
    };
    for (const Case& c : cases) {
        std::vector<TScriptedInput> out;
        std::string error;
        // The whole message is compared, so any change in wording or in the list of names must be
        // made here too.
        EXPECT_FALSE(ParseScriptedInputs(c.text, "in.keys", out, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ScriptedPlayFile, CommentsBlankLinesAndOrder)
{
    // Two lines for frame 10 are accepted, so frames only need to be non-decreasing; only a frame
    // smaller than the one before it is an error.
    const char* text =
        "# a scripted play\n"
        "\n"
        "10 key Return   # confirm\n"
        "   \t\n"
        "10 click 100 200\n"
        "12 wheel 1\n";
    std::vector<TScriptedInput> out;
    std::string error;
    ASSERT_TRUE(ParseScriptedInputs(text, "k", out, error)) << error;
    ASSERT_EQ(out.size(), 3u);
    // Stored line numbers count the comment and blank lines, giving 3, 5 and 6 for the three
    // inputs.
    EXPECT_EQ(out[0].line, 3);
    EXPECT_EQ(out[1].line, 5);
    EXPECT_EQ(out[2].line, 6);
    // Parsing empty text succeeds, and out, which held three inputs, ends up empty, so the parser
    // replaces out's contents rather than appending.
    EXPECT_TRUE(ParseScriptedInputs("", "k", out, error));
    EXPECT_TRUE(out.empty());
}

TEST(ScriptedPlayFile, FilesThatCannotBeReadAreErrors)
{
    std::vector<TScriptedInput> out;
    std::string error;
    EXPECT_FALSE(LoadScriptedInputs("/nonexistent/play.keys", out, error));
    // When the file cannot be opened, the error starts with the path and ": ".
    EXPECT_EQ(error.rfind("/nonexistent/play.keys: ", 0), 0u) << error;
    const auto dir = std::filesystem::temp_directory_path() / ("lucent-keys-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A folder is refused with its own message instead of reading as an empty file.
    EXPECT_FALSE(LoadScriptedInputs(dir.string(), out, error));
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    std::ofstream(dir / "good.keys") << "3 key Space\n";
    EXPECT_TRUE(LoadScriptedInputs((dir / "good.keys").string(), out, error)) << error;
    EXPECT_EQ(out.size(), 1u);
    std::ofstream(dir / "bad.keys") << "3 key Space\n4 kye Space\n";
    EXPECT_FALSE(LoadScriptedInputs((dir / "bad.keys").string(), out, error));
    // Parse errors from a file use the full path as the file name, with the line of the first bad
    // input (here 2).
    EXPECT_EQ(error, (dir / "bad.keys").string() + ":2: unknown input \"kye\" (key, hold, release, click, rclick, move, wheel, shot, pad or stick)");
    std::filesystem::remove_all(dir);
}

// Describe renders synthetic inputs as space-separated words so a whole step can be compared with
// one string: keys show the scancode, wheel the notches, pad buttons the control name, the stick
// x,y, and pointer events x,y,button.
std::string Describe(const std::vector<os::SyntheticInput>& inputs)
{
    std::string s;
    for (const os::SyntheticInput& in : inputs) {
        // kNames is indexed directly by kind, so its order must match the kind values, and the
        // check below relies on the two key kinds coming first.
        static const char* const kNames[] = {"down", "up", "move", "bdown", "bup", "wheel", "pdown", "pup", "stick"};
        s += kNames[in.kind];
        if (in.kind <= os::SyntheticInput::KeyUp)
            s += ":" + std::to_string(in.scancode);
        else if (in.kind == os::SyntheticInput::Wheel)
            s += ":" + std::to_string(in.wheel);
        else if (in.kind == os::SyntheticInput::PadDown || in.kind == os::SyntheticInput::PadUp)
            s += ":" + std::string(os::PadControlName(in.control));
        else if (in.kind == os::SyntheticInput::PadStick)
            s += ":" + std::to_string(in.x) + "," + std::to_string(in.y);
        else
            s += ":" + std::to_string(in.x) + "," + std::to_string(in.y) + "," + std::to_string(in.button);
        // Each word ends with a space, so expected strings end in a space and an empty step gives
        // "".
        s += ' ';
    }
    return s;
}

TEST(ScriptedPlay, EachStepEntersItsInputsAndKeysAreReleasedOneStepLater)
{
    std::vector<TScriptedInput> inputs;
    std::string error;
    ASSERT_TRUE(ParseScriptedInputs("2 key A\n2 hold B\n3 rclick 10 20\n5 release B\n5 wheel -2\n9 key C\n10 key D\n",
                                    "k", inputs, error));
    const int a = os::ScancodeFromName("A"), b = os::ScancodeFromName("B");
    const int c = os::ScancodeFromName("C"), d = os::ScancodeFromName("D");
    auto sc = [](int s) { return std::to_string(s); };
    TScriptedPlay play(inputs);
    // Take(n) returns the inputs for every scripted frame up to n that has not yet been taken;
    // frame 1 has none.
    EXPECT_EQ(Describe(play.Take(1)), "");
    EXPECT_EQ(Describe(play.Take(2)), "down:" + sc(a) + " down:" + sc(b) + " ");
    // The key pressed at frame 2 is released at the start of the next step, before that step's own
    // inputs; the held key B stays down; the rclick expands into a move followed by a button down
    // and up at the same point, with button 1.
    EXPECT_EQ(Describe(play.Take(3)), "up:" + sc(a) + " move:10,20,0 bdown:10,20,1 bup:10,20,1 ");
    EXPECT_EQ(Describe(play.Take(4)), "");
    // A release line lifts the held key, and the wheel keeps its signed notch count.
    EXPECT_EQ(Describe(play.Take(5)), "up:" + sc(b) + " wheel:-2 ");
    // Frames 9 and 10 are still waiting, so the play is not finished.
    EXPECT_FALSE(play.Done());
    // A step that covers several frames (real time) takes all of them, but a key pressed in it
    // is still released only by the next step.
    EXPECT_EQ(Describe(play.Take(12)), "down:" + sc(c) + " down:" + sc(d) + " ");
    EXPECT_FALSE(play.Done());
    // Done turns true only after the releases owed from the last step have been handed out, not as
    // soon as the last line is taken.
    EXPECT_EQ(Describe(play.Take(13)), "up:" + sc(c) + " up:" + sc(d) + " ");
    EXPECT_TRUE(play.Done());
}

TEST(ScriptedPlay, MovesEnterThePointerAndShotsAreHandedOutWithTheirStep)
{
    std::vector<TScriptedInput> inputs;
    std::string error;
    ASSERT_TRUE(ParseScriptedInputs("2 move 5 6\n2 shot first\n4 shot second\n4 shot third\n", "k", inputs, error));
    TScriptedPlay play(inputs);
    // A move enters only the pointer, with button 0; shots are kept apart from the input list.
    EXPECT_EQ(Describe(play.Take(2)), "move:5,6,0 ");
    EXPECT_EQ(play.TakeShots(), std::vector<std::string>{"first"});
    // TakeShots empties what it returns, so each shot name is handed out only once.
    EXPECT_TRUE(play.TakeShots().empty());
    EXPECT_EQ(Describe(play.Take(3)), "");
    EXPECT_TRUE(play.TakeShots().empty());
    EXPECT_EQ(Describe(play.Take(4)), "");
    // Shots from the same frame come out in file order.
    EXPECT_EQ(play.TakeShots(), (std::vector<std::string>{"second", "third"}));
    EXPECT_TRUE(play.Done());
}

TEST(ScriptedPlay, PadButtonsAreReleasedOneStepLaterAndTheStickStaysPut)
{
    std::vector<TScriptedInput> inputs;
    std::string error;
    ASSERT_TRUE(ParseScriptedInputs("2 pad a\n2 key A\n3 stick 0 32767\n3 pad lefttrigger\n4 pad a\n9 stick 0 0\n",
                                    "k", inputs, error)) << error;
    // UsesScriptedPad is true here because the script has pad and stick lines.
    EXPECT_TRUE(UsesScriptedPad(inputs));
    const std::string a = std::to_string(os::ScancodeFromName("A"));
    TScriptedPlay play(inputs);
    EXPECT_EQ(Describe(play.Take(2)), "pdown:a down:" + a + " ");
    // Both the pad button and the key from step 2 are released before step 3's inputs; the stick
    // value is entered and is not reset afterwards.
    EXPECT_EQ(Describe(play.Take(3)), "pup:a up:" + a + " stick:0,32767 pdown:lefttrigger ");
    // Released first: a button pressed again in the next step reads as held in both polls.
    EXPECT_EQ(Describe(play.Take(4)), "pup:lefttrigger pdown:a ");
    // The button pressed again at frame 4 is released by the next step, the same as the first
    // press.
    EXPECT_EQ(Describe(play.Take(5)), "pup:a ");
    EXPECT_FALSE(play.Done());
    // The stick changes only when another stick line sets it, here back to 0,0 at frame 9.
    EXPECT_EQ(Describe(play.Take(9)), "stick:0,0 ");
    EXPECT_TRUE(play.Done());

    // Reusing inputs here checks that a script with only key and click lines does not count as
    // using the pad.
    ASSERT_TRUE(ParseScriptedInputs("2 key Return\n3 click 1 1\n", "k", inputs, error));
    EXPECT_FALSE(UsesScriptedPad(inputs));
}

}  // namespace
