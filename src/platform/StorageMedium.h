#pragma once

#include <objidl.h>
#include <ole2.h>

// Owns the storage medium a data object hands out (IDataObject::GetData) and gives it back to
// its provider when it goes out of scope. The medium becomes ours only when GetData succeeds:
// a data object that fills it and then fails still owns what it filled in, and releasing that
// would free a block twice in the host's process.
class StorageMedium {
public:
    StorageMedium() = default;
    ~StorageMedium() { Reset(); }

    StorageMedium(const StorageMedium&) = delete;
    StorageMedium& operator=(const StorageMedium&) = delete;

    const STGMEDIUM& Get() const { return medium; }

    HRESULT GetFrom(IDataObject* source, FORMATETC* format)
    {
        Reset();
        STGMEDIUM received{};
        const HRESULT result = source->GetData(format, &received);
        if (SUCCEEDED(result)) {
            medium = received;
        }
        return result;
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
