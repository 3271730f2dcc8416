// Panels, events and forms: a form built from a form text, with the makers of its panels.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/LuDisplayButton.h"
#include "engine/ui/LuDisplayProgram.h"
#include "engine/ui/LuStdNum.h"
#include "engine/ui/LuStdPanel.h"
#include "engine/ui/LuStdText.h"
#include "engine/ui/TFormElement.h"

// The base of every unit and menu. The constructor reads the form's element tree; the unit then
// makes a panel for every element it uses (the panels belong to the unit, not to the form), calls
// LinkParents, and finally sets draw callbacks, listeners and pictures.
class TStdForm : public TFormElement {
public:
    // A form lays out one 1280 x 720 screen. A panel larger than 2048 on a side is larger than
    // the screen on both axes, and an offset of 4096 puts any such panel well off every edge;
    // values beyond these come from a damaged or hostile replacement form, would carry the
    // rectangle arithmetic of the panels past the int32 range, or make text panels allocate
    // gigabytes. They are refused (the property keeps its default, with a diagnostic line).
    static constexpr int32_t kMaxFormSize = 2048;
    static constexpr int32_t kMaxFormOffset = 4096;

    // Builds from the form text of that name (a game's override file or the embedded text, names
    // matched without regard to case). Throws std::runtime_error("TStdForm: Initialize Error.")
    // when there is no such form.
    explicit TStdForm(const std::string& formName);
    // Builds from a text given directly (tests, tools).
    TStdForm(const std::string& formName, std::string_view text);
    ~TStdForm() override;

    // Each maker creates the panel, applies the common properties of the element and then those of
    // its kind, and records it under the element's name. An element the form lacks gives a panel
    // with the default properties (and a diagnostic line). An integer property that is not a number
    // keeps the property's default (TFormElement::GetInt).
    std::unique_ptr<LuStdPanel> CreatePanel(const std::string& elementName);
    std::unique_ptr<LuStdButton> CreateButton(const std::string& elementName);
    std::unique_ptr<LuStdNum> CreateNum(const std::string& elementName);
    std::unique_ptr<LuStdText> CreateText(const std::string& elementName);
    std::unique_ptr<LuStdProgram> CreateProgram(const std::string& elementName);

    // Attaches every panel made to the panel of its element's "Parent", in text order.
    void LinkParents();

    // The panel made from the element, or null.
    LuDisplayPanel* Panel(const std::string& elementName) const;
    const std::vector<std::string>& PanelNames() const { return panelNames_; }

    // Property application, shared with tools that make panels from elements.
    static void ApplyPanelProperties(LuDisplayPanel& panel, const TFormElement& element);
    static void ApplyButtonProperties(LuStdButton& button, const TFormElement& element);
    static void ApplyNumProperties(LuStdNum& number, const TFormElement& element);
    static void ApplyTextProperties(LuStdText& text, const TFormElement& element);
    static void ApplyProgramProperties(LuStdProgram& program, const TFormElement& element);

private:
    const TFormElement& ElementOrEmpty(const std::string& elementName) const;
    void Record(const std::string& elementName, LuDisplayPanel* panel);

    std::vector<std::string> panelNames_;
    std::map<std::string, LuDisplayPanel*> panels_;
    TFormElement empty_;
};
