#pragma once

#include <windows.h>

// Owns one GDI object (a font, a brush) and deletes it when it goes out of scope; `Object` is its
// handle type, such as HFONT.
template <typename Object>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(Object object) : owned(object) {}
    ~GdiObject() { Reset(); }

    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    Object Get() const { return owned; }

    void Reset(Object object = nullptr)
    {
        if (owned != nullptr) {
            DeleteObject(owned);
        }
        owned = object;
    }

private:
    Object owned = nullptr;
};
