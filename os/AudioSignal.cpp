/*
 * Keeps up to 32 auto-reset events as the bits of one atomic word, with a counting semaphore that
 * each Raise or Wake posts once. A waiter takes an event by clearing the lowest raised bit with a
 * compare-exchange, so two waiters never take the same raise. The semaphore only ends a timed
 * sleep, and its count can run ahead of the raised bits.
 */
#include "os/AudioSignal.h"

#include <bit>
#include <chrono>

namespace {
uint32_t BitOf(int index) {
    // Indices outside 0..31 map to 0, so Raise ignores them and Reset clears nothing.
    return (index >= 0 && index < OsAudioSignal::kMaxEvents) ? (1u << index) : 0u;
}
uint32_t MaskBelow(int count) {
    if (count <= 0) return 0;
    // Shifting by 32 would be undefined for a 32-bit word, so a count of 32 or more sets all bits
    // directly.
    if (count >= OsAudioSignal::kMaxEvents) return ~0u;
    return (1u << count) - 1u;
}
}  // namespace

void OsAudioSignal::Raise(int index) {
    const uint32_t bit = BitOf(index);
    if (bit == 0) return;
    raised_.fetch_or(bit, std::memory_order_acq_rel);
    wake_.release();
}

void OsAudioSignal::Reset(int index) { raised_.fetch_and(~BitOf(index), std::memory_order_acq_rel); }

bool OsAudioSignal::IsRaised(int index) const {
    return (raised_.load(std::memory_order_acquire) & BitOf(index)) != 0;
}

void OsAudioSignal::Wake() { wake_.release(); }

bool OsAudioSignal::AnyRaised(int count) const { return (raised_.load() & MaskBelow(count)) != 0; }

int OsAudioSignal::TakeLowest(uint32_t mask, std::atomic<bool>* busy) {
    uint32_t seen = raised_.load(std::memory_order_acquire);
    while ((seen & mask) != 0) {
        if (busy) busy->store(true);
        const int index = std::countr_zero(seen & mask);
        const uint32_t bit = 1u << index;
        // On failure compare_exchange_weak reloads seen and the loop retries with the current
        // bits; e.g. raised 0b0110 under mask 0b0111 takes index 1 and leaves 0b0100.
        if (raised_.compare_exchange_weak(seen, seen & ~bit, std::memory_order_acq_rel)) return index;
    }
    return kTimeout;
}

bool OsAudioSignal::WaitRaised(int count, uint32_t timeoutMs) {
    if (AnyRaised(count)) return true;
    if (!wake_.try_acquire_for(std::chrono::milliseconds(timeoutMs))) return false;
    return AnyRaised(count);
}

int OsAudioSignal::TakeNow(int count, std::atomic<bool>* busy) { return TakeLowest(MaskBelow(count), busy); }

int OsAudioSignal::WaitAny(int count, uint32_t timeoutMs, std::atomic<bool>* busy) {
    const uint32_t mask = MaskBelow(count);
    const int now = TakeLowest(mask, busy);
    if (now != kTimeout) return now;
    // Each raise posts once, so a post may belong to an event already taken; one wake-up is
    // enough either way: look once more and let the caller loop.
    if (!wake_.try_acquire_for(std::chrono::milliseconds(timeoutMs))) return kTimeout;
    return TakeLowest(mask, busy);
}
