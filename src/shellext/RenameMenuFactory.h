#pragma once

#include <windows.h>
#include <objbase.h>

#include <atomic>

// The class object the host asks DllGetClassObject for: it makes rename menus.
class RenameMenuFactory final : public IClassFactory {
public:
    RenameMenuFactory();
    ~RenameMenuFactory();

    RenameMenuFactory(const RenameMenuFactory&) = delete;
    RenameMenuFactory& operator=(const RenameMenuFactory&) = delete;

    STDMETHODIMP QueryInterface(REFIID interfaceId, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID interfaceId, void** object) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    std::atomic<ULONG> references{1};
};
