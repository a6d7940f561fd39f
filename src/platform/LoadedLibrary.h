#pragma once

#include <windows.h>

// Owns one load of a library (LoadLibraryW) and frees it when it goes out of scope: the library
// leaves the process when its last load is freed.
class LoadedLibrary {
public:
    LoadedLibrary() = default;
    explicit LoadedLibrary(HMODULE module) : owned(module) {}
    ~LoadedLibrary() { Reset(); }

    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    HMODULE Get() const { return owned; }

    void Reset(HMODULE module = nullptr)
    {
        if (owned != nullptr) {
            FreeLibrary(owned);
        }
        owned = module;
    }

private:
    HMODULE owned = nullptr;
};
