#pragma once

#include <windows.h>

#include <string>

// The system's own words for an error code or an HRESULT, without the line break it ends them
// with; the code in hex when the system has none.
std::wstring SystemMessage(DWORD error);
