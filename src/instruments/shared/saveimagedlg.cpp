/*
 * Lets the user pick what to save, its colours, the file kind and the destination, and leaves the
 * chosen path in strFileName. Free functions check names, build paths and compute the geometry;
 * the dialog feeds them its controls' state. Changes to the groups, lists or name box lead to
 * ValidateFileName, which enables OK only for a usable target. The texts come from tables that
 * ApplyTexts refills when the language changes, so it has to run before descriptions or masks are
 * looked up. OK closes the dialog itself, after asking about an existing file.
 */
#include "instruments/shared/saveimagedlg.h"

#include "dialogs/message.h"
#include "platform/dialogs.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <initializer_list>

namespace kardeno {

// ------------------------------------------------------------ file names

bool ValidImageFileName(std::string_view name) {
    // The length 10 is given explicitly so that the closing NUL counts as a forbidden character;
    // without it the literal would end there. Refusing * and ? also keeps a mask such as *.gif
    // from passing as a name.
    return !name.empty() &&
           name.find_first_of(std::string_view("*?/\\\"<>|:\0", 10)) == std::string_view::npos;
}

// One trailing slash is dropped before joining, so "/tmp/" and "/tmp" both give "/tmp/a.gif". The
// root "/" becomes empty and still gives "/a.gif".
std::string ImageFilePath(const std::string& directory, const std::string& name) {
    std::string dir = directory;
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    return dir + "/" + name;
}

// Resolves what was typed to a full path, or to an empty string when it can't be used. A plain
// name goes into directory; text with a slash is split at the last one, and a relative folder is
// taken from directory. With directory "/home", "sub/a.gif" gives "/home/sub/a.gif", provided
// "/home/sub/" exists.
std::string ImageFileTarget(const std::string& directory, const std::string& typed) {
    if (ValidImageFileName(typed)) return ImageFilePath(directory, typed);
    const size_t slash = typed.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    const std::string name = typed.substr(slash + 1);
    std::string folder = typed.substr(0, slash + 1);
    // front() needs no check for an empty folder, which holds at least the slash it was cut at.
    if (folder.front() != '/') folder = ImageFilePath(directory, folder);
    if (!ValidImageFileName(name) || folder.find('\0') != std::string::npos ||
        !DirectoryExists(folder))
        return std::string();
    return ImageFilePath(folder, name);
}

// The index follows the order of the ImageFileType group and of FileMasks. Any other value,
// including -1 for no selection, falls back to .gif.
std::string ImageFileExtension(int fileTypeIndex) {
    if (fileTypeIndex == 1) return ".bmp";
    if (fileTypeIndex == 2) return ".jpg";
    return ".gif";
}

// ------------------------------------------------------------ unit tables

std::array<std::string, 4> ImageTypeTexts;
std::array<std::string, 2> ColorModeTexts;
std::array<std::string, 3> FileTypeTexts;
// Entries must keep the order of the ImageFileType items, whose index picks the mask.
std::array<std::string, 3> FileMasks;

// ---------------------------------------------------------------- layout

TSaveImageLayout LaySaveImageDialog(int clientWidth, int clientHeight, TSize title) {
    TSaveImageLayout l;
    l.Bevel1 = Bounds(8, 8, clientWidth - 16, clientHeight - 51);
    l.Title = Bounds((clientWidth - title.cx) / 2, l.Bevel1.Top + 8, title.cx, title.cy);
    const int groupLeft = l.Bevel1.Left + 8;
    l.ImageType = Bounds(groupLeft, l.Title.Bottom + 2, 250, 117);
    l.ColorBW = Bounds(groupLeft, l.ImageType.Bottom + 8, 250, 67);
    l.ImageFileType = Bounds(groupLeft, l.ColorBW.Bottom + 8, 250, 92);
    // Starting 6 pixels below the ImageType group and being 6 shorter than the three groups
    // together, the frame ends level with the last group.
    l.Bevel2 = Bounds(l.ImageType.Right + 8, l.Title.Bottom + 8, 251,
                      l.ImageFileType.Bottom - l.ImageType.Top - 6);
    const int textLeft = l.Bevel2.Left + 4;
    const int textWidth = l.Bevel2.Width() - 8;
    l.Description1 = Bounds(textLeft, l.ImageType.Top + 12, textWidth, 94);
    l.Description2 = Bounds(textLeft, l.ColorBW.Top + 12, textWidth, 50);
    l.Description3 = Bounds(textLeft, l.ImageFileType.Top + 12, textWidth, 76);
    // The folder column takes what remains inside Bevel1: at a client width of 694, Bevel1 ends at
    // 686 and Bevel2 at 525, leaving 686 - 8 - 533 = 145. The lower bound of 0 prevents a negative
    // width in a narrow window.
    const int column = std::max(l.Bevel1.Right - 8 - (l.Bevel2.Right + 8), 0);
    l.Drive = Bounds(l.Bevel2.Right + 8, l.Bevel2.Top, column, 20);
    l.Directory = Bounds(l.Drive.Left, l.Drive.Bottom + 8, column, 100);
    l.Files = Bounds(l.Drive.Left, l.Directory.Bottom + 8, column, 117);
    l.Edit = Bounds(l.Drive.Left, l.Files.Bottom + 8, column, 25);
    l.Cancel = Bounds(clientWidth - 118, clientHeight - 35, 110, 27);
    l.OK = Bounds(l.Cancel.Left - 118, l.Cancel.Top, 110, 27);
    return l;
}

// Inverse of the column calculation in LaySaveImageDialog: every pixel of column beyond 145 widens
// the window by one. A column of 200 gives 749, and the result stays between 694 and 969.
int SaveImageClientWidth(int column) {
    return 694 - 145 + std::clamp(column, 145, 420);
}

// ---------------------------------------------------------------- dialog

namespace {

void FillItems(TRadioGroup* group, std::initializer_list<std::string> items) {
    group->Items()->Clear();
    for (const std::string& item : items)
        group->Items()->Add(item);
}

// Returns a reference, so the fallback for an index outside the table is a static empty string
// that outlives the call.
template <size_t N> const std::string& Entry(const std::array<std::string, N>& table, int index) {
    static const std::string none;
    return index >= 0 && index < static_cast<int>(N) ? table[static_cast<size_t>(index)] : none;
}

} // namespace

TSaveImageDlg::TSaveImageDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("SaveImageDlg");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);

    Bevel1 = NewChild<TBevel>(this, this, "Bevel1");
    TitleLabel = NewChild<TLabel>(this, this, "TitleLabel");
    // Gives the title a font of its own, so that it can be larger than the form's.
    TitleLabel->SetParentFont(false);
    ImageType = NewChild<TRadioGroup>(this, this, "ImageType");
    ColorBW = NewChild<TRadioGroup>(this, this, "ColorBW");
    ImageFileType = NewChild<TRadioGroup>(this, this, "ImageFileType");
    Bevel2 = NewChild<TBevel>(this, this, "Bevel2");
    Bevel2->SetShape(bsFrame);
    Description1 = NewChild<TLabel>(this, this, "Description1");
    Description2 = NewChild<TLabel>(this, this, "Description2");
    Description3 = NewChild<TLabel>(this, this, "Description3");
    for (TLabel* d : {Description1, Description2, Description3}) {
        d->SetAutoSize(false);
        d->SetWordWrap(true);
    }

    DriveComboBox1 = NewChild<TDriveComboBox>(this, this, "DriveComboBox1");
    DirectoryListBox1 = NewChild<TDirectoryListBox>(this, this, "DirectoryListBox1");
    FileListBox1 = NewChild<TFileListBox>(this, this, "FileListBox1");
    FileListBox1->SetMask("*.gif");
    // Linked before the directory is set, so that the file list follows the first folder too.
    DirectoryListBox1->SetFileList(FileListBox1);
    try {
        DirectoryListBox1->SetDirectory(UserDocumentsDir());
    } catch (const EInOutError&) {
        // Not made yet: the list stays in the working directory.
    }
    // The drive box shows the list's drive without moving the list.
    if (char drive = DirectoryListBox1->Drive()) DriveComboBox1->SetDrive(drive);
    // Linking earlier would let the SetDrive above act on the directory list.
    DriveComboBox1->SetDirList(DirectoryListBox1);
    Edit1 = NewChild<TEdit>(this, this, "Edit1");
    Edit1->SetText("*.gif");
    Edit1->SetTabStop(true);

    OKBtn = NewKindButton(this, this, "OKBtn", bkOK);
    // The button must not close the dialog by itself; OKBtnClick sets the result once an overwrite
    // is settled.
    OKBtn->SetModalResult(mrNone);
    CancelBtn = NewKindButton(this, this, "CancelBtn", bkCancel);

    // Handlers are attached only when all controls exist, since ValidateFileName uses the
    // directory list, the name box and the OK button together.
    ImageType->OnClick = [this](TObject* s) { ImageTypeClick(s); };
    ColorBW->OnClick = [this](TObject* s) { ColorBWClick(s); };
    ImageFileType->OnClick = [this](TObject* s) { ImageFileTypeClick(s); };
    DriveComboBox1->OnChange = [this](TObject* s) { DriveComboBox1Change(s); };
    DirectoryListBox1->OnChange = [this](TObject* s) { DirectoryListBox1Change(s); };
    FileListBox1->OnChange = [this](TObject* s) { FileListBox1Change(s); };
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
    OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
}

