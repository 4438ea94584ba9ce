// Tests of FindFiles: the package scan's directory search.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DirectorySearch.h"

namespace fs = std::filesystem;

// Fills a scratch folder named after the process id with files, folders and a symlink, then checks
// which names the pattern search returns and in which order.
TEST(DirectorySearchTest, MatchesWithoutCaseInByteOrderIncludingFolders) {
    const fs::path dir = fs::temp_directory_path() / ("tavolix-dir-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub.tvx");
    fs::create_directories(dir / "nested");
    for (const char* name : {"b.tvx", "A.TVX", "c.Tvx", "a.tvx", ".tvx", "x.tvx.old", "tvx",
                             "d.tvxx", "nested/e.tvx"}) {
        std::ofstream(dir / name) << "x";
    }
    fs::create_symlink("b.tvx", dir / "link.tvx");

    // Upper case sorts first because 'A' is 0x41 and 'a' is 0x61; nested/e.tvx is absent since the
    // search does not descend into subfolders.
    const std::vector<std::string> expected = {".tvx",  "A.TVX",    "a.tvx",  "b.tvx",
                                               "c.Tvx", "link.tvx", "sub.tvx"};
    EXPECT_EQ(FindFiles(dir.string(), "*.tvx"), expected);
    EXPECT_EQ(FindFiles(dir.string(), "*.tvx"), expected);  // the same every time
    EXPECT_TRUE(FindFiles((dir / "missing").string(), "*.tvx").empty());
    fs::remove_all(dir);
}
