// The scripted-play trace: the exact lines authors diff, and opening it.
#include "game/host/TPlayTrace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Writes one line of every kind, at frames 0, 7 and 9000.
void WriteEveryKind(TPlayTrace& t)
{
    t.UnitStart("title");
    // A new trace starts at frame 0, as the first expected line shows; each later line carries the
    // frame last set, so the UnitEnd and the four lines after it all read frame 7.
    t.SetFrame(7);
    t.UnitEnd("title", 2);
    t.Scene("Prologue");
    t.Text("Mia", "\"Hello\",\tworld\\\n\x01 \xe4\xbd\xa0\xe5\xa5\xbd");
    t.ChoiceShown({"Stay", "Go \"out\""});
    // The taken choice is written as its index in the shown list, here 1 for the second option, in
    // a separate "choice" line with "chosen" in place of "options".
    t.ChoiceTaken(1);
    t.SetFrame(9000);
    t.Song("song01", 80, 123456, 1);
    t.Ending(3);
    t.Save(12);
    t.Load(12);
    t.Achievement("FIRST_END");
}

// Each line is one JSON object ending in a newline, with keys in a fixed order: frame, then event,
// then the event's own fields.
const char* const kEveryKind =
    "{\"frame\":0,\"event\":\"unit\",\"name\":\"title\",\"phase\":\"start\"}\n"
    "{\"frame\":7,\"event\":\"unit\",\"name\":\"title\",\"phase\":\"end\",\"action\":2}\n"
    "{\"frame\":7,\"event\":\"scene\",\"name\":\"Prologue\"}\n"
    "{\"frame\":7,\"event\":\"text\",\"speaker\":\"Mia\",\"text\":\"\\\"Hello\\\",\\tworld\\\\\\n\\u0001 \xe4\xbd\xa0\xe5\xa5\xbd\"}\n"
    "{\"frame\":7,\"event\":\"choice\",\"options\":[\"Stay\",\"Go \\\"out\\\"\"]}\n"
    "{\"frame\":7,\"event\":\"choice\",\"chosen\":1}\n"
    "{\"frame\":9000,\"event\":\"song\",\"tag\":\"song01\",\"gauge\":80,\"score\":123456,\"result\":1}\n"
    "{\"frame\":9000,\"event\":\"ending\",\"number\":3}\n"
    "{\"frame\":9000,\"event\":\"save\",\"slot\":12}\n"
    "{\"frame\":9000,\"event\":\"load\",\"slot\":12}\n"
    "{\"frame\":9000,\"event\":\"achievement\",\"id\":\"FIRST_END\"}\n";

TEST(PlayTrace, EveryEventKindWritesItsExactLine)
{
    TPlayTrace t;
    // In memory, lines build up in a buffer that MemoryText returns, so the exact bytes can be
    // compared without a file.
    t.OpenInMemory();
    WriteEveryKind(t);
    EXPECT_EQ(t.MemoryText(), kEveryKind);
}

TEST(PlayTrace, ClosedTraceWritesNothing)
{
    TPlayTrace t;
    EXPECT_FALSE(t.Active());
    // Every write before an open is ignored.
    WriteEveryKind(t);  // no file, no crash
    t.OpenInMemory();
    // Once closed, later lines are dropped, so the buffer stays empty.
    t.Close();
    t.Scene("after");
    EXPECT_EQ(t.MemoryText(), "");
}

TEST(PlayTrace, FileGetsTheSameBytesAndAnUnwritablePathIsAnError)
{
    const auto dir = std::filesystem::temp_directory_path() / ("lucent-trace-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "out.jsonl").string();
    {
        // The file is filled first so that the comparison below proves Open truncates it.
        std::ofstream(path) << "old contents\n";
        TPlayTrace t;
        std::string error;
        ASSERT_TRUE(t.Open(path, error)) << error;
        WriteEveryKind(t);
        t.Close();
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), kEveryKind);  // replaced, not appended

    TPlayTrace t;
    std::string error;
    // A path whose parent folder does not exist fails; the error holds the path followed by ": "
    // and a reason, and the trace stays inactive.
    EXPECT_FALSE(t.Open((dir / "missing" / "out.jsonl").string(), error));
    EXPECT_NE(error.find("missing/out.jsonl: "), std::string::npos) << error;
    EXPECT_FALSE(t.Active());
    EXPECT_FALSE(t.Open(dir.string(), error));  // a folder
    std::filesystem::remove_all(dir);
}

}  // namespace
