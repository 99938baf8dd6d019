// Automatic saving: every oscilloscope measurement, or every finished
// transient record, saved as a measurement of its own under a name made of a
// prefix and the measuring moment, until the user stops it or a save fails.
//
// The names, the free-space read-out, the layout and the check of a target
// taken from a settings file are plain functions; the dialog calls them.
#pragma once

#include "core/global.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/filectrl.h"
#include "platform/forms.h"
#include "platform/gauges.h"
#include "platform/stdctrls.h"

#include <cstdint>
#include <string>

namespace kardeno {

// yyyymmdd_hhmmss and the hundredths (milliseconds / 10 rounded, halves to
// even); 995 ms and more give the next whole second and "00", so names
// sort in the order of their moments. The year as it comes.
std::string TimestampText(TDateTime moment);
// directory, "/" unless it ends with one, prefix, time stamp, ".", ext.
std::string AutoDiskFileName(const std::string& directory, const std::string& prefix,
                             TDateTime moment, const std::string& ext);
// Label3: title + name for names of at most 25 characters, else title +
// ellipsis (together at most 114 characters) + the name's last 26.
// Characters, not bytes: a letter of several bytes is kept or left out
// whole.
std::string LastSavedText(const std::string& title, const std::string& ellipsis,
                          const std::string& name);

// The free-space read-out: the gauge's percentage and colour, Label4's text.
struct TSpaceGauge {
    int Percent = 0;
    TColor Color = clRed;
    std::string Text;
    bool Known = true; // false: the size could not be read
};
struct TSpaceTexts {
    std::string Title; // app text 14164
    std::string KiB, MiB, GiB;
};
TSpaceGauge SpaceGaugeOf(bool known, int64_t total, int64_t free, const TSpaceTexts& texts);
// An amount of bytes as the read-out writes it: 2 decimals and the unit
// (GiB above 10 GiB, MiB above 10 MiB, else KiB).
std::string SpaceAmountText(int64_t bytes, const TSpaceTexts& texts);

// Whether saving may start into a folder: it is there, it may be written,
// its free space is known and holds one measurement (need bytes).
enum class TAutoDiskFolder { Usable, Gone, NotWritable, SizeUnknown, NoRoom };
TAutoDiskFolder AutoDiskFolderState(const std::string& directory, bool sizeKnown, int64_t free,
                                    int64_t need);

// A prefix that names a file in the directory: not empty, no "/", no control
// character.
bool AutoDiskPrefixUsable(const std::string& prefix);

// What a target read from a settings file may do: start at once, start
// after the user agreed, or not start (missing or not writable).
enum class TAutoDiskTarget { Start, Ask, Refuse };
// The directory is resolved (links too) and starts unasked when it lies in
// one of the trusted directories (each resolved the same way).
TAutoDiskTarget CheckAutoDiskTarget(const std::string& directory,
                                    const std::vector<std::string>& trusted);

// Places in the client area of the dialog.
struct TAutoDiskLayout {
    TRect Bevel, Label1, Drive, Directory, Edit, CheckBox, Label2, Label3, Label4, Gauge, OK,
        Cancel;
};
TAutoDiskLayout LayAutoDiskDialog(int clientWidth, int clientHeight, int label1Height,
                                  int labelHeight, int checkBoxHeight);

class TAutoDiskDlg : public TForm {
public:
    explicit TAutoDiskDlg(TComponent* AOwner);
    ~TAutoDiskDlg() override;
    const char* ClassName() const override { return "TAutoDiskDlg"; }

    TBevel* Bevel1;
    TLabel* Label1;
    TDriveComboBox* DriveComboBox1;
    TDirectoryListBox* DirectoryListBox1;
    TLabel* Label2;
    TEdit* Edit1;
    TCheckBox* InfiniteTimeoutCheckBox;
    TLabel* Label3;
    TLabel* Label4;
    TGauge* Gauge1;
    TButton* OKBtn;
    TButton* CancelBtn;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void DriveComboBox1Change(TObject* Sender);
    // Another folder opened or highlighted: its disk's free space, and
    // whether saving may start there.
    void DirectoryListBox1Change(TObject* Sender);
    void OKBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);
    void UpdateGauge();

    // Per oscilloscope measurement and per finished record; nothing unless
    // saving runs.
    virtual void SaveScopeRecord();
    virtual void SaveTransientRecord();
    // The recorder has started a record: while saving runs for it, the
    // caption says that a record runs, until its save.
    void RecordStarted();
    void StoreTransientTarget();
    void StoreScopeTarget();
    void ApplyAutoDiskTexts();
    // Selects a directory and its drive; false when it cannot be shown.
    bool SelectDirectory(const std::string& directory);
    // Where the saves go: the folder highlighted in the list (a single
    // click), else the one open there.
    std::string TargetDirectory() const;

    bool bRunning = false;
    // The launcher's name for bRunning.
    bool& bAutoSaveActive = bRunning;
    bool bForRecorder = false;
    bool bFirstActivation = true;
    bool bStopPending = false;
    TAcquisitionMode SavedAcquisitionMode = amContinuous;
    Extended SavedTimeOut = 0;
    // The dialog is open and has kept the acquisition mode and time-out it
    // gives back at its stop: a later activation of the same showing (the
    // user clicked another window and came back) keeps nothing again.
    bool bModeKept = false;
    bool bSpaceTimeOut = false;
    Extended SpaceSavedTimeOut = 0;

    // Oscilloscope window: its first activation with automatic start sets it
    // before it starts automatic saving.
    bool bAutoDiskInit = false;

private:
    void StartFromSettings();
    void CaptionWaiting();
    void CaptionSaving();
    void CaptionRecording();
    // Names and writes one measurement: false when saving stopped on a failure.
    bool SaveOne(int kind);
    // Enables Start for a target folder that may take a measurement, and
    // says in Label3 why not otherwise; false then.
    bool RefreshStart();
    TSpaceTexts SpaceTexts() const;
    std::string DataExtension() const;
};

extern TAutoDiskDlg* AutoDiskDlg;

} // namespace kardeno
