/*
 * Acquires one folder through two lock objects for each pairing of shared and sole use, and checks
 * whether the second gets it and which message a refusal gives.
 */
#include "server/data_folder_lock.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

using server::DataFolderLock;
using server::FolderUse;

// A deployment's processes share a folder; a service with its database in the
// folder has it alone, whichever came first.
TEST(DataFolderLock, SharedUsesMixOnlyWithEachOther) {
    struct Case {
        FolderUse first;
        FolderUse second;
        bool secondGetsIt;
        const char* refusal;
    };
    // The wording depends on both sides: only a shared request meeting a sole holder is told of a
    // service with its own database.
    const Case cases[] = {
        {FolderUse::Shared, FolderUse::Shared, true, ""},
        {FolderUse::Shared, FolderUse::Alone, false, " is in use by another service"},
        {FolderUse::Alone, FolderUse::Shared, false,
         " is in use by a service with its own database"},
        {FolderUse::Alone, FolderUse::Alone, false, " is in use by another service"},
    };
    for (const auto& c : cases) {
        // Declared before the locks, so both are destroyed before the folder is.
        testing_support::TempDir dir;
        DataFolderLock first;
        DataFolderLock second;
        std::string error;
        ASSERT_TRUE(first.Acquire(dir.Path(), c.first, &error)) << error;
        EXPECT_EQ(second.Acquire(dir.Path(), c.second, &error), c.secondGetsIt);
        // A granted lock must leave the error text empty; a refusal starts with the folder's path.
        EXPECT_EQ(error, c.secondGetsIt ? "" : dir.Path().string() + c.refusal);
    }
}

}  // namespace
