#include "engine/ui/TFormElement.h"

#include "engine/ui/LuUiDiagnostics.h"

#include <charconv>
#include <string>

TFormElement::~TFormElement() = default;

const std::string* TFormElement::Find(const std::string& key) const {
    auto it = properties.find(key);
    return it == properties.end() ? nullptr : &it->second;
}

std::string TFormElement::GetProperty(const std::string& key) const {
    if (const std::string* v = Find(key)) return *v;
    LuUiDebugOut("[Form Error : dont found data tag]" + name + ":" + key + "\n");
    return {};
}

std::string TFormElement::GetString(const std::string& key) const {
    const std::string* v = Find(key);
    if (!v || v->empty()) return {};
    if ((*v)[0] != '\'') return *v;
    // An unterminated quote keeps everything after the opening quote but the last character,
    // exactly as for a closed one; a lone quote gives the empty string.
    if (v->size() < 2) return {};
    return v->substr(1, v->size() - 2);
}

bool TFormElement::GetBool(const std::string& key, bool def) const {
    const std::string* v = Find(key);
    if (!v || v->empty()) return def;
    return *v != "False";
}

int32_t TFormElement::GetInt(const std::string& key, int32_t def) const {
    const std::string* v = Find(key);
    if (!v || v->empty()) return def;
    // A replacement form comes from the game's folder: a value that is not a whole int32 number
    // (the build check refuses such values in the embedded forms) keeps the default.
    size_t first = v->find_first_not_of(" \t");
    size_t last = v->find_last_not_of(" \t");
    int32_t value = 0;
    if (first != std::string::npos) {
        const char* begin = v->data() + first;
        const char* end = v->data() + last + 1;
        auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec == std::errc() && ptr == end) return value;
    }
    LuUiDebugOut("[Form Error : not an integer]" + name + ":" + key + " = " + *v + "\n");
    return def;
}

int32_t TFormElement::GetIntWithin(const std::string& key, int32_t def, int32_t lowest, int32_t highest) const {
    const int32_t value = GetInt(key, def);
    if (value >= lowest && value <= highest) return value;
    LuUiDebugOut("[Form Error : out of range]" + origin + ": " + name + ":" + key + " = " + std::to_string(value) +
                 " (allowed " + std::to_string(lowest) + " to " + std::to_string(highest) + ")\n");
    return def;
}

TFormElement* TFormElement::FindElement(const std::string& elementName) const {
    auto it = children.find(elementName);
    if (it != children.end()) return it->second;
    LuUiDebugOut("[Form Error : dont found module tag]" + name + ":" + elementName + "\n");
    return nullptr;
}

TFormElement* TFormElement::AddElement(const std::string& elementName) {
    owned_.push_back(std::make_unique<TFormElement>(elementName));
    TFormElement* element = owned_.back().get();
    element->origin = origin;
    childOrder.push_back(elementName);
    children[elementName] = element;
    return element;
}

void TFormElement::Clear() {
    childOrder.clear();
    children.clear();
    properties.clear();
    owned_.clear();
}
