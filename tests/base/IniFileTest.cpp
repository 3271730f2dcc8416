/*
 * Tests LuIniFile parsing, lookup and rewriting, mostly on text fed through a LuMemoryStream and
 * collected back from SaveTo. The lookup checks pin down the text rules: keys ignore case, section
 * names do not, nothing is trimmed, and the first matching line wins. The write checks show that
 * SetString edits a single line, keeps comments and unknown lines, and adds missing keys and
 * sections. The disk checks cover missing files, a folder in the file's place, binary junk and the
 * size cap.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/LuIniFile.h"
#include "engine/base/LuMemoryStream.h"
#include "TestSupport.h"

namespace {
LuIniFile Parse(const std::string& text)
{
    LuMemoryStream stream;
    stream.Write(text.data(), static_cast<int32_t>(text.size()));
    // Rewinding is needed because Write leaves the position at the end, where LoadFromStream would
    // find nothing.
    stream.Rewind();
    LuIniFile ini;
    ini.LoadFromStream(stream);
    return ini;
}

std::string Saved(const LuIniFile& ini)
{
    std::string out;
    // Every chunk SaveTo hands over is appended in order, so the result is the exact saved text;
    // the writer returns true for each chunk.
    ini.SaveTo([&out](std::string_view bytes) {
        out += bytes;
        return true;
    });
    return out;
}
} // namespace

TEST(LuIniFile, KeyLookupRules)
{
    // "[game]" opens a section separate from "[Game]", because section names are case-sensitive.
    LuIniFile ini = Parse(
        "[Game]\n"
        "Key=Value\n"
        ";Hidden=yes\n"
        "Empty=\n"
        "Spaced = v\n"
        "Eq=a=b\n"
        "Trail=x  \n"
        "key=second\n"
        "[game]\n"
        "Lower=1\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Game", "key", "Value"},     // keys ignore case; the first line wins
        {"Game", "KEY", "Value"},
        {"Game", "Hidden", "def"},    // commented out
        {"Game", ";Hidden", "def"},
        {"Game", "Empty", "def"},     // empty value gives the default
        {"Game", "Spaced", "def"},    // nothing is trimmed around "="
        {"Game", "Spaced ", " v"},
        {"Game", "Eq", "a=b"},
        {"Game", "Trail", "x  "},
        {"GAME", "Key", "def"},       // section names are case-sensitive
        {"game", "Lower", "1"},
        {"Game", "Lower", "def"},
        {"Missing", "Key", "def"},
        {"Game", "Ke", "def"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.GetString(c.section, c.key, "def"), c.expected);
    }
}

TEST(LuIniFile, SectionHeaders)
{
    // Lines end in CRLF here, and the header text is taken as the line minus its first and last
    // characters, so "[Gam" yields the section "Ga".
    LuIniFile ini = Parse(
        "before=1\r\n"
        "[Game]\r\n"
        "a=1\r\n"
        "[Gam\r\n"   // the last character is dropped whatever it is
        "b=2\r\n"
        "[\r\n"      // skipped
        "c=3\r\n"
        "[Game]\r\n" // continues the first Game section
        "d=4\r\n"
        "\r\n");
    // Lines before any header belong to the section with the empty name.
    EXPECT_EQ(ini.GetString("", "before", ""), "1");
    EXPECT_EQ(ini.GetString("Game", "a", ""), "1");
    EXPECT_EQ(ini.GetString("Ga", "b", ""), "2");
    // The skipped "[" line does not end the section "Ga", so c still belongs to it.
    EXPECT_EQ(ini.GetString("Ga", "c", ""), "3");
    EXPECT_EQ(ini.GetString("Game", "d", ""), "4");
    // The three sections are "", "Game" and "Ga"; the repeated [Game] adds none.
    ASSERT_EQ(ini.SectionCount(), 3);
    EXPECT_EQ(ini.SectionName(2), "Ga");
}

TEST(LuIniFile, SetStringReplacesInPlaceAndKeepsOtherLines)
{
    LuIniFile ini = Parse(
        "; settings\n"
        "[Game]\n"
        "VolumeBGM=70\n"
        "Unknown line kept\n"
        ";VolumeSE=1\n"
        "[Joypad]\n"
        "Button1=3\n");
    // The match is case-insensitive, and the replaced line takes the spelling passed in. A key
    // missing from its section goes after that section's last line, and a new section goes at the
    // end. Saving writes CRLF even though the input used LF.
    ini.SetString("Game", "volumebgm", "50");
    ini.SetString("Game", "VolumeSE", "90");
    ini.SetString("New", "Key", "v");
    EXPECT_EQ(Saved(ini),
              "; settings\r\n"
              "[Game]\r\n"
              "volumebgm=50\r\n"
              "Unknown line kept\r\n"
              ";VolumeSE=1\r\n"
              "VolumeSE=90\r\n"
              "[Joypad]\r\n"
              "Button1=3\r\n"
              "[New]\r\n"
              "Key=v\r\n");
}

TEST(LuIniFile, FilesOnDisk)
{
    TempDir dir;
    LuIniFile missing(dir.Wide("none.ini"));
    // A missing file still yields one section and every lookup gives the default.
    EXPECT_EQ(missing.SectionCount(), 1);
    EXPECT_EQ(missing.GetString("Game", "x", "d"), "d");

    // A folder where the file should be reads as empty and cannot be replaced.
    std::filesystem::create_directories(dir.File("folder.ini"));
    LuIniFile folder(dir.Wide("folder.ini"));
    folder.SetString("Game", "x", "1");
    EXPECT_FALSE(folder.Save());
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.ini")));

    LuIniFile fresh(dir.Wide("fresh.ini"));
    fresh.SetString("Game", "WindowMode", "ON");
    ASSERT_TRUE(fresh.Save());
    EXPECT_EQ(ReadFile(dir.File("fresh.ini")), "[Game]\r\nWindowMode=ON\r\n");
    LuIniFile reread(dir.Wide("fresh.ini"));
    EXPECT_EQ(reread.GetString("Game", "windowmode", ""), "ON");

    // Binary junk parses without harm.
    std::string junk;
    // Multiplying by 37 and masking spreads the bytes over all 256 values.
    for (int i = 0; i < 4096; ++i)
        junk.push_back(static_cast<char>((i * 37) & 0xFF));
    WriteFile(dir.File("junk.ini"), junk);
    LuIniFile garbage(dir.Wide("junk.ini"));
    EXPECT_EQ(garbage.GetString("Game", "x", "d"), "d");

    // A settings file beyond the size cap is not read at all.
    std::string huge = "[Game]\r\nx=1\r\n";
    // One byte over kMaxFileBytes and the file is not read at all; at exactly kMaxFileBytes it is
    // read.
    huge.resize(static_cast<size_t>(LuIniFile::kMaxFileBytes) + 1, ';');
    WriteFile(dir.File("huge.ini"), huge);
    EXPECT_EQ(LuIniFile(dir.Wide("huge.ini")).GetString("Game", "x", "d"), "d");
    huge.resize(static_cast<size_t>(LuIniFile::kMaxFileBytes));
    WriteFile(dir.File("cap.ini"), huge);
    EXPECT_EQ(LuIniFile(dir.Wide("cap.ini")).GetString("Game", "x", "d"), "1");
}
