#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rename/SourceOrder.h"
#include "tests/rename/RenameFixture.h"

namespace {

TEST(ContentsFirstOrder, WhatAFolderHoldsGoesBeforeItAndEverythingElseStaysAsGiven)
{
    const struct {
        const char* shape;
        std::vector<std::wstring> sources;
        // Empty: the order as given.
        std::vector<std::size_t> order;
    } cases[] = {
        {"no folder before its contents", {L"C:\\D\\x", L"C:\\D", L"C:\\f"}, {}},
        {"a folder before a file it holds", {L"C:\\D", L"C:\\D\\x", L"C:\\f"}, {1, 0, 2}},
        // "dir /s": a folder, its subfolder and their files; the deepest goes first.
        {"a tree as dir /s lists it",
         {L"C:\\D", L"C:\\D\\E", L"C:\\D\\E\\y", L"C:\\D\\x", L"C:\\f"},
         {2, 1, 3, 0, 4}},
        // Paths come in one spelling: "d" and "D" are two folders where the file system keeps
        // them apart; only the drive letter may differ in case.
        {"a folder of another case", {L"C:\\d", L"C:\\D\\X"}, {}},
        {"a drive letter of another case", {L"c:\\D", L"C:\\D\\X"}, {1, 0}},
        // A name that only starts like the folder's is not inside it.
        {"a sibling with a longer name", {L"C:\\D", L"C:\\D2\\x", L"C:\\D x"}, {}},
        // The first listing of a path is the one that moves; the second comes after it.
        {"a folder listed twice, its file last", {L"C:\\D", L"C:\\D", L"C:\\D\\x"}, {2, 0, 1}},
        {"a file listed twice around its folder", {L"C:\\D\\x", L"C:\\D", L"C:\\D\\x"}, {0, 2, 1}},
        {"sources between a folder and its file keep their places",
         {L"C:\\D", L"C:\\a", L"C:\\D\\x", L"C:\\b"},
         {1, 2, 0, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContentsFirstOrder(c.sources), c.order) << c.shape;
    }
}

using SourceOrderTest = RenameFixture;

TEST_F(SourceOrderTest, AFolderGivenInAnotherCaseHoldsWhatItsStoredNameStartsWith)
{
    // The paths inside come with the folder as it is stored, the folder with its name as typed.
    const std::wstring inside = Make(L"Photos\\x.txt");
    EXPECT_EQ(ContentsFirstOrder({At(L"PHOTOS"), inside}), (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(ContentsFirstOrder({At(L"photos"), inside, At(L"Other")}), (std::vector<std::size_t>{1, 0, 2}));
}

} // namespace
