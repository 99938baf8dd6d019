// The dialog service: every message box, beep and standard dialog (file,
// font, colour, printer set-up) of the program goes through one replaceable
// object, so that tests script the answers and read what was asked instead
// of showing anything.
//
// The real service shows Qt's own dialogs (never the desktop's), modal over
// the active window, with English buttons:
// - message boxes with an error, warning, question, information or no icon;
//   closing the box counts as Cancel, or as the only button;
// - file dialogs list files by the Windows filter masks without regard to
//   case ("*.SET" lists a.set), add the default extension and check the
//   chosen name (overwrite, create and existence prompts) before closing;
// - the font dialog lists installed fonts only; the colour dialog offers the
//   basic colours and the custom picker.
//
// The components TOpenDialog, TSaveDialog, TFontDialog, TColorDialog and
// TPrinterSetupDialog keep the properties; their Execute asks the service.
#pragma once

#include "platform/classes.h"
#include "platform/graphics.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kardeno {

// A small set of enumeration values (at most 32), as the framework's sets.
template <class E> class TEnumSet {
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(E item) : FBits(Bit(item)) {}
    constexpr TEnumSet(std::initializer_list<E> items) {
        for (E item : items)
            FBits |= Bit(item);
    }
    static constexpr TEnumSet FromBits(uint32_t bits) {
        TEnumSet s;
        s.FBits = bits;
        return s;
    }
    constexpr uint32_t Bits() const { return FBits; }
    constexpr bool Contains(E item) const { return (FBits & Bit(item)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TEnumSet& Include(E item) {
        FBits |= Bit(item);
        return *this;
    }
    constexpr TEnumSet& Exclude(E item) {
        FBits &= ~Bit(item);
        return *this;
    }
    friend constexpr TEnumSet operator|(TEnumSet a, TEnumSet b) {
        return FromBits(a.FBits | b.FBits);
    }
    friend constexpr bool operator==(TEnumSet, TEnumSet) = default;

private:
    static constexpr uint32_t Bit(E item) { return uint32_t{1} << static_cast<unsigned>(item); }
    uint32_t FBits = 0;
};

// ------------------------------------------------------------ message boxes

// Message box flags: buttons (low nibble) and icon.
enum : unsigned {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
};
constexpr unsigned MB_TYPEMASK = 0x0F;
constexpr unsigned MB_ICONMASK = 0xF0;

// Message box results; the same numbers as the modal results mrOk … mrNo.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// The first button's result for the flags' button set (IDOK, IDABORT,
// IDYES, IDRETRY).
int DefaultButtonResult(unsigned flags);

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbHelp };
using TMsgDlgButtons = TEnumSet<TMsgDlgBtn>;
inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline constexpr TMsgDlgButtons mbRetryCancel{mbRetry, mbCancel};

// The message box flags MessageDlg shows for a type and a button set: the
// button set must be one a message box has (OK; OK, Cancel; Yes, No; Yes, No,
// Cancel; Abort, Retry, Ignore; Retry, Cancel), mbHelp is left out (there is
// no help button), else EInvalidOperation. mtConfirmation shows the question
// icon, mtCustom none.
unsigned MessageDlgFlags(TMsgDlgType type, TMsgDlgButtons buttons);
// The words of the message boxes in the program's language: MessageDlg's
// captions and the buttons' texts. An empty word keeps the platform's own
// English one. The program sets them when it loads its language.
struct TMessageBoxWords {
    std::string Warning, Error, Information, Confirm;
    std::string OK, Cancel, Yes, No;
};
void SetMessageBoxWords(const TMessageBoxWords& words);
const TMessageBoxWords& MessageBoxWords();

// The caption of MessageDlg's box: "Warning", "Error", "Information",
// "Confirm" (or their words set above); the application's title for
// mtCustom.
std::string MessageDlgCaption(TMsgDlgType type);

// A message box with the type's caption and icon; returns the modal result
// of the button chosen (mrOk 1, mrCancel 2, mrYes 6, mrNo 7 …). helpCtx is
// accepted and not used.
int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
// The message with an OK button, captioned with the application's title.
void ShowMessage(const std::string& msg);
// Ring the bell; type is an MB_ICON* value or 0 (all sound alike).
void MessageBeep(unsigned type);
void Beep();

// ------------------------------------------------------------- file dialogs

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing,
};
using TOpenOptions = TEnumSet<TOpenOption>;