// Fonts and client size are set before LayOut, which reads both. A column of 0 is clamped to 145,
// so the window starts 694 wide.
void TSaveImageDlg::FormCreate(TObject*) {
    lLanguage = lFirstLanguage;
    Font()->SetSize(ScaledFontSizes[8]);
    TitleLabel->Font()->SetSize(ScaledFontSizes[14]);
    SetClientWidth(SaveImageClientWidth(0));
    SetClientHeight(384);
    LayOut();
}

void TSaveImageDlg::LayOut() {
    TCanvas* canvas = Canvas();
    // TextHeight measures with the canvas font, so the title's font has to be assigned first.
    canvas->Font->Assign(*TitleLabel->Font());
    const TSize title{TitleLabel->Width(), canvas->TextHeight("W")};
    const TSaveImageLayout l = LaySaveImageDialog(ClientWidth(), ClientHeight(), title);
    Bevel1->SetBoundsRect(l.Bevel1);
    TitleLabel->SetBoundsRect(l.Title);
    ImageType->SetBoundsRect(l.ImageType);
    ColorBW->SetBoundsRect(l.ColorBW);
    ImageFileType->SetBoundsRect(l.ImageFileType);
    Bevel2->SetBoundsRect(l.Bevel2);
    Description1->SetBoundsRect(l.Description1);
    Description2->SetBoundsRect(l.Description2);
    Description3->SetBoundsRect(l.Description3);
    DriveComboBox1->SetBoundsRect(l.Drive);
    DirectoryListBox1->SetBoundsRect(l.Directory);
    FileListBox1->SetBoundsRect(l.Files);
    Edit1->SetBoundsRect(l.Edit);
    CancelBtn->SetBoundsRect(l.Cancel);
    OKBtn->SetBoundsRect(l.OK);
}

