#pragma once

#include <windows.h>

// Owns a menu made with CreateMenu or CreatePopupMenu (and every item and submenu in it) and
// destroys it when it goes out of scope.
class MenuHandle {
public:
    MenuHandle() = default;
    explicit MenuHandle(HMENU menu) : owned(menu) {}
    ~MenuHandle() { Reset(); }

    MenuHandle(const MenuHandle&) = delete;
    MenuHandle& operator=(const MenuHandle&) = delete;

    HMENU Get() const { return owned; }

    void Reset(HMENU menu = nullptr)
    {
        if (owned != nullptr) {
            DestroyMenu(owned);
        }
        owned = menu;
    }

private:
    HMENU owned = nullptr;
};
