/*
 * Keeps one record per registered object and removes it when the object is unregistered.
 * Mismatches are reported through optional callbacks. Register appends a record and notifies the
 * register callback. Unregister looks for the first record with the same pointer and checks its
 * kind. The destructor drains the remaining records newest first, reporting each as never released
 * and passing it to the release callback.
 */
#include "engine/base/LuObjectRegistry.h"

#include <cinttypes>
#include <exception>

LuStrA LuCodeAddressText(uintptr_t address)
{
    // Pads to at least eight digits, so 0x1a2b becomes "00001a2b"; longer addresses keep all their
    // digits.
    return LuStrA::Formatted("%08" PRIxPTR, address);
}

LuObjectRegistry::~LuObjectRegistry()
{
    // Without either callback, the leftover records simply go away with the vector.
    if (reportCallback_ != nullptr || releaseCallback_ != nullptr) {
        while (!records_.empty()) {
            // The record is copied and popped before any callback runs, so a throwing callback
            // cannot keep it in the list and the loop always ends.
            LuObjectRecord record = records_.back();
            records_.pop_back();
            try {
                if (reportCallback_ != nullptr) {
                    LuStrA text("NotRelease ");
                    text.Append(LuCodeAddressText(reinterpret_cast<uintptr_t>(record.pointer)));
                    text.Append(":Call(").Append(LuCodeAddressText(record.creatorId)).Append(")");
                    reportCallback_->Invoke(text);
                }
                // The record is already out of records_ when the release callback sees it.
                if (releaseCallback_ != nullptr)
                    releaseCallback_->Invoke(*this, record);
            } catch (const std::exception&) {
                // The record is dropped either way; the others are still reported.
            }
        }
    }
}

void LuObjectRegistry::Register(int32_t kind, const void* pointer, uintptr_t creatorId, int32_t size)
{
    records_.push_back(LuObjectRecord{kind, pointer, creatorId, size});
    // The callback gets a reference into records_ that points at the record just added.
    if (registerCallback_ != nullptr)
        registerCallback_->Invoke(*this, records_.back());
}

bool LuObjectRegistry::Unregister(int32_t kind, const void* pointer, uintptr_t deleterId)
{
    // This is a linear search; only the first record with this pointer is examined.
    for (auto it = records_.begin(); it != records_.end(); ++it) {
        if (it->pointer != pointer)
            continue;
        // A record registered as kUnspecified accepts any kind. On a kind mismatch the record
        // stays in place.
        if (it->kind != kUnspecified && it->kind != kind) {
            LuStrA text("TypeDiffers ");
            text.Append(LuCodeAddressText(reinterpret_cast<uintptr_t>(pointer)));
            text.Append(":Create(").Append(LuCodeAddressText(it->creatorId)).Append(")");
            text.Append(" Delete(").Append(LuCodeAddressText(deleterId)).Append(")");
            Report(text);
            return false;
        }
        records_.erase(it);
        return true;
    }
    // Reached for a pointer that was never registered or was already unregistered, such as a
    // second deletion.
    LuStrA text("Pointer is not found Delete(");
    text.Append(LuCodeAddressText(deleterId)).Append(")");
    Report(text);
    return false;
}

void LuObjectRegistry::Report(const LuStrA& text)
{
    if (reportCallback_ == nullptr)
        return;
    try {
        reportCallback_->Invoke(text);
    } catch (const std::exception&) {
        // A failing report must not change what the registry answers.
    }
}

void LuObjectRegistry::SetReportCallback(const LuReportCallback* callback)
{
    // Assigning replaces the previous callback, which is freed.
    reportCallback_ = callback != nullptr ? callback->Clone() : nullptr;
}

void LuObjectRegistry::SetRegisterCallback(const EventCallback* callback)
{
    registerCallback_ = callback != nullptr ? callback->Clone() : nullptr;
}

void LuObjectRegistry::SetReleaseCallback(const EventCallback* callback)
{
    releaseCallback_ = callback != nullptr ? callback->Clone() : nullptr;
}
