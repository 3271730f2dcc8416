/*
 * Builds screens from a form text: a constructor parses the text into this element tree, each
 * maker turns one named element into a new panel of its kind, and LinkParents then hangs the made
 * panels under their "Parent" panels. The makers hand ownership to the caller while the form keeps
 * only raw pointers by element name, so a panel must still exist when LinkParents or Panel reaches
 * it.
 */
#include "engine/ui/TStdForm.h"

#include <cstdint>
#include <stdexcept>

#include "engine/base/LuTextConv.h"
#include "engine/ui/TFormParser.h"

TStdForm::TStdForm(const std::string& formName) : TFormElement(formName) {
    TDFMFormParser parser;
    // Load fails only when no form of that name is found; a found but malformed text still builds.
    if (!parser.Load(this, formName)) throw std::runtime_error("TStdForm: Initialize Error.");
}

TStdForm::TStdForm(const std::string& formName, std::string_view text) : TFormElement(formName) {
    // Set before LoadText because each element copies the origin when AddElement makes it;
    // GetIntWithin prints it in its range diagnostics.
    origin = formName;
    TDFMFormParser parser;
    parser.LoadText(this, text);
}

TStdForm::~TStdForm() = default;

const TFormElement& TStdForm::ElementOrEmpty(const std::string& elementName) const {
    // A missing element logs through FindElement and yields empty_, whose lookups all return each
    // property's default.
    const TFormElement* element = FindElement(elementName);
    return element ? *element : empty_;
}

void TStdForm::Record(const std::string& elementName, LuDisplayPanel* panel) {
    // Making two panels from one name lists the name twice, and the map then points at the later
    // panel.
    panelNames_.push_back(elementName);
    panels_[elementName] = panel;
}

LuDisplayPanel* TStdForm::Panel(const std::string& elementName) const {
    auto it = panels_.find(elementName);
    return it == panels_.end() ? nullptr : it->second;
}

void TStdForm::ApplyPanelProperties(LuDisplayPanel& panel, const TFormElement& e) {
    bool visible = e.GetBool("Visible", true);
    // Show or Hide is called only when the wanted state differs from the panel's current one.
    if (visible != panel.IsVisible()) {
        if (visible) {
            panel.Show();
        } else {
            panel.Hide();
        }
    }
    panel.SetKeyControl(e.GetBool("KeyControl", false));
    panel.SetMouseControl(e.GetBool("MouseControl", true));
    panel.SetMouseTrans(e.GetBool("MouseTrans", false));
    panel.SetAutoSize(e.GetBool("AutoSize", true));
    // A size of 0 or less means "no size given"; only sizes too large are refused.
    int32_t sizeX = e.GetIntWithin("SizeX", 0, INT32_MIN, kMaxFormSize);
    int32_t sizeY = e.GetIntWithin("SizeY", 0, INT32_MIN, kMaxFormSize);
    if (sizeX > 0 && sizeY > 0) panel.SetSize(sizeX, sizeY);
    // An offset of 5000 becomes 0; an absent offset is also 0, so SetPosition is called for every
    // panel.
    int32_t offsetY = e.GetIntWithin("OffsetY", 0, -kMaxFormOffset, kMaxFormOffset);
    int32_t offsetX = e.GetIntWithin("OffsetX", 0, -kMaxFormOffset, kMaxFormOffset);
    panel.SetPosition(offsetX, offsetY);
    int32_t numBlock = e.GetInt("NumBlock", 1);
    // An absent NumBlock still sets 1; only an explicit 0 leaves the panel's block count as it
    // was.
    if (numBlock != 0) panel.SetNumBlock(numBlock);
    panel.SetBlockIndex(e.GetInt("BlockIndex", 0));
    panel.SetText(LuStrA(e.GetString("Text")));
    panel.SetTag(e.GetInt("Tag", 0));
}

void TStdForm::ApplyButtonProperties(LuStdButton& b, const TFormElement& e) {
    b.SetEnabled(e.GetBool("Enabled", true));
    b.SetSelected(e.GetBool("Selected", false));
    b.SetPatNormal(e.GetInt("PatNormal", 1));
    b.SetPatFocus(e.GetInt("PatFocus", 0));
    b.SetPatSelected(e.GetInt("PatSelected", 0));
    b.SetPatDown(e.GetInt("PatDown", 0));
    b.SetPatDisable(e.GetInt("PatDisable", 0));
    b.SetAutoFocus(e.GetBool("AutoFocus", true));
    b.SetAnimeWait(e.GetInt("AnimeWait", 1));
    // An absent AnimeType leaves the button's animation type untouched instead of setting an empty
    // name.
    if (e.HasProperty("AnimeType")) b.SetAnimeTypeName(e.GetString("AnimeType"));
}

