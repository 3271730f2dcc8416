// Reading the adventure's keys from the input unit.
#include "adventure/TAvgKeys.h"

#include "platform/InputKeyCodes.h"
#include "platform/TDInputUnit.h"

namespace {

constexpr int32_t kDikBack = 0x0E;
constexpr int32_t kVkBack = 0x08;
constexpr int32_t kVkControl = 0x11;

} // namespace

TAvgKeys TAvgKeys::Read(const TDInputUnit* input)
{
    // A default TAvgKeys has nothing pressed, held or repeating and direction -1, so a null unit
    // returns exactly that.
    TAvgKeys keys;
    if (input == nullptr)
        return keys;
    // Each logical button index from 0 to kButtons-1 is filled from the unit's three per-button
    // queries.
    for (int32_t b = 0; b < kButtons; ++b) {
        keys.pressed[b] = input->IsPressed(b);
        keys.repeat[b] = input->IsRepeat(b);
        keys.held[b] = input->IsDown(b);
    }
    keys.direction = input->GetDirection();
    // Both checks pass the same Control virtual code, once with the left and once with the right
    // scan code, so either key counts.
    keys.controlHeld = input->IsKeyHeld(kDikLControl, kVkControl) || input->IsKeyHeld(kDikRControl, kVkControl);
    keys.backspaceHeld = input->IsKeyHeld(kDikBack, kVkBack);
    return keys;
}
