// Ranked locks and the lock-order check.
#include "app/GameLocks.h"

#include "os/OsDebug.h"

#include <string>

namespace {

constexpr int kRanks = 6;
thread_local int t_heldCount[kRanks] = {};
thread_local const char* t_heldName[kRanks] = {};
std::atomic<int64_t> g_violations{0};

}  // namespace

int64_t TRankedLock::OrderViolations() { return g_violations.load(); }

void TRankedLock::Lock()
{
    // Only a first take of this rank on the thread is checked, so re-entering a held recursive
    // lock is never reported.
    if (t_heldCount[rank_] == 0) {
        // Any held higher rank counts: taking sceneLock (2) while holding audioLock (4) adds one
        // violation.
        for (int r = rank_ + 1; r < kRanks; ++r) {
            if (t_heldCount[r] > 0) {
                g_violations.fetch_add(1);
                os::DebugOut(std::string("lock order: ") + name_ + " taken while holding " + t_heldName[r]);
                break;
            }
        }
    }
    // The check runs before blocking, so a bad order is reported even if this wait never ends.
    mutex_.Lock();
    NoteTaken();
}

bool TRankedLock::TryLock()
{
    if (!mutex_.TryLock())
        return false;
    NoteTaken();
    return true;
}

void TRankedLock::NoteTaken()
{
    ++t_heldCount[rank_];
    t_heldName[rank_] = name_;
}

void TRankedLock::Unlock()
{
    // The guard keeps the count from going below zero.
    if (t_heldCount[rank_] > 0)
        --t_heldCount[rank_];
    mutex_.Unlock();
}
