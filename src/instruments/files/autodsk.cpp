/*
 * Saves one measurement after another into a chosen folder under names made from the time, for the
 * oscilloscope or, with bForRecorder set, the recorder. Plain functions work out names, free
 * space, folder state and layout, and the dialog's methods feed them from its controls.
 * FormActivate keeps the acquisition mode and sets hold, OKBtnClick starts the run, the two
 * Save...Record methods handle each finished measurement through SaveOne, and CancelBtnClick ends
 * the run and gives the mode back. The flags bRunning, bModeKept and bStopPending carry the state
 * between these calls, so their order matters.
 */
#include "instruments/files/autodsk.h"

#include "core/failtext.h"
#include "core/global.h"
#include "core/langdef.h"
#include "core/services.h"
#include "dialogs/confirm.h"
#include "instruments/files/fileio.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace kardeno {

// Set by the constructor and cleared by the destructor, so it is null while no dialog exists.
TAutoDiskDlg* AutoDiskDlg = nullptr;

namespace {

// Pads to two places: 7 gives "07" and 12 gives "12". A value of 100 or more would come out with
// three digits.
std::string TwoDigits(int v) {
    return (v < 10 ? "0" : "") + IntToStr(v);
}

// Without services or texts the result is an empty string, so the dialog still works, with blank
// captions.
std::string AppTextOf(int32_t offset) {
    TLauncherServices* s = LauncherServices();
    return s && s->Texts ? s->Texts->AppTextAt(offset) : std::string();
}

std::string MenuTextOf(int32_t offset) {
    TLauncherServices* s = LauncherServices();
    return s && s->Texts ? s->Texts->MenuTextAt(offset) : std::string();
}

// The settings in use, or null when there are none; the dialog's methods test for null before they
// touch them.
TSettings* Live() {
    TLauncherServices* s = LauncherServices();
    return s ? s->Setting : nullptr;
}

// At most n characters; a letter of several bytes is kept or left out whole.
std::string Cut(const std::string& s, size_t n) {
    return CutChars(s, n);
}

// The resolved path (links followed), "" when it does not exist.
std::string Resolved(const std::string& path) {
    if (path.empty()) return {};
    // With a null buffer, realpath allocates the result itself with malloc, so it has to be
    // released with free and not with delete.
    std::unique_ptr<char, decltype(&std::free)> p(::realpath(path.c_str(), nullptr), &std::free);
    return p ? std::string(p.get()) : std::string();
}

bool Inside(const std::string& path, const std::string& root) {
    // An empty root is what Resolved gives for a folder that does not exist. It has to be turned
    // away before root.back(), which is undefined on an empty string.
    if (root.empty()) return false;
    if (path == root) return true;
    // The closing slash makes the comparison stop at a whole folder name: "/home/ab" is not inside
    // "/home/a", but "/home/a/b" is. Both paths have to be resolved beforehand, since this
    // compares text only.
    const std::string r = root.back() == '/' ? root : root + "/";
    return path.compare(0, r.size(), r) == 0;
}

// The drives a user may save on: optical and read-only ones left out.
std::vector<TDrive> WritableDrives() {
    std::vector<TDrive> drives = MountedDrives();
    std::erase_if(drives, [](const TDrive& d) { return d.Optical || d.ReadOnly; });
    return drives;
}

} // namespace

// ------------------------------------------------------------ plain rules

std::string TimestampText(TDateTime moment) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(moment, hour, minute, second, msec);
    // The name has two places for the hundredths, so a result of 100 cannot be written and has to
    // be carried: 994 ms gives 99, while 997 ms gives 100.
    int64_t hundredths = Round(Extended(msec) / 10);
    // For 997 ms the step is 3.5 ms, written as a fraction of a day. The extra half millisecond
    // lands the moment just past the full second, so that floating-point error cannot leave it
    // just short.
    if (hundredths >= 100) {
        // 995 ms and more round to the next whole second (into the minute,
        // hour and day as far as it carries): the names sort as the
        // moments do.
        moment += (1000 - msec + 0.5L) / 86400000.0L;
        DecodeTime(moment, hour, minute, second, msec);
        hundredths = 0;
    }
    // The date is taken only after the carry, so a moment in the last 5 ms before midnight gets
    // the date of the next day along with the time 000000.
    DecodeDate(moment, year, month, day);
    // The parts run from the largest unit to the smallest with fixed widths below the year. A time
    // of 14:07:09.120 ends the text with "_14070912".
    return IntToStr(year) + TwoDigits(month) + TwoDigits(day) + "_" + TwoDigits(hour) +
           TwoDigits(minute) + TwoDigits(second) + TwoDigits(static_cast<int>(hundredths));
}

