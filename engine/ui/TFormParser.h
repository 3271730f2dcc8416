// Panels, events and forms: the parser that turns a form text into an element tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TFormElement;

class TFormParser {
public:
    virtual ~TFormParser() = default;
    // Reads the form of that name (looked up without regard to case) into root.
    virtual bool Load(TFormElement* root, const std::string& name) = 0;
};

// Reads the object/property notation. Malformed text never reads past its end: an element left open
// ends with the text, a property line without a value stores an empty value, a line without tokens
// is skipped, and a first line that opens no object leaves the root empty.
class TDFMFormParser : public TFormParser {
public:
    // False when no form of that name exists.
    bool Load(TFormElement* root, const std::string& name) override;
    // Parses a text directly (always succeeds; see the class comment for malformed text).
    void LoadText(TFormElement* root, std::string_view text);

    const std::string& rootName() const { return rootName_; }

private:
    void ParseElement(TFormElement* element);

    std::string rootName_;
    TFormElement* root_ = nullptr;
    int32_t lineIndex_ = 0;
    std::vector<std::string> lines_;
};
