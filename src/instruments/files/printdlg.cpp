/*
 * Lets the user choose printer and options before a printout and turns the Print button into a yes
 * or no for the caller. FormActivate refills the dialog from the program settings, the language
 * texts and the selected printer. The caption of PrinterLabel is working state as well as display,
 * because the port is parsed out of it. On Print, that port and the page width go through
 * HardcopyPrintCheck, which decides whether to go on, warn or ask. The check boxes store their
 * options at once and refresh a page already taken for the preview. Free functions word and report
 * failed prints.
 */
#include "instruments/files/printdlg.h"

#include "core/appset.h"
#include "core/failtext.h"
#include "core/global.h"
#include "core/langdef.h"
#include "core/services.h"
#include "dialogs/textdlg.h"
#include "driver/adkx520.h"
#include "instruments/files/fileio.h"
#include "instruments/files/hardcopy.h"
#include "instruments/files/printpreview.h"
#include "platform/bitmap.h"
#include "platform/printers.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"

#include <initializer_list>

namespace kardeno {

// The dialog constructed last, or null; the constructor and destructor keep it up to date.
THardcopyDlg* HardcopyDlg = nullptr;

// ------------------------------------------------------------ plain rules

std::string PrintFailureText(const std::exception& e, const std::string& printer) {
    const TLanguageTexts& t = ProgramTexts();
    // The cast looks at the exception's real type, so callers must hand the caught object on by
    // reference. A copy made as std::exception would lose the file name and error code and end in
    // the printer message below.
    if (const auto* file = dynamic_cast<const EPrintFile*>(&e))
        return FillPlaces(t.AppTextOrEnglish<30626>(),
                          {file->FileName, FailReasonText(t, FailReasonOfCode(file->ErrorCode))});
    return FillPlaces(t.AppTextOrEnglish<39634>(), {printer, FailReasonText(t, FailReasonOf(e))});
}

int SpoolerJobsLeft() {
    try {
        // Only EPrinter counts as no jobs left; any other exception passes through to the caller.
        return Printer()->JobsLeft();
    } catch (const EPrinter&) {
        return 0; // the job is gone: nothing holds the port
    }
}

void ReportPrintFailure(const std::exception& e) {
    std::string printer;
    // Asking for the printer's name can itself fail after a failed print. Such an error is
    // swallowed here so that the failure in e still reaches the user, with an empty name.
    try {
        TPrinter* p = Printer();
        const TStrings* entries = p->Printers();
        const int index = p->PrinterIndex();
        if (index >= 0 && index < entries->Count()) printer = entries->Strings(index);
        // "lp on CUPS:" reads without its colon in a sentence.
        if (!printer.empty() && printer.back() == ':') printer.pop_back();
    } catch (const std::exception&) {
        // The message names no printer.
    }
    // The failure ends the print: its progress window ("Sending the hard
    // copy to the printer") gives way to the message instead of covering it.
    if (TextInfoDlg && TextInfoDlg->Visible() && !TextInfoDlg->Modal()) TextInfoDlg->Hide();
    ShowFailure(PrintFailureText(e, printer));
}

int32_t PrinterPortAddress(const std::string& caption, const std::string& lpt1,
                           const std::string& lpt2, const std::string& lpt3) {
    // The port is the word that ends at the first colon. In "HP on LPT1:" the colon is at 10 and
    // the nearest blank before it at 5, so the four characters from 6 on, "LPT1", are compared. An
    // empty caption has no colon and gives -1.
    const size_t colon = caption.find(':');
    if (colon == std::string::npos) return -1;
    const size_t blank = caption.rfind(' ', colon);
    const size_t start = blank == std::string::npos ? 0 : blank + 1;
    const std::string word = caption.substr(start, colon - start);
    if (SameText(word, lpt1)) return PrinterPortLpt1;
    if (SameText(word, lpt2)) return PrinterPortLpt2;
    if (SameText(word, lpt3)) return PrinterPortLpt3;
    return -1;
}

std::string PrinterResolutionText(int32_t dpiX, int32_t dpiY) {
    return std::to_string(dpiX) + "dpi x " + std::to_string(dpiY) + "dpi";
}

bool PrinterIsBlackAndWhite(int32_t numColors) {
    // Every other value counts as colour, including the -1 that GetDeviceCaps reports for devices
    // of more than 8 bits per pixel.
    return numColors == 1 || numColors == 2;
}

THardcopyCheck HardcopyPrintCheck(bool textPrint, int32_t pageWidth, bool onInstrumentPort) {
    // The width is tested before the port, so a page that cannot be printed anyway never leads to
    // the question about the instrument. A width of 20000 still passes, 20001 does not.
    if (!textPrint && pageWidth > HardcopyMaxPageWidth) return THardcopyCheck::PageTooWide;
    if (!onInstrumentPort) return THardcopyCheck::Print;
    return textPrint ? THardcopyCheck::TextOnInstrumentPort : THardcopyCheck::AskOnInstrumentPort;
}

// ---------------------------------------------------------------- dialog

namespace {

// Null while there are no launcher services; the dialog then keeps its captions as they are, and
// Text gives empty strings.
const TLanguageTexts* DialogTextsOrNull() {
    TLauncherServices* sv = LauncherServices();
    return sv ? sv->Texts.get() : nullptr;
}

// The offset is a template argument because AppText takes it at compile time.
template <int32_t Offset> std::string Text(const TLanguageTexts* t) {
    return t ? t->AppText<Offset>() : std::string();
}

// The settings belong to the launcher services, and each user here has to allow for null.
TApplicationSettings* AppSettings() {
    TLauncherServices* sv = LauncherServices();
    return sv ? sv->asApplicationSetting : nullptr;
}

// The information window with a caption and lines, shown modally over the
// dialog; OK and Cancel as given, both visible again afterwards.
TModalResult AskWithInfo(THardcopyDlg* over, const std::string& caption,
                         std::initializer_list<std::string> lines, bool cancel) {
    TTextInfoDlg* info = TextInfoDlg;
    // Without the window nobody can agree, so the answer is the refusing one.
    if (!info) return mrCancel;
    // The window is shared with other users, so its buttons are put back on every way out, an
    // exception from ShowModal included.
    TAtExit restore{[info] {
        info->OKBtn->SetVisible(true);
        info->CancelBtn->SetVisible(true);
    }};
    info->Memo1->Lines()->Clear();
    for (const std::string& line : lines)
        info->Memo1->Lines()->Add(line);
    info->OKBtn->SetVisible(true);
    info->CancelBtn->SetVisible(cancel);
    info->SetCaption(caption);
    CenterFormOverControl(over, info);
    return info->ShowModal();
}

} // namespace

// Builds the controls and connects the events; captions, printer and option states are filled in
// later by FormActivate.
THardcopyDlg::THardcopyDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("HardcopyDlg");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(457);
    SetClientHeight(214);
    Font()->SetName("Arial");
    Font()->SetHeight(-12);

