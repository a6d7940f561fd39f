#pragma once

#include <objidl.h>

#include <string>
#include <vector>

// Whether a data object offers a file list (CF_HDROP) at all; asks for no data.
bool OffersPaths(IDataObject* selection);

// The paths of the files and folders in the data object's file list, in its order (the order
// Explorer gives the selection). Reads only the list in memory: no file of it is touched. Empty
// when the object has no list, or the list holds no path or is malformed.
std::vector<std::wstring> SelectionPaths(IDataObject* selection);

// Whether a path of the list can be handed to the window as one line of its list: a full path
// (a drive's or a share's) without control characters. A line break inside a name, or a relative
// path, would make the window read other files than the ones selected.
bool CanHandOn(const std::wstring& path);