enum class TFileDialogKind { Open, Save };

// What a file dialog is asked to show.
struct TFileDialogRequest {
    TFileDialogKind Kind = TFileDialogKind::Open;
    std::string Title;
    std::string Filter; // "description|masks|…"
    int FilterIndex = 1;
    std::string InitialDir;
    std::string FileName;
    std::string DefaultExt;
    TOpenOptions Options;
};

// What the user chose: one name, or several with ofAllowMultiSelect.
struct TFileDialogResult {
    std::vector<std::string> FileNames;
    int FilterIndex = 1;
};

// ------------------------------------------------------ font, colour, printer

// The font a font dialog shows and returns.
struct TFontChoice {
    std::string Name;
    int Size = 0; // points
    TFontStyles Style;
    TColor Color = clWindowText;
    friend bool operator==(const TFontChoice&, const TFontChoice&) = default;
};

enum TFontDialogOption {
    fdAnsiOnly,
    fdTrueTypeOnly,
    fdEffects,
    fdFixedPitchOnly,
    fdForceFontExist,
    fdNoFaceSel,
    fdNoOEMFonts,
    fdNoSimulations,
    fdNoSizeSel,
    fdNoStyleSel,
    fdNoVectorFonts,
    fdShowHelp,
    fdWysiwyg,
    fdLimitSize,
    fdScalableOnly,
    fdApplyButton,
};
using TFontDialogOptions = TEnumSet<TFontDialogOption>;

enum TColorDialogOption { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TColorDialogOptions = TEnumSet<TColorDialogOption>;

// The printer set-up dialog's choice: one of the printer entries and the
// paper orientation.
struct TPrinterSetupChoice {
    std::vector<std::string> Printers; // the entries offered
    int PrinterIndex = 0;
    bool Landscape = false;
    friend bool operator==(const TPrinterSetupChoice&, const TPrinterSetupChoice&) = default;
};

// ------------------------------------------------------------------ service

class TDialogService {
public:
    virtual ~TDialogService() = default;
    // Shows text with caption (may be empty) and the flags' buttons and icon;
    // returns the ID* of the button chosen (closing the box counts as Cancel,
    // or as the only button).
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // Rings the bell; type is an MB_ICON* value or 0.
    virtual void MessageBeep(unsigned type) = 0;
    // A file dialog; nothing when cancelled. The names are full paths with
    // the default extension added where the dialog adds it.
    virtual std::optional<TFileDialogResult> FileDialog(const TFileDialogRequest& request) = 0;
    // A font dialog showing font; true (and font changed) on OK.
    virtual bool FontDialog(TFontChoice& font, TFontDialogOptions options) = 0;
    // A colour dialog showing color; true (and color changed) on OK.
    virtual bool ColorDialog(TColor& color, TColorDialogOptions options) = 0;
    // The printer set-up dialog; true (and choice changed) on OK.
    virtual bool PrinterSetupDialog(TPrinterSetupChoice& choice) = 0;
};

// The service in use: the real one unless a test installed another.
TDialogService& DialogService();
// Installs service (not owned); nullptr restores the real one.
void SetDialogService(TDialogService* service);

// Records every call and answers from scripts. Message boxes answer from
// Answers (front first), else with DefaultButtonResult; the other dialogs
// answer from their queues (an empty entry is Cancel) and, with nothing
// queued, are cancelled.
class TRecordingDialogService : public TDialogService {
public:
    enum TKind { kMessageBox, kBeep, kOpenFile, kSaveFile, kFont, kColor, kPrinterSetup };
    // One call, with what it showed.
    struct TCall {
        TKind Kind = kMessageBox;
        std::string Caption;       // box caption, dialog title
        std::string Text;          // box text
        unsigned Flags = 0;        // box flags, beep type, dialog options' bits
        TFileDialogRequest File;   // file dialogs
        TFontChoice Font;          // font dialog: the font shown
        TColor Color = 0;          // colour dialog: the colour shown
        TPrinterSetupChoice Setup; // printer set-up: what was offered
    };
    struct TBoxCall {
        std::string Text;
        std::string Caption;
        unsigned Flags = 0;
    };

