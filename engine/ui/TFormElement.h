// Panels, events and forms: one element of a form text with its properties.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The root element registers every object read at any depth (childOrder keeps the text order; a
// later object of the same name replaces the earlier one in the children map) and owns them all.
class TFormElement {
public:
    explicit TFormElement(std::string name = {}) : name(std::move(name)) {}
    TFormElement(const TFormElement&) = delete;
    TFormElement& operator=(const TFormElement&) = delete;
    virtual ~TFormElement();

    // The value as written (a quoted value keeps its quotes); empty when absent.
    std::string GetProperty(const std::string& key) const;
    // The value with the quotes of a quoted value removed; empty when absent.
    std::string GetString(const std::string& key) const;
    // The default when absent or empty; false only for exactly "False".
    bool GetBool(const std::string& key, bool def) const;
    // The default when absent or empty; otherwise the decimal value. A value that is not a whole
    // int32 number ("12px", "abc", "0x10", out of range) gives the default and a diagnostic line.
    int32_t GetInt(const std::string& key, int32_t def) const;
    // As GetInt, and a number outside lowest..highest is refused too: the default, and a
    // diagnostic line naming the form's origin, the element and the key.
    int32_t GetIntWithin(const std::string& key, int32_t def, int32_t lowest, int32_t highest) const;
    bool HasProperty(const std::string& key) const { return properties.count(key) != 0; }

    // Looks the name up among the registered elements; null (with a diagnostic line) when absent.
    TFormElement* FindElement(const std::string& elementName) const;
    // Makes a new element, registers it under its name and keeps it alive as long as this element.
    TFormElement* AddElement(const std::string& elementName);
    void Clear();

    std::string name;
    // Where the form text came from, for diagnostics: a replacement file's path or the form's
    // name. Elements take the origin of the element that made them.
    std::string origin;
    std::vector<std::string> childOrder;
    std::map<std::string, TFormElement*> children;
    std::map<std::string, std::string> properties;

private:
    const std::string* Find(const std::string& key) const;

    std::vector<std::unique_ptr<TFormElement>> owned_;
};
