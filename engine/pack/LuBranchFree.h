// A selection the compiler must not turn into a branch: the decoders' renormalisation picks
// between values by comparisons whose outcome follows the data and cannot be predicted, where a
// mispredicted branch costs far more than computing both candidates.
#pragma once

#include <cstdint>

namespace LuBranchFree {

// x <= limit ? ifTrue : ifFalse, as a compare and a conditional move.
inline uint32_t PickIfAtMost(uint32_t x, uint32_t limit, uint32_t ifTrue, uint32_t ifFalse)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm("cmpl %[limit], %[x]\n\tcmovbe %[t], %[f]"
        : [f] "+r"(ifFalse)
        : [x] "r"(x), [limit] "ir"(limit), [t] "rm"(ifTrue)
        : "cc");
    return ifFalse;
#else
    return x <= limit ? ifTrue : ifFalse;
#endif
}

} // namespace LuBranchFree
