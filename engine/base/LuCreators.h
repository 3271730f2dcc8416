// Engine foundation: the creator and destroyer functions through which the application makes
// and frees its units, menus and engine objects, each recorded in the object registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <utility>

#include "engine/base/LuObjectRegistry.h"

// The registry the creators record into; null: objects are made and freed without records.
void LuSetCreatorRegistry(LuObjectRegistry* registry);
LuObjectRegistry* LuCreatorRegistry();

namespace lu_creators_detail {
// The caller's code address when reports are on (it names the object in reports), else 0.
uintptr_t CallerId(const void* returnAddress);
void ReportFailure(const char* what, uintptr_t callerId);
bool MayDestroy(int32_t kind, const void* pointer, uintptr_t callerId);
void Record(int32_t kind, const void* pointer, uintptr_t callerId, size_t size);
}  // namespace lu_creators_detail

// Makes one object; null (with the report "CreateErr Call(...)") when allocation or
// construction fails.
template <class T, class... Args>
[[gnu::noinline]] T* LuCreate(Args&&... args)
{
    namespace d = lu_creators_detail;
    const uintptr_t id = d::CallerId(__builtin_return_address(0));
    T* object = nullptr;
    try {
        object = new T(std::forward<Args>(args)...);
    } catch (const std::exception&) {
        d::ReportFailure("CreateErr", id);
        return nullptr;
    }
    d::Record(LuObjectRegistry::kObject, object, id, sizeof(T));
    return object;
}

// Frees an object made by LuCreate and clears the pointer; when the registry does not know the
// pointer (freed twice) or knows it as an array, nothing is freed and the pointer is kept.
template <class T>
[[gnu::noinline]] void LuDestroy(T*& object)
{
    namespace d = lu_creators_detail;
    if (object == nullptr)
        return;
    const uintptr_t id = d::CallerId(__builtin_return_address(0));
    if (!d::MayDestroy(LuObjectRegistry::kObject, object, id))
        return;
    delete object;
    object = nullptr;
}

// Makes a zero-filled array of count elements (int32 arrays, byte buffers); null with the report
// "AllocErr Call(...)" on failure.
template <class T>
[[gnu::noinline]] T* LuCreateArray(size_t count)
{
    namespace d = lu_creators_detail;
    const uintptr_t id = d::CallerId(__builtin_return_address(0));
    T* array = new (std::nothrow) T[count]();
    if (array == nullptr) {
        d::ReportFailure("AllocErr", id);
        return nullptr;
    }
    d::Record(LuObjectRegistry::kArray, array, id, sizeof(T) * count);
    return array;
}

template <class T>
[[gnu::noinline]] void LuDestroyArray(T*& array)
{
    namespace d = lu_creators_detail;
    if (array == nullptr)
        return;
    const uintptr_t id = d::CallerId(__builtin_return_address(0));
    if (!d::MayDestroy(LuObjectRegistry::kArray, array, id))
        return;
    delete[] array;
    array = nullptr;
}
