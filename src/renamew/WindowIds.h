#pragma once

// The controls of the rename window and of its history, by id: the window's own layout code and
// whoever drives the window from another process (tests, the demo) name them the same way.
inline constexpr int summaryId = 1001;
inline constexpr int rowsId = 1002;
inline constexpr int progressId = 1003;
inline constexpr int statusId = 1004;
inline constexpr int undoId = 1005;
inline constexpr int historyId = 1006;
// The Rename and Close buttons are IDOK and IDCANCEL, so Enter and Esc reach them.

inline constexpr int historyRowsId = 1101;
inline constexpr int historyUndoId = 1102;
inline constexpr int historyRecoverId = 1103;

inline constexpr wchar_t renameWindowClass[] = L"QuillmossRenameW";
inline constexpr wchar_t historyWindowClass[] = L"QuillmossRenameWHistory";
