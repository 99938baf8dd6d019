/*
 * Lists drives, directories and files and keeps three linked controls in step. Each control holds
 * its lines and choice in fields that work without a Qt widget; PushItems copies them into the
 * widget once it exists, and the widget's signals write the user's choice back. A change travels
 * down the chain: the drive box moves its directory list, which rereads its lines and moves its
 * file list, and OnChange fires only after the controls below have moved. FPushing marks updates
 * made by code, so their signals are not taken for the user's. The links are plain pointers,
 * cleared by free notifications.
 */
#include "platform/filectrl.h"

#include "platform/application.h"
#include "platform/controls_qt.h"
#include "platform/sysutils.h"

#include <QApplication>
#include <QComboBox>
#include <QFileSystemWatcher>
#include <QListWidget>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace kardeno {

namespace {

// Item data role under which TDirectoryListBox::PushItems stores a line's depth for the delegate;
// an item without it reads as 0 and is not shifted.
constexpr int LevelRole = Qt::UserRole + 1;
constexpr int IndentPerLevel = 12;

// Shifts each line of a directory list by its depth.
class TIndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        // Only the left edge moves, so a line at level 2 starts 24 pixels further in and its right
        // edge stays in place.
        shifted.rect.adjust(index.data(LevelRole).toInt() * IndentPerLevel, 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    // Must add the same indent as paint, or deep lines would be measured too narrow; LinesWidth
    // relies on this width.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        return QSize(size.width() + index.data(LevelRole).toInt() * IndentPerLevel, size.height());
    }
};

// Falls back to the root when the working directory cannot be read, for example because it was
// deleted.
std::string CurrentDirectory() {
    std::error_code ec;
    std::string dir = std::filesystem::current_path(ec).string();
    return ec ? std::string("/") : dir;
}

// The error_code overload does not throw for a missing or unreadable path; such a path counts as
// no directory.
bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// Keeps a list widget's signals from reaching the control while code fills it.
class TPushScope {
public:
    explicit TPushScope(bool& flag) : FFlag(flag) { flag = true; }
    // Clears the flag rather than restoring its former value, so two scopes on one flag must not
    // be nested: the end of the inner one would let signals through for the rest of the outer one.
    ~TPushScope() { FFlag = false; }
    TPushScope(const TPushScope&) = delete;
    TPushScope& operator=(const TPushScope&) = delete;

private:
    bool& FFlag;
};

} // namespace

// ------------------------------------------------------------- TDriveComboBox

TDriveComboBox::TDriveComboBox(TComponent* AOwner)
    : TWinControl(AOwner),
      FItems(std::make_unique<TControlStrings>([this](TItemsChange, int) { ItemsChanged(); })) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
    SetDrives(MountedDrives());
    // SetDrives has just taken the first line; the drive holding the working directory is
    // preferred when it has a line. The fields are set directly, so no change is announced during
    // construction.
    char here = DriveLetterOfPath(FDrives, CurrentDirectory());
    if (here != 0 && LineOf(here) >= 0) {
        FDrive = here;
        FItemIndex = LineOf(here);
        PushItems();
    }
}

TDriveComboBox::~TDriveComboBox() {
    if (FDirList) FDirList->RemoveFreeNotification(this);
}

void TDriveComboBox::SetDrives(const std::vector<TDrive>& drives) {
    FDrives = drives;
    // With D chosen and only C and E in the new list, no line matches keep, so C is taken with
    // index 0. With an empty list FDrive stays 0 and the index -1.
    char keep = FDrive;
    {
        TPushScope pushing(FPushing); // one refill, not one per line
        FItems->Clear();
        for (const TDrive& d : FDrives)
            FItems->Add(std::string(1, d.Letter) + ": " + d.MountPoint);
    }
    FDrive = 0;
    ItemsChanged();
    if (keep != 0 && LineOf(keep) >= 0) FDrive = keep;
    if (FDrive == 0 && FItems->Count() > 0) FDrive = FItems->Get(0)[0];
    FItemIndex = LineOf(FDrive);
    PushItems();
}

// Compares first characters without regard to case, so 'd' finds the line "D: /media/usb". The
// lines are searched, not FDrives, because the program may have deleted some.
int TDriveComboBox::LineOf(char letter) const {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (int i = 0; i < FItems->Count(); ++i) {
        std::string line = FItems->Get(i);
        if (!line.empty() && std::toupper(static_cast<unsigned char>(line[0])) == letter) return i;
    }
    return -1;
}

