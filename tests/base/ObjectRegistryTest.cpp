/*
 * Tests LuObjectRegistry, which records registered pointers with a kind, a code value and a size.
 * It reports mismatches, unknown pointers and records still present when the registry is
 * destroyed. Log collects what the report and release callbacks receive. Some tests bind Log's
 * methods through LuCBFunc1 and LuCBFunc2; one wraps a lambda with LuMakeCallback.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/LuObjectRegistry.h"

namespace {
struct Log {
    std::vector<std::string> reports;
    std::vector<const void*> released;
    void Report(const LuStrA& text) { reports.push_back(text.Str()); }
    // Stores only the record's pointer, so tests can compare the release order.
    void Released(LuObjectRegistry&, const LuObjectRecord& record) { released.push_back(record.pointer); }
    // Throws from inside the report callback to show that a failing report does not stop the
    // registry.
    void Throw(const LuStrA&) { throw std::runtime_error("report failed"); }
};
} // namespace

TEST(LuObjectRegistry, UnregisterChecksKindAndPresence)
{
    Log log;
    LuCBFunc1<Log, void, const LuStrA&> reporter(&log, &Log::Report);
    int a = 0;
    int b = 0;
    {
        LuObjectRegistry registry;
        registry.SetReportCallback(&reporter);
        // The third argument is the value printed later as Create(...) or Call(...), and the
        // fourth is the record size.
        registry.Register(LuObjectRegistry::kObject, &a, 0x1234, 4);
        registry.Register(LuObjectRegistry::kUnspecified, &b, 0x5678, 4);

        // A kind mismatch reports TypeDiffers and returns false, but the record stays registered.
        EXPECT_FALSE(registry.Unregister(LuObjectRegistry::kArray, &a, 0x9abc));
        EXPECT_EQ(registry.Records().size(), 2u);
        EXPECT_TRUE(registry.Unregister(LuObjectRegistry::kObject, &a, 0x9abc));
        // The record for a was already removed, so this reports "Pointer is not found".
        EXPECT_FALSE(registry.Unregister(LuObjectRegistry::kObject, &a, 0xdef0));
        // A record of kind 0 agrees with any kind.
        EXPECT_TRUE(registry.Unregister(LuObjectRegistry::kArray, &b, 1));

        // This record is still present when the registry is destroyed, so it is reported as
        // NotRelease.
        registry.Register(LuObjectRegistry::kArray, &b, 0xbeef, 16);
    }
    const std::string ptrA = LuCodeAddressText(reinterpret_cast<uintptr_t>(&a)).Str();
    const std::string ptrB = LuCodeAddressText(reinterpret_cast<uintptr_t>(&b)).Str();
    ASSERT_EQ(log.reports.size(), 3u);
    EXPECT_EQ(log.reports[0], "TypeDiffers " + ptrA + ":Create(00001234) Delete(00009abc)");
    EXPECT_EQ(log.reports[1], "Pointer is not found Delete(0000def0)");
    EXPECT_EQ(log.reports[2], "NotRelease " + ptrB + ":Call(0000beef)");
}

TEST(LuObjectRegistry, SilentWithoutCallbacksAndRobustToFailingReports)
{
    int a = 0;
    int b = 0;
    Log log;
    {
        LuObjectRegistry registry;
        // With no callbacks set, failures and leftover records produce no output.
        EXPECT_FALSE(registry.Unregister(LuObjectRegistry::kObject, &a, 1));
        registry.Register(LuObjectRegistry::kObject, &a, 1, 4);
    }
    {
        LuObjectRegistry registry;
        LuCBFunc1<Log, void, const LuStrA&> thrower(&log, &Log::Throw);
        registry.SetReportCallback(&thrower);
        // The throwing report does not escape Unregister, which still returns false.
        EXPECT_FALSE(registry.Unregister(LuObjectRegistry::kObject, &a, 1));
        LuCBFunc2<Log, void, LuObjectRegistry&, const LuObjectRecord&> release(&log, &Log::Released);
        registry.SetReleaseCallback(&release);
        registry.Register(LuObjectRegistry::kObject, &a, 1, 4);
        registry.Register(LuObjectRegistry::kObject, &b, 2, 4);
    }
    // A report that throws drops its record, so nothing reached the release callback, and the
    // destructor still went through both records.
    EXPECT_TRUE(log.released.empty());
    EXPECT_EQ(LuCodeAddressText(0xab), "000000ab");
}

TEST(LuObjectRegistry, CallbacksSeeEveryRecord)
{
    int a = 0;
    int b = 0;
    Log log;
    std::vector<int32_t> registeredSizes;
    // The register callback receives each record as it is added.
    auto onRegister = LuMakeCallback<void, LuObjectRegistry&, const LuObjectRecord&>(
        [&registeredSizes](LuObjectRegistry&, const LuObjectRecord& record) { registeredSizes.push_back(record.size); });
    {
        LuObjectRegistry registry;
        registry.SetRegisterCallback(&onRegister);
        LuCBFunc2<Log, void, LuObjectRegistry&, const LuObjectRecord&> release(&log, &Log::Released);
        registry.SetReleaseCallback(&release);
        registry.Register(LuObjectRegistry::kObject, &a, 1, 4);
        registry.Register(LuObjectRegistry::kArray, &b, 2, 40);
    }
    EXPECT_EQ(registeredSizes, (std::vector<int32_t>{4, 40}));
    // Leftover records are released in reverse order of registration: b, then a.
    EXPECT_EQ(log.released, (std::vector<const void*>{&b, &a}));
}