    Bevel1 = NewChild<TBevel>(this, this, "Bevel1");
    Bevel1->SetBounds(8, 8, 440, 161);
    PrinterLabel = NewChild<TLabel>(this, this, "PrinterLabel");
    PrinterLabel->SetBounds(32, 36, 400, 15);
    ResolutionLabel = NewChild<TLabel>(this, this, "ResolutionLabel");
    ResolutionLabel->SetBounds(32, 60, 400, 15);
    ColorCheckBox = NewChild<TCheckBox>(this, this, "ColorCheckBox");
    ColorCheckBox->SetBounds(20, 120, 400, 17);
    ColorCheckBox->OnClick = [this](TObject* s) { ColorCheckBoxClick(s); };
    MarkersCheckBox = NewChild<TCheckBox>(this, this, "MarkersCheckBox");
    MarkersCheckBox->SetBounds(20, 140, 400, 17);
    MarkersCheckBox->OnClick = [this](TObject* s) { MarkersCheckBoxClick(s); };

    SetupPrnBtn = NewChild<TBitBtn>(this, this, "SetupPrnBtn");
    SetupPrnBtn->SetBounds(9, 180, 107, 30);
    LoadButtonGlyph(SetupPrnBtn, "PRINTDLG_SETUP", 2);
    SetupPrnBtn->OnClick = [this](TObject* s) { SetupPrnBtnClick(s); };
    PreviewBtn = NewChild<TBitBtn>(this, this, "PreviewBtn");
    PreviewBtn->SetBounds(119, 180, 107, 30);
    LoadButtonGlyph(PreviewBtn, "PRINTDLG_PREVIEW", 2);
    PreviewBtn->OnClick = [this](TObject* s) { PreviewBtnClick(s); };
    PrintBtn = NewChild<TBitBtn>(this, this, "PrintBtn");
    PrintBtn->SetBounds(229, 180, 107, 30);
    PrintBtn->SetDefault(true);
    LoadButtonGlyph(PrintBtn, "PRINTDLG_PRINT", 2);
    PrintBtn->OnClick = [this](TObject* s) { PrintButtonClick(s); };
    CancelBtn = NewChild<TBitBtn>(this, this, "CancelBtn");
    CancelBtn->SetKind(bkCancel);
    CancelBtn->SetBounds(339, 180, 107, 30);