std::string AutoDiskFileName(const std::string& directory, const std::string& prefix,
                             TDateTime moment, const std::string& ext) {
    std::string name = directory;
    // The folder may come with or without its closing slash: "/tmp" and "/tmp/" give the same file
    // name.
    if (name.empty() || name.back() != '/') name += '/';
    return name + prefix + TimestampText(moment) + "." + ext;
}

std::string LastSavedText(const std::string& title, const std::string& ellipsis,
                          const std::string& name) {
    // A name of up to 25 characters is shown whole. A longer one keeps its last 26, which is just
    // enough for "DATA_", the 17 characters of the time stamp and ".dat". With the 114 characters
    // allowed in front, the text has at most 140.
    if (CharLength(name) <= 25) return title + name;
    return CutChars(title + ellipsis, 114) + LastChars(name, 26);
}

TSpaceGauge SpaceGaugeOf(bool known, int64_t total, int64_t free, const TSpaceTexts& texts) {
    TSpaceGauge g;
    // This test also protects the division below from a total of zero. Percent and Color keep the
    // values they are constructed with, and the text is the title alone.
    if (!known || total <= 0 || free < 0) {
        g.Known = false;
        g.Text = texts.Title;
        return g;
    }
    // The percentage is the free share, not the used one: 1 of 4 GiB free gives 25.
    g.Percent = static_cast<int>(Round(Extended(free) / Extended(total) * 100));
    // The colour follows the free bytes and not the percentage: lime above 1,000,000, yellow from
    // 500,000 up to and including 1,000,000, and red below. A large drive can therefore show a low
    // bar in lime.
    g.Color = free > 1000000 ? clLime : free >= 500000 ? clYellow : clRed;
    g.Text = texts.Title + SpaceAmountText(free, texts);
    return g;
}

std::string SpaceAmountText(int64_t bytes, const TSpaceTexts& texts) {
    // A unit is used only above ten of it, which keeps small amounts precise. Exactly 10 GiB still
    // reads 10240.00 in MiB, and 1536 bytes read 1.50 in KiB.
    if (bytes > 10737418240LL) return FloatToFixed(2, Extended(bytes) / 1073741824) + texts.GiB;
    if (bytes > 10485760) return FloatToFixed(2, Extended(bytes) / 1048576) + texts.MiB;
    return FloatToFixed(2, Extended(bytes) / 1024) + texts.KiB;
}

TAutoDiskFolder AutoDiskFolderState(const std::string& directory, bool sizeKnown, int64_t free,
                                    int64_t need) {
    // The first condition that applies decides the answer, so the order goes from the folder
    // itself to its access rights and then to its space. Each later test relies on the earlier
    // ones having passed.
    if (directory.empty() || !DirectoryExists(directory)) return TAutoDiskFolder::Gone;
    // Creating a file in a folder needs both the right to write and the right to search it.
    if (::access(directory.c_str(), W_OK | X_OK) != 0) return TAutoDiskFolder::NotWritable;
    if (!sizeKnown || free < 0) return TAutoDiskFolder::SizeUnknown;
    // Free space that equals the need exactly still counts as usable.
    if (free < need) return TAutoDiskFolder::NoRoom;
    return TAutoDiskFolder::Usable;
}

bool AutoDiskPrefixUsable(const std::string& prefix) {
    if (prefix.empty()) return false;
    return std::none_of(prefix.begin(), prefix.end(), [](char c) {
        // Without the cast, the bytes of letters outside ASCII would be negative where char is
        // signed. They would then count as below 32, and a prefix with an accented letter would be
        // turned down.
        const auto u = static_cast<unsigned char>(c);
        // A slash would move the file into another folder; the codes below 32 and 127 are control
        // characters.
        return c == '/' || u < 32 || u == 127;
    });
}

