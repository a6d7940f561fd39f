#pragma once

#include <windows.h>

// What Explorer and the registry know the rename menu by. On 64-bit Windows the 32-bit and the
// 64-bit registrations share HKCR\*\shellex, so each architecture has a class and a handler name
// of its own: removing one package never takes the other's menu away.
#if defined(_WIN64)
inline constexpr CLSID renameMenuClass = {
    0x0543d068, 0xee2c, 0x4787, {0x96, 0x7b, 0xdf, 0x2f, 0xed, 0x8a, 0x9f, 0x29}};
inline constexpr wchar_t renameMenuClassText[] = L"{0543D068-EE2C-4787-967B-DF2FED8A9F29}";
inline constexpr wchar_t renameMenuHandlerName[] = L"Quillmoss";
#else
inline constexpr CLSID renameMenuClass = {
    0x0351fec7, 0xbf79, 0x411b, {0xab, 0x4d, 0x26, 0xa2, 0x56, 0xf1, 0x98, 0x5a}};
inline constexpr wchar_t renameMenuClassText[] = L"{0351FEC7-BF79-411B-AB4D-26A256F1985A}";
inline constexpr wchar_t renameMenuHandlerName[] = L"Quillmoss (x86)";
#endif

// The menu's one item, and the verb a caller may invoke it by instead of its position.
inline constexpr wchar_t renameMenuText[] = L"Rename to A, B, C\u2026";
inline constexpr wchar_t renameMenuVerb[] = L"QuillmossRename";
inline constexpr char renameMenuVerbAnsi[] = "QuillmossRename";
inline constexpr wchar_t renameMenuHelp[] =
    L"Shows how the selected files and folders would be renamed to A, B, C\u2026, and renames them when "
    L"you press Rename.";

// The window program the item starts, from the library's own folder.
inline constexpr wchar_t renameWindowProgram[] = L"QuillmossRenameW.exe";

// The prefix of the list files the item writes into the user's temporary folder (prefix, four hex
// digits, ".tmp", as the system names temporary files): the window deletes only such a list.
inline constexpr wchar_t menuListPrefix[] = L"qml";
