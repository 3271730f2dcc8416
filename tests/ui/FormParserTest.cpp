/*
 * Checks the form text reader end to end: LuFormTokenize and LuFormSplitLines, and how TStdForm
 * turns object/end blocks of key = value lines into panels and parent links. It covers the typed
 * property readers, tolerance of malformed and huge texts, and geometry limits on forms read from
 * the override folder. It also covers LuCheckFormText, which lists the problems a build must
 * refuse. Parsing falls back to defaults where the checker reports the same inputs as problems.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "engine/ui/LuFormCheck.h"
#include "engine/ui/LuFormText.h"
#include "engine/ui/LuUiDiagnostics.h"
#include "engine/ui/TStdForm.h"
#include "forms/LuFormTexts.h"

namespace {

using Tokens = std::vector<std::string>;

TEST(FormTokenizerTest, SeparatorsAndQuotes) {
    struct Case {
        const char* line;
        Tokens tokens;
    };
    const Case cases[] = {
        {"  object DlgWin: TVxRGBPanel", {"object", "DlgWin", "TVxRGBPanel"}},
        {"OffsetX = -250", {"OffsetX", "-250"}},
        {"a==b::c\r", {"a", "b", "c"}},
        {"Text = 'Dlg Base: x=1.png'", {"Text", "'Dlg Base: x=1.png'"}},
        {"Text = 'ab'cd", {"Text", "'ab'", "d"}},       // the character after the closing quote is skipped
        {"Text = 'open to the end", {"Text", "'open to the end"}},
        {"Text = '", {"Text", "'"}},                     // a quote as the last character is plain
        {"Key='v'", {"Key", "'v'"}},
        {"Tab\tKey = 1", {"Tab\tKey", "1"}},             // tabs are not separators
        {"   ", {}},
        {"Font.Name = '\xEF\xBC\xAD\xEF\xBC\xB3'", {"Font.Name", "'\xEF\xBC\xAD\xEF\xBC\xB3'"}},
    };
    // Spaces, '=' and ':' separate tokens, runs of them count once, and a CR is dropped; a quoted
    // token keeps its quotes and everything inside.
    for (const Case& c : cases) EXPECT_EQ(LuFormTokenize(c.line), c.tokens) << c.line;
}

TEST(FormTokenizerTest, LinesIgnoreBomBlankLinesAndLineEnds) {
    const std::string plain = "object A: T\nX = 1\nend";
    const std::string dressed = "\xEF\xBB\xBFobject A: T\r\n\r\n\nX = 1\r\nend\r\n";
    // Lines end at LF or CRLF and empty lines are dropped; the leading marker bytes of dressed are
    // removed as well.
    EXPECT_EQ(LuFormSplitLines(plain), (Tokens{"object A: T", "X = 1", "end"}));
    EXPECT_EQ(LuFormSplitLines(dressed), (Tokens{"object A: T", "X = 1", "end"}));
    EXPECT_EQ(LuFormSplitLines("a\rb\r"), (Tokens{"a\rb\r"}));  // a bare CR does not end a line
    // A text holding only the marker gives no lines at all.
    EXPECT_EQ(LuFormSplitLines("\xEF\xBB\xBF"), Tokens{});
}

const char kForm[] =
    "\xEF\xBB\xBF"
    "object TestForm: TTestForm\r\n"
    "  object Root: TVxRGBPanel\r\n"
    "    AutoSize = False\r\n"
    "    SizeX = 320\r\n"
    "    SizeY = 200\r\n"
    "    Visible = false\r\n"
    "  end\r\n"
    "  object Child: TVxRGBPanel\r\n"
    "    Parent = Root\r\n"
    "    OffsetX = 12\r\n"
    "    OffsetY = -4\r\n"
    "    SizeX = 100\r\n"
    "    NumBlock = 0\r\n"
    "    Text = 'two words.png'\r\n"
    "    Tag = 7\r\n"
    "    Visible = False\r\n"
    "  end\r\n"
    "  object Btn: TVxRGBBtn\r\n"
    "    Parent = Root\r\n"
    "    PatNormal = 2\r\n"
    "    PatFocus = -1\r\n"
    "    PatDown = 1\r\n"
    "    NumBlock = 3\r\n"
    "    AnimeType = batRoundtrip\r\n"
    "  end\r\n"
    "  object Num: TVxRGBNum\r\n"
    "    Parent = Nowhere\r\n"
    "    Column = 11\r\n"
    "    Number = 42\r\n"
    "  end\r\n"
    "  object Label: TVxRGBText\r\n"
    "    Parent = Unmade\r\n"
    "    FontSize = 17\r\n"
    "    TextColorRed = 256\r\n"
    "    TextColorGreen = 0\r\n"
    "    TextColorBlue = 0\r\n"
    "    Font.Charset = ANSI_CHARSET\r\n"
    "    Font.Pitch = fpVariable\r\n"
    "    Centering = True\r\n"
    "  end\r\n"
    "  object Unmade: TVxRGBPanel\r\n"
    "  end\r\n"
    "end\r\n";

TEST(FormTest, PropertiesTakeTheirRulesAndDefaults) {
    // The second argument supplies the form text directly, instead of looking it up by name as
    // TStdForm("DlgUnit") does below.
    TStdForm form("TestForm", kForm);
    EXPECT_EQ(form.name, "TestForm");
    // childOrder lists every element in file order, Unmade included.
    EXPECT_EQ(form.childOrder, (Tokens{"Root", "Child", "Btn", "Num", "Label", "Unmade"}));
    auto root = form.CreatePanel("Root");
    auto child = form.CreatePanel("Child");
    auto button = form.CreateButton("Btn");
    auto num = form.CreateNum("Num");
    auto label = form.CreateText("Label");

    // Visible takes only the exact word False, so root keeps its default visible state.
    EXPECT_TRUE(root->IsVisible());  // "false" in lower case is not False
    EXPECT_EQ(root->Width(), 320);
    EXPECT_FALSE(child->IsVisible());
    // A size is applied only when both SizeX and SizeY are given, so child's width stays 0.
    EXPECT_EQ(child->Width(), 0);  // SizeX without SizeY changes nothing
    EXPECT_EQ(child->X(), 12);
    EXPECT_EQ(child->Y(), -4);
    // 0 is not taken as a count, so child keeps its default of 1.
    EXPECT_EQ(child->NumBlock(), 1);  // NumBlock 0 keeps the current count
    EXPECT_EQ(child->Text().View(), "two words.png");
    EXPECT_EQ(child->Tag(), 7);
    // Child sets no AutoSize, so the form's default, true, applies; root turned it off.
    EXPECT_TRUE(child->AutoSize());
    // Negative pattern indices are ignored, leaving the default 0.
    EXPECT_EQ(button->PatFocus(), 0);  // -1 ignored
    EXPECT_EQ(button->NumBlock(), 3);
    EXPECT_EQ(button->AnimeType(), LuButtonAnime::kRoundtrip);
    EXPECT_EQ(num->Column(), 1);  // 11 ignored
    EXPECT_EQ(num->Number(), 42);
    EXPECT_TRUE(num->AutoSize());  // the form's default applies to every kind
    EXPECT_EQ(label->FontSize(), 16);
    EXPECT_EQ(label->Colour(), 0x000000u);  // 256 cut to its low 8 bits
    // The symbolic values ANSI_CHARSET and fpVariable are stored as the numbers 0 and 2.
    EXPECT_EQ(label->FontDesc().charset, 0);
    EXPECT_EQ(label->FontDesc().pitch, 2);
    EXPECT_TRUE(label->Centering());
    // PanelNames lists only panels created so far, so Unmade, never created, is absent.
    EXPECT_EQ(form.PanelNames(), (Tokens{"Root", "Child", "Btn", "Num", "Label"}));

    // Attaches each created panel to the created panel its Parent names, in creation order; names
    // with no created panel are left unlinked.
    form.LinkParents();
    EXPECT_EQ(root->children(), (std::vector<LuLayeredObject*>{child.get(), button.get()}));
    EXPECT_EQ(num->parent(), nullptr);    // the named parent does not exist
    EXPECT_EQ(label->parent(), nullptr);  // the named parent made no panel
}

TEST(FormTest, PropertyReaders) {
    TStdForm form("F",
                  "object F: TF\n object E: TVxRGBPanel\n  A = ' spaced '\n  B = True\n  C = 0x10\n  D = 12abc\n"
                  "  N = abc\n  Big = 99999999999\n  Neg = -40\n  Empty\n end\nend\n");
    const TFormElement* e = form.FindElement("E");
    ASSERT_NE(e, nullptr);
    // GetString strips the quotes and keeps the inner spaces; GetProperty returns the raw token.
    EXPECT_EQ(e->GetString("A"), " spaced ");
    EXPECT_EQ(e->GetProperty("A"), "' spaced '");
    EXPECT_TRUE(e->GetBool("B", false));
    EXPECT_TRUE(e->GetBool("Missing", true));
    EXPECT_FALSE(e->GetBool("Empty", false));  // empty value: the default
    // Anything but a whole decimal int32 keeps the default: a replacement form cannot end the game.
    EXPECT_EQ(e->GetInt("C", 5), 5);
    EXPECT_EQ(e->GetInt("D", 5), 5);
    EXPECT_EQ(e->GetInt("Empty", 5), 5);
    EXPECT_EQ(e->GetInt("N", 7), 7);
    // 99999999999 exceeds the int32 maximum 2147483647, so the default comes back.
    EXPECT_EQ(e->GetInt("Big", 9), 9);
    EXPECT_EQ(e->GetInt("Neg", 0), -40);
    EXPECT_EQ(form.FindElement("Nothing"), nullptr);
}

TEST(FormTest, DuplicateNamesFindTheLaterElementAndLinkOnce) {
    TStdForm form("F",
                  "object F: TF\n object P: TVxRGBPanel\n end\n object C: TVxRGBPanel\n  Tag = 1\n  Parent = P\n end\n"
                  " object C: TVxRGBPanel\n  Tag = 2\n  Parent = P\n end\nend\n");
    // Both C elements stay in childOrder, but FindElement returns the later one, with Tag 2.
    EXPECT_EQ(form.childOrder, (Tokens{"P", "C", "C"}));
    EXPECT_EQ(form.FindElement("C")->GetInt("Tag", 0), 2);
    auto p = form.CreatePanel("P");
    auto c = form.CreatePanel("C");
    form.LinkParents();
    // Only one panel named C was created, so P gets one child.
    EXPECT_EQ(p->children().size(), 1u);
}

TEST(FormTest, MalformedTextsParseWithoutFault) {
    const std::string texts[] = {
        "",
        "\xEF\xBB\xBF",
        "end\nobject A: T\n",
        "object\n",
        "object A: T\n object B: TVxRGBPanel\n  Tag = 1\n",  // no end at all
        "object A: T\n object B: TVxRGBPanel\n  Tag\n  =\n  'x\n end\nend\nend\nend\n",
        "object A: T\n object\n object : \n end\n",
        "object A: T\n" + std::string(200000, '\n') + " object B: X\n",
    };
    // Each text must parse and link without fault: missing or stray ends, empty names, a lone
    // quote, 200000 blank lines.
    for (const std::string& text : texts) {
        TStdForm form("A", text);
        auto panel = form.CreatePanel("B");  // missing or not, a panel comes back
        EXPECT_NE(panel, nullptr);
        form.LinkParents();
    }
    std::string deep = "object A: T\n";
    // An unclosed run of 100000 object lines must still parse and count each one.
    for (int i = 0; i < 100000; ++i) deep += "object X: T\n";
    TStdForm form("A", deep);
    EXPECT_EQ(form.childOrder.size(), 100000u);
}

TEST(FormTest, MissingFormThrows) {
    // A form that cannot be found throws runtime_error with a fixed message.
    EXPECT_THROW(TStdForm("NoSuchFormAnywhere"), std::runtime_error);
    // Constructs again to read the message; EXPECT_THROW above guarantees the catch runs.
    try {
        TStdForm form("NoSuchFormAnywhere");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "TStdForm: Initialize Error.");
    }
}

std::string g_diagnostics;
void CollectDiagnostics(std::string_view text) { g_diagnostics += text; }

// A replacement form is written by whoever made the game folder. Positions and sizes far outside
// the screen would carry the panels' rectangle arithmetic past the int32 range; they are refused
// (the default stays) with a line naming the file, the element and the key.
TEST(FormTest, ReplacementFormsCannotPlacePanelsFarOutsideTheScreen) {
    // Scratch folder under the build directory, emptied before use and removed at the end.
    const std::filesystem::path folder = std::filesystem::path(LUCENT_BINARY_DIR) / "form-geometry-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The element's other properties: SizeX 300, SizeY 200, OffsetX 10, OffsetY 20. A refused
    // offset becomes 0; a refused size leaves the panel unsized, as a form without one does.
    struct Case {
        const char* key;
        int64_t value;
        bool refused;
        int32_t x, y, width;
    };
    // The cases pin the edges: offsets of 4096 either way pass and 4097 fails, a SizeX of 2048
    // passes and a SizeY of 2049 fails. Values near the int32 limits fail too.
    const Case cases[] = {
        {"OffsetX", INT32_MIN, true, 0, 20, 300},
        {"OffsetX", -2147483000, true, 0, 20, 300},
        {"OffsetX", 2147483000, true, 0, 20, 300},
        {"OffsetY", INT32_MAX, true, 10, 0, 300},
        {"OffsetX", -4097, true, 0, 20, 300},
        {"OffsetY", 4097, true, 10, 0, 300},
        {"SizeX", 2147483000, true, 10, 20, 0},
        {"SizeY", 2049, true, 10, 20, 0},
        {"OffsetX", -4096, false, -4096, 20, 300},
        {"OffsetY", 4096, false, 10, 4096, 300},
        {"SizeX", 2048, false, 10, 20, 2048},
        {"SizeY", -2147483000, false, 10, 20, 0},  // no size given: nothing to refuse
    };
    LuSetUiDebugSink(&CollectDiagnostics);
    for (const Case& c : cases) {
        const std::string value = std::to_string(c.value);
        SCOPED_TRACE(std::string(c.key) + " = " + value);
        // Every other property of the element is ordinary, so only the case's value can be refused.
        std::string props = "    SizeX = 300\r\n    SizeY = 200\r\n    OffsetX = 10\r\n    OffsetY = 20\r\n";
        // Rewrites only the case's own line up to its CR: for OffsetX -4097, "OffsetX = 10"
        // becomes "OffsetX = -4097".
        const size_t at = props.find(std::string(c.key) + " = ");
        props.replace(at, props.find('\r', at) - at, std::string(c.key) + " = " + value);
        // Rewritten each pass with trunc. DlgWin names DlgBase as parent, an element that comes
        // after it in the file.
        std::ofstream(folder / "dlgunit.dfm", std::ios::binary | std::ios::trunc)
            << "object DlgUnit: TDlgUnit\r\n  object DlgWin: TVxRGBPanel\r\n    AutoSize = False\r\n"
            << props << "    Parent = DlgBase\r\n  end\r\n  object DlgBase: TVxRGBPanel\r\n"
            << "    SizeX = 1280\r\n    SizeY = 720\r\n  end\r\nend\r\n";
        // TStdForm("DlgUnit") then reads dlgunit.dfm from this folder, as the expected diagnostic
        // path shows.
        LuSetFormOverrideFolder(folder);
        g_diagnostics.clear();
        TStdForm form("DlgUnit");
        auto base = form.CreatePanel("DlgBase");
        auto win = form.CreatePanel("DlgWin");
        form.LinkParents();
        base->ActivateTree();  // invalidation runs the rectangle arithmetic over the panel
        win->InvalidateAll();
        // The values checked are the ones actually applied after any refusal.
        EXPECT_EQ(win->X(), c.x);
        EXPECT_EQ(win->Y(), c.y);
        EXPECT_EQ(win->Width(), c.width);
        if (c.refused) {
            // The diagnostic names the file path, the element and the key with its value as
            // written.
            EXPECT_NE(g_diagnostics.find((folder / "dlgunit.dfm").string() + ": DlgWin:" + c.key + " = " + value),
                      std::string::npos)
                << g_diagnostics;
        } else {
            // Accepted values must produce no range warning.
            EXPECT_EQ(g_diagnostics.find("out of range"), std::string::npos) << g_diagnostics;
        }
        // The build check refuses the same values in the embedded forms.
        const std::vector<std::string> problems = LuCheckFormText(
            "object F: TF\n object P: TVxRGBPanel\n  " + std::string(c.key) + " = " + value + "\n end\nend\n", "F");
        // The checker agrees with the runtime: a problem is reported exactly for the refused
        // cases.
        EXPECT_EQ(!problems.empty(), c.refused);
    }
    // Restores the sink and clears the override folder, so later forms come from the embedded
    // texts again.
    LuSetUiDebugSink(nullptr);
    LuSetFormOverrideFolder({});
    std::filesystem::remove_all(folder);
}

TEST(FormCheckTest, ReportsWhatTheBuildMustRefuse) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;  // a fragment of the first problem; empty: clean
    };
    const std::string head = "object F: TF\n";
    const Case cases[] = {
        {"clean", head + " object P: TVxRGBPanel\n  Text = 'a b'\n end\n object Q: TVxRGBBtn\n  Parent = P\n end\nend\n", ""},
        {"no end", head + " object P: TVxRGBPanel\n end\n", "left open"},
        {"no value", head + " object P: TVxRGBPanel\n  Tag\n end\nend\n", "has no value"},
        {"open quote", head + " object P: TVxRGBPanel\n  Text = 'abc\n end\nend\n", "unterminated quote"},
        {"bad int", head + " object P: TVxRGBPanel\n  SizeX = 12px\n end\nend\n", "not an integer"},
        {"huge int", head + " object P: TVxRGBPanel\n  SizeX = 3000000000\n end\nend\n", "not an integer"},
        {"bool case", head + " object P: TVxRGBPanel\n  Visible = false\n end\nend\n", "True or False"},
        {"unknown key", head + " object P: TVxRGBPanel\n  Offsetx = 1\n end\nend\n", "unknown property"},
        {"unknown class", head + " object P: TButton\n end\nend\n", "unknown class"},
        {"nested", head + " object P: TVxRGBPanel\n  object Q: TVxRGBPanel\n  end\n end\nend\n", "nested"},
        {"twice", head + " object P: TVxRGBPanel\n end\n object P: TVxRGBPanel\n end\nend\n", "appears twice"},
        {"bad parent", head + " object P: TVxRGBPanel\n  Parent = Q\n end\nend\n", "does not exist"},
        {"cycle", head + " object P: TVxRGBPanel\n  Parent = Q\n end\n object Q: TVxRGBPanel\n  Parent = P\n end\nend\n",
         "cycle"},
        {"trailing", head + "end\n object P: TVxRGBPanel\n", "after the end"},
        {"wrong root", "object G: TG\nend\n", "expected F"},
        {"no header", "Tag = 1\n", "first line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first problem is checked, against a fragment of its wording; a clean text must
        // give none at all.
        std::vector<std::string> problems = LuCheckFormText(c.text, "F");
        if (std::string(c.expected).empty()) {
            EXPECT_EQ(problems, std::vector<std::string>{});
        } else {
            ASSERT_FALSE(problems.empty());
            EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
        }
    }
}

}  // namespace