// Decides what happens to a folder that comes from the settings: Start when it lies in one of the
// given roots, Ask when it is usable but lies elsewhere, and Refuse when it is missing or cannot
// be written to.
TAutoDiskTarget CheckAutoDiskTarget(const std::string& directory,
                                    const std::vector<std::string>& trusted) {
    const std::string dir = Resolved(directory);
    if (dir.empty() || !DirectoryExists(dir) || ::access(dir.c_str(), W_OK | X_OK) != 0)
        return TAutoDiskTarget::Refuse;
    // Both sides are resolved, so a link inside a root that leads elsewhere is judged by the place
    // it leads to. A root that does not exist resolves to an empty string and matches nothing.
    for (const std::string& root : trusted)
        if (Inside(dir, Resolved(root))) return TAutoDiskTarget::Start;
    return TAutoDiskTarget::Ask;
}

TAutoDiskLayout LayAutoDiskDialog(int clientWidth, int clientHeight, int label1Height,
                                  int labelHeight, int checkBoxHeight) {
    TAutoDiskLayout l;
    // With the client size 400 by 293 that FormCreate sets, the bevel is 384 wide and 246 high and
    // ends at 392 and 254. The 47 left out of the height are the 8 above it and 39 for the button
    // row.
    l.Bevel = Bounds(8, 8, clientWidth - 16, clientHeight - 47);
    const int inner = l.Bevel.Left + 8;
    // Each column is half the bevel less 16. In the example that is 176, so the left column runs
    // from 16 to 192 and the right one from 208 to 384.
    const int half = l.Bevel.Width() / 2 - 16;
    // From here on each top is taken from the bottom of a control placed before, so a taller label
    // or check box pushes what is below it down. The order of the statements has to keep to this.
    l.Label1 = Bounds(inner, l.Bevel.Top + 6, l.Bevel.Width() - 16, label1Height);
    l.Drive = Bounds(inner, l.Label1.Bottom + 8, half, 21);
    l.Directory = Bounds(l.Bevel.Right - 8 - half, l.Drive.Top, half, 98);
    l.Edit = Bounds(l.Directory.Left, l.Directory.Bottom + 4, half, 22);
    l.CheckBox = Bounds(inner, l.Edit.Bottom + 4, l.Bevel.Width() - 16, checkBoxHeight);
    // Stands beside the edit field, one pixel lower, and so can only be placed after it.
    l.Label2 = Bounds(inner, l.Edit.Top + 1, half, labelHeight);
    l.Label3 = Bounds(inner, l.CheckBox.Bottom + 4, l.Bevel.Width() - 16, labelHeight);
    l.Label4 = Bounds(inner, l.Label3.Bottom + 4, l.Bevel.Width() - 16, labelHeight);
    l.Gauge = Bounds(inner, l.Label4.Bottom + 4, l.Bevel.Width() - 16, 15);
    // The buttons are placed from the right edge. In the example Cancel starts at 302 and OK at
    // 204, both at 258, which leaves 8 below them.
    l.Cancel = Bounds(clientWidth - 8 - 90, l.Bevel.Bottom + 4, 90, 27);
    l.OK = Bounds(l.Cancel.Left - 8 - 90, l.Cancel.Top, 90, 27);
    return l;
}

// ------------------------------------------------------------ the dialog

TAutoDiskDlg::TAutoDiskDlg(TComponent* AOwner) : TForm(AOwner) {
    AutoDiskDlg = this;
    SetName("AutoDiskDlg");
    SetBorderStyle(bsSingle);
    SetBorderIcons(biMinimize);
    SetFormStyle(fsStayOnTop);
    // The form gets key presses before the focused control does, so that FormKeyDown sees Space
    // wherever the focus is.
    SetKeyPreview(true);
    Font()->SetName("Arial");
    Bevel1 = NewChild<TBevel>(this, this, "Bevel1");
    Bevel1->SetShape(bsFrame);
    Label1 = NewChild<TLabel>(this, this, "Label1");
    DriveComboBox1 = NewChild<TDriveComboBox>(this, this, "DriveComboBox1");
    DirectoryListBox1 = NewChild<TDirectoryListBox>(this, this, "DirectoryListBox1");
    Label2 = NewChild<TLabel>(this, this, "Label2");
    Edit1 = NewChild<TEdit>(this, this, "Edit1");
    InfiniteTimeoutCheckBox = NewChild<TCheckBox>(this, this, "InfiniteTimeoutCheckBox");
    Label3 = NewChild<TLabel>(this, this, "Label3");
    Label4 = NewChild<TLabel>(this, this, "Label4");
    Gauge1 = NewChild<TGauge>(this, this, "Gauge1");
    OKBtn = NewChild<TButton>(this, this, "OKBtn");
    CancelBtn = NewChild<TButton>(this, this, "CancelBtn");
    // The same 15 characters that the Store...Target methods cut the prefix to, so a typed prefix
    // comes back whole.
    Edit1->SetMaxLength(15);
    Edit1->SetText("DATA_");
    Gauge1->SetKind(gkHorizontalBar);
    DriveComboBox1->SetDirList(DirectoryListBox1);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    DriveComboBox1->OnChange = [this](TObject* s) { DriveComboBox1Change(s); };
    DirectoryListBox1->OnChange = [this](TObject* s) { DirectoryListBox1Change(s); };
    // A click can highlight a folder without opening it. TargetDirectory then changes although the
    // list's directory does not, so the gauge and the start button have to be worked out again
    // here too.
    DirectoryListBox1->OnClick = [this](TObject* s) { DirectoryListBox1Change(s); };
    OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
}

