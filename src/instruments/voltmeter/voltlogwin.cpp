// The voltmeter's measurement log on the window: the disk and printer
// commands, the log timer and tick, and the file and printer output. The text
// of the log and its schedule are voltlog's routines.
//
// A log runs inside the modal loop of its status box. The command bracket
// (hold, form style, trigger time-out) is given back however the box ends:
// Stop, a write error, or the application's Terminate, which ends the loop
// like Stop. The log file is closed before the settings files beside it are
// written, and those are never written under the log's own name.
#include "core/failtext.h"
#include "core/services.h"
#include "dialogs/message.h"
#include "dialogs/strinput.h"
#include "driver/adkx520.h"
#include "instruments/files/fileio.h"
#include "instruments/files/printdlg.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"
#include "platform/dialogs.h"
#include "platform/inifiles.h"
#include "platform/printers.h"
#include "platform/scopeexit.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

namespace {

constexpr uint8_t LogToPrinter = 1;
constexpr uint8_t LogToDisk = 2;
// LastShownValue of every display when a log starts: each counts as changed
// with the next record.
constexpr Extended LogRestartValue = 1e8;

std::string T(int32_t offset) {
    return AppTextOrEmpty(offset);
}

// A text of the slots that later language modules added: the English one
// where the module has none.
template <int32_t Offset> std::string TextOrEnglish() {
    TLauncherServices* s = LauncherServices();
    return s && s->Texts ? s->Texts->AppTextOrEnglish<Offset>()
                         : BuiltInEnglishTexts().AppText<Offset>();
}

// What both commands change for the time of a log and give back at its end:
// the launcher's form style, the acquisition mode and LogDialog.
class TLogCommand {
public:
    TLogCommand(TVoltMeter* window, TSpeedButton* button) : W(window) {
        S = LauncherServices();
        W->LogDialog = Create<TMessageDialog>(W);
        W->LogTickCount = 0;
        W->Analysis.bNewDisplayValues = false;
        Main = S ? S->LauncherForm() : nullptr;
        if (Main) {
            Style = Main->FormStyle();
            Main->SetFormStyle(fsNormal);
        }
        if (button) button->SetDown(false);
        if (Live()) {
            Mode = Live()->amAcquisitionMode();
            Live()->SetamAcquisitionMode(amHold);
        }
        for (int c = 1; c <= 4; ++c)
            for (int d = 1; d <= 3; ++d)
                W->Analysis.LastShownValue[c][d] = LogRestartValue;
    }
    ~TLogCommand() {
        if (Live()) Live()->SetamAcquisitionMode(Mode);
        if (Main) Main->SetFormStyle(Style);
        W->LogDialog->Free();
        W->LogDialog = nullptr;
        W->BringToFront();
    }
    TLogCommand(const TLogCommand&) = delete;
    TLogCommand& operator=(const TLogCommand&) = delete;