// Runs through the callback given to FItems whenever the lines change. The choice follows the
// letter, not the row: with D chosen in row 1, deleting the line of C moves the index to 0.
void TDriveComboBox::ItemsChanged() {
    if (FPushing) return;
    FItemIndex = FDrive != 0 ? LineOf(FDrive) : -1;
    PushItems();
}

void TDriveComboBox::SetDrive(char letter) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    int line = LineOf(letter);
    if (line < 0) throw EInOutError(std::string("No drive ") + letter + ":", 3);
    // Choosing the shown drive again ends here, so OnChange fires for real changes only.
    if (letter == FDrive && line == FItemIndex) return;
    FDrive = letter;
    FItemIndex = line;
    PushItems();
    // The directory list moves before Change, so an OnChange handler already finds it on the new
    // drive.
    if (FDirList) FDirList->SetDrive(letter);
    Change();
}

void TDriveComboBox::SetDirList(TDirectoryListBox* value) {
    if (value == FDirList) return;
    if (FDirList) FDirList->RemoveFreeNotification(this);
    FDirList = value;
    if (value) {
        value->FreeNotification(this);
        // The directory list has its own drives; one that lacks this letter is left where it is,
        // since its SetDrive would raise.
        if (FDrive != 0 && DriveOfLetter(value->Drives(), FDrive) && value->Drive() != FDrive)
            value->SetDrive(FDrive);
    }
}

void TDriveComboBox::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    // The linked list is being destroyed; without this FDirList would dangle and the next SetDrive
    // would use it.
    if (operation == opRemove && component == FDirList) FDirList = nullptr;
}

void TDriveComboBox::Change() {
    if (OnChange) OnChange(this);
}

QWidget* TDriveComboBox::CreateWidget() {
    auto* box = new TControlWidget<QComboBox>();
    box->setEditable(false);
    // QComboBox sends activated for a choice of the user, not for setCurrentIndex. With box as
    // context the connection ends with the widget.
    QObject::connect(box, &QComboBox::activated, box, [this](int index) { UserChose(index); });
    return box;
}

void TDriveComboBox::InitWidget() {
    TWinControl::InitWidget();
    // The lines were gathered before the widget existed, when PushItems had nothing to fill.
    PushItems();
}

void TDriveComboBox::PushItems() {
    auto* box = static_cast<QComboBox*>(WidgetIfMade());
    if (!box) return;
    TPushScope pushing(FPushing);
    box->clear();
    // The screen shows each drive as the folder it is on this system (its
    // mount point), not as a letter.
    for (int i = 0; i < FItems->Count(); ++i) {
        const std::string line = FItems->Get(i);
        // In "D: /media/usb" the mark is at 1 and substr(3) leaves "/media/usb"; a line of another
        // form is shown whole.
        const size_t mark = line.find(": ");
        box->addItem(QtText(mark == 1 ? line.substr(3) : line));
    }
    box->setCurrentIndex(FItemIndex);
}

void TDriveComboBox::UserChose(int index) {
    if (FPushing || Destroying() || index < 0 || index >= FItems->Count()) return;
    std::string line = FItems->Get(index);
    if (line.empty()) return;
    Guarded(this, "OnChange", [&] { SetDrive(line[0]); });
}

LRESULT TDriveComboBox::DefaultDialogCode() const {
    return DLGC_WANTARROWS;
}

// ----------------------------------------------------------- TDirectoryListBox

TDirectoryListBox::TDirectoryListBox(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    SetControlStyle(ControlStyle() & ~csClickEvents); // a choice clicks
    SetColor(clWindow);
    SetBounds(0, 0, 145, 97);
    // The drives must be known before ReadLines, which asks RootOf for the top line.
    FDrives = MountedDrives();
    FDirectory = NormalizeDirectory(CurrentDirectory());
    ReadLines();
}

TDirectoryListBox::~TDirectoryListBox() {
    if (FFileList) FFileList->RemoveFreeNotification(this);
}

void TDirectoryListBox::SetDrives(const std::vector<TDrive>& drives) {
    FDrives = drives;
    ReadLines();
}

