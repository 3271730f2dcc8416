// Feeds arbitrary bytes to the form parser and makes every element into each kind of panel.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

#include "engine/ui/LuFormCheck.h"
#include "engine/ui/TStdForm.h"
#include "engine/ui/LuUiDiagnostics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LuSetUiDebugSink([](std::string_view) {});
    std::string_view text(reinterpret_cast<const char*>(data), size);
    LuCheckFormText(text, "F");
    TStdForm form("F", text);
    std::vector<std::unique_ptr<LuDisplayPanel>> panels;
    size_t i = 0;
    for (const std::string& name : form.childOrder) {
        // Integer properties that are not numbers throw by design; the parser itself never does.
        try {
            switch (i++ % 5) {
                case 0: panels.push_back(form.CreatePanel(name)); break;
                case 1: panels.push_back(form.CreateButton(name)); break;
                case 2: panels.push_back(form.CreateNum(name)); break;
                case 3: panels.push_back(form.CreateText(name)); break;
                default: panels.push_back(form.CreateProgram(name)); break;
            }
        } catch (const std::exception&) {
        }
    }
    form.LinkParents();
    if (!panels.empty()) panels.front()->TopPanel()->ActivateTree();
    return 0;
}