    TSettings* Live() const { return S ? S->Setting : nullptr; }
    TKX520* Driver() const { return S ? S->Hardware : nullptr; }
    // The acquisition mode before the log held the acquisition.
    TAcquisitionMode ModeBefore() const { return Mode; }
    TLauncherServices* S = nullptr;

private:
    TVoltMeter* W;
    TForm* Main = nullptr;
    TFormStyle Style = fsNormal;
    TAcquisitionMode Mode = amHold;
};

// The driver's trigger time-out is 0 while the log runs.
class TTimeOutZero {
public:
    explicit TTimeOutZero(TKX520* driver) : D(driver) {
        if (!D) return;
        Saved = D->rTrigTimeOut();
        D->SetrTrigTimeOut(0);
    }
    ~TTimeOutZero() {
        if (D) D->SetrTrigTimeOut(Saved);
    }
    TTimeOutZero(const TTimeOutZero&) = delete;
    TTimeOutZero& operator=(const TTimeOutZero&) = delete;

private:
    TKX520* D;
    Extended Saved = 0;
};

// The log's boxes stand beside the voltmeter, clear of its read-outs, so
// that the values being logged stay in sight (centred over the window, the
// status box hid the middle read-out for as long as the log ran).
void PlaceClearOfDisplays(TVoltMeter* w, TForm* box) {
    std::vector<TRect> displays;
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplayGroup& g = w->DisplayGroups[c][d];
            const TControl* parts[] = {g.Display, g.Indicator, g.LowLabel, g.HighLabel};
            for (const TControl* part : parts) {
                if (!part || !part->Visible() || !part->Parent()) continue;
                const TPoint p = part->Parent()->ClientToScreen(TPoint(part->Left(), part->Top()));
                displays.push_back(Bounds(p.X, p.Y, part->Width(), part->Height()));
            }
        }
    // The window system's frame: a border round the client area and a title
    // bar above it.
    constexpr int kFrameWidth = 8, kFrameHeight = 40;
    const TRect window =
        Bounds(w->Left(), w->Top(), w->Width() + kFrameWidth, w->Height() + kFrameHeight);
    const TRect clip = ScreenClipRect.IsEmpty() ? Screen.WorkAreaRect() : ScreenClipRect;
    const std::optional<TRect> place = RectClearOf(
        TSize{box->Width() + kFrameWidth, box->Height() + kFrameHeight}, window, displays, clip);
    if (!place) {
        CenterFormOverControl(w, box);
        return;
    }
    box->SetPosition(poDesigned);
    box->SetBounds(place->Left, place->Top, box->Width(), box->Height());
}

// The status box: one line and the Stop button; the log runs while it shows.
// It stays on top while the user works elsewhere, so a key meant for another
// window may reach it: its Stop (a click, Enter on it, its accelerator or
// Escape) asks before it ends the log.
void ShowLogStatus(TVoltMeter* w, const std::string& line) {
    TMessageDialog* box = w->LogDialog;
    box->SetCaption(T(37030));
    box->MessageLine1->SetCaption(line);
    box->MessageLine2->SetVisible(false);
    box->MessageLine3->SetVisible(false);
    box->OKButton->SetVisible(false);
    box->CancelButton->SetCaption(T(6951));
    box->CancelButton->SetModalResult(mrNone);
    box->CancelButton->OnClick = [w](TObject*) { w->AskToEndLog(); };
    box->HelpButton->SetVisible(false);
    PlaceClearOfDisplays(w, box);
    box->ShowModal();
}

const TLanguageTexts& Texts() {
    TLauncherServices* s = LauncherServices();
    return s && s->Texts ? *s->Texts : DialogTexts();
}

} // namespace

// ------------------------------------------------------------ what is logged

std::vector<TLogDisplay> TVoltMeter::LogDisplays() {
    std::vector<TLogDisplay> list;
    for (int d = 1; d <= 3; ++d)
        for (int c = 1; c <= 4; ++c) {
            TVoltDisplay* display = DisplayGroups[c][d].Display;
            if (!display || !display->Visible()) continue;
            const TVoltDisplaySettings& s = DisplaySettings()[c][d];
            TLogDisplay e;
            e.Channel = c;
            e.Display = d;
            e.Hysteresis = s.rHysteresis;
            e.MeasurementCaption = display->MeasurementCaption();
            e.CalculationCaption = display->CalculationCaption();
            // The reading as the display shows it, in the unit its prefix
            // stands for ("kHz" logs hertz, "µW" watts) with the decimals that
            // keep every digit shown.
            const TVoltUnitScale scale = VoltUnitScale(
                display->UnitsCaption(), Analysis.Texts.FrequencyUnit, Analysis.PrefixUnit(c, d));
            e.UnitsCaption = scale.BaseUnit;
            e.RelativeMeasuring = s.bRelativeMeasuring;
            e.RelativeValue = s.rRelativeValue;
            e.Impedance = s.rImpedance;
            e.LowValue = s.rLowValue;
            e.HighValue = s.rHighValue;
            e.DigitText = display->DigitText();
            if (e.DigitText.empty()) e.Note = Analysis.ReadingNote(c, d);
            const int decimals = display->DigitSettings()->NumberOfDigitsAfterSeparator();
            const std::string shown = FloatToFixed(
                static_cast<uint8_t>(std::clamp(decimals, 0, 18)), display->DigitValue());
            if (std::isfinite(display->DigitValue())) {
                e.Value = StrToFloat(shown) * std::pow(10.0L, scale.Exponent);
                e.Decimals = std::max(decimals - scale.Exponent, 0);
                e.SignificantDigits = LogSignificantDigits(shown);
            } else {
                e.Value = Analysis.DisplayResult[c][d].Value;
                e.Decimals = decimals;
            }
            list.push_back(e);
        }
    return list;
}

