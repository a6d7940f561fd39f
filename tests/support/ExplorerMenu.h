#pragma once

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "platform/CoTaskMemory.h"
#include "platform/ComPointer.h"
#include "platform/MenuHandle.h"

// How InvokeCommand names the command: by its verb, in a CMINVOKECOMMANDINFOEX that carries it
// in UTF-16 (CMIC_MASK_UNICODE, with the ANSI spelling beside it, as Explorer fills both) or in
// ANSI alone; or by the item's offset from the first id the handler was given.
enum class InvokeBy { UnicodeVerb, AnsiVerb, Offset };

struct MenuCommand {
    InvokeBy by = InvokeBy::Offset;
    std::wstring verb;
    UINT offset = 0;
    // CMIC_MASK_* flags beyond the one InvokeBy sets, such as CMIC_MASK_FLAG_NO_UI.
    DWORD flags = 0;
};

// Does by hand what Explorer does with the rename menu's handler when a person right-clicks a
// selection of files and folders and chooses the item (Wine's own menus never load a handler):
// asks the folder's shell folder for the selection's data object, creates the handler, hands it
// the selection, lets it fill a popup menu and invokes the command. Each step returns the HRESULT
// of the call that failed, or the handler's own. Whatever it holds is released on Release() or
// when it goes out of scope.
class ExplorerMenu {
public:
    // The selection `paths` (files and folders of one folder, in that order), as the folder's view
    // hands it over: IShellFolder::GetUIObjectOf of the folder's shell folder for the items.
    HRESULT Select(const std::vector<std::wstring>& paths);
    // A data object of the caller's own instead, for no folder.
    void Select(IDataObject* selection);
    IDataObject* Selection() const { return selection.Get(); }

    // The paths in the selection's file list (CF_HDROP) as DragQueryFileW reads them, in the list's
    // order: the order the handler receives. Empty when there is no such list.
    std::vector<std::wstring> DroppedPaths() const;

    // The handler, as the registered class (CoCreateInstance) or from a class object of a library
    // the caller loaded itself.
    HRESULT Create();
    HRESULT Create(IClassFactory* factory);
    IContextMenu* Handler() const { return handler.Get(); }

    // IShellExtInit::Initialize with the folder and the selection.
    HRESULT Initialize();

    // QueryContextMenu on a new popup menu that holds `ownItems` first (the host's own commands,
    // ids 1, 2, ...): the handler's items go in at `position`, with ids from `firstId` to `lastId`.
    HRESULT Query(UINT position, UINT firstId, UINT lastId, UINT flags,
                  const std::vector<std::wstring>& ownItems = {});
    int ItemCount() const;
    // The text (GetMenuStringW) and the id of the menu's item at `position`.
    std::wstring ItemText(UINT position) const;
    UINT ItemId(UINT position) const;

    HRESULT Invoke(const MenuCommand& command);

    // Drops the handler, the selection, the folder and the menu.
    void Release();

private:
    CoTaskMemory<PIDLIST_ABSOLUTE> folder;
    // The folder's path, handed to InvokeCommand as the current folder Explorer shows.
    std::wstring folderPath;
    ComPointer<IDataObject> selection;
    ComPointer<IContextMenu> handler;
    MenuHandle menu;
};
