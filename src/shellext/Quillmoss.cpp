// Quillmoss.dll, the product library: a COM in-process server whose one class puts "Rename to
// A, B, C…" into Explorer's menu for files and folders (see RenameMenu.h).
#include <windows.h>

#include "shellext/Guarded.h"
#include "shellext/MenuIdentity.h"
#include "shellext/MenuRegistration.h"
#include "shellext/NewComObject.h"
#include "shellext/RenameMenuFactory.h"
#include "shellext/ServerUsage.h"
#include "shellext/ThisLibrary.h"

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID interfaceId, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!IsEqualCLSID(classId, renameMenuClass)) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return NewComObject<RenameMenuFactory>(interfaceId, object);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return ServerUsage::InUse() ? S_FALSE : S_OK; }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer()
{
    return Guarded([] { return RegisterRenameMenu(ThisLibraryPath()); });
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    return Guarded([] { return UnregisterRenameMenu(ThisLibraryPath()); });
}
