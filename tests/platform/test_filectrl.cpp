#include "temp_dir.h"

#include "platform/filelisting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace kardeno;
namespace fs = std::filesystem;

namespace {

// ------------------------------------------------------------ masks, listing

TEST(FileMask, ListsOfMasks) {
    EXPECT_EQ(SplitFileMasks(" *.SET ;;*.DAT;"), (std::vector<std::string>{"*.SET", "*.DAT"}));
    EXPECT_TRUE(SplitFileMasks("").empty());
}

class FileListing : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        root = dir.substr(0, dir.size() - 1);
        for (const char* d : {"beta", "Alpha", "alpha2", ".hidden", "beta/inner"})
            fs::create_directories(root + "/" + d);
        for (const char* f :
             {"b.SET", "a.set", "c.dat", "notes.txt", ".secret.set", "beta/deep.set"})
            Put(root + "/" + f, "x");
        fs::create_symlink(root + "/a.set", root + "/link.set");
        fs::create_symlink(root + "/beta", root + "/zlink");
        fs::create_symlink(root + "/missing", root + "/broken.set");
    }
    std::string root; // without the trailing "/"
};

TEST_F(FileListing, FilesByMaskSortedWithoutCase) {
    EXPECT_EQ(ListFiles(root, "*.SET;*.DAT"),
              (std::vector<std::string>{"a.set", "b.SET", "c.dat", "link.set"}));
    EXPECT_EQ(ListFiles(root, "*.txt"), (std::vector<std::string>{"notes.txt"}));
    EXPECT_EQ(ListFiles(root, "").size(), 5u); // every file, hidden ones apart
    EXPECT_TRUE(ListFiles(root + "/nothing-here", "*.*").empty());
}

TEST_F(FileListing, SubdirectoriesAndTheOpenChain) {
    EXPECT_EQ(ListSubdirectories(root),
              (std::vector<std::string>{"Alpha", "alpha2", "beta", "zlink"}));

    auto lines = DirectoryLines(root, root + "/beta");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Name, root);
    EXPECT_EQ(lines[0].Level, 0);
    EXPECT_TRUE(lines[0].Open);
    EXPECT_EQ(lines[1].Name, "beta");
    EXPECT_EQ(lines[1].Path, root + "/beta");
    EXPECT_TRUE(lines[1].Open);
    EXPECT_EQ(lines[2].Name, "inner");
    EXPECT_EQ(lines[2].Level, 2);
    EXPECT_FALSE(lines[2].Open);

    // From "/" the whole chain shows.
    auto fromTop = DirectoryLines("/", root + "/beta/../beta/inner/");
    EXPECT_EQ(fromTop.front().Name, "/");
    EXPECT_EQ(fromTop.back().Path, root + "/beta/inner");
    EXPECT_TRUE(fromTop.back().Open);
    // A directory outside the root starts at "/".
    EXPECT_EQ(DirectoryLines(root + "/beta", root).front().Path, "/");
}

TEST(NormalizeDirectory, PlainForms) {
    EXPECT_EQ(NormalizeDirectory("/a//b/./c/../"), "/a/b");
    EXPECT_EQ(NormalizeDirectory("/.."), "/");
    EXPECT_EQ(NormalizeDirectory("/"), "/");
    EXPECT_EQ(NormalizeDirectory("x"), NormalizeDirectory(fs::current_path().string()) + "/x");
}

} // namespace
