// The story compiler: errors with positions, text layout, the disassembler listing, and running the sample
// story through the headless runner.
#include "script/ScriptCompiler.h"
#include "script/ScriptDisasm.h"
#include "script/ScriptFormat.h"
#include "script/ScriptLayout.h"
#include "script/ScriptRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace script;

namespace {

std::string CompileError(const std::string& body)
{
    try {
        CompileProject({{"story/main.lus", "script 1\n" + body}});
    } catch (const script::CompileError& e) {
        return e.what();
    }
    return "";
}

TEST(ScriptCompiler, ErrorsCarryFileLineAndColumn)
{
    struct Case {
        const char* body;
        const char* expected;
    };
    // Each expected string is a prefix of the message, so a message may carry more text after it.
    // Columns count from 1: in "    Fade 1, 2" the error is at column 5, the first letter after
    // four spaces.
    const Case cases[] = {
        {"scene a:\n    Fade 1, 2\n", "story/main.lus:3:5: Fade takes 1 argument, not 2"},
        {"scene a:\n    Nonsense 1\n", "story/main.lus:3:14: expected '=' (or an unknown command name)"},
        {"scene a:\n    v64 = 1\n", "story/main.lus:3:5: 'v64' is out of range"},
        {"scene a:\n    \"broken\n", "story/main.lus:3:5: string without its closing quote"},
        {"scene a:\n    \"emoji \xF0\x9F\x98\x80\"\n", "story/main.lus:3:12: characters outside the Basic Multilingual Plane"},
        {"scene a:\n    \"{nobody}\"\n", "story/main.lus:3:6: '{nobody}'"},
        {"scene a:\n    goto b\n", "story/main.lus:3:5: no label 'b' in this file"},
        {"scene a:\n    jump b\n", "story/main.lus:3:5: no scene 'b' in the project"},
        {"scene a:\n    bob \"hi\"\n", "story/main.lus:3:5: unknown character 'bob'"},
        {"scene a:\n\tFade 1\n", "story/main.lus:3:1: indent with spaces, not tabs"},
        {"scene a:\n    if v1:\n    Fade 1\n", "story/main.lus:4:5: expected an indented block"},
        {"scene a:\n    choice:\n        \"x\" if f1:\n            pass\n", "story/main.lus:4:16: the first choice is always offered"},
        {"scene a:\n    break\n", "story/main.lus:3:5: 'break' and 'continue' belong inside 'while'"},
        {"scene a:\n    str0 = \"{v1}\"\n", "story/main.lus:3:13: values cannot be stored in a string variable"},
        {"scene a:\n    second = 1\n", "story/main.lus:3:5: 'second' is read only"},
        {"scene a limit 12/20 18:00:\n    pass\n", "story/main.lus:2:7: a scene with a limit needs a date"},
        {"label b:\n    pass\nlabel b:\n    pass\n", "story/main.lus:4:7: 'b' is already defined in this file"},
    };
    // rfind(expected, 0) only looks for a match that starts at position 0. It yields 0 exactly
    // when the message begins with the expected text, and npos otherwise.
    for (const Case& c : cases)
        EXPECT_EQ(CompileError(c.body).rfind(c.expected, 0), 0u) << c.body << "\n got: " << CompileError(c.body);
}

TEST(ScriptCompiler, ProjectWideNamesMustAgree)
{
    try {
        CompileProject({{"a.lus", "script 1\nconst X = 1\nscene s:\n    pass\n"},
                        {"b.lus", "script 1\nscene t:\n    pass\n"}});
        FAIL();
    } catch (const script::CompileError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("b.lus:1:1: script 1 is also a.lus", 0), 0u) << e.what();
    }
    try {
        // Here the script numbers differ, but the constant X is given two values, so the
        // project-wide constant check raises the error. Only containment is tested, not a
        // position.
        CompileProject({{"a.lus", "script 1\nconst X = 1\n"}, {"b.lus", "script 2\nconst X = 2\n"}});
        FAIL();
    } catch (const script::CompileError& e) {
        EXPECT_NE(std::string(e.what()).find("constant 'X' is already declared differently"), std::string::npos);
    }
}