    PrinterSetupDialog = new TPrinterSetupDialog(this);
    PrinterSetupDialog->SetName("PrinterSetupDialog");

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    HardcopyDlg = this;
}

THardcopyDlg::~THardcopyDlg() {
    // Clears the pointer only if it still means this dialog, so destroying an older one leaves a
    // newer one reachable.
    if (HardcopyDlg == this) HardcopyDlg = nullptr;
}

void THardcopyDlg::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[9]);
    // Overwrites whatever was set before OnCreate ran, so a caller sets bTextPrint after creation
    // and before showing the dialog.
    bTextPrint = false;
}

// Runs at each activation, so a change of language, settings or printer since the last showing is
// picked up.
void THardcopyDlg::FormActivate(TObject*) {
    TApplicationSettings* app = AppSettings();
    // What a text printout cannot use.
    ColorCheckBox->SetVisible(!bTextPrint);
    MarkersCheckBox->SetVisible(!bTextPrint);
    PreviewBtn->SetEnabled(!bTextPrint);
    // Markers by the window of the (last) page.
    switch (nWindowCode) {
    case 1:
    case 3:
        MarkersCheckBox->SetVisible(true);
        break;
    case 4:
        MarkersCheckBox->SetVisible(false);
        // For window code 4 the option is switched off in the settings, not merely hidden. It
        // stays off for a later page of code 1 or 3 until the box is ticked again.
        if (app) app->SetbSymbolsHardcopy(false);
        break;
    default:
        MarkersCheckBox->SetVisible(false);
        break;
    }
    // Fonts.
    if (app) {
        std::string face;
        // Only the typeface follows the language; the size set in FormCreate stays.
        ProportionalFontName(app->lAppLanguage(), face);
        Font()->SetName(face);
        for (TControl* c : std::initializer_list<TControl*>{
                 PrinterLabel, ResolutionLabel, ColorCheckBox, MarkersCheckBox, SetupPrnBtn,
                 PreviewBtn, PrintBtn, CancelBtn})
            c->Font()->SetName(face);
    }
    // Captions.
    if (const TLanguageTexts* t = DialogTextsOrNull()) {
        SetCaption(t->AppText<832>());
        SetupPrnBtn->SetCaption(t->AppText<6889>());
        PreviewBtn->SetCaption(t->AppText<1158>());
        PrintBtn->SetCaption(t->AppText<6858>());
        CancelBtn->SetCaption(t->AppText<6796>());
        ColorCheckBox->SetCaption(t->AppText<1230>());
        MarkersCheckBox->SetCaption(t->AppText<1266>());
    }
    // The printer.
    TPrinter* printer = Printer();
    const TStrings* entries = printer->Printers();
    const int index = printer->PrinterIndex();
    // With no valid selection the label is emptied, from which DeterminePrinterPort then gets -1.
    PrinterLabel->SetCaption(index >= 0 && index < entries->Count() ? entries->Strings(index)
                                                                    : std::string());
    // The options.
    if (app) {
        ColorCheckBox->SetChecked(app->bColorHardcopy());
        MarkersCheckBox->SetChecked(app->bSymbolsHardcopy());
    }
    // What the chosen printer can do, and the port it waits on.
    DeterminePrinterCaps();
    DeterminePrinterPort();
}

