#pragma once

#include <string>

// The full path of the library's own file, as the host loaded it; empty if the system cannot say.
std::wstring ThisLibraryPath();

// The folder of that file, with its trailing backslash: where the programs it starts lie.
std::wstring ThisLibraryFolder();