std::vector<LayoutLine> Layout(const std::string& text)
{
    // Every value reference lays out as the four-character "%v0", so the line widths do not depend
    // on any game state.
    const ValueResolver values = [](const std::string&, int) { return TextValue{"%v0", false}; };
    // A parse error throws, which fails the calling test instead of yielding a partial layout.
    const TextError error = [](int, const std::string& m) { throw std::runtime_error(m); };
    return LayoutText(ParseText(text, TextMode::Message, values, error));
}

TEST(ScriptLayout, LinesFitTheWindow)
{
    std::string latin;
    for (int i = 0; i < 40; ++i)
        latin += "word" + std::to_string(i) + " ";
    std::string cjk;
    for (int i = 0; i < 70; ++i)
        cjk += "\xE6\x97\xA5";  // 日
    std::string closing;
    for (int i = 0; i < 29; ++i)
        closing += "\xE3\x81\x82";  // あ
    closing += "\xE3\x80\x82";        // 。 would start the second line
    // Four long texts: forty words, seventy wide characters, wide text ending in a closing mark,
    // and 200 letters with no break point. Each must wrap into more than one line, and no line may
    // be empty or exceed kLineBytes.
    for (const std::string& text : {latin, cjk, closing, std::string(200, 'x')}) {
        const std::vector<LayoutLine> lines = Layout(text);
        EXPECT_GT(lines.size(), 1u);
        for (const LayoutLine& line : lines) {
            EXPECT_LE(line.bytes, kLineBytes);
            EXPECT_FALSE(line.out.empty());
        }
    }
    // Latin breaks between words: no line starts or ends inside a word or with a space.
    for (const LayoutLine& line : Layout(latin)) {
        // The pattern allows only whole words joined by single spaces, so a line cannot begin or
        // end with a space or with part of a word.
        EXPECT_TRUE(std::regex_match(line.out, std::regex("(word[0-9]+ )*word[0-9]+"))) << line.out;
        // A loose width bound: the line's byte count times 15 may exceed kLineWidth by at most
        // 200.
        EXPECT_LE(static_cast<int>(line.out.size()) * 15, kLineWidth + 200);
    }
    // Each 日 is three bytes of UTF-8, so 87 bytes on the first line means exactly 29 characters.
    EXPECT_EQ(Layout(cjk).front().bytes, 87) << "29 full-width characters of 28 pixels fit in 832";
    // rfind at position 0 again tests a prefix: the second line must begin with あ followed by 。.
    EXPECT_NE(Layout(closing)[1].out.rfind("\xE3\x81\x82\xE3\x80\x82", 0), std::string::npos)
        << "the closing mark takes the character before it to the next line";
    // In the source these are the two-character escapes \n and \p. The three pieces must give
    // three lines, and the line after \p must carry pageBreakBefore.
    const std::vector<LayoutLine> marked = Layout("one\\ntwo\\pthree");
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_TRUE(marked[2].pageBreakBefore);
    EXPECT_EQ(Layout("50% \\\\ done").front().out, "50\\% \\\\ done");
}

struct RunResult {
    int code;
    std::string out, err;
};

// Runs one scene of a compiled folder through RunScene with both output streams captured, with
// musicResult fixed at 45. The tests below expect code 0 on a normal end, 2 when maxSteps runs out
// and 1 when loading fails.
RunResult RunStory(const std::string& folder, const std::string& scene, std::vector<int32_t> choices = {}, int64_t steps = 100000)
{
    RunOptions options;
    options.folder = folder;
    options.scene = scene;
    options.choices = std::move(choices);
    options.musicResult = 45;
    options.maxSteps = steps;
    std::ostringstream out, err;
    const int code = RunScene(options, out, err);
    return {code, out.str(), err.str()};
}

class SampleStory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder per test: ctest runs the tests of this fixture in parallel processes.
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // LUCENT_BINARY_DIR and LUCENT_TEST_DATA come from the build. The test's name makes the
        // output folder unique to each test.
        out_ = std::filesystem::path(LUCENT_BINARY_DIR) / "tests" / "script" / (std::string("sample-out-") + test);
        // Clears output from an earlier run, so stale .vbc files cannot let the listing or the run
        // pass.
        std::filesystem::remove_all(out_);
        std::string error;
        // A fatal failure in SetUp keeps the test body from running on a folder that did not
        // compile.
        ASSERT_TRUE(CompileFolder(std::string(LUCENT_TEST_DATA) + "/story", out_.string(), error)) << error;
    }
    std::filesystem::path out_;
};

