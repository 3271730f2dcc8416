/*
 * Sends menu questions to the game's dialog. Ask raises the dialog's panel above the root panel's
 * children and pushes a cursor mode. Detach hides and unhooks that panel and pops the mode, either
 * when the answer arrives or at once when the dialog fails to open, so each push is matched by one
 * pop.
 */
#include "menus/TMenuDlgConfirm.h"

#include "adventure/TDlgUnit.h"
#include "engine/ui/LuStdPanel.h"
#include "game/host/TUnitHost.h"

bool TMenuDlgConfirm::IsIdle() const { return dialog_.IsIdle(); }

bool TMenuDlgConfirm::Ask(int32_t layout, int32_t message, Answer answer)
{
    if (!dialog_.IsIdle())
        return false;
    LuDisplayPanel* layer = dialog_.UnitPanel();
    if (LuStdPanel* root = host_.RootPanel(); root != nullptr && layer != nullptr) {
        root->AddChildPanel(layer);
        // An index equal to the child count moves the layer to the end of the list, above every
        // sibling.
        root->SetChildIndex(layer, static_cast<int32_t>(root->children().size()));
    }
    host_.PushCursorMode();
    host_.SetCursorMode(0);
    const bool opened = dialog_.Ask(layout, message, [this, answer = std::move(answer)](bool yes) {
        Detach();
        if (answer)
            answer(yes);
    });
    // A dialog that did not open never calls back, so its callback's Detach is done here instead.
    if (!opened)
        Detach();
    return opened;
}

void TMenuDlgConfirm::Step(int32_t pulses, TDInputUnit* input)
{
    if (dialog_.IsIdle())
        return;
    dialog_.Keys(pulses, input);
    dialog_.Frame(pulses);
}

void TMenuDlgConfirm::Detach()
{
    LuDisplayPanel* layer = dialog_.UnitPanel();
    if (layer != nullptr) {
        layer->Hide();
        if (LuDisplayPanel* parent = layer->ParentPanel())
            parent->RemoveChildPanel(layer);
    }
    host_.PopCursorMode();
}
