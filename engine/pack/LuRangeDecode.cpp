/*
 * Readies the decoder's model with its lookup table. PrepareCoder keeps an already adapted model,
 * while ResetModel starts over but refuses during a decode.
 */
#include "engine/pack/LuRangeDecode.h"

#include <exception>
#include <stdexcept>

bool LuRangeDecode::PrepareCoder()
{
    if (!modelReady_)
        modelReady_ = model_.InitModel(true);
    return modelReady_;
}

bool LuRangeDecode::ResetModel()
{
    if (busy_)
        return false;
    modelReady_ = model_.InitModel(true);
    return modelReady_;
}