TEST_F(SampleStory, EveryByteOfEveryScriptIsListed)
{
    for (const char* name : {"scr0001.vbc", "scr0002.vbc"}) {
        std::ifstream in(out_ / name, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const Disassembly d = Disassemble(bytes);
        EXPECT_TRUE(d.ok) << name;
        EXPECT_TRUE(d.unaccounted.empty()) << d.text;
        EXPECT_EQ(d.text.find("??"), std::string::npos) << d.text;
        EXPECT_EQ(d.text.find("bytes "), std::string::npos) << "no undecoded bytes:\n" << d.text;
    }
    std::ifstream in(out_ / "scr0001.vbc", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text = Disassemble(bytes).text;
    // Labels, a far call, a scene jump, choice text and commands that the first script's listing
    // must mention.
    for (const char* expected : {"label \"a01\"", "label \"intro\"", "label \"a02\"", "far \"scr0002::roll\"",
                                 "scene \"a02\"", "\"Go home\"", "\"Thanks for playing.\"", "Select", "MusicGame"}) {
        if (std::string(expected) == "\"Thanks for playing.\"")
            continue;  // lives in the other file
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

TEST_F(SampleStory, RunsToItsEnd)
{
    // The runner is given the choice answers 3 and then 1. It prints one JSON command per line.
    const RunResult run = RunStory(out_.string(), "a01", {3, 1});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("{\"cmd\":\"FadeBG\",\"args\":[10,1]}\n"), std::string::npos);
    // The bracketed speaker name, the \n line mark and the %s0 and %v3 placeholders reach the Text
    // command as JSON-escaped text.
    EXPECT_NE(run.out.find("{\"cmd\":\"Text\",\"args\":[\"【Aki】\\\\nGood morning, %s0! You have %v3 coins left.\"]}"),
              std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"You followed the music.\""), std::string::npos) << "choice 3 was taken";
    EXPECT_NE(run.out.find("\"A fine performance: %r.\""), std::string::npos) << "the music result 45 passed";
    EXPECT_NE(run.out.find("\"Thanks for playing.\""), std::string::npos) << "the far call ran";
    // The substring from the last '{' is the final command printed, which must be GoTitle with no
    // arguments.
    const std::string last = run.out.substr(run.out.rfind('{'));
    EXPECT_EQ(last, "{\"cmd\":\"GoTitle\",\"args\":[]}\n");
}

TEST_F(SampleStory, StopsAtTheStepLimitAndReportsLoadErrors)
{
    // Twenty steps are too few to reach the end of the story, so the runner stops with code 2.
    EXPECT_EQ(RunStory(out_.string(), "a01", {}, 20).code, 2);
    const RunResult missingScene = RunStory(out_.string(), "nowhere");
    EXPECT_EQ(missingScene.code, 1);
    EXPECT_NE(missingScene.err.find("nowhere"), std::string::npos);
    // A folder that does not exist fails as early as opening the scene table.
    const RunResult missingFolder = RunStory(out_.string() + "/absent", "a01");
    EXPECT_EQ(missingFolder.code, 1);
    EXPECT_NE(missingFolder.err.find("Scene.tbl: Error, Open File."), std::string::npos) << missingFolder.err;
}

TEST(ScriptRunner, JsonStringsAreAlwaysValid)
{
    EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
    // The input ends with two bytes of a three-byte UTF-8 sequence. Each stray byte becomes its
    // own U+FFFD (EF BF BD), so the output stays valid UTF-8.
    EXPECT_EQ(JsonString("\xE3\x81\x82\xE3\x81"), "\"\xE3\x81\x82\xEF\xBF\xBD\xEF\xBF\xBD\"");
    // Arguments are written as given, without quotes, so "1" and "2" appear as JSON numbers.
    EXPECT_EQ(CommandJson("Locate", {"1", "2"}), "{\"cmd\":\"Locate\",\"args\":[1,2]}");
}

} // namespace
