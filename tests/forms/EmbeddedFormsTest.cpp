/*
 * Checks each screen's embedded form text. Every form must be found by unit name, pass
 * LuCheckFormText, declare its root class and hold the expected number of elements of each TVxRGB
 * class. Each form's panels are created, linked to their parents and placed on screen to check
 * that each one overlaps the 1280 x 720 screen. A fixture points the form lookup at a scratch
 * override folder to check that a file there replaces one unit's embedded text, and that a missing
 * folder falls back to the embedded text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/ui/LuFormCheck.h"
#include "engine/ui/TStdForm.h"
#include "forms/LuFormTexts.h"

namespace {

// Each row gives the name that is looked up, the class its root object must declare, and the
// expected number of child objects of each class.
struct Inventory {
    const char* unitName;  // as the units ask for it
    const char* rootClass;
    int panels, buttons, numbers, texts, programs;
};

// What each screen's code asks its form for.
const Inventory kForms[] = {
    {"AlbumMenu", "TAlbumMenu", 23, 4, 4, 0, 0},       {"AvgUnit", "TAvgUnit", 1, 0, 0, 0, 0},
    {"ConfigMenu", "TConfigMenu", 11, 40, 8, 0, 0},    {"DlgUnit", "TDlgUnit", 3, 0, 0, 0, 2},
    {"EndingUnit", "TEndingUnit", 1, 0, 0, 0, 0},      {"MapUnit", "TMapUnit", 2, 10, 0, 0, 0},
    {"MovieUnit", "TMovieUnit", 1, 0, 0, 0, 0},        {"MusicUnit", "TMusicUnit", 58, 0, 0, 0, 0},
    {"NameEntryMenu", "TNameEntryMenu", 2, 50, 1, 0, 0}, {"SaveMenu", "TSaveMenu", 13, 6, 0, 20, 0},
    {"SongScoreMenu", "TSongScoreMenu", 31, 6, 12, 0, 0}, {"SongSelectMenu", "TSongSelectMenu", 4, 4, 0, 0, 0},
    {"SoundMenu", "TSoundMenu", 3, 27, 4, 0, 0},       {"StageUnit", "TStageUnit", 20, 0, 0, 0, 0},
    {"SubWinUnit", "TSubWinUnit", 29, 17, 0, 1, 0},    {"TitleMenu", "TTitleMenu", 4, 10, 0, 2, 0},
};

// Every object line indented by two or more spaces is counted, at any depth, under the text
// between ": " and the line end. The unindented root object is not counted.
std::map<std::string, int> ClassCounts(const std::string& text) {
    std::map<std::string, int> counts;
    size_t pos = 0;
    while ((pos = text.find("  object ", pos)) != std::string::npos) {
        size_t colon = text.find(": ", pos);
        size_t end = text.find_first_of("\r\n", colon);
        counts[text.substr(colon + 2, end - colon - 2)]++;
        // Resuming at the line end keeps the same object from being found twice.
        pos = end;
    }
    return counts;
}

TEST(EmbeddedFormsTest, EveryScreenFindsItsFormWithTheElementKindsItAsksFor) {
    // The inventory must match the embedded forms one for one, with none missing and none extra.
    EXPECT_EQ(LuEmbeddedForms().size(), std::size(kForms));
    for (const Inventory& f : kForms) {
        SCOPED_TRACE(f.unitName);
        std::string text;
        ASSERT_TRUE(LuFindFormText(f.unitName, text));
        // An empty vector means the checker reported no problems.
        EXPECT_EQ(LuCheckFormText(text, f.unitName), std::vector<std::string>{});
        EXPECT_NE(text.find(std::string("object ") + f.unitName + ": " + f.rootClass), std::string::npos);
        std::map<std::string, int> counts = ClassCounts(text);
        EXPECT_EQ(counts["TVxRGBPanel"], f.panels);
        EXPECT_EQ(counts["TVxRGBBtn"], f.buttons);
        EXPECT_EQ(counts["TVxRGBNum"], f.numbers);
        EXPECT_EQ(counts["TVxRGBText"], f.texts);
        EXPECT_EQ(counts["TVxRGBProgram"], f.programs);
        TStdForm form(f.unitName);
        EXPECT_EQ(form.name, f.unitName);
    }
}

TEST(EmbeddedFormsTest, LookupIgnoresCase) {
    std::string a, b;
    EXPECT_TRUE(LuFindEmbeddedForm("DLGUNIT", a));
    EXPECT_TRUE(LuFindEmbeddedForm("dlgunit", b));
    EXPECT_EQ(a, b);
    // Case is ignored, but the whole name must match, so a longer name is not found.
    EXPECT_FALSE(LuFindEmbeddedForm("DlgUnit2", a));
}

TEST(EmbeddedFormsTest, ScreensFitTheScreen) {
    // Every element, placed through its parents, shows at least partly on the 1280 x 720 screen
    // (the music game's clef is meant to run past the bottom edge).
    for (const Inventory& f : kForms) {
        SCOPED_TRACE(f.unitName);
        TStdForm form(f.unitName);
        std::vector<std::unique_ptr<LuDisplayPanel>> panels;
        for (const std::string& name : form.childOrder) panels.push_back(form.CreatePanel(name));
        // Positions are read only after LinkParents, since LocalToScreen places each panel through
        // its parents.
        form.LinkParents();
        for (const auto& p : panels) {
            int32_t x = 0, y = 0;
            p->LocalToScreen(x, y);
            // A panel passes if any part of its rectangle overlaps the screen; a panel wholly off
            // screen gives an empty intersection.
            LuRect onScreen = LuIntersect({x, y, x + p->Width(), y + p->Height()}, {0, 0, 1280, 720});
            EXPECT_FALSE(onScreen.IsEmpty()) << x << "," << y;
        }
    }
}

class OverrideFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::path(LUCENT_BINARY_DIR) / "form-override-test";
        // The folder is emptied first, so files left from an earlier run cannot change the result.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // The override is cleared so it does not reach later tests.
        LuSetFormOverrideFolder({});
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

TEST_F(OverrideFolderTest, AGameFormReplacesTheEmbeddedOne) {
    // The file name's case differs from the unit name, so the override lookup is expected to
    // ignore case in file names too.
    std::ofstream(folder / "dlgUNIT.DFM", std::ios::binary)
        << "object DlgUnit: TDlgUnit\r\n  object DlgWin: TVxRGBPanel\r\n    Tag = 99\r\n  end\r\nend\r\n";
    LuSetFormOverrideFolder(folder);
    TStdForm restyled("DlgUnit");
    auto win = restyled.CreatePanel("DlgWin");
    EXPECT_EQ(win->Tag(), 99);
    TStdForm other("TitleMenu");  // not overridden: the embedded text
    EXPECT_NE(other.FindElement("BtnStart"), nullptr);

    // A folder that does not exist falls back to the embedded text, where DlgWin has Tag 0.
    LuSetFormOverrideFolder(folder / "missing");
    TStdForm embedded("DlgUnit");
    EXPECT_EQ(embedded.CreatePanel("DlgWin")->Tag(), 0);
}

}  // namespace