TLogHeader TVoltMeter::LogHeaderNow() {
    TLogHeader h;
    if (TLauncherServices* s = LauncherServices(); s && s->asApplicationSetting) {
        const TApplicationSettings& a = *s->asApplicationSetting;
        h.DefaultTexts = {a.strDefText1(), a.strDefText2(), a.strDefText3()};
    }
    h.MeasuringTime = rMeasuringTime;
    h.Displays = LogDisplays();
    TLogTexts& t = h.Texts;
    t.PageWord = T(28927);
    t.MeasuringTime = T(29038);
    t.Hysteresis = T(31702);
    t.Measurement = T(29149);
    t.Calculation = T(29260);
    t.RelativeTo = T(29371);
    t.Impedance = T(29482);
    t.LowValue = T(29593);
    t.HighValue = T(29704);
    t.DateColumn = T(29815);
    t.TimeColumn = T(29926);
    t.DisplayColumn = T(30037);
    t.Hertz = Analysis.Texts.FrequencyUnit;
    return h;
}

void TVoltMeter::ShowLogWriteError(bool started, TFailReason reason) {
    const TLanguageTexts& t = Texts();
    const std::string text = started ? t.AppTextOrEnglish<53200>() : t.AppTextOrEnglish<53401>();
    ShowFailure(FillPlaces(text, {LogFileName, FailReasonText(t, reason)}));
}

void TVoltMeter::AskToEndLog() {
    if (!LogDialog || !LogDialog->Visible() || LogStopQuestion) return;
    auto* box = Create<TMessageDialog>(this);
    LogStopQuestion = box;
    TAtExit free{[this, box] {
        LogStopQuestion = nullptr;
        box->Free();
    }};
    box->SetCaption(T(37030));
    box->MessageLine1->SetCaption(Texts().AppTextOrEnglish<53602>());
    box->MessageLine2->SetVisible(false);
    box->MessageLine3->SetVisible(false);
    box->OKButton->SetCaption(T(6951));
    box->CancelButton->SetCaption(T(6796));
    box->HelpButton->SetVisible(false);
    // A stray Enter goes on logging.
    box->OKButton->SetDefault(false);
    box->SetActiveControl(box->CancelButton);
    PlaceClearOfDisplays(this, box);
    if (box->ShowModal() == mrOk) EndLogStatus();
}

void TVoltMeter::EndLogStatus() {
    if (LogStopQuestion && LogStopQuestion->Visible()) {
        LogStopQuestion->ButtonClick(LogStopQuestion->CancelButton);
        LogStopQuestion->SetModalResult(mrCancel);
    }
    if (LogDialog && LogDialog->Visible()) {
        LogDialog->ButtonClick(LogDialog->CancelButton);
        LogDialog->SetModalResult(mrCancel);
    }
}

std::unique_ptr<TLogFile> TVoltMeter::CreateLogFile(const std::string& name, int& error) {
    return TLogFile::Create(name, error);
}

// ------------------------------------------------------------ the disk log

