#pragma once

#include <objbase.h>

// Owns memory that COM or the shell allocated for the caller with CoTaskMemAlloc (an item id
// list, a string) and frees it when it goes out of scope. `Pointer` is its pointer type, such as
// PIDLIST_ABSOLUTE.
template <typename Pointer>
class CoTaskMemory {
public:
    CoTaskMemory() = default;
    ~CoTaskMemory() { Reset(); }

    CoTaskMemory(const CoTaskMemory&) = delete;
    CoTaskMemory& operator=(const CoTaskMemory&) = delete;
    CoTaskMemory(CoTaskMemory&& other) noexcept : owned(other.owned) { other.owned = nullptr; }
    CoTaskMemory& operator=(CoTaskMemory&& other) noexcept
    {
        if (this != &other) {
            Reset();
            owned = other.owned;
            other.owned = nullptr;
        }
        return *this;
    }

    Pointer Get() const { return owned; }

    // For calls that hand back memory through an out parameter: frees what was held first.
    Pointer* Receive()
    {
        Reset();
        return &owned;
    }

    void Reset()
    {
        if (owned != nullptr) {
            CoTaskMemFree(owned);
            owned = nullptr;
        }
    }

private:
    Pointer owned = nullptr;
};