    std::vector<TCall> Calls; // every call, in order
    std::vector<TBoxCall> Boxes;
    std::vector<unsigned> Beeps;

    std::deque<int> Answers; // message boxes
    std::deque<std::optional<TFileDialogResult>> FileAnswers;
    std::deque<std::optional<TFontChoice>> FontAnswers;
    std::deque<std::optional<TColor>> ColorAnswers;
    // Printer set-up: the index and orientation chosen.
    struct TPrinterAnswer {
        int PrinterIndex = 0;
        bool Landscape = false;
    };
    std::deque<std::optional<TPrinterAnswer>> PrinterAnswers;

    // Scripting shorthands: the next file dialog returns fileName (with
    // filterIndex); the next one of its kind is cancelled.
    void AnswerFile(const std::string& fileName, int filterIndex = 1) {
        FileAnswers.push_back(TFileDialogResult{{fileName}, filterIndex});
    }
    void CancelFile() { FileAnswers.push_back(std::nullopt); }

    // The calls of one kind.
    std::vector<TCall> CallsOf(TKind kind) const;

    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    void MessageBeep(unsigned type) override;
    std::optional<TFileDialogResult> FileDialog(const TFileDialogRequest& request) override;
    bool FontDialog(TFontChoice& font, TFontDialogOptions options) override;
    bool ColorDialog(TColor& color, TColorDialogOptions options) override;
    bool PrinterSetupDialog(TPrinterSetupChoice& choice) override;

    void Clear();
};

// ---------------------------------------------------------------- components

// Shared by TOpenDialog and TSaveDialog. Execute shows the dialog; on OK it
// sets FileName (the full path, DefaultExt added to a name without an
// extension), Files (every name chosen), FilterIndex (the entry shown last)
// and ofExtensionDifferent, and returns true; on Cancel it changes nothing.
// The working directory never changes (as if ofNoChangeDir were always set).
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner = nullptr);
    ~TOpenDialog() override;
    const char* ClassName() const override { return "TOpenDialog"; }

    std::string Title;
    std::string Filter;
    int FilterIndex = 1;
    std::string InitialDir;
    std::string FileName;
    std::string DefaultExt; // without the "."
    TOpenOptions Options{ofHideReadOnly};

    TStrings* Files() const { return FFiles.get(); }

    virtual bool Execute();

protected:
    TOpenDialog(TComponent* AOwner, TFileDialogKind kind);

private:
    TFileDialogKind FKind;
    std::unique_ptr<TStringList> FFiles;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* AOwner = nullptr);
    const char* ClassName() const override { return "TSaveDialog"; }
};

// Execute shows Font; on OK the chosen name, size, style and colour go into
// Font (which fires its OnChange) and it returns true.
class TFontDialog : public TComponent {
public:
    explicit TFontDialog(TComponent* AOwner = nullptr);
    ~TFontDialog() override;
    const char* ClassName() const override { return "TFontDialog"; }

    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont& font);
    TFontDialogOptions Options{fdEffects};

    bool Execute();

private:
    std::unique_ptr<TFont> FFont;
};

// Execute shows Color; on OK Color becomes the chosen colour (0x00BBGGRR)
// and it returns true.
class TColorDialog : public TComponent {
public:
    explicit TColorDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    const char* ClassName() const override { return "TColorDialog"; }

    TColor Color = clBlack;
    TColorDialogOptions Options;

    bool Execute();
};

// Execute offers Printer()'s entries with the selected one and the
// orientation; on OK it sets Printer()'s PrinterIndex and Orientation (which
// raise EPrinter during a print job, or for an index outside the list).
class TPrinterSetupDialog : public TComponent {
public:
    explicit TPrinterSetupDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    const char* ClassName() const override { return "TPrinterSetupDialog"; }

    bool Execute();
};

} // namespace kardeno