// A path on no listed drive is shown from "/".
std::string TDirectoryListBox::RootOf(const std::string& dir) const {
    const TDrive* drive = DriveOfLetter(FDrives, DriveLetterOfPath(FDrives, dir));
    return drive ? drive->MountPoint : std::string("/");
}

char TDirectoryListBox::Drive() const {
    return DriveLetterOfPath(FDrives, FDirectory);
}

void TDirectoryListBox::SetDrive(char letter) {
    const TDrive* drive = DriveOfLetter(FDrives, letter);
    if (!drive) throw EInOutError(std::string("No drive ") + letter + ":", 3);
    // A list already somewhere on the drive keeps its directory: at "/media/usb/x", asking for the
    // drive mounted at "/media/usb" does not go back up to the mount point.
    if (Drive() == drive->Letter) return;
    SetDirectory(drive->MountPoint);
}

void TDirectoryListBox::SetDirectory(const std::string& value) {
    // Normalized first, so that another spelling of the current directory counts as no change. The
    // existence check comes before any field is written.
    std::string dir = NormalizeDirectory(value.empty() ? CurrentDirectory() : value);
    if (!IsDirectory(dir)) throw EInOutError("Directory not found: " + value, 3);
    if (dir == FDirectory) return;
    FDirectory = dir;
    ReadLines();
    if (FFileList) FFileList->SetDirectory(FDirectory);
    Change();
}

void TDirectoryListBox::ReadLines() {
    FLines = DirectoryLines(RootOf(FDirectory), FDirectory);
    FNames.Clear();
    FItemIndex = -1;
    for (size_t i = 0; i < FLines.size(); ++i) {
        FNames.Add(FLines[i].Name);
        if (FLines[i].Open) FItemIndex = static_cast<int>(i); // the current directory
    }
    PushItems();
    Watch();
}

void TDirectoryListBox::Watch() {
    // The widget's watcher (made with it) follows the directory shown, while
    // the list is enabled.
    QWidget* list = WidgetIfMade();
    auto* watcher = list ? list->findChild<QFileSystemWatcher*>() : nullptr;
    if (!watcher) return;
    const QStringList watched = watcher->directories();
    if (!Enabled()) {
        if (!watched.isEmpty()) watcher->removePaths(watched);
        return;
    }
    const QString dir = QtText(FDirectory);
    // Already following just this directory; otherwise the old paths are dropped, so at most one
    // is watched.
    if (watched.size() == 1 && watched.front() == dir) return;
    if (!watched.isEmpty()) watcher->removePaths(watched);
    watcher->addPath(dir);
}

// A disabled list follows no folder: one written into all the time (automatic
// saving) would read its lines again at every file. Enabled again, it reads
// them once and follows the folder again.
void TDirectoryListBox::EnabledChanged() {
    TWinControl::EnabledChanged();
    if (Enabled()) RescanFolders();
    // RescanFolders gets to Watch only when the lines differ, and a list being disabled does not
    // scan at all, so the watcher is set here in either case.
    Watch();
}

void TDirectoryListBox::RescanFolders() {
    std::vector<TDirectoryLine> lines = DirectoryLines(RootOf(FDirectory), FDirectory);
    auto same = [](const TDirectoryLine& a, const TDirectoryLine& b) {
        return a.Path == b.Path && a.Name == b.Name && a.Level == b.Level && a.Open == b.Open;
    };
    // A file written into the directory also wakes the watcher but alters no line; stopping here
    // spares the widget a refill.
    if (std::equal(lines.begin(), lines.end(), FLines.begin(), FLines.end(), same)) return;
    // Remembered by path, because ReadLines resets the choice and rows may have shifted. If the
    // path is gone, the current directory's line stays chosen.
    const std::string chosen = GetItemPath(FItemIndex);
    ReadLines();
    for (size_t i = 0; i < FLines.size(); ++i)
        if (FLines[i].Path == chosen) SetItemIndex(static_cast<int>(i));
}

std::string TDirectoryListBox::GetItemPath(int index) const {
    if (index < 0 || index >= static_cast<int>(FLines.size())) return std::string();
    return FLines[static_cast<size_t>(index)].Path;
}

void TDirectoryListBox::SetItemIndex(int value) {
    if (value < 0 || value >= FNames.Count()) value = -1;
    if (value == FItemIndex) return;
    FItemIndex = value;
    if (auto* list = static_cast<QListWidget*>(WidgetIfMade())) {
        // setCurrentRow sends currentRowChanged, which would otherwise come back as a click of the
        // user.
        TPushScope pushing(FPushing);
        list->setCurrentRow(value);
    }
}

