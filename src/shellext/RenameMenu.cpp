#include "shellext/RenameMenu.h"

#include <new>
#include <string>
#include <vector>

#include "shellext/Guarded.h"
#include "shellext/MenuIdentity.h"
#include "shellext/RenameWindowStart.h"
#include "shellext/SelectionList.h"
#include "shellext/SelectionPaths.h"
#include "shellext/ServerUsage.h"

namespace {

enum class Verb { Ours, Other };

// Explorer invokes every handler of a menu by verb names such as "delete" and "properties": only
// this item's position (0, which is also a null verb) or its own verb are ours. A caller that
// sets CMIC_MASK_UNICODE gives its verb or position in lpVerbW, or, with lpVerbW null, in lpVerb.
Verb VerbOf(const CMINVOKECOMMANDINFO& invocation)
{
    if (invocation.cbSize >= sizeof(CMINVOKECOMMANDINFOEX) && (invocation.fMask & CMIC_MASK_UNICODE) != 0) {
        const auto& extended = reinterpret_cast<const CMINVOKECOMMANDINFOEX&>(invocation);
        if (extended.lpVerbW != nullptr) {
            if (!IS_INTRESOURCE(extended.lpVerbW)) {
                return _wcsicmp(extended.lpVerbW, renameMenuVerb) == 0 ? Verb::Ours : Verb::Other;
            }
            return LOWORD(reinterpret_cast<UINT_PTR>(extended.lpVerbW)) == 0 ? Verb::Ours : Verb::Other;
        }
    }
    if (!IS_INTRESOURCE(invocation.lpVerb)) {
        return _stricmp(invocation.lpVerb, renameMenuVerbAnsi) == 0 ? Verb::Ours : Verb::Other;
    }
    return LOWORD(reinterpret_cast<UINT_PTR>(invocation.lpVerb)) == 0 ? Verb::Ours : Verb::Other;
}

// A path as the box can show it: control characters would break its lines.
std::wstring Shown(std::wstring path)
{
    for (wchar_t& unit : path) {
        if (unit < L' ') {
            unit = L'?';
        }
    }
    return path;
}

// The one box an invocation shows when it cannot open the window, unless the caller asked for
// no user interface.
void Tell(const CMINVOKECOMMANDINFO& invocation, const std::wstring& problem)
{
    if ((invocation.fMask & CMIC_MASK_FLAG_NO_UI) != 0) {
        return;
    }
    const std::wstring text = L"Nothing was renamed. " + problem;
    // A box whose owner is not a window is never shown: such a caller's box has no owner.
    HWND owner = IsWindow(invocation.hwnd) != FALSE ? invocation.hwnd : nullptr;
    MessageBoxW(owner, text.c_str(), L"Quillmoss Rename", MB_OK | MB_ICONERROR);
}

// Copies `text` into a caller's buffer of `size` units; refuses rather than cut it short.
template <typename Unit>
HRESULT CopyOut(const Unit* text, size_t length, Unit* buffer, UINT size)
{
    if (buffer == nullptr || size <= length) {
        return E_INVALIDARG;
    }
    for (size_t at = 0; at < length; ++at) {
        buffer[at] = text[at];
    }
    buffer[length] = 0;
    return S_OK;
}

} // namespace

RenameMenu::RenameMenu() { ServerUsage::ObjectCreated(); }

RenameMenu::~RenameMenu() { ServerUsage::ObjectDestroyed(); }

STDMETHODIMP RenameMenu::QueryInterface(REFIID interfaceId, void** object)
{
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(interfaceId, IID_IUnknown) || IsEqualIID(interfaceId, IID_IShellExtInit)) {
        *object = static_cast<IShellExtInit*>(this);
    } else if (IsEqualIID(interfaceId, IID_IContextMenu)) {
        *object = static_cast<IContextMenu*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) RenameMenu::AddRef() { return ++references; }

STDMETHODIMP_(ULONG) RenameMenu::Release()
{
    const ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

STDMETHODIMP RenameMenu::Initialize(PCIDLIST_ABSOLUTE, IDataObject* dataObject, HKEY)
{
    return Guarded([&]() -> HRESULT {
        selection.Reset();
        // Without a file list there is nothing to rename: the item is not offered.
        if (!OffersPaths(dataObject)) {
            return E_INVALIDARG;
        }
        selection.Share(dataObject);
        return S_OK;
    });
}

STDMETHODIMP RenameMenu::QueryContextMenu(HMENU menu, UINT position, UINT firstId, UINT lastId, UINT flags)
{
    return Guarded([&]() -> HRESULT {
        // CMF_DEFAULTONLY asks for the default verb alone (a double click): this item is never it.
        if ((flags & CMF_DEFAULTONLY) != 0 || firstId > lastId || !selection) {
            return MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_NULL, 0);
        }
        if (InsertMenuW(menu, position, MF_BYPOSITION | MF_STRING, firstId, renameMenuText) == FALSE) {
            return HRESULT_FROM_WIN32(GetLastError());
        }
        return MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_NULL, 1);
    });
}

STDMETHODIMP RenameMenu::InvokeCommand(CMINVOKECOMMANDINFO* invocation)
{
    if (invocation == nullptr || invocation->cbSize < sizeof(CMINVOKECOMMANDINFO)) {
        return E_INVALIDARG;
    }
    const CMINVOKECOMMANDINFO& call = *invocation;
    if (VerbOf(call) != Verb::Ours) {
        return E_FAIL;
    }
    const HRESULT result = Guarded([&]() { return Invoke(call); });
    if (result == E_OUTOFMEMORY || result == E_UNEXPECTED) {
        Guarded([&]() {
            Tell(call, L"The selection could not be handed to the rename window.");
            return S_OK;
        });
    }
    return result;
}

HRESULT RenameMenu::Invoke(const CMINVOKECOMMANDINFO& invocation)
{
    const std::vector<std::wstring> paths = SelectionPaths(selection.Get());
    if (paths.empty()) {
        Tell(invocation, L"The selection holds no file or folder that Quillmoss can rename.");
        return E_INVALIDARG;
    }
    for (const std::wstring& path : paths) {
        if (!CanHandOn(path)) {
            Tell(invocation, L"The selection names \"" + Shown(path) +
                                 L"\", which is not the full path of a file or folder.");
            return E_INVALIDARG;
        }
    }
    const SelectionList list = WriteSelectionList(paths);
    if (FAILED(list.result)) {
        Tell(invocation, list.problem);
        return list.result;
    }
    const RenameWindowStart start = StartRenameWindow(list.path, invocation.nShow);
    if (FAILED(start.result)) {
        Tell(invocation, start.problem);
    }
    return start.result;
}

STDMETHODIMP RenameMenu::GetCommandString(UINT_PTR command, UINT type, UINT*, CHAR* name, UINT size)
{
    return Guarded([&]() -> HRESULT {
        if (command != 0) {
            return E_INVALIDARG;
        }
        switch (type) {
        case GCS_VALIDATEA:
        case GCS_VALIDATEW:
            return S_OK;
        case GCS_VERBA:
            return CopyOut(renameMenuVerbAnsi, sizeof renameMenuVerbAnsi - 1, name, size);
        case GCS_VERBW:
            return CopyOut(renameMenuVerb, std::size(renameMenuVerb) - 1, reinterpret_cast<wchar_t*>(name), size);
        case GCS_HELPTEXTW:
            return CopyOut(renameMenuHelp, std::size(renameMenuHelp) - 1, reinterpret_cast<wchar_t*>(name), size);
        default:
            return E_NOTIMPL;
        }
    });
}
