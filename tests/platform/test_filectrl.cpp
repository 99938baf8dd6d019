/*
 * Tests the functions that split file masks, list folders and normalise paths, and then three
 * linked controls for choosing a drive, a folder and a file. The listing tests run over a small
 * tree with mixed case, hidden names and symbolic links. In the control tests a new drive reaches
 * the directory list, which hands its directory on to the file list. Their events go into one
 * shared log, so the order is checked as well as the number. A test clears that log where its own
 * preparation may have fired events.
 */
#include "support_controls.h"
#include "support_core.h"
#include "temp_dir.h"

#include "platform/application.h"
#include "platform/filectrl.h"
#include "platform/filelisting.h"

#include <QComboBox>
#include <QListWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;
namespace fs = std::filesystem;

namespace {

// ------------------------------------------------------------ masks, listing

TEST(FileMask, ListsOfMasks) {
    // Blanks around a mask are trimmed and empty parts between or after semicolons are dropped, so
    // no empty mask comes out that could match by accident.
    EXPECT_EQ(SplitFileMasks(" *.SET ;;*.DAT;"), (std::vector<std::string>{"*.SET", "*.DAT"}));
    EXPECT_TRUE(SplitFileMasks("").empty());
}

class FileListing : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The last character of dir is its slash. Without it the joins below have a single slash,
        // and root equals the normalised paths that the listing returns.
        root = dir.substr(0, dir.size() - 1);
        for (const char* d : {"beta", "Alpha", "alpha2", ".hidden", "beta/inner"})
            fs::create_directories(root + "/" + d);
        for (const char* f :
             {"b.SET", "a.set", "c.dat", "notes.txt", ".secret.set", "beta/deep.set"})
            Put(root + "/" + f, "x");
        // A link is listed as what it points to: link.set as a file, zlink as a directory. The
        // target of broken.set does not exist, so it must be left out although its name fits the
        // masks.
        fs::create_symlink(root + "/a.set", root + "/link.set");
        fs::create_symlink(root + "/beta", root + "/zlink");
        fs::create_symlink(root + "/missing", root + "/broken.set");
    }
    std::string root; // without the trailing "/"
};

TEST_F(FileListing, FilesByMaskSortedWithoutCase) {
    // The masks ignore case and their results are merged into one sorted list. The file
    // beta/deep.set is missing because subfolders are not searched.
    EXPECT_EQ(ListFiles(root, "*.SET;*.DAT"),
              (std::vector<std::string>{"a.set", "b.SET", "c.dat", "link.set"}));
    EXPECT_EQ(ListFiles(root, "*.txt"), (std::vector<std::string>{"notes.txt"}));
    EXPECT_EQ(ListFiles(root, "").size(), 5u); // every file, hidden ones apart
    // A folder that is not there gives an empty list, not an exception.
    EXPECT_TRUE(ListFiles(root + "/nothing-here", "*.*").empty());
}

TEST_F(FileListing, SubdirectoriesAndTheOpenChain) {
    EXPECT_EQ(ListSubdirectories(root),
              (std::vector<std::string>{"Alpha", "alpha2", "beta", "zlink"}));

    // The list holds the chain from the root to the current directory, each line one level deeper
    // and open, followed by the closed subdirectories of the current one. Siblings such as "Alpha"
    // do not appear.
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
    // The ".." and the trailing slash are resolved before the chain is built. Since "inner" has no
    // subfolders, the current directory is itself the last line.
    EXPECT_EQ(fromTop.back().Path, root + "/beta/inner");
    EXPECT_TRUE(fromTop.back().Open);
    // A directory outside the root starts at "/".
    EXPECT_EQ(DirectoryLines(root + "/beta", root).front().Path, "/");
}

TEST(NormalizeDirectory, PlainForms) {
    // Double slashes, "." and the closing slash vanish, and ".." takes back the part before it. At
    // the root ".." has nothing to take back and stays there.
    EXPECT_EQ(NormalizeDirectory("/a//b/./c/../"), "/a/b");
    EXPECT_EQ(NormalizeDirectory("/.."), "/");
    EXPECT_EQ(NormalizeDirectory("/"), "/");
    EXPECT_EQ(NormalizeDirectory("x"), NormalizeDirectory(fs::current_path().string()) + "/x");
}

// --------------------------------------------------------------- controls

