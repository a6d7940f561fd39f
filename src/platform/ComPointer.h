#pragma once

#include <unknwn.h>

// Owns one reference to a COM object and releases it when it goes out of scope, so that no
// return path leaks a reference (a leaked reference keeps a library loaded in the host process).
template <typename Interface>
class ComPointer {
public:
    ComPointer() = default;
    ~ComPointer() { Reset(); }

    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;

    Interface* Get() const { return owned; }
    Interface* operator->() const { return owned; }
    explicit operator bool() const { return owned != nullptr; }

    // Takes a new reference to `object`, dropping the one held before.
    void Share(Interface* object)
    {
        if (object != nullptr) {
            object->AddRef();
        }
        Reset();
        owned = object;
    }

    // For calls that hand back a reference through an out parameter: drops the one held first.
    Interface** Receive()
    {
        Reset();
        return &owned;
    }

    void Reset()
    {
        if (owned != nullptr) {
            owned->Release();
            owned = nullptr;
        }
    }

private:
    Interface* owned = nullptr;
};
