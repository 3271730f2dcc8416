// The cursor mode stack.
#include "app/CursorModes.h"

void TCursorModes::Set(int32_t mode)
{
    if (mode >= -2 && mode <= 7)
        mode_ = mode;
}

void TCursorModes::Push()
{
    // Past 16 levels the depth still grows but nothing is saved; Pop at those depths only
    // decrements.
    if (depth_ < kStackSize)
        saved_[depth_] = mode_;
    ++depth_;
}

void TCursorModes::Pop()
{
    if (depth_ <= 0)
        return;
    if (depth_ <= kStackSize)
        mode_ = saved_[depth_ - 1];
    --depth_;
}