void TDirectoryListBox::OpenCurrent() {
    std::string path = GetItemPath(FItemIndex);
    // An empty path means no line is chosen; passed on, SetDirectory would take it as the working
    // directory.
    if (!path.empty()) SetDirectory(path);
}

void TDirectoryListBox::SetFileList(TFileListBox* value) {
    if (value == FFileList) return;
    if (FFileList) FFileList->RemoveFreeNotification(this);
    FFileList = value;
    if (value) {
        value->FreeNotification(this);
        value->SetDirectory(FDirectory);
    }
}

void TDirectoryListBox::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == FFileList) FFileList = nullptr;
}

void TDirectoryListBox::Change() {
    if (OnChange) OnChange(this);
}

QWidget* TDirectoryListBox::CreateWidget() {
    auto* list = new TControlWidget<QListWidget>();
    list->setItemDelegate(new TIndentDelegate(list));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse and arrow keys both arrive here. FItemIndex is set before Click, so a handler reads
    // the new choice.
    QObject::connect(list, &QListWidget::currentRowChanged, list, [this](int row) {
        if (FPushing || Destroying()) return;
        FItemIndex = row;
        Guarded(this, "OnClick", [&] { Click(); });
    });
    // A double click opens the line's folder once the list is done with the
    // click: opening fills the list anew under the pointer.
    QObject::connect(
        list, &QListWidget::itemDoubleClicked, list, [this, list](QListWidgetItem* item) {
            if (FPushing || Destroying() || !item) return;
            // The row is kept, not the item: a refill before the queued call runs would delete the
            // item. For the same reason the row is checked again against FLines there.
            const int row = list->row(item);
            QMetaObject::invokeMethod(
                list,
                [this, row] {
                    if (Destroying() || row < 0 || row >= static_cast<int>(FLines.size())) return;
                    FItemIndex = row;
                    Guarded(this, "OnDblClick", [&] { DblClick(); });
                },
                Qt::QueuedConnection);
        });
    // As a child of the list the watcher is found by Watch and dies with the widget.
    auto* watcher = new QFileSystemWatcher(list);
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, list, [this](const QString&) {
        if (!Destroying()) Guarded(this, "RescanFolders", [&] { RescanFolders(); });
    });
    return list;
}

void TDirectoryListBox::InitWidget() {
    TWinControl::InitWidget();
    PushItems();
    Watch();
}

