#pragma once

#include <objidl.h>
#include <ole2.h>

// Owns the storage medium a data object hands out (IDataObject::GetData) and gives it back to
// its provider when it goes out of scope.
class StorageMedium {
public:
    StorageMedium() = default;
    ~StorageMedium() { Reset(); }

    StorageMedium(const StorageMedium&) = delete;
    StorageMedium& operator=(const StorageMedium&) = delete;

    const STGMEDIUM& Get() const { return medium; }

    STGMEDIUM* Receive()
    {
        Reset();
        return &medium;
    }

    void Reset()
    {
        if (medium.tymed != TYMED_NULL) {
            ReleaseStgMedium(&medium);
        }
        medium = STGMEDIUM{};
    }

private:
    STGMEDIUM medium{};
};
