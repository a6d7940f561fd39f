#pragma once

#include <windows.h>

// Owns one open registry key and closes it when it goes out of scope.
class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { Reset(); }

    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    HKEY Get() const { return owned; }
    bool IsOpen() const { return owned != nullptr; }

    // For calls that hand back a key through an out parameter: closes the one held first.
    HKEY* Receive()
    {
        Reset();
        return &owned;
    }

    void Reset()
    {
        if (owned != nullptr) {
            RegCloseKey(owned);
            owned = nullptr;
        }
    }

private:
    HKEY owned = nullptr;
};