// A form with the three controls chained, on two drives: C: "/" and D: a
// temporary tree.
class FileControls : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        root = TempDir + "/drive";
        for (const char* d : {"beta/inner", "alpha"})
            fs::create_directories(root + "/" + d);
        for (const char* f : {"b.SET", "a.set", "c.dat", "notes.txt", "beta/deep.set"})
            std::ofstream(root + "/" + f) << "x";
        drives = {{'C', "/", "/dev/sda1", "ext4"}, {'D', root, "/dev/sdb1", "vfat", true}};
        form = Create<TForm>(nullptr);
        form->SetBounds(100, 100, 500, 400);
        driveBox = new TDriveComboBox(form);
        driveBox->SetParent(form);
        dirList = new TDirectoryListBox(form);
        dirList->SetParent(form);
        dirList->SetBounds(0, 30, 200, 150);
        fileList = new TFileListBox(form);
        fileList->SetParent(form);
        fileList->SetBounds(0, 200, 200, 150);
        // Both controls need the same table: the box turns a letter into a path, and the directory
        // list turns a path back into a letter. Passing it in lets D: point at the temporary tree.
        driveBox->SetDrives(drives);
        dirList->SetDrives(drives);
        // The starting drive is set before the controls are linked and the handlers attached, so
        // this step leaves nothing in the log.
        driveBox->SetDrive('C');
        driveBox->SetDirList(dirList);
        dirList->SetFileList(fileList);
        driveBox->OnChange = [this](TObject*) { log.push_back("drive " + Letter()); };
        dirList->OnChange = [this](TObject*) { log.push_back("dir " + dirList->Directory()); };
        fileList->OnClick = [this](TObject*) { log.push_back("click"); };
        fileList->OnChange = [this](TObject*) { log.push_back("file " + fileList->FileName()); };
        form->Show();
    }
    void TearDown() override {
        form->Free();
        CoreFixture::TearDown();
    }
    std::string Letter() const { return std::string(1, driveBox->Drive()); }
    std::vector<std::string> Names(const TStrings* items) const {
        std::vector<std::string> names;
        for (int i = 0; i < items->Count(); ++i)
            names.push_back(items->Get(i));
        return names;
    }
    std::string root;
    std::vector<TDrive> drives;
    TForm* form = nullptr;
    TDriveComboBox* driveBox = nullptr;
    TDirectoryListBox* dirList = nullptr;
    TFileListBox* fileList = nullptr;
    // Events of all three controls in the order they fired.
    std::vector<std::string> log;
};

TEST_F(FileControls, ChoosingADriveShowsItsDirectoriesAndFiles) {
    EXPECT_EQ(Names(driveBox->Items()), (std::vector<std::string>{"C: /", "D: " + root}));
    auto* box = static_cast<QComboBox*>(driveBox->WidgetIfMade());
    ASSERT_NE(box, nullptr);
    // Qt sends activated for a choice by the user, so the test emits the signal itself to stand in
    // for one.
    box->activated(1); // the user chooses D:
    EXPECT_EQ(driveBox->Drive(), 'D');
    EXPECT_EQ(dirList->Directory(), root);
    EXPECT_EQ(fileList->Directory(), root);
    // The directory event comes first: when the drive box reports its change, the lists already
    // show the new drive.
    EXPECT_EQ(log, (std::vector<std::string>{"dir " + root, "drive D"}));
    EXPECT_EQ(Names(dirList->Items()), (std::vector<std::string>{root, "alpha", "beta"}));
    fileList->SetMask("*.SET;*.DAT");
    EXPECT_EQ(Names(fileList->Items()), (std::vector<std::string>{"a.set", "b.SET", "c.dat"}));

    log.clear();
    // Letters are compared without case, so 'd' is the drive already chosen.
    driveBox->SetDrive('d'); // no change
    EXPECT_TRUE(log.empty());
    EXPECT_THROW(driveBox->SetDrive('Q'), EInOutError);
    driveBox->Items()->Delete(0); // the program drops a drive it does not want
    // The choice follows the drive and not the row: D: moves from row 1 to row 0 and stays chosen,
    // and the Qt box loses the row as well.
    EXPECT_EQ(driveBox->Drive(), 'D');
    EXPECT_EQ(driveBox->ItemIndex(), 0);
    EXPECT_EQ(box->count(), 1);
    EXPECT_THROW(driveBox->SetDrive('C'), EInOutError);
}