// Widens or narrows the window to the directory list's longest line, within the limits of
// SaveImageClientWidth. An unchanged width returns early and spares a new layout.
void TSaveImageDlg::FitFolderColumn() {
    const int width = SaveImageClientWidth(DirectoryListBox1->LinesWidth());
    if (width == ClientWidth()) return;
    SetClientWidth(width);
    LayOut();
    TitleLabel->SetLeft((ClientWidth() - TitleLabel->Width()) / 2);
}

// Runs at each show and each click in a group. The fonts, tables and two of the groups are renewed
// only when the language differs from lLanguage, which also puts those groups back to their first
// item; descriptions and captions are set on later calls as well.
void TSaveImageDlg::ApplyTexts() {
    const TLanguageTexts& t = DialogTexts();
    const TLanguage language = DialogLanguage();
    if (language != lLanguage) {
        std::string fontName = DialogFontName();
        Font()->SetName(fontName);
        TitleLabel->Font()->SetName(fontName);
        lLanguage = language;
        ImageTypeTexts = {t.AppText<43306>(), t.AppText<43821>(), t.AppText<43630>(),
                          t.AppText<43442>()};
        ColorModeTexts = {t.AppText<44011>(), t.AppText<44041>()};
        FileTypeTexts = {t.AppText<44078>(), t.AppText<44271>(), t.AppText<44405>()};
        FileMasks = {"*.gif", "*.bmp", "*.jpg"};
        FillItems(ColorBW, {t.AppText<44852>(), t.AppText<44859>()});
        ColorBW->SetItemIndex(0);
        FillItems(ImageFileType, {t.AppText<44888>(), t.AppText<44921>(), t.AppText<44934>()});
        ImageFileType->SetItemIndex(0);
    }

    // The descriptions wait until all three groups have a selection; ImageType gets its items only
    // in FormShow.
    if (ImageType->ItemIndex() >= 0 && ColorBW->ItemIndex() >= 0 &&
        ImageFileType->ItemIndex() >= 0) {
        Description1->SetCaption(Entry(ImageTypeTexts, ImageType->ItemIndex()));
        Description2->SetCaption(Entry(ColorModeTexts, ColorBW->ItemIndex()));
        Description3->SetCaption(Entry(FileTypeTexts, ImageFileType->ItemIndex()));
    }

    ImageType->SetCaption(t.AppText<44661>());
    ColorBW->SetCaption(t.AppText<44836>());
    ImageFileType->SetCaption(t.AppText<44872>());
    OKBtn->SetCaption(t.AppText<6765>());
    CancelBtn->SetCaption(t.AppText<6796>());
    TitleLabel->SetCaption(t.AppText<43255>());
    // A new caption can change the label's width, so the title is centred again.
    TitleLabel->SetLeft((ClientWidth() - TitleLabel->Width()) / 2);
    std::string caption = t.MenuText<1846>();
    // The text is a menu caption, whose & marks the access key and has no place in a window title.
    if (size_t amp = caption.find('&'); amp != std::string::npos) caption.erase(amp, 1);
    SetCaption(caption);
}