void TStdForm::ApplyNumProperties(LuStdNum& n, const TFormElement& e) {
    n.SetColumn(e.GetInt("Column", 1));
    n.SetNumber(e.GetInt("Number", 0));
}

void TStdForm::ApplyTextProperties(LuStdText& t, const TFormElement& e) {
    t.SetText(LuStrA(e.GetString("Text")));
    t.SetAntiAlias(e.GetBool("AntiAliase", false));
    // Each channel keeps its low byte: 300 gives 44 and -1 gives 255, so red 255, green 128, blue
    // 0 packs to 0xFF8000.
    uint32_t r = static_cast<uint32_t>(e.GetInt("TextColorRed", 255)) & 0xFF;
    uint32_t g = static_cast<uint32_t>(e.GetInt("TextColorGreen", 255)) & 0xFF;
    uint32_t b = static_cast<uint32_t>(e.GetInt("TextColorBlue", 255)) & 0xFF;
    t.SetColour((r << 16) | (g << 8) | b);
    t.SetFontSize(e.GetInt("FontSize", 24));
    std::string charset = e.GetString("Font.Charset");
    // Charset and pitch names other than those listed leave the font's current value.
    if (charset == "ANSI_CHARSET") t.FontDesc().charset = 0;
    else if (charset == "SHIFTJIS_CHARSET") t.FontDesc().charset = 128;
    std::string face = e.GetString("Font.Name");
    if (!face.empty()) {
        // Face names are kept as narrow code page 932 text; one that cannot be converted keeps
        // the previous face.
        std::u16string wide;
        std::string narrow;
        if (LuUtf8ToUtf16(face, wide) && LuWideToNarrow(kLuCodePageShiftJis, wide, narrow)) {
            t.FontDesc().faceName = LuStrA(narrow);
        }
    }
    std::string pitch = e.GetString("Font.Pitch");
    if (pitch == "fpDefault") t.FontDesc().pitch = 0;
    else if (pitch == "fpFixed") t.FontDesc().pitch = 1;
    else if (pitch == "fpVariable") t.FontDesc().pitch = 2;
    t.SetCentering(e.GetBool("Centering", false));
}

void TStdForm::ApplyProgramProperties(LuStdProgram& p, const TFormElement& e) {
    int32_t group = e.GetInt("GroupIndex", 0);
    // A negative group or one equal to the current start sequence leaves the program as it is; any
    // other value restarts its animation from that sequence.
    if (group >= 0 && group != p.StartSequence()) {
        p.SetStartSequence(group);
        p.StartAnime();
    }
}

std::unique_ptr<LuStdPanel> TStdForm::CreatePanel(const std::string& elementName) {
    // The caller owns the returned panel; the form records only its address.
    auto panel = std::make_unique<LuStdPanel>();
    ApplyPanelProperties(*panel, ElementOrEmpty(elementName));
    Record(elementName, panel.get());
    return panel;
}

std::unique_ptr<LuStdButton> TStdForm::CreateButton(const std::string& elementName) {
    auto button = std::make_unique<LuStdButton>();
    const TFormElement& e = ElementOrEmpty(elementName);
    ApplyPanelProperties(*button, e);
    ApplyButtonProperties(*button, e);
    Record(elementName, button.get());
    return button;
}

std::unique_ptr<LuStdNum> TStdForm::CreateNum(const std::string& elementName) {
    auto number = std::make_unique<LuStdNum>();
    const TFormElement& e = ElementOrEmpty(elementName);
    ApplyPanelProperties(*number, e);
    ApplyNumProperties(*number, e);
    Record(elementName, number.get());
    return number;
}

std::unique_ptr<LuStdText> TStdForm::CreateText(const std::string& elementName) {
    auto text = std::make_unique<LuStdText>();
    const TFormElement& e = ElementOrEmpty(elementName);
    ApplyPanelProperties(*text, e);
    ApplyTextProperties(*text, e);
    Record(elementName, text.get());
    return text;
}

std::unique_ptr<LuStdProgram> TStdForm::CreateProgram(const std::string& elementName) {
    auto program = std::make_unique<LuStdProgram>();
    const TFormElement& e = ElementOrEmpty(elementName);
    ApplyPanelProperties(*program, e);
    ApplyProgramProperties(*program, e);
    Record(elementName, program.get());
    return program;
}

// Walks childOrder, so a name listed twice is handled twice; elements without a made panel,
// without a Parent, whose parent has no panel, or naming themselves are skipped.
void TStdForm::LinkParents() {
    for (const std::string& name : childOrder) {
        LuDisplayPanel* child = Panel(name);
        if (!child) continue;
        auto element = children.find(name);
        if (element == children.end()) continue;
        std::string parentName = element->second->GetString("Parent");
        if (parentName.empty()) continue;
        LuDisplayPanel* parent = Panel(parentName);
        if (parent && parent != child) parent->AddChildPanel(child);
    }
}
