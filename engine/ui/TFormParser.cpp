/*
 * Turns a form text into elements on a root: Load finds the text and records its origin, LoadText
 * takes the root's name from the first line, and ParseElement reads the rest line by line.
 */
#include "engine/ui/TFormParser.h"

#include "engine/ui/LuFormText.h"
#include "engine/ui/TFormElement.h"
#include "forms/LuFormTexts.h"

bool TDFMFormParser::Load(TFormElement* root, const std::string& name) {
    std::string text;
    std::string origin;
    if (!root || !LuFindFormText(name, text, &origin)) return false;
    // Set before parsing, since AddElement copies the origin into each element as it is made.
    root->origin = origin;
    LoadText(root, text);
    return true;
}

void TDFMFormParser::LoadText(TFormElement* root, std::string_view text) {
    root_ = root;
    rootName_.clear();
    lines_ = LuFormSplitLines(text);
    lineIndex_ = 0;
    if (!root_ || lines_.empty()) return;
    std::vector<std::string> first = LuFormTokenize(lines_[0]);
    lineIndex_ = 1;
    // A first line that is not "object ..." parses nothing further.
    if (first.empty() || first[0] != "object") return;
    if (first.size() > 1) {
        rootName_ = first[1];
        if (!rootName_.empty()) root_->name = rootName_;
    }
    ParseElement(root_);
}

// Iterative so that deeply nested objects in a malformed text cannot exhaust the stack.
void TDFMFormParser::ParseElement(TFormElement* element) {
    std::vector<TFormElement*> open{element};
    while (!open.empty() && lineIndex_ < static_cast<int32_t>(lines_.size())) {
        std::vector<std::string> tokens = LuFormTokenize(lines_[lineIndex_++]);
        if (tokens.empty()) continue;
        if (tokens[0] == "end") {
            open.pop_back();
        } else if (tokens[0] == "object") {
            // Nested objects are all registered on the root, not on the enclosing object; later
            // property lines go to the newest open object until its end line.
            open.push_back(root_->AddElement(tokens.size() > 1 ? tokens[1] : std::string()));
        } else {
            open.back()->properties[tokens[0]] = tokens.size() > 1 ? tokens[1] : std::string();
        }
    }
}