void TSaveImageDlg::ValidateFileName() {
    const std::string name = Edit1->Text();
    const std::string target = ImageFileTarget(DirectoryListBox1->Directory(), name);
    OKBtn->SetEnabled(!target.empty());
    // A refused name is still joined to the folder and stored, so strFileName is a usable target
    // only while OK is enabled.
    strFileName = target.empty() ? ImageFilePath(DirectoryListBox1->Directory(), name) : target;
}

void TSaveImageDlg::FormShow(TObject*) {
    ApplyTexts();
    const TLanguageTexts& t = DialogTexts();
    // The voltmeter offers a single image type. The other devices' items must match the order of
    // ImageTypeTexts, as the selected index picks the description; dtDevice has to be set before
    // the dialog shows.
    if (dtDevice == dtVolt)
        FillItems(ImageType, {t.AppText<44678>()});
    else
        FillItems(ImageType,
                  {t.AppText<44678>(), t.AppText<44796>(), t.AppText<44754>(), t.AppText<44714>()});
    // The image type starts at the first item on every show, whereas colour and file kind keep
    // their selection until the language changes.
    ImageType->SetItemIndex(0);
    FitFolderColumn();
}

void TSaveImageDlg::ImageTypeClick(TObject*) {
    ApplyTexts();
    ValidateFileName();
}

void TSaveImageDlg::ColorBWClick(TObject*) {
    ApplyTexts();
    ValidateFileName();
}

void TSaveImageDlg::ImageFileTypeClick(TObject*) {
    ApplyTexts();
    ValidateFileName();
    const std::string& mask = Entry(FileMasks, ImageFileType->ItemIndex());
    // Without a valid selection Entry gives an empty mask, and the file list keeps its present
    // one.
    if (mask.empty()) return;
    FileListBox1->SetMask(mask);
    // The name box shows the mask of the kind chosen while it holds a mask
    // (no name typed yet); a name keeps its place, OK gives it the extension.
    if (Edit1->Text().find_first_of("*?") != std::string::npos) Edit1->SetText(mask);
}

void TSaveImageDlg::DriveComboBox1Change(TObject*) {
    ValidateFileName();
}

// A new folder alters both the width its lines need and the place a typed name resolves to, so
// both are worked out again.
void TSaveImageDlg::DirectoryListBox1Change(TObject*) {
    FitFolderColumn();
    ValidateFileName();
}

void TSaveImageDlg::FileListBox1Change(TObject*) {
    // With no file selected the index is negative, and the typed name stays.
    if (FileListBox1->ItemIndex() >= 0)
        Edit1->SetText(FileListBox1->Items()->Get(FileListBox1->ItemIndex()));
    ValidateFileName();
}

void TSaveImageDlg::Edit1Change(TObject*) {
    ValidateFileName();
}

// The existence check uses the path with the chosen kind's extension: "shot.gif" with the second
// kind selected is looked up as "shot.bmp". The question appears only if that file exists; any
// answer but yes leaves the modal result unset and the dialog open for another name.
void TSaveImageDlg::OKBtnClick(TObject*) {
    const std::string name =
        ChangeFileExt(strFileName, ImageFileExtension(ImageFileType->ItemIndex()));
    if (!FileExists(name) ||
        MessageDlg("File exists, overwrite?", mtConfirmation, mbYesNo) == mrYes)
        SetModalResult(mrOk);
}

} // namespace kardeno
