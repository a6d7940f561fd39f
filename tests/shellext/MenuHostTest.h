#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/ComPointer.h"
#include "support/ExplorerMenu.h"
#include "tests/rename/RenameFixture.h"
#include "tests/shellext/OneFormatSelection.h"

// The caption of every box the menu shows.
inline constexpr wchar_t boxCaption[] = L"Quillmoss Rename";

// How a window's rows are checked against the selection: every row, or the count its summary
// gives and a spread of rows (reading ten thousand rows from another process takes long).
enum class RowCheck { Every, Spread };

// A scratch folder of real files whose selection the test hands to the rename menu, as Explorer
// would, in this process (see MenuHost.h).
class MenuHostTest : public RenameFixture {
protected:
    void SetUp() override;

    // Selects `paths`, creates the registered handler, initialises it and lets it fill a menu, as
    // Explorer does before the person chooses; a failed step fails the test.
    static void Prepare(ExplorerMenu& menu, const std::vector<std::wstring>& paths);

    // Selects `selection` for `menu`, a data object of the test's own that offers `format` with
    // `bytes`, as a host other than Explorer hands over its own, and creates the registered
    // handler; `owner` keeps the object. Its GetData answers `answer`. The object, to read its
    // references.
    static OneFormatSelection* SelectOwn(ExplorerMenu& menu, CLIPFORMAT format, std::string bytes,
                                         ComPointer<IDataObject>& owner, HRESULT answer = S_OK);

    // Runs `command` on the prepared menu of `paths` and checks what the person then sees: the
    // rename window of a new process started from the library's folder, whose rows are the
    // selection in the order the data object gives it; the list file made in the temporary
    // folder and gone once the window read it. Closes the window and checks that nothing moved.
    void ExpectWindowOfSelection(const std::vector<std::wstring>& paths, const MenuCommand& command,
                                 RowCheck check = RowCheck::Every);

    // Runs `choose`, which has the item chosen and starts `processes` processes, the window's among
    // them, and checks what the person then sees as above; the window's rows are `order`.
    void ExpectWindowAfter(const std::function<void()>& choose, const std::vector<std::wstring>& order,
                           RowCheck check, DWORD processes);

    // The user's temporary folder, with its trailing backslash.
    static std::wstring TemporaryFolder();
    // The menu's list files (qml*.tmp) in `folder`.
    static std::vector<std::wstring> ListFilesIn(const std::wstring& folder);
    static bool IsListFile(const std::wstring& name);
};
