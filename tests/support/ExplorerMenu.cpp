#include "support/ExplorerMenu.h"

#include <shellapi.h>

#include "platform/StorageMedium.h"
#include "shellext/MenuIdentity.h"

namespace {

std::wstring FolderOfPath(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) {
        return {};
    }
    // A drive's root keeps its backslash: "C:" alone is the drive's current folder.
    return slash > 0 && path[slash - 1] == L':' ? path.substr(0, slash + 1) : path.substr(0, slash);
}

bool SameText(const std::wstring& first, const std::wstring& second)
{
    return CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                                static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

std::string AnsiOf(const std::wstring& text)
{
    if (text.empty()) {
        return {};
    }
    const int size =
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), ansi.data(), size, nullptr, nullptr);
    return ansi;
}

} // namespace

HRESULT ExplorerMenu::Select(const std::vector<std::wstring>& paths)
{
    selection.Reset();
    folder.Reset();
    folderPath.clear();
    if (paths.empty()) {
        return E_INVALIDARG;
    }
    const std::wstring parent = FolderOfPath(paths.front());
    for (const std::wstring& path : paths) {
        if (parent.empty() || !SameText(FolderOfPath(path), parent)) {
            return E_INVALIDARG;
        }
    }
    HRESULT result = SHParseDisplayName(parent.c_str(), nullptr, folder.Receive(), 0, nullptr);
    if (FAILED(result)) {
        return result;
    }
    ComPointer<IShellFolder> shellFolder;
    result = SHBindToObject(nullptr, folder.Get(), nullptr, IID_IShellFolder,
                            reinterpret_cast<void**>(shellFolder.Receive()));
    if (FAILED(result)) {
        return result;
    }
    std::vector<CoTaskMemory<PIDLIST_RELATIVE>> children(paths.size());
    std::vector<PCUITEMID_CHILD> items;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::wstring name = paths[i].substr(parent.size() + (parent.back() == L'\\' ? 0 : 1));
        result = shellFolder->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, children[i].Receive(), nullptr);
        if (FAILED(result)) {
            return result;
        }
        items.push_back(static_cast<PCUITEMID_CHILD>(children[i].Get()));
    }
    result = shellFolder->GetUIObjectOf(nullptr, static_cast<UINT>(items.size()), items.data(), IID_IDataObject,
                                        nullptr, reinterpret_cast<void**>(selection.Receive()));
    if (SUCCEEDED(result)) {
        folderPath = parent;
    }
    return result;
}

void ExplorerMenu::Select(IDataObject* ownSelection)
{
    folder.Reset();
    folderPath.clear();
    selection.Share(ownSelection);
}

std::vector<std::wstring> ExplorerMenu::DroppedPaths() const
{
    std::vector<std::wstring> paths;
    if (!selection) {
        return paths;
    }
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    StorageMedium medium;
    if (FAILED(medium.GetFrom(selection.Get(), &format)) || medium.Get().tymed != TYMED_HGLOBAL) {
        return paths;
    }
    const auto drop = static_cast<HDROP>(medium.Get().hGlobal);
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(path);
    }
    return paths;
}

HRESULT ExplorerMenu::Create()
{
    return CoCreateInstance(renameMenuClass, nullptr, CLSCTX_INPROC_SERVER, IID_IContextMenu,
                            reinterpret_cast<void**>(handler.Receive()));
}

HRESULT ExplorerMenu::Create(IClassFactory* factory)
{
    return factory->CreateInstance(nullptr, IID_IContextMenu, reinterpret_cast<void**>(handler.Receive()));
}

HRESULT ExplorerMenu::Initialize()
{
    if (!handler) {
        return E_UNEXPECTED;
    }
    ComPointer<IShellExtInit> init;
    const HRESULT result = handler->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(init.Receive()));
    if (FAILED(result)) {
        return result;
    }
    return init->Initialize(folder.Get(), selection.Get(), nullptr);
}

HRESULT ExplorerMenu::Query(UINT position, UINT firstId, UINT lastId, UINT flags,
                            const std::vector<std::wstring>& ownItems)
{
    if (!handler) {
        return E_UNEXPECTED;
    }
    menu.Reset(CreatePopupMenu());
    if (menu.Get() == nullptr) {
        return HRESULT_FROM_WIN32(GetLastError());
    }
    UINT id = 1;
    for (const std::wstring& item : ownItems) {
        if (AppendMenuW(menu.Get(), MF_STRING, id++, item.c_str()) == FALSE) {
            return HRESULT_FROM_WIN32(GetLastError());
        }
    }
    return handler->QueryContextMenu(menu.Get(), position, firstId, lastId, flags);
}

int ExplorerMenu::ItemCount() const
{
    return menu.Get() == nullptr ? 0 : GetMenuItemCount(menu.Get());
}

std::wstring ExplorerMenu::ItemText(UINT position) const
{
    if (menu.Get() == nullptr) {
        return {};
    }
    const int length = GetMenuStringW(menu.Get(), position, nullptr, 0, MF_BYPOSITION);
    if (length <= 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetMenuStringW(menu.Get(), position, text.data(), static_cast<int>(text.size()), MF_BYPOSITION)));
    return text;
}

UINT ExplorerMenu::ItemId(UINT position) const
{
    return menu.Get() == nullptr ? static_cast<UINT>(-1) : GetMenuItemID(menu.Get(), static_cast<int>(position));
}

HRESULT ExplorerMenu::Invoke(const MenuCommand& command)
{
    if (!handler) {
        return E_UNEXPECTED;
    }
    const std::string ansiVerb = AnsiOf(command.verb);
    const std::string ansiFolder = AnsiOf(folderPath);
    CMINVOKECOMMANDINFOEX invocation{};
    invocation.cbSize = sizeof invocation;
    invocation.fMask = command.flags;
    invocation.nShow = SW_SHOWNORMAL;
    invocation.lpDirectory = folderPath.empty() ? nullptr : ansiFolder.c_str();
    switch (command.by) {
    case InvokeBy::UnicodeVerb:
        invocation.fMask |= CMIC_MASK_UNICODE;
        invocation.lpVerb = ansiVerb.c_str();
        invocation.lpVerbW = command.verb.c_str();
        invocation.lpDirectoryW = folderPath.empty() ? nullptr : folderPath.c_str();
        break;
    case InvokeBy::AnsiVerb:
        invocation.lpVerb = ansiVerb.c_str();
        break;
    case InvokeBy::Offset:
        invocation.fMask |= CMIC_MASK_UNICODE;
        invocation.lpVerb = MAKEINTRESOURCEA(command.offset);
        invocation.lpVerbW = MAKEINTRESOURCEW(command.offset);
        invocation.lpDirectoryW = folderPath.empty() ? nullptr : folderPath.c_str();
        break;
    }
    return handler->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&invocation));
}

void ExplorerMenu::Release()
{
    handler.Reset();
    selection.Reset();
    folder.Reset();
    folderPath.clear();
    menu.Reset();
}
