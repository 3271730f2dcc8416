// The base of every unit and menu the game thread runs: a form, the host, and the operations
// through which the game flow prepares the screen, runs it frame by frame and takes it down.
#pragma once

#include "engine/ui/TStdForm.h"
#include "game/host/TUnitHost.h"

#include <cstdint>
#include <string>

class TDInputUnit;

class TGameUnit : public TStdForm {
public:
    // Builds the form (std::runtime_error when the form text is missing).
    TGameUnit(TUnitHost& host, const std::string& formName) : TStdForm(formName), host_(host) {}

    // Makes the panels and loads the pictures; false when the screen cannot be shown.
    virtual bool Initialize() = 0;
    // Releases what Initialize made (the destructor calls nothing of the host).
    virtual void Finish() {}
    // The panel that holds the whole screen, a child of the root panel (hidden while not shown).
    virtual LuDisplayPanel* UnitPanel() = 0;
    // Called once per frame step while the unit runs, with the pulses since the last step.
    virtual void Frame(int32_t /*pulses*/) {}
    // Called once per frame step (before Frame) with the keyboard and joypad; input may be null.
    virtual void Keys(int32_t /*pulses*/, TDInputUnit* /*input*/) {}
    // The unit's name in the scripted-play trace ("title", "adventure", ...).
    virtual const char* TraceName() const = 0;

    TUnitHost& Host() { return host_; }

protected:
    TUnitHost& host_;
};