void THardcopyDlg::FormClose(TObject*, TCloseAction&) {
    PreviewBtn->SetVisible(true);
    // The preview belongs to this showing of the dialog.
    if (PreviewForm && PreviewForm->Visible()) PreviewForm->CancelButtonClick(PreviewForm);
}

namespace {

// The page a preview took follows the options changed after it: taken anew
// while the preview shows it, else dropped (a print then draws the page with
// the options as they are).
void FollowPageOptions(uint8_t code) {
    // Code 0 means that no page has been taken, so there is nothing to bring up to date.
    if (TakenHardCopyCode() == 0) return;
    if (PreviewForm && PreviewForm->Visible())
        PrintHardCopy(code, true);
    else
        DropTakenHardCopyPage();
}

} // namespace

void THardcopyDlg::SetupPrnBtnClick(TObject*) {
    PrinterSetupDialog->Execute();
    TPrinter* printer = Printer();
    const TStrings* entries = printer->Printers();
    const int index = printer->PrinterIndex();
    // The label has to be renewed before DeterminePrinterPort, which reads the port from its
    // caption.
    PrinterLabel->SetCaption(index >= 0 && index < entries->Count() ? entries->Strings(index)
                                                                    : std::string());
    DeterminePrinterPort();
    DeterminePrinterCaps();
    // The page may have been taken for another printer or orientation. This runs however the
    // set-up dialog was left, since the result of Execute is not consulted.
    if (!bTextPrint) FollowPageOptions(nWindowCode);
}

void THardcopyDlg::ColorCheckBoxClick(TObject*) {
    TApplicationSettings* app = AppSettings();
    // Ends here when box and setting already agree, so setting the box from the stored option in
    // FormActivate cannot cause a redraw, even if that raises OnClick.
    if (!app || app->bColorHardcopy() == ColorCheckBox->Checked()) return;
    app->SetbColorHardcopy(ColorCheckBox->Checked());
    if (!bTextPrint) FollowPageOptions(nWindowCode);
}

void THardcopyDlg::MarkersCheckBoxClick(TObject*) {
    TApplicationSettings* app = AppSettings();
    if (!app || app->bSymbolsHardcopy() == MarkersCheckBox->Checked()) return;
    app->SetbSymbolsHardcopy(MarkersCheckBox->Checked());
    if (!bTextPrint) FollowPageOptions(nWindowCode);
}

void THardcopyDlg::PreviewBtnClick(TObject*) {
    // The second argument asks for the preview; FollowPageOptions makes the same call to renew it.
    PrintHardCopy(nWindowCode, true);
}

void THardcopyDlg::DeterminePrinterCaps() {
    TPrinter* printer = Printer();
    const int32_t dpiX = printer->GetDeviceCaps(LOGPIXELSX);
    const int32_t dpiY = printer->GetDeviceCaps(LOGPIXELSY);
    if (PrinterIsBlackAndWhite(printer->GetDeviceCaps(NUMCOLORS))) {
        // The stored option is cleared along with the box, so the page is drawn without colour
        // too. Choosing a colour printer later only enables the box again; the user has to tick
        // it.
        ColorCheckBox->SetChecked(false);
        ColorCheckBox->SetEnabled(false);
        if (TApplicationSettings* app = AppSettings()) app->SetbColorHardcopy(false);
    } else {
        ColorCheckBox->SetEnabled(true);
    }
    ResolutionLabel->SetCaption(PrinterResolutionText(dpiX, dpiY));
}

int THardcopyDlg::DeterminePrinterPort() {
    const TLanguageTexts* t = DialogTextsOrNull();
    if (!t) return -1;
    // The port names come from the language texts, so the comparison depends on the current
    // language; without texts no port is recognised.
    return PrinterPortAddress(PrinterLabel->Caption(), t->AppText<7948>(), t->AppText<8059>(),
                              t->AppText<8170>());
}

std::string THardcopyDlg::PdfDefaultDirectory() const {
    const TApplicationSettings* app = AppSettings();
    if (!app) return std::string();
    switch (nWindowCode) {
    case 2:
        return app->strVoltDataDir();
    case 3:
        return app->strTransDataDir();
    case 4:
        return app->strSpectrumDataDir();
    // Takes code 1 and also every code without a folder of its own, such as the initial 0.
    default:
        return app->strScopeDataDir();
    }
}