void TVoltMeter::SaveAquisitionClick(TObject* Sender) {
    (void)Sender;
    if (LogTarget() != 0) return;
    TLogCommand command(this, SaveAquisitionBtn);
    TLauncherServices* services = command.S;
    TApplicationSettings* app = services ? services->asApplicationSetting : nullptr;

    // The log's own file type, in the folder last used for logs. Before any
    // file of the log is replaced the user is asked, each named; No goes
    // back to the dialog.
    const std::string logExt = TextOrEnglish<49861>();
    SaveMeasurementsDialog->Title = T(33034);
    if (app) SaveMeasurementsDialog->InitialDir = app->StartFolder(TFileKind::VoltLog);
    SaveMeasurementsDialog->DefaultExt = logExt;
    SaveMeasurementsDialog->Filter = TextOrEnglish<49800>();
    SaveMeasurementsDialog->Options = TOpenOptions{ofPathMustExist, ofHideReadOnly};
    TLogFileNames names;
    for (;;) {
        if (!SaveMeasurementsDialog->Execute()) return;
        names = LogFileNames(SaveMeasurementsDialog->FileName, logExt, ProgramFileExtensions());
        if (ConfirmReplacing({names.Log, names.Settings, names.References})) break;
    }
    if (app) app->KeepFolderOf(TFileKind::VoltLog, names.Log);
    LogFileName = names.Log;

    Analysis.LogTarget = LogToDisk;
    TAtExit noLog{[this] { Analysis.LogTarget = 0; }};
    TTimeOutZero timeOut(command.Driver());
    int error = 0;
    LogFile = CreateLogFile(names.Log, error);
    if (!LogFile) {
        ShowMessage(LogCreateErrorText(error));
        return;
    }
    if (!WriteLogHeader()) {
        ShowLogWriteError(false, FailReasonOfWrite(LogFile->LastError(), names.Log));
        LogFile->Close();
        LogFile.reset();
        return;
    }
    FLogNames = names;
    FLogModeBefore = command.ModeBefore();

    bLogWriteError = false;
    if (TSettings* live = command.Live()) live->SetVoltLogStartMoment(Now());
    WriteLogLine();

    LogIntervalMs = LogIntervalFor(rMeasuringTime, Analysis.bMeanValues);
    MeasurementTimer->SetInterval(50);
    NextLogTick = 1;
    LogStartTick = GetTickCount64();
    MeasurementTimer->SetEnabled(true);
    if (!bLogWriteError) ShowLogStatus(this, T(30370));
    // Stop, a write error or the program's end (which may have ended the
    // log already).
    EndDiskLog();
}

void TVoltMeter::EndLog() {
    if (LogTarget() == LogToDisk) EndDiskLog();
    if (LogTarget() == LogToPrinter) EndPrintLog();
}

void TVoltMeter::EndDiskLog() {
    if (!LogFile) return; // ended already
    MeasurementTimer->SetEnabled(false);
    TLauncherServices* services = LauncherServices();
    if (services && services->MeasurementSetting)
        services->MeasurementSetting->SetVoltLogStopMoment(Now());
    const bool closed = LogFile->Close();
    const int closeError = LogFile->LastError();
    LogFile.reset();
    // One failure, one message: the settings files below are not reported
    // again after the log's own failure.
    bool reported = bLogWriteError;
    if (!closed && !reported) {
        ShowLogWriteError(true, FailReasonOfWrite(closeError, FLogNames.Log));
        reported = true;
    }

    // The settings of the last measurement and of the references beside
    // the log, written only now that the log is closed, and never under
    // the log's own name.
    if (FLogNames.Clash) {
        ShowMessage("The settings files of the log " + FLogNames.Log +
                    " were not written: one of them would have replaced the log.");
        return;
    }
    if (!services || !services->MeasurementSetting) return;
    // The log steps the acquisition itself, one record at a time; the file
    // keeps the mode the user had, so that opening it measures again. The
    // settings and the voltmeter's sections are composed, then written once.
    TSettings& measured = *services->MeasurementSetting;
    const TAcquisitionMode stepped = measured.amAcquisitionMode();
    measured.SetamAcquisitionMode(FLogModeBefore);
    bool written = false;
    TFailReason why = TFailReason::Other;
    try {
        TMemIniFile ini(FLogNames.Settings, TMemIniFile::StartEmpty);
        if (measured.WriteSettingsFile(ini)) {
            SaveSettings(ini);
            ini.UpdateFile();
            written = true;
        }
    } catch (const std::exception& e) {
        // reported below, once the mode is back
        why = FailReasonOf(e);
    }
    measured.SetamAcquisitionMode(stepped);
    const auto failed = [&](const std::string& file, TFailReason reason) {
        if (reported) return;
        const TLanguageTexts& t = Texts();
        ShowFailure(FillPlaces(t.AppTextOrEnglish<30626>(), {file, FailReasonText(t, reason)}));
    };
    if (!written) {
        failed(FLogNames.Settings, why);
        return;
    }
    if (!services->ReferenceSetting) return;
    try {
        TMemIniFile ini(FLogNames.References, TMemIniFile::StartEmpty);
        if (!services->ReferenceSetting->WriteSettingsFile(ini)) {
            failed(FLogNames.References, TFailReason::Other);
            return;
        }
        ini.UpdateFile();
    } catch (const std::exception& e) {
        failed(FLogNames.References, FailReasonOf(e));
    }
}