void TDirectoryListBox::PushItems() {
    auto* list = static_cast<QListWidget*>(WidgetIfMade());
    if (!list) return;
    TPushScope pushing(FPushing);
    list->clear();
    QStyle* style = QApplication::style();
    for (const TDirectoryLine& line : FLines) {
        auto* item = new QListWidgetItem(QtText(line.Name), list);
        item->setData(LevelRole, line.Level);
        if (style)
            item->setIcon(
                style->standardIcon(line.Open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
    }
    // Chosen only after all lines are in, since a row not yet added cannot become current.
    list->setCurrentRow(FItemIndex);
}

int TDirectoryListBox::LinesWidth() {
    auto* list = static_cast<QListWidget*>(Widget());
    if (!list) return Width();
    // Applies the style and font first, as the size hints depend on them.
    list->ensurePolished();
    int widest = 0, tall = 0;
    for (int row = 0; row < list->count(); ++row) {
        const QSize line = list->sizeHintForIndex(list->model()->index(row, 0));
        widest = std::max(widest, line.width());
        tall += line.height();
    }
    const int frame = 2 * list->frameWidth();
    // With ten lines of 18 pixels, height 97 and a frame of 1 on each side, 180 exceeds 95 and the
    // bar's width is added. At widest 150 and a bar of 16 the result is 150 + 2 + 16 + 4 = 172.
    const bool scrolls = tall > Height() - frame;
    const int bar =
        scrolls ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) : 0;
    return widest + frame + bar + 4;
}

LRESULT TDirectoryListBox::DefaultDialogCode() const {
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TDirectoryListBox::DblClick() {
    TWinControl::DblClick();
    OpenCurrent();
}

void TDirectoryListBox::DoEnter() {
    // Rescanned before the inherited call, so code run on entering sees the present folders.
    RescanFolders();
    TWinControl::DoEnter();
}

void TDirectoryListBox::KeyPress(char& Key) {
    TWinControl::KeyPress(Key);
    // The inherited call comes first and may change Key; Enter opens the line only if it is still
    // there, and is then used up by setting Key to 0.
    if (Key == 13) {
        OpenCurrent();
        Key = 0;
    }
}

// ---------------------------------------------------------------- TFileListBox

TFileListBox::TFileListBox(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    SetColor(clWindow);
    SetControlStyle(ControlStyle() & ~csClickEvents); // a choice clicks
    SetBounds(0, 0, 145, 97);
    FDirectory = NormalizeDirectory(CurrentDirectory());
    ReadNames();
}

// Unlike the directory list this does not check that the directory exists, and it fires nothing. A
// new directory drops the choice.
void TFileListBox::SetDirectory(const std::string& value) {
    std::string dir = NormalizeDirectory(value.empty() ? CurrentDirectory() : value);
    if (dir == FDirectory) return;
    FDirectory = dir;
    ReadNames();
}

void TFileListBox::SetMask(const std::string& value) {
    std::string mask = value.empty() ? "*.*" : value;
    if (mask == FMask) return;
    FMask = mask;
    ReadNames();
}

void TFileListBox::Update() {
    ReadNames();
    TWinControl::Update();
}

void TFileListBox::ReadNames() {
    FNames.Clear();
    for (const std::string& name : ListFiles(FDirectory, FMask))
        FNames.Add(name);
    FItemIndex = -1;
    // Reset with the choice, so that choosing row 2 in the new list fires OnChange even if row 2
    // was the last one announced in the old list.
    FLastChange = -1;
    PushItems();
}

void TFileListBox::SetItemIndex(int value) {
    if (value < 0 || value >= FNames.Count()) value = -1;
    if (value == FItemIndex) return;
    FItemIndex = value;
    if (auto* list = static_cast<QListWidget*>(WidgetIfMade())) {
        TPushScope pushing(FPushing);
        list->setCurrentRow(value);
    }
}

std::string TFileListBox::FileName() const {
    if (FItemIndex < 0) return std::string();
    // The root already ends in a slash, so it is left out: "/" gives "/a.dat", not "//a.dat".
    return (FDirectory == "/" ? std::string() : FDirectory) + "/" + FNames[FItemIndex];
}

void TFileListBox::SetFileName(const std::string& value) {
    std::string name = value;
    size_t slash = value.rfind('/');
    if (slash != std::string::npos) {
        // "/media/usb/a.dat" splits at 10 into "/media/usb" and "a.dat"; "/a.dat" splits at 0 and
        // needs "/" itself. The directory is set first because the search below needs its names.
        SetDirectory(slash == 0 ? std::string("/") : value.substr(0, slash));
        name = value.substr(slash + 1);
    }
    int index = -1;
    // An exact spelling wins, since two names may differ in case alone; IndexOf is asked only when
    // there is none. OnChange fires even if the choice stays the same.
    for (int i = 0; i < FNames.Count() && index < 0; ++i)
        if (FNames[i] == name) index = i;
    if (index < 0) index = FNames.IndexOf(name);
    SetItemIndex(index);
    Change();
}

void TFileListBox::Change() {
    FLastChange = FItemIndex;
    if (OnChange) OnChange(this);
}

QWidget* TFileListBox::CreateWidget() {
    auto* list = new TControlWidget<QListWidget>();
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(list, &QListWidget::currentRowChanged, list, [this](int row) {
        if (FPushing || Destroying()) return;
        FItemIndex = row;
        Guarded(this, "OnClick", [&] {
            Click();
            // A click handler may itself set FileName, which calls Change and records the row; the
            // test keeps OnChange from firing twice for it.
            if (FItemIndex != FLastChange) Change();
        });
    });
    return list;
}

void TFileListBox::InitWidget() {
    TWinControl::InitWidget();
    PushItems();
}

void TFileListBox::PushItems() {
    auto* list = static_cast<QListWidget*>(WidgetIfMade());
    if (!list) return;
    TPushScope pushing(FPushing);
    list->clear();
    for (int i = 0; i < FNames.Count(); ++i)
        list->addItem(QtText(FNames[i]));
    list->setCurrentRow(FItemIndex);
}

LRESULT TFileListBox::DefaultDialogCode() const {
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

} // namespace kardeno