// A shown data file "run7.abc" gives "run7.pdf". A text printout, a code outside 1 to 4 or a
// window without a file gets a name made from the current time. The range test also guards the
// index into ShownDataFiles.
std::string THardcopyDlg::PdfDefaultName() const {
    TLauncherServices* sv = LauncherServices();
    // A page named by the data file its window shows.
    if (sv && !bTextPrint && nWindowCode >= 1 && nWindowCode <= 4 &&
        !sv->ShownDataFiles[nWindowCode].empty())
        return ChangeFileExt(ExtractFileName(sv->ShownDataFiles[nWindowCode]), ".pdf");
    return PdfJobFileName(Text<4627>(DialogTextsOrNull()), Now(), 1);
}

bool THardcopyDlg::AskPdfFile() {
    const TLanguageTexts* t = DialogTextsOrNull();
    TSaveDialog dialog(nullptr);
    dialog.Title = Text<42456>(t);
    dialog.Filter = Text<42497>(t);
    dialog.DefaultExt = "pdf";
    TApplicationSettings* app = AppSettings();
    dialog.InitialDir =
        app ? app->StartFolder(TFileKind::Pdf, PdfDefaultDirectory()) : PdfDefaultDirectory();
    dialog.FileName = PdfDefaultName();
    dialog.Options = TOpenOptions{ofOverwritePrompt, ofPathMustExist, ofHideReadOnly};
    // Cancelling returns before anything is stored: the remembered folder and the printer's output
    // file remain as they were. The question about overwriting is left to the dialog through
    // ofOverwritePrompt.
    if (!dialog.Execute() || dialog.FileName.empty()) return false;
    if (app) app->KeepFolderOf(TFileKind::Pdf, dialog.FileName);
    Printer()->SetPdfOutputFile(dialog.FileName);
    return true;
}

void THardcopyDlg::PrintButtonClick(TObject*) {
    TLauncherServices* sv = LauncherServices();
    const TLanguageTexts* t = DialogTextsOrNull();
    const int port = DeterminePrinterPort();
    // True only if sv and its Hardware exist, which is why the AskOnInstrumentPort case below can
    // use both without testing them again.
    const bool onInstrumentPort = sv && sv->Hardware && port == sv->Hardware->nHardwareAddress();
    // The page is printed in the orientation of the printer set-up.
    TPrinter* printer = Printer();
    // A text printout has no page width to check, so the printer is not asked for one.
    const int32_t pageWidth = bTextPrint ? 0 : printer->PageWidth();
    bool goOn = false;
    switch (HardcopyPrintCheck(bTextPrint, pageWidth, onInstrumentPort)) {
    case THardcopyCheck::Print:
        goOn = true;
        break;
    case THardcopyCheck::PageTooWide:
        // The answer is ignored: goOn stays false, and even OK ends in mrCancel.
        AskWithInfo(this, Text<2207>(t),
                    {Text<2328>(t), Text<2449>(t), Text<2570>(t), Text<2691>(t), Text<2812>(t)},
                    true);
        break;
    case THardcopyCheck::AskOnInstrumentPort:
        // Nothing is stopped before the user agrees.
        goOn =
            AskWithInfo(this, Text<3054>(t),
                        {Text<3296>(t), Text<3417>(t), Text<3538>(t), Text<3659>(t), Text<3780>(t)},
                        true) == mrOk;
        if (goOn) {
            // Polling is stopped first, then the instrument is released, so no measurement is
            // running when the port is given up.
            sv->Hardware->StopMeasuring();
            sv->Hardware->ReleaseInstrument();
        }
        break;
    case THardcopyCheck::TextOnInstrumentPort:
        AskWithInfo(this, Text<3054>(t), {Text<3296>(t), Text<3901>(t)}, false);
        break;
    }
    // The PDF printer writes the file the user names; no name, no print.
    if (goOn && printer->PdfPrinterSelected()) goOn = AskPdfFile();
    // Either value ends the modal showing, so a refused printout closes the dialog as well.
    SetModalResult(goOn ? mrOk : mrCancel);
}

} // namespace kardeno
