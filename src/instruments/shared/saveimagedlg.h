// TSaveImageDlg: how a picture of an instrument window is stored: the image
// type (a copy of the window as shown, or a hard copy redrawn in one of
// three sizes), colour or black-and-white, the file type (GIF, BMP or JPEG)
// and the directory and name of the file. A description beside each choice
// explains it.
//
// The window image routine creates the dialog for one use (so every use
// starts afresh), sets dtDevice, centres and shows it modally, and after
// mrOk reads strFileName and the item indexes of ImageType, ColorBW and
// ImageFileType; it puts the file type's extension on strFileName
// (ImageFileExtension) and writes the file.
//
// The name is the user's input: OK is enabled only for a name that is not
// empty and holds none of the characters * ? / \ " < > | : and no NUL, so
// with the extension always replaced the file stays in the chosen
// directory; or for a path typed with "/" (from "/", or from the chosen
// directory) whose folder exists and whose last part is such a name: the
// file then goes there. OK asks before it overwrites an existing file; No keeps the
// dialog open with every choice. The dialog reports nothing else.
#pragma once

#include "core/global.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/filectrl.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <array>
#include <string>
#include <string_view>

namespace kardeno {

// ------------------------------------------------------------ file names

// True for a name OK accepts (see above).
bool ValidImageFileName(std::string_view name);
// The directory with one trailing "/" removed (the root "/" becomes ""),
// "/", and the name, as typed.
std::string ImageFilePath(const std::string& directory, const std::string& name);
// The file a typed text names (see above), "" when OK does not take it.
std::string ImageFileTarget(const std::string& directory, const std::string& typed);
// The extension of a file-type item: ".bmp" for 1, ".jpg" for 2, ".gif" for
// 0 and any other.
std::string ImageFileExtension(int fileTypeIndex);

// ------------------------------------------------------------ unit tables

// The descriptions of the image types (screen copy, large, medium, small),
// the colour modes (colour, black-and-white) and the file types (GIF, BMP,
// JPEG), in the language last applied; the file list's masks per file type.
extern std::array<std::string, 4> ImageTypeTexts;
extern std::array<std::string, 2> ColorModeTexts;
extern std::array<std::string, 3> FileTypeTexts;
extern std::array<std::string, 3> FileMasks;

// ---------------------------------------------------------------- layout

struct TSaveImageLayout {
    TRect Bevel1, Title, ImageType, ColorBW, ImageFileType, Bevel2;
    TRect Description1, Description2, Description3;
    TRect Drive, Directory, Files, Edit;
    TRect Cancel, OK;
};

// The bounds for a client area and the title's size. The drive, folder and
// file column takes what the client width gives beyond the designed 694
// pixels (145 pixels at 694).
TSaveImageLayout LaySaveImageDialog(int clientWidth, int clientHeight, TSize title);
// The client width whose file column is column pixels wide: the designed
// 694 for any column up to 145, wider for a wider one, at most 420.
int SaveImageClientWidth(int column);

// ---------------------------------------------------------------- dialog

class TSaveImageDlg : public TForm {
public:
    explicit TSaveImageDlg(TComponent* AOwner);
    const char* ClassName() const override { return "TSaveImageDlg"; }

    TBevel* Bevel1;
    TLabel* TitleLabel;
    TRadioGroup* ImageType;     // screen copy, large, medium, small
    TRadioGroup* ColorBW;       // colour, black-and-white
    TRadioGroup* ImageFileType; // GIF, BMP, JPEG
    TBevel* Bevel2;
    TLabel* Description1;
    TLabel* Description2;
    TLabel* Description3;
    TDriveComboBox* DriveComboBox1;
    TDirectoryListBox* DirectoryListBox1;
    TFileListBox* FileListBox1;
    TEdit* Edit1;
    TBitBtn* OKBtn; // default button; closes only through OKBtnClick
    TBitBtn* CancelBtn;

    // The language whose texts were applied last (none after creation).
    TLanguage lLanguage = lFirstLanguage;
    // The directory, "/" and the typed name (its extension not yet
    // replaced); built by ValidateFileName.
    std::string strFileName;
    // The window whose image is made (dtScope .. dtSpectrum), set by the
    // caller before showing.
    TDeviceType dtDevice = dtNone;

    // Texts, fonts and items of a new language; the descriptions of the
    // selected items; captions; the title centred again.
    void ApplyTexts();
    // OK enabled for a valid name; strFileName built.
    void ValidateFileName();

    void FormCreate(TObject* Sender);
    // ApplyTexts, then the image types the window offers (the voltmeter
    // only the screen copy), the first selected.
    void FormShow(TObject* Sender);
    // The drive, folder and file column as wide as the folder lines shown
    // need (the dialog grows): every folder name whole.
    void FitFolderColumn();
    void LayOut();
    void ImageTypeClick(TObject* Sender);
    void ColorBWClick(TObject* Sender);
    void ImageFileTypeClick(TObject* Sender);
    void DriveComboBox1Change(TObject* Sender);
    void DirectoryListBox1Change(TObject* Sender);
    // A file chosen in the list: its name into Edit1.
    void FileListBox1Change(TObject* Sender);
    void Edit1Change(TObject* Sender);
    // The overwrite question, then closing with mrOk.
    void OKBtnClick(TObject* Sender);
};

} // namespace kardeno
