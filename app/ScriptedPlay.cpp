// Scripted play: file inputs to window inputs, frame by frame.
#include "app/ScriptedPlay.h"

namespace {

os::SyntheticInput KeyInput(os::SyntheticInput::Kind kind, int32_t scancode)
{
    os::SyntheticInput s;
    s.kind = kind;
    s.scancode = scancode;
    return s;
}

os::SyntheticInput PadInput(os::SyntheticInput::Kind kind, int32_t control)
{
    os::SyntheticInput s;
    s.kind = kind;
    s.control = control;
    return s;
}

os::SyntheticInput MouseInput(os::SyntheticInput::Kind kind, int32_t x, int32_t y, int32_t button)
{
    os::SyntheticInput s;
    s.kind = kind;
    s.x = x;
    s.y = y;
    s.button = button;
    return s;
}

}  // namespace

// Hands the releases queued by the previous call out first, so a "key" or "pad" press is seen held
// for exactly one step; the loop then consumes every input whose frame is at or before `frame`,
// and because next_ only grows, each input is entered once.
std::vector<os::SyntheticInput> TScriptedPlay::Take(int64_t frame)
{
    std::vector<os::SyntheticInput> out = std::move(releaseNext_);
    // A moved-from vector is valid but not guaranteed empty, so it is cleared before Enter adds
    // this step's releases to it.
    releaseNext_.clear();
    while (next_ < inputs_.size() && inputs_[next_].frame <= frame)
        Enter(inputs_[next_++], out);
    return out;
}

// Window inputs for this step go to `out`; releases meant for the next Take go to releaseNext_.
void TScriptedPlay::Enter(const TScriptedInput& in, std::vector<os::SyntheticInput>& out)
{
    switch (in.kind) {
    case TScriptedInput::Key:
        out.push_back(KeyInput(os::SyntheticInput::KeyDown, in.scancode));
        releaseNext_.push_back(KeyInput(os::SyntheticInput::KeyUp, in.scancode));
        break;
    case TScriptedInput::Pad:
        out.push_back(PadInput(os::SyntheticInput::PadDown, in.control));
        releaseNext_.push_back(PadInput(os::SyntheticInput::PadUp, in.control));
        break;
    case TScriptedInput::Stick: {
        os::SyntheticInput s;
        s.kind = os::SyntheticInput::PadStick;
        s.x = in.x;
        s.y = in.y;
        out.push_back(s);
        break;
    }
    // Unlike "key", nothing is queued in releaseNext_, so the key stays down until a matching
    // Release input.
    case TScriptedInput::Hold:
        out.push_back(KeyInput(os::SyntheticInput::KeyDown, in.scancode));
        break;
    case TScriptedInput::Release:
        out.push_back(KeyInput(os::SyntheticInput::KeyUp, in.scancode));
        break;
    case TScriptedInput::Move:
        out.push_back(MouseInput(os::SyntheticInput::MouseMove, in.x, in.y, 0));
        break;
    // Produces no window input; the name waits in shots_ until TakeShots.
    case TScriptedInput::Shot:
        shots_.push_back(in.name);
        break;
    // Move, down and up all go out in the same step at the same point, so the pointer is there
    // before the button acts; button 0 is left, 1 is right.
    case TScriptedInput::Click:
    case TScriptedInput::RightClick: {
        const int32_t button = in.kind == TScriptedInput::Click ? 0 : 1;
        out.push_back(MouseInput(os::SyntheticInput::MouseMove, in.x, in.y, 0));
        out.push_back(MouseInput(os::SyntheticInput::ButtonDown, in.x, in.y, button));
        out.push_back(MouseInput(os::SyntheticInput::ButtonUp, in.x, in.y, button));
        break;
    }
    case TScriptedInput::Wheel: {
        os::SyntheticInput s;
        s.kind = os::SyntheticInput::Wheel;
        s.wheel = in.wheel;
        out.push_back(s);
        break;
    }
    }
}
