#pragma once

#include <windows.h>

#include <string>

// The machine-wide keys that make Explorer offer the rename menu on files and on folders, under
// HKLM\Software\Classes:
//   CLSID\{class}                                  (default) the menu's name; CreatedKeys, the keys
//                                                  above the handlers that were not there before
//   CLSID\{class}\InprocServer32                   (default) the library's path, ThreadingModel Apartment
//   *\shellex\ContextMenuHandlers\<handler>        (default) {class}
//   Directory\shellex\ContextMenuHandlers\<handler> (default) {class}
// Registering again rewrites the same values. If a key cannot be written, what was written is
// taken away again and the error comes back.
HRESULT RegisterRenameMenu(const std::wstring& libraryPath);

// Removes exactly those keys, and the keys above the handlers that registering created, when
// nothing else has moved into them. A class registered for another copy of the library that still exists is that copy's and
// stays; nothing registered is not an error.
HRESULT UnregisterRenameMenu(const std::wstring& libraryPath);
