#pragma once

#include <windows.h>
#include <winternl.h>

// Not in the SDK's user-mode headers; exported by ntdll since Windows NT. With a file name that
// holds no wildcard it looks up that one entry of the folder.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PIO_APC_ROUTINE apcRoutine, PVOID apcContext,
                                               PIO_STATUS_BLOCK ioStatus, PVOID information, ULONG length,
                                               FILE_INFORMATION_CLASS informationClass, BOOLEAN returnSingleEntry,
                                               PUNICODE_STRING fileName, BOOLEAN restartScan);
