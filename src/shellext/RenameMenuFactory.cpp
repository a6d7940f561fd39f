#include "shellext/RenameMenuFactory.h"

#include "shellext/NewComObject.h"
#include "shellext/RenameMenu.h"
#include "shellext/ServerUsage.h"

RenameMenuFactory::RenameMenuFactory() { ServerUsage::ObjectCreated(); }

RenameMenuFactory::~RenameMenuFactory() { ServerUsage::ObjectDestroyed(); }

STDMETHODIMP RenameMenuFactory::QueryInterface(REFIID interfaceId, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(interfaceId, IID_IUnknown) || IsEqualIID(interfaceId, IID_IClassFactory)) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) RenameMenuFactory::AddRef() { return ++references; }

STDMETHODIMP_(ULONG) RenameMenuFactory::Release()
{
    const ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

STDMETHODIMP RenameMenuFactory::CreateInstance(IUnknown* outer, REFIID interfaceId, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (outer != nullptr) {
        return CLASS_E_NOAGGREGATION;
    }
    return NewComObject<RenameMenu>(interfaceId, object);
}

STDMETHODIMP RenameMenuFactory::LockServer(BOOL lock)
{
    ServerUsage::Lock(lock != FALSE);
    return S_OK;
}