bool TVoltMeter::WriteLogHeader() {
    try {
        for (const std::string& line : LogFileHeader(LogHeaderNow()))
            LogFile->WriteLine(line);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TVoltMeter::WriteLogLabel(const std::string& text) {
    LogFile->Write(LogHead(text));
}

void TVoltMeter::WriteLogLine() {
    if (bLogWriteError || !LogFile) return;
    uint16_t style = 0;
    if (TLauncherServices* s = LauncherServices(); s && s->asApplicationSetting)
        style = s->asApplicationSetting->wDateTimeFormatIndex();
    try {
        LogFile->WriteLine(LogDataLine(style, Now(), LogDisplays()));
    } catch (const std::exception& e) {
        bLogWriteError = true;
        ShowLogWriteError(true, LogFile->LastError() != 0
                                    ? FailReasonOfWrite(LogFile->LastError(), LogFileName)
                                    : FailReasonOf(e));
        EndLogStatus();
    }
}

// ------------------------------------------------------------ the timer and the tick

void TVoltMeter::MeasurementTimerTimer(TObject* Sender) {
    (void)Sender;
    const uint64_t elapsed = GetTickCount64() - LogStartTick;
    switch (LogTimerAction(NextLogTick, elapsed, LogIntervalMs, Analysis.bNewDisplayValues,
                           rMeasuringTime)) {
    case TLogTimerAction::None:
        return;
    case TLogTimerAction::Due:
        ++NextLogTick;
        break;
    case TLogTimerAction::NewValues:
        break;
    }
    SendMessage(Handle(), WM_LOGTICK, Handle(), 0);
}

void TVoltMeter::DefaultHandler(TMessage& Message) {
    if (Message.Msg == WM_LOGTICK) {
        LogTick(Message);
        return;
    }
    TForm::DefaultHandler(Message);
}

void TVoltMeter::LogTick(TMessage& Message) {
    if (Message.WParam != Handle()) return;
    Message.Result = 0;
    if (bLogTickBusy) return;
    bLogTickBusy = true;
    TAtExit idle{[this] { bLogTickBusy = false; }};
    TLauncherServices* services = LauncherServices();
    TSettings* live = services ? services->Setting : nullptr;

    if (!MeasurementTimer->Enabled()) return;
    if (bLogWriteError) {
        if (live) live->SetamAcquisitionMode(amHold);
        MeasurementTimer->SetEnabled(false);
        return;
    }
    ++LogTickCount;
    const TLogTickStep step =
        LogTickStep(Analysis.bMeanValues, LogTickCount, Analysis.bNewDisplayValues, rMeasuringTime);
    if (!step.Skipped) {
        if (step.WriteLine) {
            if (LogTarget() == LogToPrinter)
                PrintLogLine();
            else if (LogTarget() == LogToDisk)
                WriteLogLine();
        }
        Analysis.bNewDisplayValues = false;
        LogTickCount = 0;
    }
    if (live) live->SetamAcquisitionMode(step.Mode);
}

// ------------------------------------------------------------ the printed log

void TVoltMeter::PrintAquisitionClick(TObject* Sender) {
    (void)Sender;
    if (LogTarget() != 0) return;
    TLogCommand command(this, PrintAquisitionBtn);
    const std::vector<TLogDisplay> displays = LogDisplays();

    THardcopyDlg* hardcopy = HardcopyDlg;
    if (!hardcopy) return;
    hardcopy->bTextPrint = true;
    CenterFormOverControl(this, hardcopy);
    if (displays.empty()) return;
    if (hardcopy->ShowModal() != mrOk) return;

    TPrinter* printer = Printer();
    TFont savedFont;
    savedFont.Assign(*printer->Canvas()->Font);
    TAtExit restoreFont{[printer, &savedFont] { printer->Canvas()->Font->Assign(savedFont); }};
    SetPrintFont();

    if (LogNeedsLandscape(printer->PageWidth(), static_cast<int>(displays.size()), FPrintW) &&
        printer->Orientation() != poLandscape) {
        TMessageDialog* box = LogDialog;
        box->SetCaption(T(37030));
        box->MessageLine1->SetCaption(T(30148));
        box->MessageLine2->SetVisible(false);
        box->MessageLine3->SetVisible(false);
        box->HelpButton->SetVisible(false);
        box->OKButton->SetCaption(T(6765));
        box->CancelButton->SetCaption(T(6796));
        PlaceClearOfDisplays(this, box);
        if (box->ShowModal() != mrOk) return;
        printer->SetOrientation(poLandscape);
    }

    if (!StringInputDlg) return;
    StringInputDlg->InputEdit->SetMaxLength(40);
    StringInputDlg->InputEdit->SetText(PrintTitle);
    StringInputDlg->Label1->SetCaption(T(31369));
    StringInputDlg->SetCaption(T(750));
    PlaceClearOfDisplays(this, StringInputDlg);
    if (StringInputDlg->ShowModal() != mrOk) return;
    PrintTitle = CutChars(StringInputDlg->InputEdit->Text(), 40);

    PrintJobNumber = 1;
    printer->Title = LogPrintTitle(PrintTitle, T(28927), PrintJobNumber);
    try {
        printer->BeginDoc();
    } catch (const EPrinter& e) {
        ReportPrintFailure(e);
        return;
    }
    SetPrintFont();
    PrintY = 0;
    bLogWriteError = false;
    HeaderPageNumber = 1;
    PrintPageHeader();
    PrintLogHeader();
    PrintLogLine();
    Analysis.LogTarget = LogToPrinter;
    TAtExit noLog{[this] { Analysis.LogTarget = 0; }};

    {
        TTimeOutZero timeOut(command.Driver());
        LogIntervalMs = LogIntervalFor(rMeasuringTime, Analysis.bMeanValues);
        MeasurementTimer->SetInterval(50);
        NextLogTick = 1;
        LogStartTick = GetTickCount64();
        MeasurementTimer->SetEnabled(true);
        if (!bLogWriteError) ShowLogStatus(this, T(30259));

        Show();
        EndPrintLog();
    }
}

void TVoltMeter::EndPrintLog() {
    MeasurementTimer->SetEnabled(false);
    TPrinter* printer = Printer();
    if (!printer->Printing()) return; // ended already
    try {
        printer->EndDoc();
    } catch (const EPrinter& e) {
        ReportPrintFailure(e);
    }
}

void TVoltMeter::SetPrintFont() {
    TPrinter* printer = Printer();
    TCanvas* canvas = printer->Canvas();
    std::string name = "Courier New";
    if (TLauncherServices* s = LauncherServices(); s && s->asApplicationSetting)
        FixedFontName(s->asApplicationSetting->lAppLanguage(), name);
    canvas->Font->SetName(name);
    // The size in points at the printer's resolution, also before the job
    // has started (the page geometry is in printer units).
    if (const int dpi = printer->GetDeviceCaps(LOGPIXELSY); dpi > 0)
        canvas->Font->SetPixelsPerInch(dpi);
    canvas->Font->SetSize(8);
    FPrintW = std::max(1, canvas->TextWidth("X"));
    FPrintH = std::max(1, canvas->TextHeight("X"));
}

void TVoltMeter::PrintText(int x, int columns, const std::string& text) {
    TPrinter* printer = Printer();
    if (!printer->Printing()) return;
    const TRect box{x * FPrintW, PrintY, (x + columns) * FPrintW, PrintY + FPrintH};
    printer->Canvas()->TextRect(box, box.Left, box.Top, text);
}

void TVoltMeter::PrintTitleLine(int number) {
    const std::string title = LogPrintTitle(PrintTitle, T(28927), number);
    PrintText(0, static_cast<int>(CharLength(title)), title);
    PrintY += FPrintH + FPrintH + FPrintH / 2;
}

void TVoltMeter::PrintCaptionRow() {
    const std::vector<std::string> columns = LogCaptionColumns(LogHeaderNow());
    for (size_t k = 0; k < columns.size(); ++k)
        PrintText(static_cast<int>(k) * 14, 12, columns[k]);
}

void TVoltMeter::PrintPageHeader() {
    PrintTitleLine(HeaderPageNumber);
    std::array<std::string, 3> def;
    if (TLauncherServices* s = LauncherServices(); s && s->asApplicationSetting) {
        const TApplicationSettings& a = *s->asApplicationSetting;
        def = {a.strDefText1(), a.strDefText2(), a.strDefText3()};
    }
    if (def[0].empty() && def[1].empty() && def[2].empty()) return;
    TPrinter* printer = Printer();
    auto rule = [&](int y) {
        if (!printer->Printing()) return;
        printer->Canvas()->MoveTo(0, y);
        printer->Canvas()->LineTo(printer->PageWidth(), y);
    };
    rule(PrintY - FPrintH / 4);
    auto line = [&](const std::string& text) {
        PrintText(0, static_cast<int>(CharLength(text)), text);
        EndPrintLine();
    };
    line(def[0]);
    if (!def[1].empty() || !def[2].empty()) line(def[1]);
    if (!def[2].empty()) line(def[2]);
    rule(PrintY);
    PrintY += FPrintH + FPrintH / 4;
}

void TVoltMeter::PrintLogHeader() {
    for (const TLogPrintEntry& e : LogPrintEntries(LogHeaderNow())) {
        PrintText(0, static_cast<int>(CharLength(e.Label)), e.Label);
        PrintText(36, static_cast<int>(CharLength(e.Value)), e.Value);
        if (!e.Extra.empty()) PrintText(66, static_cast<int>(CharLength(e.Extra)), e.Extra);
        EndPrintLine();
        PrintNewPageIfFull();
    }
    PrintCaptionRow();
    EndPrintLine();
    PrintNewPageIfFull();
}

void TVoltMeter::PrintNewPageIfFull() {
    TPrinter* printer = Printer();
    if (PrintY <= static_cast<int>(Round(0.95L * printer->PageHeight()))) return;
    if (printer->Printing()) printer->NewPage();
    ++HeaderPageNumber;
    PrintY = 0;
    PrintPageHeader();
}

void TVoltMeter::PrintLogContinuationHeader() {
    PrintTitleLine(PrintJobNumber);
    PrintCaptionRow();
    EndPrintLine();
}

void TVoltMeter::PrintLogLine() {
    if (bLogWriteError) return;
    TPrinter* printer = Printer();
    try {
        if (PrintY + FPrintH > printer->PageHeight()) {
            // Every page after the first is a job of its own, which the
            // spooler prints while the log goes on.
            if (printer->Printing()) {
                printer->EndDoc();
                ++PrintJobNumber;
                printer->Title = LogPrintTitle(PrintTitle, T(28927), PrintJobNumber);
                printer->BeginDoc();
                SetPrintFont();
            }
            PrintY = 0;
            PrintLogContinuationHeader();
        }
        uint16_t style = 0;
        if (TLauncherServices* s = LauncherServices(); s && s->asApplicationSetting)
            style = s->asApplicationSetting->wDateTimeFormatIndex();
        const std::vector<std::string> columns = LogLineColumns(style, Now(), LogDisplays());
        for (size_t k = 0; k < columns.size(); ++k)
            PrintText(static_cast<int>(k) * 14, 12, columns[k]);
        EndPrintLine();
    } catch (const EPrinter& e) {
        // The next page could not be started: the log ends as after a
        // failed write, told once with the printer's cause.
        bLogWriteError = true;
        ReportPrintFailure(e);
        EndLogStatus();
    }
}

} // namespace kardeno
