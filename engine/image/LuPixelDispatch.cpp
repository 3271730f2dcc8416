/*
 * Picks the kernel table the image operations use. g_path starts at AVX2 when the processor
 * reports it, and at SSE2 otherwise. Active maps the path to its table, and SetPath switches it
 * after a support check.
 */
#include "engine/image/LuPixelKernels.h"

#include <atomic>

namespace lu_pixel {
namespace {

bool CpuHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

Path BestPath()
{
    return CpuHasAvx2() ? Path::kAvx2 : Path::kSse2;
}

std::atomic<Path> g_path{BestPath()};

}  // namespace

bool PathSupported(Path path)
{
    // Only kAvx2 is tested; every other path is reported as supported.
    return path != Path::kAvx2 || CpuHasAvx2();
}

const Kernels& Active()
{
    switch (g_path.load(std::memory_order_relaxed)) {
    case Path::kScalar:
        return ScalarKernels();
    case Path::kSse2:
        return Sse2Kernels();
    case Path::kAvx2:
        return Avx2Kernels();
    }
    return ScalarKernels();
}

Path ActivePath()
{
    return g_path.load(std::memory_order_relaxed);
}

bool SetPath(Path path)
{
    if (!PathSupported(path)) {
        return false;
    }
    g_path.store(path, std::memory_order_relaxed);
    return true;
}

}  // namespace lu_pixel
