// Key codes the input unit and the game read: positional (direct-input) codes, which follow the
// physical key, and the few virtual-key codes the engine's os layer does not name.
#pragma once

#include <cstdint>

// Positional key codes: indexes into the input unit's direct key table and the buffered events.
enum TDik : int32_t {
    kDikEscape = 0x01,
    kDikQ = 0x10, kDikW = 0x11, kDikE = 0x12, kDikR = 0x13, kDikT = 0x14, kDikY = 0x15,
    kDikU = 0x16, kDikI = 0x17, kDikO = 0x18, kDikP = 0x19,
    kDikReturn = 0x1C, kDikLControl = 0x1D,
    kDikA = 0x1E, kDikS = 0x1F, kDikD = 0x20, kDikF = 0x21, kDikG = 0x22, kDikH = 0x23,
    kDikJ = 0x24, kDikK = 0x25, kDikL = 0x26, kDikSemicolon = 0x27,
    kDikZ = 0x2C, kDikX = 0x2D, kDikC = 0x2E, kDikV = 0x2F, kDikB = 0x30, kDikN = 0x31,
    kDikM = 0x32, kDikComma = 0x33, kDikPeriod = 0x34, kDikSlash = 0x35,
    kDikSpace = 0x39,
    kDikF1 = 0x3B, kDikF2 = 0x3C, kDikF3 = 0x3D, kDikF4 = 0x3E, kDikF5 = 0x3F, kDikF6 = 0x40,
    kDikF7 = 0x41, kDikF8 = 0x42, kDikF9 = 0x43, kDikF10 = 0x44,
    kDikNumpad7 = 0x47, kDikNumpad8 = 0x48, kDikNumpad9 = 0x49,
    kDikNumpad4 = 0x4B, kDikNumpad6 = 0x4D,
    kDikNumpad1 = 0x4F, kDikNumpad2 = 0x50, kDikNumpad3 = 0x51,
    kDikF11 = 0x57, kDikF12 = 0x58,
    kDikRControl = 0x9D,
    kDikUp = 0xC8, kDikPrior = 0xC9, kDikLeft = 0xCB, kDikRight = 0xCD, kDikDown = 0xD0,
    kDikNext = 0xD1,
};

// Virtual-key codes beyond those of os/OsInput.h. Letters and digits are their upper-case
// characters ('A', 'Z', '0').
enum TVk : int32_t {
    kVkF2 = 0x71, kVkF12 = 0x7B,
    kVkNumpad1 = 0x61, kVkNumpad2 = 0x62, kVkNumpad3 = 0x63, kVkNumpad4 = 0x64,
    kVkNumpad6 = 0x66, kVkNumpad7 = 0x67, kVkNumpad8 = 0x68, kVkNumpad9 = 0x69,
    kVkOem2 = 0xBF,  // "/" on a US layout
};
