#pragma once

#include <windows.h>

#include <new>

// Runs a COM method's work so that no exception crosses into the host: what the work did not
// foresee becomes an HRESULT.
template <typename Work>
HRESULT Guarded(Work work) noexcept
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
