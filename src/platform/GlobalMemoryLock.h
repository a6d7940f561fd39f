#pragma once

#include <windows.h>

// Locks a global memory block for the scope that reads it.
class GlobalMemoryLock {
public:
    explicit GlobalMemoryLock(HGLOBAL locked) : block(locked), data(GlobalLock(locked)) {}
    ~GlobalMemoryLock()
    {
        if (data != nullptr) {
            GlobalUnlock(block);
        }
    }

    GlobalMemoryLock(const GlobalMemoryLock&) = delete;
    GlobalMemoryLock& operator=(const GlobalMemoryLock&) = delete;

    const void* Data() const { return data; }
    SIZE_T Size() const { return data != nullptr ? GlobalSize(block) : 0; }

private:
    HGLOBAL block;
    void* data;
};
