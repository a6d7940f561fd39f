#pragma once

#include <windows.h>

#include <new>

// Makes an object of the library and hands the caller the interface asked for. The caller's
// reference comes from QueryInterface; the one the object is born with is dropped, which also
// deletes the object when the interface is not one of its own.
template <typename Object>
HRESULT NewComObject(REFIID interfaceId, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    auto* made = new (std::nothrow) Object();
    if (made == nullptr) {
        return E_OUTOFMEMORY;
    }
    const HRESULT result = made->QueryInterface(interfaceId, object);
    made->Release();
    return result;
}