TEST_F(FileControls, TheDirectoryListShowsTheChainAndOpensLines) {
    dirList->SetDirectory(root + "/beta");
    // The directory also lies under "/" of C:, so the drive with the closer path has to win.
    EXPECT_EQ(dirList->Drive(), 'D');
    EXPECT_EQ(Names(dirList->Items()), (std::vector<std::string>{root, "beta", "inner"}));
    EXPECT_EQ(dirList->ItemIndex(), 1); // the current directory
    EXPECT_EQ(Names(fileList->Items()), (std::vector<std::string>{"deep.set"}));

    // A directory that does not exist is refused before anything changes, so the old one stays and
    // no event is logged.
    EXPECT_THROW(dirList->SetDirectory(root + "/missing"), EInOutError);
    EXPECT_EQ(dirList->Directory(), root + "/beta");

    auto* list = static_cast<QListWidget*>(dirList->WidgetIfMade());
    ASSERT_NE(list, nullptr);
    list->setCurrentRow(2); // the user picks "inner" ...
    EXPECT_EQ(dirList->ItemIndex(), 2);
    EXPECT_EQ(dirList->Directory(), root + "/beta"); // ... which opens only on Enter
    // The key is sent to the form's widget, so the focus decides which control gets it.
    dirList->SetFocus();
    PressKey(form->Widget(), Qt::Key_Return, {}, "\r");
    EXPECT_EQ(dirList->Directory(), root + "/beta/inner");
    dirList->SetItemIndex(0);
    dirList->OpenCurrent();
    EXPECT_EQ(dirList->Directory(), root);
    // Three entries for three openings: by code, by Enter and by OpenCurrent. The refused
    // directory and the mere choice of a row left none.
    EXPECT_EQ(log, (std::vector<std::string>{"dir " + root + "/beta", "dir " + root + "/beta/inner",
                                             "dir " + root}));
}

// Folders made or removed while the list is shown are read again at the
// latest when the list gets the focus; the line chosen stays chosen and
// nothing is fired.
TEST_F(FileControls, TheDirectoryListReadsFoldersAgainWhenItGetsTheFocus) {
    dirList->SetDirectory(root);
    auto* list = static_cast<QListWidget*>(dirList->WidgetIfMade());
    ASSERT_NE(list, nullptr);
    list->setCurrentRow(2); // "beta"
    // The focus is moved away first, so that the SetFocus below is a real change.
    fileList->SetFocus();
    ASSERT_TRUE(fs::create_directory(root + "/gamma"));
    ASSERT_TRUE(fs::create_directory(root + "/aa"));
    log.clear();
    dirList->SetFocus();
    EXPECT_EQ(Names(dirList->Items()),
              (std::vector<std::string>{root, "aa", "alpha", "beta", "gamma"}));
    // "aa" sorts ahead of "beta" and pushes it from row 2 to row 3; the choice follows the name,
    // in the control and in its Qt widget.
    EXPECT_EQ(dirList->ItemIndex(), 3);
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(list->count(), 5);
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(fs::remove(root + "/gamma"));
    // The rescan also works on request, without a change of focus. "gamma" stood after "beta", so
    // the chosen row stays 3.
    dirList->RescanFolders();
    EXPECT_EQ(Names(dirList->Items()), (std::vector<std::string>{root, "aa", "alpha", "beta"}));
    EXPECT_EQ(dirList->ItemIndex(), 3);
}

TEST_F(FileControls, AChoiceOfTheUserClicksThenChanges) {
    dirList->SetDirectory(root);
    fileList->SetMask("*.set");
    log.clear();
    auto* list = static_cast<QListWidget*>(fileList->WidgetIfMade());
    ASSERT_NE(list, nullptr);
    list->setCurrentRow(1);
    // The click is reported before the change, and by then FileName already gives the new file.
    EXPECT_EQ(log, (std::vector<std::string>{"click", "file " + root + "/b.SET"}));
    log.clear();
    fileList->SetItemIndex(0); // code: nothing fires
    EXPECT_TRUE(log.empty());
    // A full path first moves the list to that folder. Unlike a choice by the user this fires the
    // change event without a click.
    fileList->SetFileName(root + "/beta/deep.set");
    EXPECT_EQ(fileList->Directory(), root + "/beta");
    EXPECT_EQ(fileList->ItemIndex(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"file " + root + "/beta/deep.set"}));
    // A name that is not in the list leaves no file chosen.
    fileList->SetFileName("nothing.set");
    EXPECT_EQ(fileList->FileName(), "");
}

} // namespace
