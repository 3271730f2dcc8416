// Menus: the questions and notices of the menus asked through the game's confirmation dialog.
#pragma once

#include "menus/TMenuConfirm.h"

class TDlgUnit;
class TUnitHost;

// Puts the dialog's layer on top of the screen while a question is open, with the pointer shown,
// and takes it off again before the answer is handed on.
class TMenuDlgConfirm : public TMenuConfirm {
public:
    TMenuDlgConfirm(TUnitHost& host, TDlgUnit& dialog) : host_(host), dialog_(dialog) {}

    bool IsIdle() const override;
    bool Ask(int32_t layout, int32_t message, Answer answer) override;
    void Step(int32_t pulses, TDInputUnit* input) override;

private:
    void Detach();

    TUnitHost& host_;
    TDlgUnit& dialog_;
};
