// The file controls: a drive box, a directory list and a file list, which
// can be chained (drive box -> DirList -> FileList) so that choosing a drive
// shows its directories and choosing a directory its files.
//
// Drives are the mounted file systems of drives.h with their letters C, D,
// ... (MountedDrives at creation; SetDrives replaces the list, for tests and
// for a program that filters it). Paths are this system's ("/media/usb/x").
//
// TDriveComboBox lists one line per drive, "<letter>: <mount point>"; the
// program may delete lines (the drive of a line is its first character). The
// box on the screen shows a line's mount point alone (the folder the drive is
// on this system, "/" or "/media/usb").
// Drive is the chosen letter; setting it (or the user choosing a line)
// selects that line, moves DirList to the drive and fires OnChange. A letter
// without a line raises EInOutError.
//
// TDirectoryListBox lists the directories from the root of the drive holding
// Directory (its mount point) down to Directory, each shown open, then
// Directory's subdirectories, indented by depth. Setting Directory (or a
// double click or Enter on a line) reads the list again, moves FileList there
// and fires OnChange; a directory that does not exist raises EInOutError (3)
// and changes nothing. Setting Drive goes to that drive's mount point.
// Folders made or removed while the list is shown appear or go: the list
// watches Directory and reads its lines again when it changes, and at the
// latest when the list gets the focus (RescanFolders).
//
// TFileListBox lists the regular files of Directory matching Mask (several
// masks separated by ";", without regard to case: "*.SET;*.DAT"), sorted,
// hidden files left out. A choice of the user fires OnClick, then OnChange;
// setting FileName (a name in the list, or a path, whose directory then
// becomes Directory) selects it and fires OnChange. ItemIndex set by code
// fires nothing. A directory that cannot be read lists nothing.
#pragma once

#include "platform/controls.h"
#include "platform/drives.h"
#include "platform/filelisting.h"
#include "platform/stdctrls.h"

#include <memory>
#include <string>
#include <vector>

namespace kardeno {

class TDirectoryListBox;
class TFileListBox;

class TDriveComboBox : public TWinControl {
public:
    explicit TDriveComboBox(TComponent* AOwner);
    ~TDriveComboBox() override;
    const char* ClassName() const override { return "TDriveComboBox"; }

    const std::vector<TDrive>& Drives() const { return FDrives; }
    // Fills the lines anew; the drive stays when it is still listed, else
    // the first line's is taken (0 when there is none). Fires nothing.
    void SetDrives(const std::vector<TDrive>& drives);
    TControlStrings* Items() const { return FItems.get(); }
    // The line shown (-1: none).
    int ItemIndex() const { return FItemIndex; }

    char Drive() const { return FDrive; }
    void SetDrive(char letter);
    TDirectoryListBox* DirList() const { return FDirList; }
    void SetDirList(TDirectoryListBox* value);

    bool WidgetTakesInput() const override { return true; }

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    QWidget* CreateWidget() override;
    void InitWidget() override;
    LRESULT DefaultDialogCode() const override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void ItemsChanged();
    int LineOf(char letter) const;
    void PushItems();
    void UserChose(int index);

    std::vector<TDrive> FDrives;
    std::unique_ptr<TControlStrings> FItems;
    int FItemIndex = -1;
    char FDrive = 0;
    TDirectoryListBox* FDirList = nullptr;
    bool FPushing = false;
};

class TDirectoryListBox : public TWinControl {
public:
    explicit TDirectoryListBox(TComponent* AOwner);
    ~TDirectoryListBox() override;
    const char* ClassName() const override { return "TDirectoryListBox"; }

    const std::vector<TDrive>& Drives() const { return FDrives; }
    void SetDrives(const std::vector<TDrive>& drives);

    const std::string& Directory() const { return FDirectory; }
    void SetDirectory(const std::string& value);
    // The letter of the drive holding Directory (0 when none does).
    char Drive() const;
    // EInOutError for a letter without a drive.
    void SetDrive(char letter);
    TFileListBox* FileList() const { return FFileList; }
    void SetFileList(TFileListBox* value);

    // The lines' names and the line chosen (-1: none).
    const TStrings* Items() const { return &FNames; }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    // The full path of a line; "" outside the lines.
    std::string GetItemPath(int index) const;
    const std::vector<TDirectoryLine>& Lines() const { return FLines; }
    // Opens the chosen line's directory.
    void OpenCurrent();
    // Reads the lines again when the folders changed; the chosen line stays
    // chosen while it is listed. Fires nothing.
    void RescanFolders();
    // The width (frame included) that shows every line whole, indented, with
    // its icon and name, beside a vertical scroll bar when the lines need
    // one at the list's height.
    int LinesWidth();

    bool WidgetTakesInput() const override { return true; }

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    QWidget* CreateWidget() override;
    void InitWidget() override;
    LRESULT DefaultDialogCode() const override;
    void DblClick() override;
    void KeyPress(char& Key) override;
    void DoEnter() override;
    void EnabledChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void ReadLines();
    void Watch();
    void PushItems();
    std::string RootOf(const std::string& dir) const;

    std::vector<TDrive> FDrives;
    std::string FDirectory;
    std::vector<TDirectoryLine> FLines;
    TStringList FNames;
    int FItemIndex = -1;
    TFileListBox* FFileList = nullptr;
    bool FPushing = false;
};

class TFileListBox : public TWinControl {
public:
    explicit TFileListBox(TComponent* AOwner);
    const char* ClassName() const override { return "TFileListBox"; }

    const std::string& Directory() const { return FDirectory; }
    void SetDirectory(const std::string& value);
    const std::string& Mask() const { return FMask; }
    void SetMask(const std::string& value);
    // Reads the directory again (and paints what waits for it).
    void Update() override;

    const TStrings* Items() const { return &FNames; }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    // The chosen file's full path; "" when none is chosen.
    std::string FileName() const;
    void SetFileName(const std::string& value);

    bool WidgetTakesInput() const override { return true; }

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    QWidget* CreateWidget() override;
    void InitWidget() override;
    LRESULT DefaultDialogCode() const override;

private:
    void ReadNames();
    void PushItems();

    std::string FDirectory;
    std::string FMask = "*.*";
    TStringList FNames;
    int FItemIndex = -1;
    int FLastChange = -1;
    bool FPushing = false;
};

} // namespace kardeno