TAutoDiskDlg::~TAutoDiskDlg() {
    // The test keeps the pointer when a newer dialog has already replaced it.
    if (AutoDiskDlg == this) AutoDiskDlg = nullptr;
}

void TAutoDiskDlg::FormCreate(TObject*) {
    SetClientWidth(400);
    SetClientHeight(293);
    Font()->SetSize(ScaledFontSizes[9]);
    Label1->Font()->SetSize(ScaledFontSizes[14]);
    Label1->SetCaption("X");
    Label2->SetCaption("");
    Label3->SetCaption("");
    // Fonts and captions are set before this point, since the layout uses the heights the labels
    // have now.
    const TAutoDiskLayout l =
        LayAutoDiskDialog(ClientWidth(), ClientHeight(), Label1->Height(), Label2->Height(),
                          InfiniteTimeoutCheckBox->Height());
    Bevel1->SetBoundsRect(l.Bevel);
    Label1->SetBoundsRect(l.Label1);
    DriveComboBox1->SetBoundsRect(l.Drive);
    DirectoryListBox1->SetBoundsRect(l.Directory);
    Edit1->SetBoundsRect(l.Edit);
    InfiniteTimeoutCheckBox->SetBoundsRect(l.CheckBox);
    Label2->SetBoundsRect(l.Label2);
    Label3->SetBoundsRect(l.Label3);
    Label4->SetBoundsRect(l.Label4);
    Gauge1->SetBoundsRect(l.Gauge);
    OKBtn->SetBoundsRect(l.OK);
    CancelBtn->SetBoundsRect(l.Cancel);
    const std::vector<TDrive> drives = WritableDrives();
    // Both controls get the same list, so a drive letter chosen in one has its entry in the other.
    DirectoryListBox1->SetDrives(drives);
    DriveComboBox1->SetDrives(drives);
    bSpaceTimeOut = false;
    // An opener that wants the recorder has to set this after creation and before the first
    // activation, which chooses the folder by it.
    bForRecorder = false;
    bFirstActivation = true;
}

std::string TAutoDiskDlg::DataExtension() const {
    const std::string ext = AppTextOf(5420);
    return ext.empty() ? std::string("dat") : ext;
}

void TAutoDiskDlg::ApplyAutoDiskTexts() {
    TLauncherServices* s = LauncherServices();
    std::string font = "Arial";
    if (s && s->asApplicationSetting)
        ProportionalFontName(s->asApplicationSetting->lAppLanguage(), font);
    Font()->SetName(font);
    Label1->Font()->SetName(font);
    SetCaption(AppTextOf(13831));
    Label1->SetCaption(AppTextOf(13942));
    // Centred after the caption is set, since the width may follow the text.
    Label1->SetLeft((ClientWidth() - Label1->Width()) / 2);
    Label2->SetCaption(AppTextOf(14053));
    OKBtn->SetCaption(AppTextOf(6920));
    CancelBtn->SetCaption(bRunning ? MenuTextOf(20621) : MenuTextOf(20600));
    InfiniteTimeoutCheckBox->SetCaption(AppTextOf(10501));
}

void TAutoDiskDlg::CaptionWaiting() {
    SetCaption(Cut(AppTextOf(13831) + AppTextOf(14275), 220));
}

void TAutoDiskDlg::CaptionSaving() {
    SetCaption(Cut(AppTextOf(13831) + AppTextOf(14386), 220));
}

void TAutoDiskDlg::CaptionRecording() {
    TLauncherServices* s = LauncherServices();
    const std::string recording = s && s->Texts ? s->Texts->AppTextOrEnglish<578>() : "";
    SetCaption(Cut(AppTextOf(13831) + recording, 220));
}

