/*
 * Checks a form text in stages, each stage running only when the earlier ones found nothing. First
 * the lines are cut with their numbers, and the header, nesting depth, names, classes and property
 * lines are checked one by one. Then the text is parsed into a TStdForm and every Parent chain is
 * followed. Last, every element is made into its panel kind and the panels are linked. Every
 * message is added to one list, and the caller gets that list.
 */
#include "engine/ui/LuFormCheck.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "engine/ui/LuFormText.h"
#include "engine/ui/TStdForm.h"

namespace {

// The five classes an element header may name. Any other class is reported.
const std::set<std::string, std::less<>> kClasses = {"TVxRGBPanel", "TVxRGBBtn", "TVxRGBNum", "TVxRGBText",
                                                     "TVxRGBProgram"};
// Values of these keys must pass IsStrictInt. Offsets and sizes are also checked by
// GeometryInRange.
const std::set<std::string, std::less<>> kIntKeys = {
    "SizeX",     "SizeY",       "OffsetX", "OffsetY",    "NumBlock",  "BlockIndex",   "Tag",
    "PatNormal", "PatFocus",    "PatSelected", "PatDown", "PatDisable", "AnimeWait",  "Column",
    "Number",    "TextColorRed", "TextColorGreen", "TextColorBlue", "FontSize", "GroupIndex",
    "Left",      "Top",         "Width",   "Height",     "Font.Height", "Font.Color"};
const std::set<std::string, std::less<>> kBoolKeys = {"Visible", "KeyControl", "MouseControl", "MouseTrans",
                                                      "AutoSize", "Enabled",   "Selected",     "AutoFocus",
                                                      "AntiAliase", "Centering", "OldCreateOrder"};
// Keys whose value must be one of a fixed set of words. The match is exact and case counts.
const std::map<std::string, std::set<std::string, std::less<>>, std::less<>> kWordKeys = {
    {"AnimeType", {"batWraparound", "batRoundtrip"}},
    {"Font.Charset", {"ANSI_CHARSET", "SHIFTJIS_CHARSET"}},
    {"Font.Pitch", {"fpDefault", "fpFixed", "fpVariable"}},
};
// Keys taken with any value. Keys starting with "On" are also let through without a check.
const std::set<std::string, std::less<>> kFreeKeys = {"Parent", "Text", "Font.Name", "Font.Style"};

bool IsStrictInt(std::string_view v, int32_t* out = nullptr) {
    if (v.empty()) return false;
    int32_t value = 0;
    // from_chars takes an optional leading minus but no plus sign or spaces, and fails on
    // overflow. So "-12" passes, while "+5", "12a" (ptr stops at 'a') and "99999999999" do not.
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (out) *out = value;
    return ec == std::errc() && ptr == v.data() + v.size();
}

// The positions and sizes a form may give (the same limits the panel makers apply).
bool GeometryInRange(const std::string& key, int32_t value) {
    if (key == "OffsetX" || key == "OffsetY")
        return value >= -TStdForm::kMaxFormOffset && value <= TStdForm::kMaxFormOffset;
    // Sizes have only an upper limit here.
    if (key == "SizeX" || key == "SizeY") return value <= TStdForm::kMaxFormSize;
    return true;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    // The cast to unsigned char keeps toupper away from negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

struct NumberedLine {
    int number;
    std::string text;
};

// The same cut as the parser's, keeping line numbers for the messages.
std::vector<NumberedLine> NumberedLines(std::string_view text) {
    // Drops a leading UTF-8 byte order mark so it cannot become part of the first token.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<NumberedLine> lines;
    int number = 1;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view piece = text.substr(start, end - start);
        // A carriage return is stripped only before a newline.
        if (lf != std::string_view::npos && piece.ends_with('\r')) piece.remove_suffix(1);
        // Blank lines are skipped but still counted. So "a\r\n\nb" yields {1,"a"} and {3,"b"}.
        if (!piece.empty()) lines.push_back({number, std::string(piece)});
        if (lf == std::string_view::npos) break;
        start = lf + 1;
        ++number;
    }
    return lines;
}

class Checker {
public:
    // Messages go into the caller's vector, so the Checker must not outlive it.
    explicit Checker(std::vector<std::string>& problems) : problems_(problems) {}

    void Problem(int line, const std::string& message) {
        problems_.push_back("line " + std::to_string(line) + ": " + message);
    }

