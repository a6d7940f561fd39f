#pragma once

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>

#include "platform/ComPointer.h"

// The context-menu handler Explorer creates for a selection of files and folders: it adds one
// item and, invoked, hands the selection to the rename window and returns at once. It runs in
// Explorer's process, so it is small and defensive: no exception leaves a method, nothing slow
// happens before the menu shows, and no file of the selection is opened.
class RenameMenu final : public IShellExtInit, public IContextMenu {
public:
    RenameMenu();
    ~RenameMenu();

    RenameMenu(const RenameMenu&) = delete;
    RenameMenu& operator=(const RenameMenu&) = delete;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID interfaceId, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IShellExtInit: keeps the selection's data object; its paths are read only when invoked.
    STDMETHODIMP Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* selection, HKEY fileType) override;

    // IContextMenu
    STDMETHODIMP QueryContextMenu(HMENU menu, UINT position, UINT firstId, UINT lastId, UINT flags) override;
    STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* invocation) override;
    STDMETHODIMP GetCommandString(UINT_PTR command, UINT type, UINT* reserved, CHAR* name, UINT size) override;

private:
    HRESULT Invoke(const CMINVOKECOMMANDINFO& invocation);

    std::atomic<ULONG> references{1};
    ComPointer<IDataObject> selection;
};
