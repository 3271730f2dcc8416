// Menus: the yes/no question a menu asks before quitting or overwriting, and the notice it shows
// after a failure. The game's confirmation dialog answers it; tests answer it themselves.
#pragma once

#include <cstdint>
#include <functional>

class TDInputUnit;

class TMenuConfirm {
public:
    // The dialog's messages.
    static constexpr int32_t kExit = 0;         // quit the game
    static constexpr int32_t kOverwrite = 1;    // overwrite a save
    static constexpr int32_t kLoad = 6;         // load a save (the current game is lost)
    static constexpr int32_t kSaveFailed = 7;   // the save could not be written
    static constexpr int32_t kLoadFailed = 8;   // the save could not be read
    // Layouts: one button (a notice) or two (a question, "no" highlighted first).
    static constexpr int32_t kOneButton = 0;
    static constexpr int32_t kTwoButtons = 2;

    using Answer = std::function<void(bool yes)>;

    virtual ~TMenuConfirm() = default;
    // No question is open.
    virtual bool IsIdle() const = 0;
    // Opens the question; the answer comes once the dialog has closed. False (and no answer)
    // when the dialog is busy or cannot open.
    virtual bool Ask(int32_t layout, int32_t message, Answer answer) = 0;
    // One frame step while a question is open: the dialog's frame and keys (the menu that opened
    // it forwards its own steps here).
    virtual void Step(int32_t /*pulses*/, TDInputUnit* /*input*/) {}
};
