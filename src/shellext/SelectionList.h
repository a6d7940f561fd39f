#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The list file through which the menu hands a selection to the rename window: a command line
// cannot hold ten thousand paths. It lies in the user's temporary folder and holds one path a
// line, UTF-16 with a byte-order mark (every name Windows allows can be written so); the window
// deletes it once it has read it.
struct SelectionList {
    HRESULT result = E_FAIL;
    std::wstring path;
    // Why the list could not be written, for the person: empty on success.
    std::wstring problem;
};

SelectionList WriteSelectionList(const std::vector<std::wstring>& paths);