void TAutoDiskDlg::RecordStarted() {
    // While a stop is pending, bRunning stays true only so that the last record gets saved; the
    // caption must not announce a new one then.
    if (bRunning && !bStopPending) CaptionRecording();
}

std::string TAutoDiskDlg::TargetDirectory() const {
    // The highlighted entry counts before the opened folder. An empty path means that nothing is
    // highlighted.
    const std::string highlighted = DirectoryListBox1->GetItemPath(DirectoryListBox1->ItemIndex());
    return highlighted.empty() ? DirectoryListBox1->Directory() : highlighted;
}

bool TAutoDiskDlg::SelectDirectory(const std::string& directory) {
    if (directory.empty() || !DirectoryExists(directory)) return false;
    // The letter 0 stands for a path that belongs to none of the listed drives, for example one on
    // a read-only drive, which WritableDrives leaves out.
    const char letter = DriveLetterOfPath(DirectoryListBox1->Drives(), directory);
    if (letter == 0) return false;
    try {
        // The drive comes first, as the folder has to be set on the drive that holds it. An
        // exception from either control counts as a folder that cannot be chosen.
        if (DriveComboBox1->Drive() != letter) DriveComboBox1->SetDrive(letter);
        DirectoryListBox1->SetDirectory(directory);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

void TAutoDiskDlg::FormActivate(TObject*) {
    TLauncherServices* s = LauncherServices();
    TSettings* live = Live();
    // The form is activated each time it comes to the front. Running this part again would keep
    // amHold as the mode to give back, and the user's own mode would be lost.
    if (!bRunning && !bModeKept) {
        ApplyAutoDiskTexts();
        if (bFirstActivation && s && s->asApplicationSetting) {
            const std::string dir = bForRecorder ? s->asApplicationSetting->strTransDataDir()
                                                 : s->asApplicationSetting->strScopeDataDir();
            // When the folder from the application settings is missing or cannot be chosen, the
            // documents folder is tried instead.
            if (!SelectDirectory(dir)) SelectDirectory(UserDocumentsDir());
        }
        DirectoryListBox1->SetEnabled(true);
        DriveComboBox1->SetEnabled(true);
        Edit1->SetEnabled(true);
        OKBtn->SetVisible(true);
        Label3->SetCaption("");
        if (live) {
            // Mode and time-out are read before hold is set, since CancelBtnClick gives back
            // exactly these two values.
            SavedAcquisitionMode = live->amAcquisitionMode();
            SavedTimeOut = live->rTrigTimeOut();
            bModeKept = true;
            live->SetamAcquisitionMode(amHold);
            // A time-out of -1 is the endless one, which the check box stands for; OKBtnClick
            // writes the same value.
            InfiniteTimeoutCheckBox->SetChecked(live->rTrigTimeOut() == -1);
        }
        InfiniteTimeoutCheckBox->SetEnabled(true);
        UpdateGauge();
        if (bForRecorder) InfiniteTimeoutCheckBox->SetVisible(false);
    }
    if (bFirstActivation) {
        // Cleared before the call, since the question StartFromSettings may ask can cause another
        // activation, which must not start a second time.
        bFirstActivation = false;
        StartFromSettings();
    }
}

// A target that travels with a settings file starts only where it may.
void TAutoDiskDlg::StartFromSettings() {
    TLauncherServices* s = LauncherServices();
    TSettings* live = Live();
    if (!s || !live) return;
    const std::string name = bForRecorder ? live->sTransAutoDiskName() : live->sScopeAutoDiskName();
    const std::string dir = bForRecorder ? live->sTransAutoDiskDir() : live->sScopeAutoDiskDir();
    // A target needs both the prefix and the folder; without either, the dialog simply waits for
    // the user.
    if (name.empty() || dir.empty()) return;
    if (!AutoDiskPrefixUsable(name)) {
        MessageBeep(0);
        Edit1->SetText("DATA_");
        return;
    }
    // Folders inside these roots start without a question: the program's data and documents
    // folders and the two data folders from the application settings.
    std::vector<std::string> trusted = {UserDataDir(), UserDocumentsDir()};
    if (s->asApplicationSetting) {
        trusted.push_back(s->asApplicationSetting->strScopeDataDir());
        trusted.push_back(s->asApplicationSetting->strTransDataDir());
    }
    switch (CheckAutoDiskTarget(dir, trusted)) {
    case TAutoDiskTarget::Refuse:
        return;
    case TAutoDiskTarget::Ask:
        if (!Confirm(this, "Save measurements automatically to " + dir + "?")) return;
        break;
    case TAutoDiskTarget::Start:
        break;
    }
    if (!SelectDirectory(dir)) return;
    Edit1->SetText(name);
    // Goes through the same click as a user's start, so the prefix, folder and space tests apply
    // here as well.
    OKBtnClick(OKBtn);
}

// The folder list follows a drive that can be saved on; whether saving may
// start is the chosen folder's (UpdateGauge).
void TAutoDiskDlg::DriveComboBox1Change(TObject*) {
    const TDrive* drive = DriveOfLetter(DriveComboBox1->Drives(), DriveComboBox1->Drive());
    int64_t total = 0, free = 0;
    // The list changes only to a drive whose size can be read, and only when it is not on that
    // drive already, so the folder chosen there is kept.
    if (drive && !drive->Optical && DiskSizeOf(drive->MountPoint, total, free) &&
        DirectoryListBox1->Drive() != drive->Letter)
        DirectoryListBox1->SetDrive(drive->Letter);
    UpdateGauge();
    // Has to come after UpdateGauge, which may just have enabled the button for the folder still
    // shown in the list.
    if (!drive || drive->Optical) OKBtn->SetEnabled(false);
}

void TAutoDiskDlg::DirectoryListBox1Change(TObject*) {
    UpdateGauge();
}

TSpaceTexts TAutoDiskDlg::SpaceTexts() const {
    return TSpaceTexts{AppTextOf(14164), AppTextOf(7261), AppTextOf(7292), AppTextOf(7323)};
}

void TAutoDiskDlg::UpdateGauge() {
    const std::string dir = TargetDirectory();
    int64_t total = 0, free = 0;
    // The tests stop at the first failure, so the size is asked only for a folder that exists;
    // otherwise both amounts stay 0.
    const bool known = !dir.empty() && DirectoryExists(dir) && DiskSizeOf(dir, total, free);
    const TSpaceGauge g = SpaceGaugeOf(known, total, free, SpaceTexts());
    Gauge1->SetProgress(g.Percent);
    Gauge1->SetForeColor(g.Color);
    Gauge1->SetShowText(g.Known);
    // The bar says what its percentage is of.
    TLauncherServices* s = LauncherServices();
    if (s && s->Texts) Gauge1->SetTextFormat(s->Texts->AppTextOrEnglish<42740>());
    Label4->SetCaption(g.Text);
    // During a run Label3 names the last saved file, and RefreshStart would overwrite it.
    if (!bRunning) RefreshStart();
}

bool TAutoDiskDlg::RefreshStart() {
    const std::string dir = TargetDirectory();
    int64_t total = 0, free = 0;
    const bool known = !dir.empty() && DirectoryExists(dir) && DiskSizeOf(dir, total, free);
    // The room one measurement needs. It decides between Usable and NoRoom, and the message for
    // the latter shows it beside the free amount.
    const int64_t need = RoomForMeasurement();
    const TAutoDiskFolder state = AutoDiskFolderState(dir, known, free, need);
    const TLanguageTexts& t = ProgramTexts();
    std::string why;
    switch (state) {
    case TAutoDiskFolder::Usable:
        break;
    case TAutoDiskFolder::Gone:
        why = t.AppTextOrEnglish<54005>();
        break;
    case TAutoDiskFolder::NotWritable:
        why = t.AppTextOrEnglish<54126>();
        break;
    case TAutoDiskFolder::SizeUnknown:
        why = t.AppTextOrEnglish<54247>();
        break;
    case TAutoDiskFolder::NoRoom:
        why = FillPlaces(t.AppTextOrEnglish<53884>(), {SpaceAmountText(free, SpaceTexts()),
                                                       SpaceAmountText(need, SpaceTexts())});
        break;
    }
    // Button, label and return value come from the same state, so they cannot disagree. For a
    // usable folder the text is empty, which clears an earlier reason.
    OKBtn->SetEnabled(state == TAutoDiskFolder::Usable);
    Label3->SetCaption(why);
    return state == TAutoDiskFolder::Usable;
}

void TAutoDiskDlg::OKBtnClick(TObject*) {
    // An empty prefix ends the click without a sound or a message.
    if (Edit1->Text().empty()) return;
    if (!AutoDiskPrefixUsable(Edit1->Text())) {
        MessageBeep(0);
        // A folder typed into the prefix: where the folder is chosen.
        TLauncherServices* s = LauncherServices();
        if (Edit1->Text().find('/') != std::string::npos && s && s->Texts)
            Label3->SetCaption(s->Texts->AppTextOrEnglish<5800>());
        return;
    }
    // The highlighted folder is the one saved into: the list opens it, so
    // that it shows where the files go. Its state is read again now (it
    // may have filled or gone since it was chosen); Label3 says why not.
    const std::string target = TargetDirectory();
    // From here on the list's own directory is the target: SaveOne and the Store...Target methods
    // read that and not the highlighted entry.
    if (target != DirectoryListBox1->Directory() && DirectoryExists(target)) {
        try {
            DirectoryListBox1->SetDirectory(target);
        } catch (const Exception&) {
            // told below: the folder is gone
        }
    }
    if (!RefreshStart()) {
        MessageBeep(0);
        return;
    }
    TSettings* live = Live();
    // A record already running for the recorder is the first one saved.
    const bool recording = bForRecorder && FileWindows().RecorderRecording();
    if (recording)
        CaptionRecording();
    else
        CaptionWaiting();
    if (bForRecorder) Edit1->SetText(Cut(Edit1->Text(), 15));
    // Set before the recorder or the acquisition is started below, because the Save...Record
    // methods ignore a measurement while it is false.
    bRunning = true;
    OKBtn->SetVisible(false);
    DirectoryListBox1->SetEnabled(false);
    DriveComboBox1->SetEnabled(false);
    Edit1->SetEnabled(false);
    CancelBtn->SetCaption(MenuTextOf(20621));
    if (bForRecorder) {
        // When a record is already running, the timer is not needed yet: SaveTransientRecord
        // enables it once that record has been saved.
        if (!recording) FileWindows().EnableRecorderAutoDiskTimer();
        return;
    }
    InfiniteTimeoutCheckBox->SetEnabled(false);
    if (live) {
        // The endless time-out is set before the acquisition is armed, so that the first
        // measurement already waits with it.
        if (InfiniteTimeoutCheckBox->Checked()) live->SetrTrigTimeOut(-1);
        // One-shot stops after a single measurement, which leaves time to write the file;
        // SaveScopeRecord arms the next one.
        live->SetamAcquisitionMode(amOneShot);
    }
}

bool TAutoDiskDlg::SaveOne(int kind) {
    std::string name;
    {
        // No open, load or start-up file while messages run here.
        TFileOperation operation;
        // The guard lives only in this inner block, so it has ended by the time SaveMeasurement is
        // called.
        if (!operation.Started()) {
            // Another file operation runs (its guard has beeped): this
            // measurement is not saved, the next one is.
            Label3->SetCaption(AppTextOf(240));
            return false;
        }
        CaptionSaving();
        TSettings* live = Live();
        // The name is fixed before messages are processed, so a click or a new setting handled
        // there cannot change where this measurement goes. It uses the moment of the measurement,
        // not of the saving; without settings that moment is 0.
        name = AutoDiskFileName(DirectoryListBox1->Directory(), Edit1->Text(),
                                live ? live->MeasureMoment() : 0, DataExtension());
        Application.ProcessMessages();
    }
    // One failure, one message: the file, why, and that saving stops.
    std::string failedFile = name;
    // These starting values are what gets reported when the save fails without calling back and
    // without an exception.
    TFailReason reason = TFailReason::Other;
    bool saved = false;
    try {
        // The callback can name another file than the one asked for, and its reason replaces the
        // general one.
        saved = SaveMeasurement(kind, name, [&](const std::string& file, TFailReason why) {
            failedFile = file;
            reason = why;
        });
    } catch (const Exception& e) {
        saved = false;
        reason = FailReasonOf(e);
    }
    // The label names the last file that was written, never one a full disk
    // kept from being written.
    if (saved) {
        Label3->SetCaption(LastSavedText(AppTextOf(13720), MenuTextOf(5), name));
        return true;
    }
    // A form that stays on top could cover the failure message. CancelBtnClick sets the style
    // back.
    SetFormStyle(fsNormal);
    const TLanguageTexts& t = ProgramTexts();
    ShowFailure(FillPlaces(t.AppTextOrEnglish<53683>(), {failedFile, FailReasonText(t, reason)}));
    // Ends the run in the same way as the button does, so the callers have to look at bRunning
    // again after SaveOne.
    CancelBtnClick(CancelBtn);
    return false;
}

void TAutoDiskDlg::SaveScopeRecord() {
    // Measurements also finish when nothing is being saved automatically; they pass by here.
    if (!bRunning) return;
    const bool saved = SaveOne(dtScope);
    UpdateGauge();
    TSettings* live = Live();
    // The next measurement is armed while saving runs, and after a failed
    // save; a stop clicked while this one was being saved has given back the
    // mode from before, which stays.
    if (live && (bRunning || !saved)) live->SetamAcquisitionMode(amOneShot);
    CaptionWaiting();
    // Space shortens the time-out for a single measurement. Once that one has been handled, the
    // value kept by FormKeyDown returns.
    if (bSpaceTimeOut) {
        bSpaceTimeOut = false;
        if (live) live->SetrTrigTimeOut(SpaceSavedTimeOut);
    }
}

void TAutoDiskDlg::SaveTransientRecord() {
    if (!bRunning) return;
    SaveOne(dtTrans);
    UpdateGauge();
    CaptionWaiting();
    // This was the last record after a stop: CancelBtnClick kept bRunning true just for it, and
    // now the run is really over.
    if (bStopPending) {
        bStopPending = false;
        bRunning = false;
    } else if (bRunning) {
        // Lets the recorder begin its next record. After a failed save bRunning is normally false
        // by now, so no new one begins.
        FileWindows().EnableRecorderAutoDiskTimer();
    }
}

void TAutoDiskDlg::CancelBtnClick(TObject*) {
    TSettings* live = Live();
    // No record starts by itself any more: a start that was due after the
    // last save is dropped.
    if (bForRecorder && bRunning) FileWindows().StopRecorderAutoDiskTimer();
    bRunning = false;
    // Cleared before Close, because FormClose calls this method as long as the flag is set and the
    // stop would run a second time.
    bModeKept = false;
    if (live) live->SetamAcquisitionMode(SavedAcquisitionMode);
    SetFormStyle(fsStayOnTop);
    Close();
    InfiniteTimeoutCheckBox->SetVisible(true);
    if (bForRecorder) {
        // Comes before bForRecorder is cleared, while the edit field and the list still hold the
        // recorder's target.
        StoreTransientTarget();
        bForRecorder = false;
        if (!bStopPending && FileWindows().RecorderRecording()) {
            // A record in progress is still to be saved. Both flags are set before the stop is
            // pressed, since the record may end at once and SaveTransientRecord needs them.
            bStopPending = true;
            bRunning = true;
            FileWindows().PressRecorderStop();
        }
    } else {
        StoreScopeTarget();
    }
    // The kept time-out is written back only when the box is ticked and the value differs, which
    // avoids a needless change of the settings.
    if (live && InfiniteTimeoutCheckBox->Checked() && live->rTrigTimeOut() != SavedTimeOut)
        live->SetrTrigTimeOut(SavedTimeOut);
}

void TAutoDiskDlg::StoreTransientTarget() {
    if (TSettings* live = Live()) {
        // Name and folder go into the settings, where StartFromSettings finds them the next time
        // the dialog is opened for the recorder.
        live->SetsTransAutoDiskName(Cut(Edit1->Text(), 15));
        live->SetsTransAutoDiskDir(DirectoryListBox1->Directory());
    }
}

void TAutoDiskDlg::StoreScopeTarget() {
    if (TSettings* live = Live()) {
        live->SetsScopeAutoDiskName(Cut(Edit1->Text(), 15));
        live->SetsScopeAutoDiskDir(DirectoryListBox1->Directory());
    }
}

void TAutoDiskDlg::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != 32) return;
    TSettings* live = Live();
    if (!live) return;
    // A second Space before the save keeps the time-out to restore.
    if (!bSpaceTimeOut) SpaceSavedTimeOut = live->rTrigTimeOut();
    bSpaceTimeOut = true;
    // Time-out 0 ends the wait for a trigger. It stays in force until SaveScopeRecord has dealt
    // with the next measurement and restores the kept value.
    live->SetrTrigTimeOut(0);
}

// Closed by its close box or Escape instead of its button: it stops as the
// button does, so that the acquisition gets its mode back and no saving runs
// on without the dialog that stops it.
void TAutoDiskDlg::FormClose(TObject*, TCloseAction&) {
    if (bModeKept) CancelBtnClick(CancelBtn);
}

} // namespace kardeno