    void CheckProperty(int line, const std::vector<std::string>& tokens) {
        const std::string& key = tokens[0];
        if (tokens.size() < 2) {
            Problem(line, "property " + key + " has no value");
            return;
        }
        if (tokens.size() > 2) Problem(line, "property " + key + " has more than one value");
        const std::string& value = tokens[1];
        // A lone quote "'" has size 1, so it counts as unterminated.
        if (value.starts_with('\'') && (value.size() < 2 || !value.ends_with('\''))) {
            Problem(line, "unterminated quote in " + key);
            return;
        }
        // Key kinds are tried in order: integer, boolean, word list, then free or "On" keys. Only
        // a key that fits none of these is unknown.
        if (kIntKeys.count(key)) {
            int32_t number = 0;
            if (!IsStrictInt(value, &number)) Problem(line, key + " is not an integer: " + value);
            else if (!GeometryInRange(key, number)) Problem(line, key + " is out of range: " + value);
        } else if (kBoolKeys.count(key)) {
            if (value != "True" && value != "False") Problem(line, key + " must be True or False: " + value);
        } else if (auto w = kWordKeys.find(key); w != kWordKeys.end()) {
            if (!w->second.count(value)) Problem(line, key + " has an unknown value: " + value);
        } else if (!kFreeKeys.count(key) && !key.starts_with("On")) {
            Problem(line, "unknown property " + key);
        }
    }

private:
    std::vector<std::string>& problems_;
};

// Reports each element whose Parent is not an element of the root. For every other element it
// follows the chain until it ends or repeats.
void CheckParents(const TFormElement& root, std::vector<std::string>& problems) {
    for (const auto& [name, element] : root.children) {
        std::string parent = element->GetString("Parent");
        if (parent.empty()) continue;
        if (!root.children.count(parent)) {
            problems.push_back("element " + name + ": Parent " + parent + " does not exist");
            continue;
        }
        // Seeding with the element itself catches chains that come back to it. With A naming B and
        // B naming A, checking A inserts B, then A fails to insert.
        std::set<std::string> seen{name};
        for (std::string p = parent; !p.empty();) {
            if (!seen.insert(p).second) {
                problems.push_back("element " + name + ": Parent chain forms a cycle");
                break;
            }
            auto it = root.children.find(p);
            // A name missing further up ends the chain with an empty string. It is not reported
            // again here.
            p = it == root.children.end() ? std::string() : it->second->GetString("Parent");
        }
    }
}

// Makes every element into the panel kind its class names and links them, as a unit would.
void BuildPanels(const std::string& rootName, std::string_view text, const std::map<std::string, std::string>& kinds,
                 std::vector<std::string>& problems) {
    try {
        TStdForm form(rootName, text);
        std::vector<std::unique_ptr<LuDisplayPanel>> panels;
        for (const std::string& name : form.childOrder) {
            // at throws for a name that has no recorded class. The catch below turns that into a
            // problem message.
            const std::string& kind = kinds.at(name);
            if (kind == "TVxRGBBtn") panels.push_back(form.CreateButton(name));
            else if (kind == "TVxRGBNum") panels.push_back(form.CreateNum(name));
            else if (kind == "TVxRGBText") panels.push_back(form.CreateText(name));
            else if (kind == "TVxRGBProgram") panels.push_back(form.CreateProgram(name));
            else panels.push_back(form.CreatePanel(name));
        }
        // Panels are linked only after all of them exist. The vector keeps them alive until then
        // and destroys them when the try block ends.
        form.LinkParents();
    } catch (const std::exception& e) {
        problems.push_back(std::string("making the panels failed: ") + e.what());
    }
}

}  // namespace

std::vector<std::string> LuCheckFormText(std::string_view text, std::string_view expectedRoot) {
    std::vector<std::string> problems;
    Checker check(problems);
    std::vector<NumberedLine> lines = NumberedLines(text);
    // After dropping the byte order mark, an input of only blank lines also lands here.
    if (lines.empty()) {
        problems.push_back("the text is empty");
        return problems;
    }
    std::vector<std::string> first = LuFormTokenize(lines[0].text);
    if (first.size() != 3 || first[0] != "object") {
        check.Problem(lines[0].number, "the first line must be: object Name: Class");
        return problems;
    }
    const std::string rootName = first[1];
    if (!expectedRoot.empty() && !EqualNoCase(rootName, expectedRoot)) {
        check.Problem(lines[0].number, "the root object is " + rootName + ", expected " + std::string(expectedRoot));
    }

    std::map<std::string, std::string> kinds;
    // Depth starts at 1 because the header line opened the root object.
    int depth = 1;
    int closedAt = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const NumberedLine& line = lines[i];
        std::vector<std::string> tokens = LuFormTokenize(line.text);
        if (tokens.empty()) continue;
        // The first token-bearing line after the root closes is reported once, and the scan stops
        // there.
        if (depth == 0) {
            check.Problem(line.number, "text after the end of the root object (closed on line " +
                                           std::to_string(closedAt) + ")");
            break;
        }
        if (tokens[0] == "end") {
            if (tokens.size() != 1) check.Problem(line.number, "end takes nothing after it");
            // closedAt records where the root ended, for the message above.
            if (--depth == 0) closedAt = line.number;
        } else if (tokens[0] == "object") {
            if (tokens.size() != 3) {
                check.Problem(line.number, "an element header must be: object Name: Class");
            } else {
                if (depth != 1) check.Problem(line.number, "element " + tokens[1] + " is nested; forms are flat");
                if (!kClasses.count(tokens[2])) check.Problem(line.number, "unknown class " + tokens[2]);
                if (!kinds.emplace(tokens[1], tokens[2]).second) {
                    check.Problem(line.number, "element " + tokens[1] + " appears twice");
                }
            }
            // Depth grows even for a malformed header, so its matching "end" still balances.
            ++depth;
        } else {
            check.CheckProperty(line.number, tokens);
        }
    }
    if (depth > 0) problems.push_back("the text ends with " + std::to_string(depth) + " element(s) left open");
    // The form is parsed only when every line-level check has passed.
    if (!problems.empty()) return problems;

    TStdForm form(rootName, text);
    CheckParents(form, problems);
    // Panels are built only once every Parent exists and no chain repeats.
    if (problems.empty()) BuildPanels(rootName, text, kinds, problems);
    return problems;
}
