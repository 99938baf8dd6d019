// The automatic-saving dialog over the measurement fixture: one drive "/"
// for the drive box and directory list, a fake disk of 100 GB with half of
// it free, and the program directory (where UserDataDir lies) in the
// temporary directory.
#pragma once

#include "file_windows_fixture.h"
#include "fileio_fixture.h"
#include "instruments/files/autodsk.h"

#include <filesystem>

namespace kardeno::test {

class AutoDiskFixture : public FileIoFixture {
protected:
    void SetUp() override {
        FileIoFixture::SetUp();
        std::filesystem::create_directories(Path("prog/scope"));
        Put("prog/Velmor.ini", "");
        SetProgramDirForTesting(Path("prog/"));
        Fake->asApplicationSetting->SetftDataFileType(ftBinary);
        Fake->asApplicationSetting->SetstrScopeDataDir(Path("prog/scope"));
        Fake->asApplicationSetting->SetstrTransDataDir(Path("prog/scope"));
        SetDiskSizeQuery([this](const std::string&, int64_t& total, int64_t& free) {
            total = 100'000'000'000;
            free = Free;
            return true;
        });
        MakeDialog();
    }
    void TearDown() override {
        FreeAndNil(Dlg);
        SetDiskSizeQuery({});
        SetFreeSpaceQuery({});
        SetProgramDirForTesting("");
        FileIoFixture::TearDown();
    }
    void MakeDialog() {
        FreeAndNil(Dlg);
        Dlg = Create<TAutoDiskDlg>(nullptr);
        TDrive root;
        root.Letter = 'C';
        root.MountPoint = "/";
        root.FsType = "ext4";
        Dlg->DirectoryListBox1->SetDrives({root});
        Dlg->DriveComboBox1->SetDrives({root});
    }
    // The data files saved in dir.
    std::vector<std::string> Saved(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().extension() == ".dat") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    int64_t Free = 50'000'000'000;
    TAutoDiskDlg* Dlg = nullptr;
    TRecordingFileWindows Windows;
};

} // namespace kardeno::test
