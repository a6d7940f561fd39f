#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/UniqueHandle.h"
#include "support/TestProcess.h"

// The test program as the rename menu's host, for the whole run: its main thread is a
// single-threaded apartment, as Explorer's are; it lies in a job, so that every process it and
// the library start is counted; and the build's Quillmoss.dll is registered with the system's own
// regsvr32 before the first test and unregistered after the last.
class MenuHost : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    // The library the build made: bin\Quillmoss.dll beside the test program.
    static std::wstring LibraryPath();

    // The library's DllCanUnloadNow, called as COM calls it; E_UNEXPECTED when the library is not
    // loaded.
    static HRESULT LibraryCanUnloadNow();

    // How many processes this program and the processes it started have started so far.
    static DWORD ProcessesStarted();

private:
    static ProcessRun Regsvr32(const std::wstring& options);

    static inline UniqueHandle job;
    bool apartment = false;
};
