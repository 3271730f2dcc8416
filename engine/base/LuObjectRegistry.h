// Engine foundation: the record of every object made through the application's creators.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/LuCBFunc.h"
#include "engine/base/LuReport.h"

struct LuObjectRecord {
    int32_t kind;      // LuObjectRegistry::Kind
    const void* pointer;
    uintptr_t creatorId; // the code address that called the creator
    int32_t size;      // bytes
};

// Reports objects freed twice or as the wrong kind, and at destruction those never freed.
// Without a report callback it stays silent.
class LuObjectRegistry {
public:
    enum Kind : int32_t { kUnspecified = 0, kObject = 1, kArray = 3 };
    using EventCallback = LuCallback<void, LuObjectRegistry&, const LuObjectRecord&>;

    LuObjectRegistry() = default;
    ~LuObjectRegistry();
    LuObjectRegistry(const LuObjectRegistry&) = delete;
    LuObjectRegistry& operator=(const LuObjectRegistry&) = delete;

    void Register(int32_t kind, const void* pointer, uintptr_t creatorId, int32_t size);
    // True when the caller may destroy the object (its record is then gone). False, with a
    // report, when the pointer is unknown or was registered as another kind.
    bool Unregister(int32_t kind, const void* pointer, uintptr_t deleterId);

    // Each setter keeps a clone; null removes the callback.
    void SetReportCallback(const LuReportCallback* callback);
    void SetRegisterCallback(const EventCallback* callback);
    void SetReleaseCallback(const EventCallback* callback);
    bool ReportsOn() const { return reportCallback_ != nullptr; }
    // Sends text to the report callback when there is one; exceptions from it are swallowed.
    void Report(const LuStrA& text);

    const std::vector<LuObjectRecord>& Records() const { return records_; }

private:
    std::vector<LuObjectRecord> records_;
    std::unique_ptr<LuReportCallback> reportCallback_;
    std::unique_ptr<EventCallback> registerCallback_;
    std::unique_ptr<EventCallback> releaseCallback_;
};

// The address of the call instruction that returns to returnAddress (pass
// __builtin_return_address(0) from the called function); only used to tell call sites apart.
inline uintptr_t LuCallSite(const void* returnAddress)
{
#if defined(__x86_64__) || defined(__i386__)
    constexpr uintptr_t kCallLength = 5;
#else
    constexpr uintptr_t kCallLength = 4;
#endif
    return reinterpret_cast<uintptr_t>(returnAddress) - kCallLength;
}

// A code address as it appears in reports: at least eight lowercase hexadecimal digits.
LuStrA LuCodeAddressText(uintptr_t address);
