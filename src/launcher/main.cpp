#include "launcher/main.h"
#include "dialogs/message.h"

#include "components/speedbtn.h"
#include "core/failtext.h"
#include "core/onceonly.h"
#include "dialogs/intro.h"
#include "dialogs/memodlg.h"
#include "dialogs/textdlg.h"
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "driver/routines.h"
#include "driverdlg/caldlg.h"
#include "driverdlg/missdlg.h"
#include "instruments/files/autodsk.h"
#include "instruments/files/fileio.h"
#include "instruments/files/hardcopy.h"
#include "instruments/files/printdlg.h"
#include "instruments/files/printwait.h"
#include "instruments/files/setfiles.h"
#include "instruments/generator/generator.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/fft.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltmeter.h"
#include "launcher/launchbackend.h"
#include "launcher/launchtables.h"
#include "launcher/progset.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/portaccess.h"
#include "platform/printers.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <optional>

namespace kardeno {

TMainWindow* MainWindow = nullptr;
bool TransientUpdateGuard = false;

std::string HelpFileFromText(const std::string& programDir, const std::string& name) {
    if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos) return "";
    auto endsWith = [&name](std::string_view ext) {
        return name.size() > ext.size() &&
               SameText(std::string_view(name).substr(name.size() - ext.size()), ext);
    };
    if (!endsWith(".html") && !endsWith(".htm")) return "";
    return programDir + name;
}

namespace {

// ------------------------------------------------------------ what the launcher reads of the
// driver

bool InstrumentFound(const TKX520& hw) {
    return hw.bInstrumentFound;
}

// The driver's highest sample index of a record.
int32_t HighestSampleIndex(const TKX520& hw) {
    return std::clamp<int32_t>(hw.lMaxRecordLength, 0, SampleBufferWords - 1);
}

bool HasGenerator(const TKX520& hw) {
    return hw.bGeneratorEnabled || hw.bGeneratorPresent;
}

// The largest usable input range: ranges 3 to NumberOfRanges + 2 are offered.
Extended LargestInputRange(const TKX520& hw) {
    return hw.rInputRanges[std::clamp(hw.NumberOfRanges + 2, 3, 12)];
}

TDriverCapabilities Capabilities(const TKX520& hw) {
    TDriverCapabilities caps;
    for (int i = 1; i <= std::clamp(hw.nTopSampleFreqCount, 0, 12); ++i)
        caps.TopSampleFrequencies.push_back(hw.rTopSampleFreqs[i]);
    caps.HighestSampleIndex = HighestSampleIndex(hw);
    for (int r = 3; r <= std::clamp(hw.NumberOfRanges + 2, 3, 12); ++r)
        caps.Ranges.push_back(hw.rInputRanges[r]);
    caps.InterfaceName = hw.sInterface;
    caps.InstrumentType = hw.byInstrumentType;
    return caps;
}

// Runs f only when it still exists and the check passes; an exception while
// hiding a window ends that step silently.
template <class F> void Quietly(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
        // The window stays as it was; the steps after this one still run.
    }
}

void SetItemShown(TMenuItem* item, bool shown) {
    item->SetEnabled(shown);
    item->SetVisible(shown);
}

// The live placement of a window for the program ini file.
template <class F> TLivePlacement LivePlacement(F form) {
    return [form]() {
        TWindowPlacementRec rec;
        if (TForm* f = form()) {
            TRect r = f->NormalBounds();
            rec.Left = r.Left;
            rec.Top = r.Top;
            rec.Width = r.Width();
            rec.Height = r.Height();
            rec.State = static_cast<uint8_t>(f->WindowState());
        }
        return rec;
    };
}

// Clears the driver's update bracket when the push into the driver was
// opened, however the handler ends.
class TUpdateBracket {
public:
    TUpdateBracket(TKX520& hw, bool open) : FHardware(hw), FOpen(open) {
        if (FOpen) FHardware.BeginUpdate();
    }
    // Closing while an exception passes: the driver's own report must not
    // replace that exception.
    ~TUpdateBracket() {
        if (!FOpen) return;
        FOpen = false;
        try {
            FHardware.EndUpdate();
        } catch (...) {
            // A destructor may not throw: the exception on its way stands.
        }
    }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;
    // Closes it now; the driver's report may throw.
    void Close() {
        FOpen = false;
        FHardware.EndUpdate();
    }
    // Someone else closed it.
    void Dismiss() { FOpen = false; }

private:
    TKX520& FHardware;
    bool FOpen;
};

} // namespace

// ------------------------------------------------------------ construction

TMainWindow::TMainWindow(TComponent* AOwner) : TForm(AOwner) {
    SetName("MainWindow");
    MainWindow = this;
    RegisterLauncherServices(this);
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetTaskbarEntry(true);
    Font()->SetName("Arial");
    Font()->SetHeight(-13);

    Bevel1 = new TBevel(this);
    Bevel1->SetParent(this);
    Bevel1->SetAlign(alClient);
    Bevel1->SetStyle(bsRaised);
    Bevel2 = new TBevel(this);
    Bevel2->SetParent(this);
    Bevel2->SetShape(bsFrame);

    auto button = [this](int group, const char* name) {
        auto* b = new TSpeedButton(this);
        b->SetParent(this);
        b->SetName(name);
        b->SetBounds(0, 0, 60, 50);
        if (group != 0) {
            b->SetGroupIndex(group);
            b->SetAllowAllUp(true);
            b->SetEnabled(false);
        }
        b->SetLayout(blGlyphTop);
        return b;
    };
    ScopeButton = button(1, "ScopeButton");
    VoltButton = button(3, "VoltButton");
    TransButton = button(4, "TransButton");
    SpectrumButton = button(2, "SpectrumButton");
    GeneratorButton = button(5, "GeneratorButton");
    SettingsButton = button(6, "SettingsButton");
    InfoButton = button(0, "InfoButton");
    ExitButton = button(0, "ExitButton");
    ScopeButton->SetDown(true);
    OwnSpeedButton1 = new TOwnSpeedButton(this);
    OwnSpeedButton1->SetParent(this);
    OwnSpeedButton1->SetVisible(false);
    OwnSpeedButton1->OnClick = [](TObject*) {};

    ScopeButton->OnClick = [this](TObject* s) { ScopeButtonClick(s); };
    VoltButton->OnClick = [this](TObject* s) { VoltButtonClick(s); };
    TransButton->OnClick = [this](TObject* s) { TransButtonClick(s); };
    SpectrumButton->OnClick = [this](TObject* s) { SpectrumButtonClick(s); };
    GeneratorButton->OnClick = [this](TObject* s) { GeneratorButtonClick(s); };
    SettingsButton->OnClick = [this](TObject* s) { SettingsButtonClick(s); };
    InfoButton->OnClick = [this](TObject* s) { InfoButtonClick(s); };
    ExitButton->OnClick = [this](TObject* s) { ExitButtonClick(s); };
    ScopeButton->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ScopeButtonMouseDown(s, b, sh, x, y);
    };
    VoltButton->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        VoltButtonMouseDown(s, b, sh, x, y);
    };
    TransButton->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        TransButtonMouseDown(s, b, sh, x, y);
    };
    SpectrumButton->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        SpectrumButtonMouseDown(s, b, sh, x, y);
    };
    GeneratorButton->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x,
                                          int y) { GeneratorButtonMouseDown(s, b, sh, x, y); };

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Options =
        TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofFileMustExist};
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Options = TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist};

    // The stored values the live settings start from.
    Setting = new TSettings(this);
    Setting->SetftDataFileType(ftASCII);
    Setting->SetdtActiveDevice(dtNone);
    Setting->SetmMeasureMode(mCh1);
    Setting->SetrmReferenceMode(rmNone);
    Setting->SetmmMathMode(mmNone);
    Setting->SetamAcquisitionMode(amContinuous);
    Setting->SetbScaleReferences(false);
    Setting->SetbTransShowReferences(true);
    Setting->SetafTransTimebase(afSampleTime);
    Setting->SettmTransScrollMode(tmRoll);
    Setting->SetwHardwareResolution(0);
    Setting->SetbTransAutoStart(false);
    Setting->SetbScopeAutoStart(false);
    Setting->SetbEnvelopeMode(false);
    Setting->SetwtWindowtype(wtRectangle);
    Setting->SetnAveragingNumber(0);
    Setting->SetnCurrAvgNumber(0);
    Setting->SetnFFTAveragingNumber(0);
    Setting->SetnCurrFFTAvgNumber(0);
    Setting->SetbFFTMaxValues(false);
    Setting->SetTHDPresentation(tpdB);
    Setting->SetbIsolateHarmonics(false);
    Setting->SetrHorGain(1);
    Setting->SetlHorOffset(0);
    Setting->SetlRecordLength(1000);
    Setting->SetlPostSamples(500);
    Setting->SetrSampleFrequency(50000000);
    Setting->SetrTransSampleTime(0.01);
    Setting->SetrSpectrumHorGain(1);
    Setting->SetlSpectrumHorOffset(0);
    Setting->SetatSpectrumHorAxisType(atLinear);
    Setting->SetrPreTrigValue(50);
    Setting->SettsTriggerSource(tsCh1);
    Setting->SettkTriggerKind(tkRising);
    Setting->SetrTrigTimeOut(0.1);
    Setting->SetrTrigDipTime(0.25);
    Setting->SetbyPxiExtTrigSwitches(0);
    Setting->SetbyPXIExtTrigSlopes(0);
    Setting->SetctScopeCursorType(ctNoCursors);
    Setting->SetctTransCursorType(ctNoCursors);
    Setting->SetctSpectrumCursorType(ctNoCursors);
    Setting->SetbScopeShowRiseTime(false);
    Setting->SetAVOMeasureMode(ScopeMeasure);
    Setting->SetAmpMeterSens(AmpRange20m);
    Setting->SetOhmMeterSens(OhmRange200R);
    Setting->SetnNrHarmonics(100);
    Setting->OnSettingChanged = [this](TObject* s) { SettingSettingChanged(s); };

    asApplicationSetting = new TApplicationSettings(this);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    // Without a window manager a window may never become active: its first
    // appearance counts as the first activation then.
    OnShow = [this](TObject* s) {
        if (bFirstActivation) FormActivate(s);
    };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyUp = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyUp(s, k, sh); };
}

TMainWindow::~TMainWindow() {
    if (MainWindow == this) MainWindow = nullptr;
    UnregisterLauncherServices(this);
    SettingsFileTarget = {};
}

TKX520* TMainWindow::CreateHardware() {
    return new TKX520(this);
}

void TMainWindow::LoadGlyph(TSpeedButton* button, const char* resource, int cells) {
    LoadButtonGlyph(button, resource, cells);
}

// ------------------------------------------------------------ FormCreate

void TMainWindow::FormCreate(TObject*) {
    // What the driver has to tell the user, from its construction on, shows
    // as a message box.
    DriverMessageHook() = [](const std::string& text, uint32_t flags) {
        Application.MessageBox(text, Application.Title(), flags);
    };
    // The system's backends or the simulated instrument, before the driver.
    PrepareInstrumentBackends();
    Hardware = CreateHardware();
    // The calibration dialog reaches the oscilloscope's keys and the
    // hard-copy dialog through these.
    TCalibrationDialogHooks& calibration = CalibrationDialogHooks();
    calibration.ScopeKeyDown = [](uint16_t& key, TShiftState shift) {
        if (Scope) Scope->ScopeKeyDown(key, shift);
    };
    calibration.ShowReportPrintDialog = [] {
        if (!HardcopyDlg) return false;
        HardcopyDlg->bTextPrint = true;
        if (CalibrationDialog) CenterFormOverControl(CalibrationDialog, HardcopyDlg);
        return HardcopyDlg->ShowModal() == mrOk;
    };
    Application.SetTitle(Application.Title() + " v" + "2" + "." + "87");

    bFirstActivation = true;
    bPrinterAvailable = Printer()->Printers()->Count() > 0;
    bExiting = false;
    bStartingUp = true;
    bStartupWindowOpened = false;
    FbScopeButtonBusy = false;
    nScopeAveragingIndex = 1;
    nSpectrumAveragingIndex = 1;

    Texts = std::make_unique<TLanguageTexts>(ProgramDir());
    for (TSampleBuffer* buffer : {&Ref1, &Ref2, &Ref3, &Ref4})
        buffer->assign(SampleBufferWords, 0);
    for (TSampleBuffer& buffer : SpareBuffers)
        buffer.assign(SampleBufferWords, 0);

    MeasurementSetting = new TSettings(this);
    ReferenceSetting = new TSettings(this);

    SetCaption("");
    LoadGlyph(ScopeButton, "MAIN_SCOPE", 2);
    LoadGlyph(VoltButton, "MAIN_VOLTMETER", 2);
    LoadGlyph(TransButton, "MAIN_TRANS", 2);
    LoadGlyph(SpectrumButton, "MAIN_SPECTRUM", 2);
    LoadGlyph(GeneratorButton, "MAIN_GENERATOR", 2);
    LoadGlyph(SettingsButton, "MAIN_SETTINGS", 1);
    LoadGlyph(InfoButton, "MAIN_INFO", 1);
    LoadGlyph(ExitButton, "MAIN_EXIT", 1);

    bStartupWindowsDone = false;
    int fontSize = ScaledFontSizes[9];
    Font()->SetSize(fontSize);
    for (TSpeedButton* b : {ScopeButton, VoltButton, TransButton, SpectrumButton, GeneratorButton,
                            SettingsButton, InfoButton, ExitButton}) {
        b->Font()->SetSize(fontSize);
        b->SetBounds(b->Left(), b->Top(), 60, 50);
    }

    Application.OnHint = [this](TObject* s) { ShowApplicationHint(s); };
    bGiveIoAvailable = Hardware->bPortAccess;

    Hardware->OnMeasurementReady = [this](TObject* s) { HardwareMeasurementReady(s); };
    Hardware->OnSettingsChanged = [this](TObject* s) { HardwareSettingsChanged(s); };
    Hardware->OnTransientUpdate = [this](TObject* s) { HardwareTransientUpdate(s); };
    Hardware->OnTriggered = [this](TObject* s) { HardwareTriggered(s); };

    ApplyInstrumentLimits();

    Hardware->StopMeasuring();
    asApplicationSetting->SetbyStartupWindows(0);
    asApplicationSetting->SetbSlowIo(false);
    asApplicationSetting->SetitScopeInterpolation(itStep);
    asApplicationSetting->SetitTransInterpolation(itStep);
    asApplicationSetting->SetitSpectrumInterpolation(itStep);

    SetClientHeight(68);
    SetClientWidth(455);
    Bevel1->SetBounds(0, 0, 455, 80);
    Bevel2->SetBounds(8, 8, 438, 72);
    bScopeFirstShow = true;
    bSpectrumFirstShow = true;

    GeneratorButton->SetVisible(HasGenerator(*Hardware));

    StartupTimer = new TTimer(this);
    StartupTimer->SetEnabled(false);
    StartupTimer->SetInterval(1000);
    StartupTimer->OnTimer = [this](TObject* s) { StartupTimerTick(s); };

    bMeasurementAvailable = false;
    sProgramDir = ProgramDir();

    for (TWindowPlacementRec* rec :
         {&asApplicationSetting->MainPlacement(), &asApplicationSetting->ScopePlacement(),
          &asApplicationSetting->VoltmeterPlacement(), &asApplicationSetting->SpectrumPlacement(),
          &asApplicationSetting->TransPlacement()})
        rec->bNotApplied = true;

    ReadIniFile();
    ApplyInstrumentLimits();

    SettingsFileTarget.Setting = Setting;
    SettingsFileTarget.Channels = Hardware->nChannels;
    SettingsFileTarget.Loaded = [this] { SettingsLoaded(); };
    SettingsFileTarget.Exit = [this] { ExitButtonClick(this); };
    // A settings file handed to the program shows its instrument's window.
    SettingsFileTarget.ShowLauncher = [this] {
        Show();
        if (WindowState() != wsNormal) SetWindowState(wsNormal);
    };
    SettingsFileTarget.CloseInstrumentWindows = [this] {
        const std::array<std::pair<TSpeedButton*, void (TMainWindow::*)(TObject*)>, 4> open{
            {{TransButton, &TMainWindow::TransButtonClick},
             {ScopeButton, &TMainWindow::ScopeButtonClick},
             {VoltButton, &TMainWindow::VoltButtonClick},
             {SpectrumButton, &TMainWindow::SpectrumButtonClick}}};
        for (const auto& [button, click] : open)
            if (button->Down()) {
                button->SetDown(false);
                (this->*click)(button);
            }
    };
    SettingsFileTarget.OpenInstrumentWindow = [this](int device) {
        const std::array<std::pair<TSpeedButton*, void (TMainWindow::*)(TObject*)>, 4> buttons{
            {{ScopeButton, &TMainWindow::ScopeButtonClick},
             {VoltButton, &TMainWindow::VoltButtonClick},
             {TransButton, &TMainWindow::TransButtonClick},
             {SpectrumButton, &TMainWindow::SpectrumButtonClick}}};
        if (device < dtScope || device > dtSpectrum) return;
        const auto& [button, click] = buttons[size_t(device - dtScope)];
        if (button->Down()) return;
        button->SetDown(true);
        (this->*click)(button);
    };
    SettingsFileTarget.RaiseCurrentWindow = [this] {
        TForm* windows[] = {Scope, VoltMeter, Trans, Spectrum};
        const int device = Setting->dtActiveDevice();
        TForm* current =
            device >= dtScope && device <= dtSpectrum ? windows[device - dtScope] : this;
        if (current && !current->Visible()) current = this;
        if (!current) return;
        current->Show();
        ForceForegroundWindow(current);
    };

    ScanLanguageDlls();
    LoadLanguageStrings();
    if (IntroScreen)
        IntroScreen->ShowTexts(Hardware->sInstrumentName, *asApplicationSetting, ClientWidth());
    std::string extension = Texts->AppText<5432>();
    if (!extension.empty()) SettingsFileTarget.Extension = extension;

    if (KnownInstrumentTypes.Contains(Hardware->byInstrumentType)) {
        SearchInstrument();
        if (IntroScreen)
            IntroScreen->ShowTexts(Hardware->sInstrumentName, *asApplicationSetting, ClientWidth());
    }

    asApplicationSetting->SetbRealisticLogRange(false);
    for (int ch = 1; ch <= 4; ++ch)
        Setting->SetUnits(ch, Texts->AppText<6469>());

    // The stored corner, kept on the screens there are now.
    const TWindowPlacementRec& main = asApplicationSetting->MainPlacement();
    const TRect placed =
        PlaceInWorkArea(Bounds(main.Left, main.Top, Width(), Height()), Screen.WorkAreas());
    SetLeft(placed.Left);
    SetTop(placed.Top);
    Application.SetHelpFile(HelpFileFromText(sProgramDir, Texts->AppText<136>()));
    Application.OnActivate = [this](TObject* s) { AppActivate(s); };
    Application.OnDeactivate = [this](TObject* s) { AppDeactivate(s); };
    Application.HookMainWindow(&TMainWindow::MainWindowHook);

    Hardware->StopMeasuring();

    ScopeAcquisition = {true, 0.1, 50, Hardware->rMaxSampleFreq, 1000};
    VoltAcquisition = {false, 0, 0, 10000, 0};

    for (int ch = 1; ch <= 4; ++ch)
        Setting->SetSensitivity(ch, LargestInputRange(*Hardware));
}

// The values that follow the instrument: the display gain limit by the
// converter resolution, the raw value limit, the channel count, and the
// "only current signals" choice, which a one-channel instrument cannot use.
void TMainWindow::ApplyInstrumentLimits() {
    if (std::optional<Extended> gain = MaxDisplayGainOfResolution(Hardware->nResolution))
        MaxDisplayGain = *gain;
    else
        MessageBeep(0);
    Setting->SetMaxRawValue(static_cast<uint16_t>(std::clamp(Hardware->nResolution, 0, 16)));
    Setting->SetwHardwareResolution(static_cast<uint16_t>(Hardware->nResolution));
    wInstrumentChannels = Hardware->nChannels;
    SettingsFileTarget.Channels = Hardware->nChannels;
    if (Hardware->nChannels == 1) asApplicationSetting->SetbReadCurrentSignals(false);
}

void TMainWindow::SearchInstrument() {
    if (Hardware->SearchInstrument()) ApplyInstrumentLimits();
}

// ------------------------------------------------------------ activation, layout

void TMainWindow::LayoutButtons() {
    GeneratorButton->SetVisible(HasGenerator(*Hardware));
    SetClientHeight(68);
    Bevel2->SetBounds(5, 4, Bevel1->Width() - 10, Bevel1->Height() - 8);
    std::array<TSpeedButton*, 8> buttons{ScopeButton,    VoltButton,      TransButton,
                                         SpectrumButton, GeneratorButton, SettingsButton,
                                         InfoButton,     ExitButton};
    std::array<bool, 8> visible{};
    for (size_t i = 0; i < buttons.size(); ++i)
        visible[i] = buttons[i]->Visible();
    TLauncherRow row = LayoutLauncherRow(Bevel2->Left(), Bevel2->Top(), visible);
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->SetBounds(row.Lefts[i], row.Top, TLauncherRow::ButtonWidth,
                              TLauncherRow::ButtonHeight);
    SetWidth(row.FormWidth);
    Bevel2->SetWidth(Bevel1->Width() - 10);
}

void TMainWindow::FormActivate(TObject*) {
    if (bFirstActivation) {
        TApplicationSettings& as = *asApplicationSetting;
        as.MainWindowRef = LivePlacement([]() -> TForm* { return MainWindow; });
        as.ScopeWindowRef = LivePlacement([]() -> TForm* { return Scope; });
        as.VoltmeterWindowRef = LivePlacement([]() -> TForm* { return VoltMeter; });
        as.TransWindowRef = LivePlacement([]() -> TForm* { return Trans; });
        as.SpectrumWindowRef = LivePlacement([]() -> TForm* { return Spectrum; });
        as.GeneratorWindowRef = LivePlacement([]() -> TForm* { return FunctionGenerator; });
        bFirstActivation = false;
    }
    LayoutButtons();
    if (StartupTimer) StartupTimer->SetEnabled(true);
}

// ------------------------------------------------------------ start-up tick

void TMainWindow::StartupTimerTick(TObject*) {
    const bool first = !FbFirstTickDone;
    if (first) {
        FbFirstTickDone = true;
        TickBody();
    }
    RefreshTitle();
    for (TCompleteDisplay* display :
         {Scope ? Scope->Display : nullptr, Trans ? Trans->Display : nullptr,
          Spectrum ? Spectrum->Display : nullptr}) {
        if (!display) continue;
        display->MemoColorDlg = MemoColorDlg;
        display->MemoTextDlg = MemoTextDlg;
    }
    bStartingUp = false;
    // The generator's setting, restored during the start, reaches the
    // instrument now that it may be sent.
    if (first && FunctionGenerator && Hardware->bGeneratorPresent)
        FunctionGenerator->SettingsChanged(FunctionGenerator->Settings);
    if (Scope) Scope->MainMenu->Items()->Items(11)->Items(4)->SetVisible(false);
    if (Trans) Trans->MainMenu->Items()->Items(11)->Items(5)->SetVisible(false);
    if (Spectrum) Spectrum->MainMenu->Items()->Items(9)->Items(5)->SetVisible(false);
    if (VoltMeter) VoltMeter->MainMenu->Items()->Items(7)->Items(6)->SetVisible(false);
}

int TMainWindow::RunMissingInstrumentDialog() {
    auto* dialog = Create<TMissingInstrumentDlg>(this, Hardware, Texts.get());
    MissingInstrumentDlg = dialog;
    TAtExit done{[&] {
        MissingInstrumentDlg = nullptr;
        dialog->Release();
    }};
    CenterFormOverControl(this, dialog);
    return dialog->ShowModal();
}

void TMainWindow::TickBody() {
    if (StartupTimer) StartupTimer->SetEnabled(false);
    ReleaseIntroScreen();
    Hardware->StopMeasuring();

    if (!KnownInstrumentTypes.Contains(Hardware->byInstrumentType)) SearchInstrument();
    if (!InstrumentFound(*Hardware)) {
        RunMissingInstrumentDialog();
        if (InstrumentFound(*Hardware)) ApplyInstrumentLimits();
    }
    bool found = InstrumentFound(*Hardware);
    if (found && !Hardware->bDipSwitchAddress)
        asApplicationSetting->SetSerialNumber(Hardware->wSerialNumber);

    RefreshTitle();
    if (StartupTimer) {
        StartupTimer->Free();
        StartupTimer = nullptr;
    }
    // Closed by the full push below, whatever happens in between.
    TUpdateBracket bracket(*Hardware, true);

    if (VoltMeter) VoltMeter->ProbeSampleFrequencies();
    FillMenuContents();
    if (Scope) Scope->FillMenus();
    if (VoltMeter) VoltMeter->BuildSampleFrequencyMenu();

    if (Scope) {
        TMenuItem* sources = Scope->TriggerMenu->Items()->Items(0);
        TMenuItem* kinds = Scope->TriggerMenu->Items()->Items(1);
        const TKX520& caps = *Hardware;
        if (caps.bHasTVFieldTrigger) {
            SetItemShown(kinds->Items(tkTVFieldOdd), true);
            SetItemShown(kinds->Items(tkTVFieldEven), true);
        }
        SetItemShown(kinds->Items(tkTVLine), caps.bHasTVLineTrigger);
        // Sources in menu order: 5 external, 6 analog external.
        SetItemShown(sources->Items(5), caps.bHasExternalTrigger);
        SetItemShown(sources->Items(6), caps.bHasAnalogExternalTrigger);
        if (Hardware->sInstrumentName == "Model 7340") SetItemShown(sources->Items(5), false);
    }

    if (Scope) {
        Scope->BuildMenus();
        Scope->ApplyLanguageMenus();
    }
    if (Trans) {
        Trans->BuildMenus();
        Trans->ApplyLanguageMenus();
    }
    if (Spectrum) {
        Spectrum->BuildSpectrumPopupMenus();
        Spectrum->RefreshSpectrumPopupMenus();
    }
    if (VoltMeter) VoltMeter->ApplyLanguage();
    if (Scope) Scope->ValuesWindow->FillGrid();

    int highest = HighestSampleIndex(*Hardware);
    auto clear = [highest](uint16_t* buffer) {
        if (buffer) std::fill(buffer, buffer + highest + 1, uint16_t{0x8000});
    };
    clear(Hardware->ChannelData[1]);
    clear(Ref1.data());
    if (Hardware->nChannels > 1) {
        clear(Hardware->ChannelData[2]);
        clear(Ref2.data());
    }
    if (Hardware->nChannels > 2) {
        clear(Hardware->ChannelData[3]);
        clear(Hardware->ChannelData[4]);
        clear(Ref3.data());
        clear(Ref4.data());
    }
    for (TSampleBuffer& buffer : SpareBuffers)
        clear(buffer.data());

    ScopeAcquisition.rSampleFrequency = Hardware->rMaxSampleFreq;
    Setting->SetrSampleFrequency(Hardware->rMaxSampleFreq);

    for (TSpeedButton* b :
         {ScopeButton, VoltButton, GeneratorButton, TransButton, SpectrumButton, SettingsButton})
        b->SetEnabled(true);
    for (TSpeedButton* b : {ScopeButton, VoltButton, GeneratorButton, TransButton, SpectrumButton})
        b->SetDown(false);

    bool settingsLoaded = false;
    std::optional<TFailReason> iniError; // told once the start-up is done
    {
        std::string name;
        try {
            name =
                TMemIniFile(ProgramIniFileName()).ReadString("Common", "Startup settings file", "");
        } catch (const std::exception& e) {
            iniError = FailReasonOf(e);
        }
        if (!name.empty() && name.find('/') == std::string::npos) name = UserDataDir() + name;
        if (!name.empty() && FileExists(name)) {
            LoadSettingsFile(name);
            settingsLoaded = true;
        }
    }
    if (ParamCount() == 1) {
        OpenStartupFile(ParamStr(1));
        settingsLoaded = true;
    } else if (ParamCount() > 1) {
        std::vector<std::string> params;
        for (int i = 1; i <= ParamCount(); ++i)
            params.push_back(ParamStr(i));
        std::string name = JoinCommandLine(params);
        if (FileExists(name)) {
            OpenStartupFile(name);
            settingsLoaded = true;
        }
    }

    // A settings file saved on hold finds no record to hold at start-up (the
    // buffers hold no sample): the instruments start measuring instead.
    if (settingsLoaded && !bMeasurementAvailable && Setting->amAcquisitionMode() == amHold)
        Setting->SetamAcquisitionMode(amContinuous);

    for (int ch = Hardware->nChannels + 1; ch <= 4; ++ch)
        Setting->bSourceActive()[ch] = false;

    SetFormStyle(asApplicationSetting->bTaskbarOnTop() ? fsStayOnTop : fsNormal);

    asApplicationSetting->SetbyStartupWindows(0);
    // A start that is already ending (the program was asked to quit) opens no
    // windows and does not poll.
    bool ending = Application.Terminated();
    if (found && !ending) OpenStartupWindows(settingsLoaded);
    bStartupWindowsDone = true;

    // Only the arbitrary-waveform generator starts as the program left it.
    if (Hardware->bGeneratorPresent && FunctionGenerator)
        RestoreGeneratorSetting(*FunctionGenerator->Settings, *asApplicationSetting,
                                FunctionGenerator->MaxAmplitude());

    for (bool& mark : Setting->bAreaChanged())
        mark = true;
    SettingSettingChanged(this); // closes the bracket
    bracket.Dismiss();

    if (found && !ending && (ScopeButton->Down() || VoltButton->Down() || SpectrumButton->Down()))
        Hardware->StartMeasuring();
    else
        Hardware->StopMeasuring();

    LoadCalibration();
    if (!asApplicationSetting->bCalFileRead()) asApplicationSetting->SetbUseCalFile(false);

    if (iniError)
        MessageDlg(FillPlaces(Texts->AppTextOrEnglish<20491>(),
                              {ProgramIniFileName(), FailReasonText(*Texts, *iniError)}),
                   mtWarning, TMsgDlgButtons{mbOK});
}

void TMainWindow::OpenStartupWindows(bool settingsLoaded) {
    TApplicationSettings& as = *asApplicationSetting;
    auto add = [&as](uint8_t bit) {
        as.SetbyStartupWindows(static_cast<uint8_t>(as.byStartupWindows() + bit));
    };
    if (as.SpectrumPlacement().bStartup && Spectrum) {
        bStartupWindowOpened = true;
        add(8);
        SpectrumButton->SetDown(true);
        Spectrum->Show();
        if (!settingsLoaded) {
            Setting->SetrSpectrumHorGain(1);
            Setting->SetlHorOffset(0);
        }
        Spectrum->UpdateSpectrumControls();
        if (VoltMeter) VoltMeter->SetAutoFrequencyRange(false);
    }
    if (as.VoltmeterPlacement().bStartup && VoltMeter) {
        bStartupWindowOpened = true;
        add(2);
        VoltButton->SetDown(true);
        VoltMeter->Show();
        if (!as.ScopePlacement().bStartup) {
            VoltMeter->SetAcquisitionDefaults();
            VoltMeter->SetAutoFrequencyRange(true);
        }
    }
    if (as.ScopePlacement().bStartup && Scope) {
        bStartupWindowOpened = true;
        add(1);
        ScopeButton->SetDown(true);
        Scope->Show();
        if (!settingsLoaded) {
            Scope->TimebaseFullViewButton->SetTag(5);
            Scope->TimebaseFullViewButtonClick(Scope->TimebaseFullViewButton);
        }
        Scope->UpdateControls();
        if (VoltMeter) VoltMeter->SetAutoFrequencyRange(false);
    }
    if (as.byStartupWindows() != 0) {
        as.TransPlacement().bStartup = false;
    } else if (as.TransPlacement().bStartup) {
        bStartupWindowOpened = true;
        if (Setting->bTransAutoStart()) bStartingUp = false;
        add(4);
        TransButton->SetDown(true);
        TransButtonClick(TransButton);
    }
}

void TMainWindow::LoadCalibration() {
    TApplicationSettings& as = *asApplicationSetting;
    if (!InstrumentFound(*Hardware)) {
        as.SetbCalFileRead(false);
        return;
    }
    if (!as.bUseCalFile()) return;
    if (!CalibrationDialog) {
        as.SetbCalFileRead(false);
        return;
    }
    CalibrationDialog->SetTexts(Texts->AppText<38579>(), Texts->AppText<38994>(),
                                Texts->AppText<38660>());
    CalibrationDialog->CalibrationGrid->SetMixedMeasureMode((Hardware->wFeatures & 4) != 0);
    if (CalibrationDialog->LoadCalibrationFile(as.sCalibrationFileName())) {
        // The rows of the channels and the one after them; the trigger,
        // voltmeter and generator rows keep what the instrument holds.
        CalibrationDialog->CopyRowsTo(*Hardware, Hardware->nChannels + 1);
        as.SetbCalFileRead(true);
    } else {
        as.SetbCalFileRead(false);
    }
}

void TMainWindow::SettingsLoaded() {
    ScopeAcquisition.rTrigTimeOut = Setting->rTrigTimeOut();
    ScopeAcquisition.rPreTrigValue = Setting->rPreTrigValue();
    ScopeAcquisition.rSampleFrequency = Setting->rSampleFrequency();
    ScopeAcquisition.lRecordLength = Setting->lRecordLength();
    ScopeAcquisition.bValid = true;
    VoltAcquisition.rSampleFrequency = Setting->rSampleFrequency();
    if (Scope && Scope->Visible()) {
        Scope->ApplySettings();
        Scope->UpdateControls();
    }
    for (TForm* f : std::initializer_list<TForm*>{Scope, Trans, Spectrum})
        if (f && f->Visible()) f->Invalidate();
}

// ------------------------------------------------------------ exit

void TMainWindow::ExitButtonClick(TObject*) {
    bExiting = true;
    if (bTransientRecording)
        Hardware->bStopTransientRecord = true;
    else
        Hardware->StopMeasuring();
    // A record already on its way is handled first.
    Application.ProcessMessages();
    if (bMeasurementBusy && !Application.Ending()) {
        // Called from inside the record's handling: the exit finishes when it
        // has returned. (Without a display nothing returns there any more.)
        FbExitAfterRecord = true;
        return;
    }
    FinishExit();
}

void TMainWindow::FinishExit() {
    if (!WriteIniFile()) ShowIniWriteFailure();
    Application.Terminate();
}

void TMainWindow::ShowIniWriteFailure() {
    ShowFailure(FillPlaces(
        Texts->AppTextOrEnglish<19637>(),
        {ProgramIniFileName(), FailReasonText(*Texts, asApplicationSetting->IniWriteFailure())}));
}

void TMainWindow::FormClose(TObject*, TCloseAction& Action) {
    if (bExiting) return;
    Action = caNone;
    ExitButtonClick(this);
}

void TMainWindow::FormDestroy(TObject*) {
    FbDestroying = true;
    if (Hardware) {
        Hardware->StopMeasuring();
        Hardware->ReleaseInstrument();
        // The driver goes before the rest of the window; nothing reaches it
        // afterwards.
        delete Hardware;
        Hardware = nullptr;
    }
    DriverMessageHook() = nullptr;
    CalibrationDialogHooks().ScopeKeyDown = nullptr;
    CalibrationDialogHooks().ShowReportPrintDialog = nullptr;
    Application.OnHint = nullptr;
    Application.UnhookMainWindow();
    Application.OnActivate = nullptr;
    Application.OnDeactivate = nullptr;
    if (Texts) Texts->UnloadLanguageDll();
    for (TSampleBuffer* buffer : {&Ref1, &Ref2, &Ref3, &Ref4})
        TSampleBuffer().swap(*buffer);
    for (TSampleBuffer& buffer : SpareBuffers)
        TSampleBuffer().swap(buffer);
}

void TMainWindow::FormKeyDown(TObject*, uint16_t&, TShiftState) {
    FbKeyFlag = true;
}

void TMainWindow::FormKeyUp(TObject*, uint16_t&, TShiftState) {
    FbKeyFlag = false;
}

void TMainWindow::AppActivate(TObject*) {
    FbKeyFlag = false;
}

void TMainWindow::AppDeactivate(TObject*) {
    FbKeyFlag = false;
}

// ------------------------------------------------------------ program ini

void TMainWindow::ReadIniFile() {
    asApplicationSetting->ReadProgramIni(ProgramIniFileName());
    Setting->SetftDataFileType(asApplicationSetting->ftDataFileType());
    Hardware->SetnHardwareAddress(
        HardwareAddressOfInterface(asApplicationSetting->sHardwareAddress()));
    Hardware->SetbSlowIO(asApplicationSetting->bSlowIo());
    // What writes that were killed on the way left beside the program ini
    // file and in the data directories.
    const TApplicationSettings& as = *asApplicationSetting;
    for (const std::string& dir :
         {ExtractFilePath(ProgramIniFileName()), as.strScopeDataDir(), as.strVoltDataDir(),
          as.strTransDataDir(), as.strSpectrumDataDir(), as.strSettingsDir()})
        if (!dir.empty()) RemoveStaleTemporaryFiles(dir);
}

bool TMainWindow::WriteIniFile() {
    KeepGeneratorState();
    asApplicationSetting->SetsHardwareAddress(Hardware->sInterface);
    return asApplicationSetting->WriteProgramIni(ProgramIniFileName());
}

// Only the arbitrary-waveform generator starts from the stored state, and
// only once the start-up tick has handed it over: before that the stored
// values stay as they were read.
void TMainWindow::KeepGeneratorState() {
    if (!bStartupWindowsDone || !FunctionGenerator || !Hardware->bGeneratorPresent) return;
    KeepGeneratorSetting(*FunctionGenerator->Settings, *asApplicationSetting);
}

// ------------------------------------------------------------ services

void TMainWindow::RefreshTitle() {
    bool found = InstrumentFound(*Hardware);
    std::string title =
        LauncherTitle(Hardware->sInstrumentName, found, Hardware->sInterface,
                      Hardware->wSerialNumber, Texts->AppText<7726>(), Texts->AppText<31>());
    Application.SetTitle(title);
    if (asApplicationSetting->bCalFileRead()) {
        std::string file = asApplicationSetting->sCalibrationFileName();
        std::transform(file.begin(), file.end(), file.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        title += "  (" + Texts->AppText<8281>() + " " + file + ")";
    }
    SetCaption(title);
}

void TMainWindow::ShowApplicationHint(TObject*) {
    TPoint p = GetCursorPos();
    const std::array<std::pair<TForm*, TPanel*>, 4> windows{{
        {Scope, Scope ? Scope->HintBar : nullptr},
        {VoltMeter, VoltMeter ? VoltMeter->HintBar : nullptr},
        {Trans, Trans ? Trans->HintBar : nullptr},
        {Spectrum, Spectrum ? Spectrum->HintBar : nullptr},
    }};
    for (const auto& [form, bar] : windows) {
        if (!form || !form->Active()) continue;
        if (!(form->Left() < p.X && p.X < form->Left() + form->Width() && form->Top() < p.Y &&
              p.Y < form->Top() + form->Height()))
            continue;
        for (const auto& [other, otherBar] : windows)
            WriteHintBar(otherBar, other == form ? " " + Application.Hint() : "");
    }
}

// ------------------------------------------------------------ references

void TMainWindow::SetReferenceButtons(int ref, bool down) {
    if (Scope) Scope->RefButtons[ref]->SetDown(down);
    if (Trans) Trans->RefButtons[ref]->SetDown(down);
    if (Spectrum) Spectrum->RefButtons[ref]->SetDown(down);
}

void TMainWindow::CopyToReference(int caller) {
    Hardware->StopMeasuring();
    for (int n = 1; n <= 4; ++n)
        bReferenceShown[n] = Setting->bSourceActive()[n + 4];
    const std::array<TSampleBuffer*, 4> refs{&Ref1, &Ref2, &Ref3, &Ref4};
    int highest = HighestSampleIndex(*Hardware);
    for (int n = 4; n >= 1; --n) {
        if (!Setting->bSourceActive()[n]) continue;
        TSampleBuffer& ref = *refs[n - 1];
        if (const uint16_t* samples = Hardware->ChannelData[n]) {
            if (ref.size() < static_cast<size_t>(highest) + 1) ref.resize(highest + 1);
            std::copy(samples, samples + highest + 1, ref.begin());
        }
        bReferenceShown[n] = true;
        SetReferenceButtons(n, true);
        // The double rate measures channel 1 alone.
        if (n == 1 && Hardware->bDoubleRateActive) {
            bReferenceShown[2] = false;
            SetReferenceButtons(2, false);
        }
    }
    Setting->CopyTo(*ReferenceSetting);
    int mode = 0;
    for (int n = 1; n <= 4; ++n)
        if (bReferenceShown[n]) mode |= 1 << (n - 1);
    Setting->SetrmReferenceMode(static_cast<TReferenceMode>(mode));
    if (caller != dtTrans) Hardware->StartMeasuring();
    bReferencesFromFile = false;
    if (Scope) Scope->bReferenceShown = bReferenceShown;
    if (Trans) Trans->bReferenceShown = bReferenceShown;
    if (Spectrum) Spectrum->bReferenceShown = bReferenceShown;
}

// ------------------------------------------------------------ file dialogs

namespace {

std::string DataDirectory(const TApplicationSettings& as, int instrument) {
    switch (instrument) {
    case dtTrans:
        return as.strTransDataDir();
    case dtSpectrum:
        return as.strSpectrumDataDir();
    default:
        return as.strScopeDataDir();
    }
}

} // namespace

void TMainWindow::OpenDataFileDialog(int instrument, TMeasureMode channels,
                                     TReferenceMode references) {
    OpenDialog1->DefaultExt = Texts->AppText<5420>();
    OpenDialog1->InitialDir = DataDirectory(*asApplicationSetting, instrument);
    OpenDialog1->Filter = Texts->AppText<5298>();
    OpenDialog1->Title = Texts->AppText<11056>();
    OpenDialog1->FileName.clear();
    if (OpenDialog1->Execute())
        OpenMeasurement(instrument, OpenDialog1->FileName, channels, references);
}

void TMainWindow::SaveDataFileDialog(int instrument) {
    SaveDialog1->DefaultExt = Texts->AppText<5420>();
    if (instrument == dtScope || instrument == dtVolt || instrument == dtTrans ||
        instrument == dtSpectrum)
        SaveDialog1->InitialDir = DataDirectory(*asApplicationSetting, instrument);
    SaveDialog1->Filter = Texts->AppText<5298>();
    std::string typeName = asApplicationSetting->ftDataFileType() == ftBinary
                               ? Texts->MenuText<1484>()
                               : Texts->MenuText<1448>();
    SaveDialog1->Title = Texts->AppText<10945>() + ": " + StripAmpersands(typeName);
    SaveDialog1->FileName.clear();
    if (!SaveDialog1->Execute()) return;
    Setting->CopyViewTo(*MeasurementSetting);
    // A save that failed was told; the export beside it is left out then.
    if (SaveMeasurement(instrument, SaveDialog1->FileName) && instrument == dtSpectrum)
        ExportSpectrumTextShown(SaveDialog1->FileName);
}

// ------------------------------------------------------------ printing

bool TMainWindow::ConfirmPortReleased(const std::string& portName) {
    return LptPortReleased(portName);
}

TMainWindow::TWaitEnd TMainWindow::WaitPrinting(const std::function<bool()>& done, uint64_t limitMs,
                                                const std::function<void()>& poll,
                                                uint64_t intervalMs) {
    // The wait the distortion table's print shares.
    switch (WaitForPrinter(done, limitMs, poll, intervalMs,
                           [] { return TextInfoDlg && TextInfoDlg->ModalResult() == mrCancel; })) {
    case TPrintWaitEnd::Done:
        return TWaitEnd::Done;
    case TPrintWaitEnd::Cancelled:
        return TWaitEnd::Cancelled;
    case TPrintWaitEnd::TimedOut:
        break;
    }
    return TWaitEnd::TimedOut;
}

namespace {

// The information window with a caption and lines, OK and Cancel shown as
// given, placed over the hard-copy dialog.
void PrepareInfo(TTextInfoDlg* info, const std::string& caption,
                 std::initializer_list<std::string> lines, bool ok, bool cancel) {
    info->SetCaption(caption);
    info->Memo1->Lines()->Clear();
    for (const std::string& line : lines)
        info->Memo1->Lines()->Add(line);
    info->OKBtn->SetVisible(ok);
    info->CancelBtn->SetVisible(cancel);
    info->SetModalResult(mrNone);
    CenterFormOverControl(HardcopyDlg, info);
}

} // namespace

void TMainWindow::PrintHardcopy(int instrument) {
    THardcopyDlg* dialog = HardcopyDlg;
    if (!dialog) return;
    dialog->nWindowCode = static_cast<uint8_t>(instrument);
    dialog->bTextPrint = false;
    TForm* over = instrument == dtScope      ? static_cast<TForm*>(Scope)
                  : instrument == dtTrans    ? static_cast<TForm*>(Trans)
                  : instrument == dtSpectrum ? static_cast<TForm*>(Spectrum)
                                             : nullptr;
    if (instrument != dtVolt) CenterFormOverControl(over ? over : this, dialog);
    if (dialog->ShowModal() != mrOk) return;

    Setting->CopyViewTo(*MeasurementSetting);
    int port = dialog->DeterminePrinterPort();
    {
        // However the print ends, the information window is left ready for
        // its next user.
        TAtExit reset{[] {
            Quietly([] {
                if (!TextInfoDlg) return;
                TextInfoDlg->Memo1->Lines()->Clear();
                TextInfoDlg->OKBtn->SetVisible(true);
                TextInfoDlg->CancelBtn->SetVisible(true);
            });
        }};
        if (port == Hardware->nHardwareAddress())
            PrintOnInstrumentPort(instrument);
        else
            PrintOnOtherPort(instrument);
    }
}

void TMainWindow::StopPrinting(int instrument) noexcept {
    bSpoolerBusy = false;
    Quietly([this, instrument] {
        if (TextInfoDlg) TextInfoDlg->Hide();
        if (instrument != dtTrans) Hardware->StartMeasuring();
    });
}

void TMainWindow::PrintOnInstrumentPort(int instrument) {
    TTextInfoDlg* info = TextInfoDlg;
    // The instrument is not spoken to while the printer has the port.
    Hardware->StopMeasuring();
    try {
        if (info) {
            PrepareInfo(info, Texts->AppText<3054>(), {Texts->AppText<4022>(), ""}, false, true);
            info->Show();
        }
        bSpoolerBusy = true;
        if (!kardeno::PrintHardCopyOrReport(instrument)) {
            // Told already; the instrument gets its settings again.
            bSpoolerBusy = false;
            if (info) info->Hide();
            Hardware->BeginUpdate();
            SettingSettingChanged(this);
            Hardware->EndUpdate();
            if (instrument != dtTrans) Hardware->StartMeasuring();
            return;
        }
        if (info) info->Memo1->Lines()->Add(Texts->AppText<4143>());

        TWaitEnd end = WaitPrinting([this] { return !bSpoolerBusy; }, SpoolerWaitLimitMs,
                                    [this] {
                                        int jobs = 0;
                                        try {
                                            jobs = Printer()->JobsLeft();
                                        } catch (const EPrinter&) {
                                            jobs = 0; // the job is gone: nothing holds the port
                                        }
                                        Perform(WM_SPOOLERSTATUS, 0,
                                                MAKELPARAM(static_cast<uint16_t>(jobs), 0));
                                    },
                                    SpoolerPollIntervalMs);
        if (end == TWaitEnd::Done) {
            if (info) {
                info->Memo1->Lines()->Add("");
                info->Memo1->Lines()->Add(Texts->AppText<4264>());
            }
            const char* name = LptNameOfAddress(Hardware->nHardwareAddress());
            bool released = false;
            end = WaitPrinting(
                [&released] { return released; }, PrinterPortWaitLimitMs,
                [this, name, &released] { released = !name || ConfirmPortReleased(name); },
                PortRetryIntervalMs);
        }
        bSpoolerBusy = false;
        if (info) {
            info->Hide();
            if (end == TWaitEnd::Done)
                PrepareInfo(info, Texts->AppText<3054>(),
                            {Texts->AppText<4385>(), Texts->AppText<4506>(), ""}, true, false);
            else
                PrepareInfo(info, Texts->AppText<3054>(), {PrintNotFinishedText, ""}, true, false);
            info->ShowModal();
            info->CancelBtn->SetVisible(true);
        }
    } catch (...) {
        StopPrinting(instrument);
        throw;
    }
    // Done, timed out or cancelled: the instrument gets its settings again.
    Hardware->BeginUpdate();
    SettingSettingChanged(this);
    Hardware->EndUpdate();
    if (instrument != dtTrans) Hardware->StartMeasuring();
}

void TMainWindow::PrintOnOtherPort(int instrument) {
    TTextInfoDlg* info = TextInfoDlg;
    Hardware->StopMeasuring();
    try {
        if (info) {
            PrepareInfo(info, Texts->AppText<3175>(), {Texts->AppText<4022>(), ""}, false, false);
            info->Show();
        }
        bSpoolerBusy = true;
        kardeno::PrintHardCopyOrReport(instrument);
    } catch (...) {
        StopPrinting(instrument);
        throw;
    }
    StopPrinting(instrument);
}

// ------------------------------------------------------------ shared acquisition settings

void TMainWindow::RestoreScopeRecord() {
    if (!ScopeAcquisition.bValid) return;
    Setting->SetlRecordLength(ScopeAcquisition.lRecordLength);
    Setting->SetrSampleFrequency(ScopeAcquisition.rSampleFrequency);
    Setting->SetrPreTrigValue(ScopeAcquisition.rPreTrigValue);
    Setting->SetrTrigTimeOut(ScopeAcquisition.rTrigTimeOut);
}

void TMainWindow::SwitchInstrumentSettings(int instrument, bool leaving) {
    int mask = (ScopeButton->Down() ? 1 : 0) + (VoltButton->Down() ? 4 : 0) +
               (SpectrumButton->Down() ? 16 : 0);
    if (leaving) {
        auto save = [this](TAcquisitionRecord& rec) {
            rec.rTrigTimeOut = Setting->rTrigTimeOut();
            rec.rPreTrigValue = Setting->rPreTrigValue();
            rec.rSampleFrequency = Setting->rSampleFrequency();
            rec.lRecordLength = Setting->lRecordLength();
            rec.bValid = true;
        };
        if (instrument == dtScope || instrument == dtSpectrum)
            save(ScopeAcquisition);
        else if (instrument == dtVolt)
            save(VoltAcquisition);
        if (mask == 0) Hardware->StopMeasuring();
    } else {
        bool scope = (mask & 1) != 0, volt = (mask & 4) != 0, spectrum = (mask & 16) != 0;
        // The voltmeter's following of the oscilloscope; unset: unchanged.
        std::optional<bool> follows;
        if (instrument == dtScope && scope) {
            RestoreScopeRecord();
            follows = true;
        } else if (instrument == dtVolt && volt) {
            if (!scope && !spectrum) {
                Setting->SetlRecordLength(1000);
                if (VoltAcquisition.bValid)
                    Setting->SetrSampleFrequency(VoltAcquisition.rSampleFrequency);
                Setting->SetrPreTrigValue(0);
                Setting->SetrTrigTimeOut(0);
            } else {
                RestoreScopeRecord();
            }
            follows = false;
        } else if (instrument == dtSpectrum && spectrum) {
            if (!scope) {
                if (ScopeAcquisition.bValid) {
                    Setting->SetlRecordLength(ScopeAcquisition.lRecordLength);
                    Setting->SetrSampleFrequency(ScopeAcquisition.rSampleFrequency);
                }
                Setting->SetrPreTrigValue(0);
                Setting->SetrTrigTimeOut(0);
            } else {
                RestoreScopeRecord();
            }
            follows = true;
        }
        if (follows && VoltMeter) VoltMeter->SetScopeFrequencyRange(*follows);
    }
    // The double rate serves channel 1 alone.
    if (Hardware->bDoubleRate && Setting->mMeasureMode() != mCh1 &&
        Setting->rSampleFrequency() == 2 * Hardware->rMaxSampleFreq)
        Setting->SetrSampleFrequency(Hardware->rMaxSampleFreq);
    ApplySimpleMode(asApplicationSetting->bSimpleMode());
}

void TMainWindow::ApplySimpleMode(bool simple) {
    asApplicationSetting->SetbSimpleMode(simple);
    int mask = (ScopeButton->Down() ? 1 : 0) + (VoltButton->Down() ? 2 : 0) +
               (SpectrumButton->Down() ? 4 : 0) + (TransButton->Down() ? 8 : 0);
    if (simple) {
        if (mask == 2 && VoltMeter) {
            VoltMeter->SetScopeFrequencyRange(false);
            VoltMeter->SetAutoFrequencyRange(false);
            TMenuItem* range = VoltMeter->FrequencyRangeMenu();
            if (range->Count() > 1) range->Items(1)->SetChecked(true);
        }
        auto scopePresets = [this] {
            Setting->SetlRecordLength(1000);
            Setting->SetrPreTrigValue(0);
            Setting->SetlHorOffset(0);
            Setting->SetrHorGain(1);
        };
        auto spectrumView = [this] {
            Setting->SetlSpectrumHorOffset(0);
            Setting->SetrSpectrumHorGain(1);
        };
        switch (mask) {
        case 1:
        case 3:
            scopePresets();
            break;
        case 2:
            Setting->SetmMeasureMode(mCh2);
            Setting->SetlRecordLength(1000);
            Setting->SetrPreTrigValue(0);
            Setting->SetrSampleFrequency(6666.66);
            break;
        case 4:
        case 6:
            Setting->SetlRecordLength(1024);
            Setting->SetrPreTrigValue(0);
            spectrumView();
            break;
        case 5:
        case 7:
            scopePresets();
            spectrumView();
            break;
        default:
            break; // the recorder open, or nothing
        }
    }
    if (FbDestroying) return;
    if (Scope && Scope->Visible()) Scope->ApplyScopeSimpleMode(simple);
    if (VoltMeter && VoltMeter->Visible()) VoltMeter->VoltSetSimpleMode(simple);
    if (Spectrum && Spectrum->Visible()) Spectrum->ApplySpectrumSimpleMode(simple);
    if (Trans) Trans->SetSimpleMode(simple);
}

void TMainWindow::ShowWhenNoInstrumentOpen() {
    if (ScopeButton->Down() || VoltButton->Down() || SpectrumButton->Down() ||
        TransButton->Down() || Visible())
        return;
    SetWindowState(wsMinimized);
    Show();
}

void TMainWindow::ApplyProbeGain(int ch) {
    Extended gain = Setting->GetUnitsGain(ch);
    gain = Setting->GetProbeX10(ch) ? gain * 10 : gain / 10;
    Setting->SetUnitsGain(ch, gain);
    if (VoltMeter && (ch == 1 || Setting->AVOMeasureMode() == ScopeMeasure)) {
        for (TVoltDisplaySettings& display : VoltMeter->DisplaySettings()[ch])
            display.rUnitsGain = gain;
        VoltMeter->VoltUpdateIndicators();
    }
}

// ------------------------------------------------------------ messages

uint32_t TMainWindow::InstanceSignature() const {
    return InstanceSignatureBase + (Hardware ? Hardware->byInstrumentType : 0);
}

bool TMainWindow::MainWindowHook(TMessage& Message) {
    return Message.Msg == CM_APPKEYDOWN || Message.Msg == CM_APPSYSCOMMAND;
}

void TMainWindow::OpenStartupFile(const std::string& name) {
    kardeno::OpenStartupFile(name);
}

void TMainWindow::OpenInstanceLine(const std::string& line, int number) {
    if (number == 1) OpenStartupFile(line);
}

void TMainWindow::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SPOOLERSTATUS:
        bSpoolerBusy = LOWORD(static_cast<uintptr_t>(Message.LParam)) != 0;
        break; // and the default handling
    case WM_DEVICECHANGE:
        return; // the driver's own window handles device changes
    case WM_TRANSIENTUPDATE:
        HardwareTransientUpdate(this);
        return;
    case WM_TRANSIENTFINISHED:
        if (Trans) Trans->RecordStopped(Message);
        return;
    case WM_INSTRUMENTCONNECTED:
        InstrumentConnected();
        return;
    case WM_INSTRUMENTREMOVED:
        InstrumentRemoved();
        return;
    case WM_ACTIVATEINSTANCE:
        ActivateInstance(Message);
        return;
    default:
        break;
    }
    TForm::WndProc(Message);
}

void TMainWindow::DefaultHandler(TMessage& Message) {
    if (Message.Msg == FindInstanceMessage()) {
        Message.Result = static_cast<LRESULT>(InstanceSignature());
        return;
    }
    if (Message.Msg == WM_OPENFILEATOM) {
        OpenFileAtom(Message);
        return;
    }
    TForm::DefaultHandler(Message);
}

void TMainWindow::OpenFileAtom(TMessage& Message) {
    std::string name;
    // The atom stays with its sender.
    if (!GetInstanceAtomName(LOWORD(Message.WParam), OpenFileAtomLimit, name)) return;
    auto open = [this, name] {
        try {
            OpenStartupFile(name);
        } catch (const Exception& e) {
            throw Exception("Error opening " + name + " : " + e.Message);
        }
    };
    if (HoldInstanceRequest(open)) return;
    open();
}

void TMainWindow::ActivateInstance(TMessage& Message) {
    std::vector<std::pair<std::string, int>> lines;
    HandleInstanceAtom(Message, [&lines](const std::string& line, int number) {
        lines.emplace_back(line, number);
    });
    auto activate = [this, lines] {
        if (WindowState() == wsMinimized) {
            Application.Restore();
            if (WindowState() == wsMinimized) SetWindowState(wsNormal);
        }
        BringToFront();
        for (const auto& [line, number] : lines)
            OpenInstanceLine(line, number);
        // The application handles an activation.
        PostMessage(Handle(), WM_ACTIVATEAPP, 1, 0);
    };
    if (HoldInstanceRequest(activate)) return;
    activate();
}

bool TMainWindow::HoldInstanceRequest(std::function<void()> request) {
    if (!(Spectrum && Spectrum->bDFTRunning) && FHeldRequests.empty()) return false;
    FHeldRequests.push_back(std::move(request));
    if (!FHeldRequestTimer) {
        FHeldRequestTimer = new TTimer(this);
        FHeldRequestTimer->SetInterval(100);
        FHeldRequestTimer->OnTimer = [this](TObject* s) { HeldRequestTimerTimer(s); };
    }
    FHeldRequestTimer->SetEnabled(true);
    return true;
}

void TMainWindow::HeldRequestTimerTimer(TObject*) {
    if (Spectrum && Spectrum->bDFTRunning) return;
    FHeldRequestTimer->SetEnabled(false);
    std::vector<std::function<void()>> held;
    held.swap(FHeldRequests);
    // Each in turn; a failed one is reported and the others still run.
    for (const std::function<void()>& request : held)
        Guarded(this, "instance request", request);
}

void TMainWindow::InstrumentConnected() {
    if (MissingInstrumentDlg) MissingInstrumentDlg->SetModalResult(mrCancel);
    if (!Trans || !Trans->Visible()) Hardware->StartMeasuring();
    RefreshTitle();
    if (Hardware->bRemoved) {
        for (bool& mark : Setting->bAreaChanged())
            mark = true;
        SettingSettingChanged(this);
        if (FunctionGenerator) {
            FunctionGenerator->Settings->bChanged.Fill(true);
            FunctionGenerator->SettingsChanged(FunctionGenerator->Settings);
        }
        Hardware->bRemoved = false;
    }
}

void TMainWindow::InstrumentRemoved() {
    Hardware->StopMeasuring();
    if (bTransientRecording) {
        Hardware->bStopTransientRecord = true;
        if (Trans) {
            TMessage stopped{WM_TRANSIENTFINISHED, 0, 0, 0};
            Trans->RecordStopped(stopped);
        }
    }
    RefreshTitle();
}

void TMainWindow::ScanLanguageDlls() {
    Texts->ScanLanguageDlls(Hardware->nChannels);
}

TLanguageLoad TMainWindow::LoadLanguageStrings() {
    TLanguageLoad result = Texts->LoadLanguageStrings(*asApplicationSetting);
    // The general dialogs read their texts from the loaded language, and so
    // do the message boxes their captions and buttons.
    SetDialogTexts(Texts.get(), asApplicationSetting->lAppLanguage());
    const TLanguageTexts& t = *Texts;
    SetMessageBoxWords({t.MenuText<12457>(), t.MenuText<12436>(), t.AppText<873>(),
                        t.AppText<41545>(), t.AppText<6765>(), t.AppText<6796>(),
                        t.MenuText<12478>(), t.MenuText<12494>()});
    return result;
}

void TMainWindow::ApplyLanguageDateNames() {
    Texts->ApplyLanguageDateNames();
}

void TMainWindow::FillMenuContents() {
    int usable = kardeno::FillMenuContents(MenuTables, Capabilities(*Hardware), *Setting,
                                           asApplicationSetting->bSimpleMode(), *Texts);
    if (VoltMeter) VoltMeter->nUsableSampleFrequencies = usable;
}

void TMainWindow::NextRange(int ch, int sensitivityItemCount) {
    kardeno::NextRange(MenuTables, *Setting, ch, sensitivityItemCount);
}

void TMainWindow::PreviousRange(int ch) {
    kardeno::PreviousRange(MenuTables, *Setting, ch);
}

int TMainWindow::CountSignalPeriods(std::span<const uint16_t> record, int ch) {
    return kardeno::CountSignalPeriods(record, *Setting, ch, Hardware->nResolution);
}

// ------------------------------------------------------------ buttons

// Polling runs while the oscilloscope, voltmeter or spectrum window is open
// and the transient recorder is not in use.

void TMainWindow::ScopeButtonClick(TObject*) {
    if (FbScopeButtonBusy || !Scope) return;
    FbScopeButtonBusy = true;
    TAtExit done{[this] { FbScopeButtonBusy = false; }};
    if (ScopeButton->Down()) {
        Hardware->StartMeasuring();
        Scope->Show();
        if (bScopeFirstShow && !asApplicationSetting->bSimpleMode()) {
            if (!bStartupWindowOpened) {
                Scope->TimebaseFullViewButton->SetTag(5);
                Scope->TimebaseFullViewButtonClick(Scope->TimebaseFullViewButton);
            }
            Scope->UpdateControls();
            bScopeFirstShow = false;
        }
    } else {
        if (!VoltButton->Down() && !SpectrumButton->Down()) Hardware->StopMeasuring();
        Quietly([this] {
            Scope->Hide();
            SwitchInstrumentSettings(0, true);
        });
        if (!SpectrumButton->Down() && VoltButton->Down() && VoltMeter) {
            VoltMeter->SetAcquisitionDefaults();
            VoltMeter->SetAutoFrequencyRange(true);
        }
    }
}

void TMainWindow::VoltButtonClick(TObject*) {
    if (!VoltMeter) return;
    if (VoltButton->Down()) {
        Hardware->StartMeasuring();
        VoltMeter->Show();
        if (!Scope || !Scope->Visible()) {
            VoltMeter->SetAcquisitionDefaults();
            VoltMeter->SetAutoFrequencyRange(true);
        }
    } else {
        if (!ScopeButton->Down() && !SpectrumButton->Down()) Hardware->StopMeasuring();
        VoltMeter->Hide();
        SwitchInstrumentSettings(0, true);
    }
}

void TMainWindow::SpectrumButtonClick(TObject*) {
    if (FbSpectrumButtonBusy || !Spectrum) return;
    FbSpectrumButtonBusy = true;
    TAtExit done{[this] { FbSpectrumButtonBusy = false; }};
    if (SpectrumButton->Down()) {
        Hardware->StartMeasuring();
        Spectrum->Show();
        if (bSpectrumFirstShow) {
            Spectrum->TimebaseFullViewButtonClick(Spectrum);
            Spectrum->UpdateSpectrumControls();
            bSpectrumFirstShow = false;
        }
    } else {
        if (!ScopeButton->Down() && !VoltButton->Down()) Hardware->StopMeasuring();
        Quietly([this] {
            Spectrum->Hide();
            SwitchInstrumentSettings(0, true);
        });
        if (!ScopeButton->Down() && VoltButton->Down() && VoltMeter) {
            VoltMeter->SetAcquisitionDefaults();
            VoltMeter->SetAutoFrequencyRange(true);
        }
    }
}

void TMainWindow::TransButtonClick(TObject*) {
    // Nothing is reopened while the program ends.
    if (FbDestroying || !Trans || Application.Ending()) return;
    TApplicationSettings& as = *asApplicationSetting;
    if (TransButton->Down()) {
        Hardware->StopMeasuring();
        as.SetbyActiveInstruments(static_cast<uint8_t>((ScopeButton->Down() ? 1 : 0) +
                                                       (VoltButton->Down() ? 2 : 0) +
                                                       (SpectrumButton->Down() ? 4 : 0)));
        for (TForm* f : std::initializer_list<TForm*>{Scope, VoltMeter, Spectrum})
            if (f) f->Hide();
        for (TSpeedButton* b : {ScopeButton, VoltButton, SpectrumButton})
            b->SetEnabled(false);
        // The recorder's records are not longer than the longest spectrum.
        auto longest = static_cast<int32_t>(MenuTables.FFTLengthMenuValues[0].Value);
        if (longest > 0 && Setting->lRecordLength() > longest) Setting->SetlRecordLength(longest);
        Setting->SetptPreTrigKind(ptPercentage);
        Setting->SetrPreTrigValue(0);
        Setting->SetlPostSamples(Setting->lRecordLength());
        Hardware->StopMeasuring();
        Trans->Show();
    } else {
        if (bTransientRecording) Hardware->bStopTransientRecord = true;
        Trans->Hide();
        for (TSpeedButton* b : {ScopeButton, VoltButton, SpectrumButton}) {
            b->SetEnabled(true);
            b->SetDown(false);
        }
        Application.ProcessMessages();
        if (FbDestroying) return;
        uint8_t active = as.byActiveInstruments();
        const std::array<std::pair<TSpeedButton*, TForm*>, 4> windows{{{ScopeButton, Scope},
                                                                       {VoltButton, VoltMeter},
                                                                       {SpectrumButton, Spectrum},
                                                                       {TransButton, Trans}}};
        for (size_t i = 0; i < windows.size(); ++i) {
            if ((active & (1u << i)) == 0) continue;
            windows[i].first->SetDown(true);
            if (windows[i].second) windows[i].second->Show();
        }
        if (ScopeButton->Down() || VoltButton->Down() || SpectrumButton->Down())
            Hardware->StartMeasuring();
    }
}

void TMainWindow::GeneratorButtonClick(TObject*) {
    if (!FunctionGenerator) return;
    if (GeneratorButton->Down()) {
        FunctionGenerator->Show();
        FunctionGenerator->SetWindowState(wsNormal);
    } else {
        FunctionGenerator->Hide();
    }
}

void TMainWindow::RightPress(TSpeedButton* button, TForm* window, TMouseButton mouse,
                             void (TMainWindow::*click)(TObject*)) {
    if (!window) return;
    if (mouse == mbRight) {
        if (window->Visible()) {
            window->Show();
            window->BringToFront();
        } else {
            button->SetDown(true);
            (this->*click)(button);
        }
    }
    if (window->Visible() && window->WindowState() == wsMinimized) window->SetWindowState(wsNormal);
}

void TMainWindow::ScopeButtonMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    RightPress(ScopeButton, Scope, Button, &TMainWindow::ScopeButtonClick);
}

void TMainWindow::VoltButtonMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    RightPress(VoltButton, VoltMeter, Button, &TMainWindow::VoltButtonClick);
}

void TMainWindow::TransButtonMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    RightPress(TransButton, Trans, Button, &TMainWindow::TransButtonClick);
}

void TMainWindow::SpectrumButtonMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    RightPress(SpectrumButton, Spectrum, Button, &TMainWindow::SpectrumButtonClick);
}

void TMainWindow::GeneratorButtonMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    RightPress(GeneratorButton, FunctionGenerator, Button, &TMainWindow::GeneratorButtonClick);
}

void TMainWindow::SettingsButtonClick(TObject*) {
    SettingsButton->SetDown(false);
    KeepGeneratorState();
    TApplicationSettings& as = *asApplicationSetting;
    TAcquisitionMode mode = Setting->amAcquisitionMode();
    {
        auto* dialog = kardeno::Create<TProgramSettingsDialog>(this);
        TAtExit release{[dialog] { dialog->Release(); }};
        const std::array<std::pair<TCheckBox*, uint8_t>, 4> boxes{{
            {dialog->OscilloscopeCheckBox, 1},
            {dialog->VoltmeterCheckBox, 2},
            {dialog->TransientRecorderCheckBox, 4},
            {dialog->SpectrumAnalyserCheckBox, 8},
        }};
        for (const auto& [box, bit] : boxes)
            box->SetChecked((as.byStartupWindows() & bit) != 0);
        dialog->TaskbarOnTopCheckBox->SetChecked(FormStyle() == fsStayOnTop);
        dialog->CalibrateInstrumentBtn->SetVisible((Hardware->wFeatures & 2) == 0);
        const bool wasOnTop = FormStyle() == fsStayOnTop;
        if (wasOnTop) SetFormStyle(fsNormal);
        CenterFormOverControl(this, dialog);
        if (dialog->ShowModal() == mrOk) {
            bool onTop = dialog->TaskbarOnTopCheckBox->Checked();
            SetFormStyle(onTop ? fsStayOnTop : fsNormal);
            as.SetbTaskbarOnTop(onTop);
            uint8_t selection = 0;
            for (const auto& [box, bit] : boxes)
                if (box->Checked()) selection = static_cast<uint8_t>(selection | bit);
            as.SetbyStartupWindows(selection);
            as.ScopePlacement().bStartup = dialog->OscilloscopeCheckBox->Checked();
            as.VoltmeterPlacement().bStartup = dialog->VoltmeterCheckBox->Checked();
            as.TransPlacement().bStartup = dialog->TransientRecorderCheckBox->Checked();
            as.SpectrumPlacement().bStartup = dialog->SpectrumAnalyserCheckBox->Checked();
        } else if (wasOnTop) {
            SetFormStyle(fsStayOnTop); // closed without OK: on top as before
        }
    }
    RefreshTitle();
    if (FunctionGenerator) {
        if (Hardware->bGeneratorPresent) {
            FunctionGenerator->Settings->SetOutput(as.GeneratorState() == bOn);
            FunctionGenerator->Settings->SetFrequency(as.GeneratorFreq());
        } else if (Hardware->bGeneratorEnabled) {
            FunctionGenerator->SettingsChanged(FunctionGenerator->Settings);
        }
    }
    if (!WriteIniFile()) ShowIniWriteFailure();
    Setting->SetamAcquisitionMode(mode);
}

void TMainWindow::InfoButtonClick(TObject*) {
    if (Application.HelpFile().empty()) return;
    Application.HelpJump("ContentsTag");
}

// ------------------------------------------------------------ dispatch

void TMainWindow::HardwareMeasurementReady(TObject*) {
    if (!Hardware) return;
    Setting->SetDFTMode(0);
    if (bMeasurementBusy) return;
    bMeasurementBusy = true;
    {
        // However the handling ends, the next record is taken again.
        TAtExit done{[this] { bMeasurementBusy = false; }};
        if (bRecordFromFile) {
            // A live record replaces the opened one, and its name leaves the captions.
            if (Scope) Scope->UpdateCaption(true, "");
            if (Spectrum) Spectrum->UpdateSpectrumCaption(true, "");
        }
        bRecordFromFile = false;
        if (!Setting->bFFTMaxValues()) bOverwriteSpectrum = true;
        Setting->SetnCurrAvgNumber(Hardware->nCalculations());
        bool recording = Trans && Trans->bRecording;
        if (!recording) Setting->SetMeasureMoment(Now());
        bMeasurementAvailable = true;

        if (Setting->ctScopeCursorType() != ctNoCursors && Scope) Scope->StoreCursorState();
        if (Setting->ctTransCursorType() != ctNoCursors && Trans) Trans->StoreCursorState();
        if (Setting->ctSpectrumCursorType() != ctNoCursors && Spectrum)
            Spectrum->StoreCursorValues();
        Setting->CopyTo(*MeasurementSetting);
        TakeRecordRanges(*MeasurementSetting);

        if (Scope && Scope->Visible()) {
            Scope->DrawMeasurement();
            if (AutoDiskDlg && AutoDiskDlg->bAutoSaveActive) AutoDiskDlg->SaveScopeRecord();
        }
        if (VoltMeter && VoltMeter->Visible()) VoltMeter->MeasurementReady();
        if (Trans && Trans->bRecording) Trans->MeasurementReady();
        if (Spectrum && Spectrum->Visible()) Spectrum->ProcessNewMeasurement();

        if (bStopAfterSpectrumAverage &&
            AveragingNumbers[std::clamp(nSpectrumAveragingIndex, 0, 19)] == AveragingCount) {
            Setting->SetamAcquisitionMode(amHold);
            bStopAfterSpectrumAverage = false;
        }
    }
    if (FbExitAfterRecord) {
        FbExitAfterRecord = false;
        FinishExit();
    }
}

void TMainWindow::TakeRecordRanges(TSettings& measured) const {
    for (int ch = 1; ch <= std::min<int>(Hardware->nChannels, 2); ++ch)
        if (const Extended range = Hardware->RecordRange(ch); range > 0)
            measured.SetSensitivity(ch, range);
}

void TMainWindow::SettingSettingChanged(TObject*) {
    if (!Hardware) return;
    TKX520& hw = *Hardware;
    bool push = !hw.bTransientUpdateMark;
    TUpdateBracket bracket(hw, push);
    if (push) {
        hw.SetrSampleFreq(Setting->rSampleFrequency());
        hw.SetrTransSampleTime(Setting->rTransSampleTime());
        hw.SetmMeasureMode(Setting->mMeasureMode());
        hw.SetamAcquisitionMode(Setting->amAcquisitionMode());
        for (int ch = 1; ch <= std::min<int>(hw.nChannels, 4); ++ch) {
            hw.SetChannelRange(ch, Setting->GetSensitivity(ch));
            hw.SetCoupling(ch, Setting->GetCoupling(ch));
            hw.SetDcLevel(ch, Setting->GetDCLevel(ch));
            hw.SetAutoRanging(ch, Setting->GetAutoRanging(ch));
            hw.SetTriggerLevel(ch, Setting->GetTrigLevelRaw(ch));
            hw.SetTriggerHysteresis(ch, Setting->GetTrigHystRaw(ch));
            hw.SetTriggerKind(ch, Setting->tkTriggerKind());
        }
        hw.SetTriggerKind(0, Setting->tkTriggerKind());
        hw.SetlRecordLength(Setting->lRecordLength());
        hw.SetlPostSamples(Setting->lPostSamples());
        hw.SetlPreSamples(Setting->lPreSamples());
        hw.SettsTriggerSource(Setting->tsTriggerSource());
        hw.SetrTrigTimeOut(Setting->rTrigTimeOut());
        hw.byPXIExtTrigSlopes = Setting->byPXIExtTrigSlopes();
        hw.byPxiExtTrigSwitches = Setting->byPxiExtTrigSwitches();
        hw.SetnAverageNumber(AveragingNumbers[Setting->nAveragingNumber()]);
        AveragingCount = AveragingNumbers[Setting->nFFTAveragingNumber()];
    }

    if (Setting->rmReferenceMode() != rmNone && Setting->bScaleReferences()) {
        for (int ch = 1; ch <= 4; ++ch) {
            ReferenceSetting->SetOffset(ch, Setting->GetOffset(ch));
            ReferenceSetting->SetSpectrumOffset(ch, Setting->GetSpectrumOffset(ch));
            ReferenceSetting->SetGain(ch, Setting->GetGain(ch));
            ReferenceSetting->SetSpectrumGain(ch, Setting->GetSpectrumGain(ch));
            ReferenceSetting->SetInvert(ch, Setting->GetInvert(ch));
        }
    }

    bool destroying = FbDestroying;
    if (Scope && ((Scope->Visible() && !destroying) || bStartingUp)) {
        // The decimals of the ranges the axes show: the record's.
        const TSettings& record = Scope->RecordSettings();
        for (int ch = 1; ch <= 4; ++ch)
            Scope->Display->VerticalAxis(ch)->SetNrSignificantFigures(
                hw.GetNrSignificantFiguresFor(ch, record.GetSensitivity(ch)));
        Scope->ApplySettings();
        Scope->UpdateControls();
    }
    if (VoltMeter && VoltMeter->Visible() && !destroying) VoltMeter->ApplyDisplaySettings();
    if (Spectrum && ((Spectrum->Visible() && !destroying) || bStartingUp)) {
        Spectrum->ApplySettingsToDisplay();
        Spectrum->UpdateSpectrumControls();
    }
    if (!destroying && Scope && (Scope->ValuesWindow->Visible() || bStartingUp)) {
        TVoltmeterValuesWindow* w = Scope->ValuesWindow;
        // A held record keeps the sample frequency it was measured with.
        w->rSampleFrequency = Scope->RecordSettings().rSampleFrequency();
        w->FillGrid();
        for (int ch = 1; ch <= 4; ++ch)
            w->UnitsGain[ch] = Setting->GetUnitsGain(ch);
    }
    if (!destroying && Trans) {
        TVoltmeterValuesWindow* w = Trans->ValuesWindow;
        w->rSampleFrequency = 1 / Trans->ShownSampleTime();
        w->FillGrid();
        for (int ch = 1; ch <= 4; ++ch)
            w->UnitsGain[ch] = Setting->GetUnitsGain(ch);
    }
    if (!destroying && Spectrum && Spectrum->ValuesWindow->Visible()) {
        TSpectrumValuesWindow* w = Spectrum->ValuesWindow;
        w->rHighestFrequency = Setting->rSampleFrequency() / 2;
        w->bLogAxis = Setting->GetAxisType(std::clamp(w->nChannel, 1, 4)) == 1;
        w->ApplyLanguageTexts();
        for (int ch = 1; ch <= 4; ++ch)
            w->UnitsGain[ch] = Setting->GetSpectrumUnitsGain(ch);
    }
    if (Trans && ((Trans->Visible() && !destroying) || bStartingUp)) {
        Trans->ApplySettings();
        Trans->UpdateControls();
    }

    if (push) bracket.Close();

    for (int area : {0, 1, 2, 5, 6})
        Setting->bAreaChanged()[area] = false;
    asApplicationSetting->SetftDataFileType(Setting->ftDataFileType());
    bOverwriteSpectrum = true;
}

void TMainWindow::HardwareSettingsChanged(TObject*) {
    if (!Hardware) return;
    Setting->DisableNotification();
    try {
        for (int ch = 1; ch <= std::min<int>(Hardware->nChannels, 4); ++ch) {
            Setting->SetSensitivity(ch, Hardware->GetChannelRange(ch));
            Setting->SetDCLevel(ch, Hardware->GetDcLevel(ch));
        }
    } catch (...) {
        Setting->EnableNotification();
        throw;
    }
    Setting->EnableNotification();
    Setting->SetrSampleFrequency(Hardware->rSampleFreq());
    Setting->SetamAcquisitionMode(Hardware->amAcquisitionMode());
}

void TMainWindow::HardwareTriggered(TObject*) {
    if (!Hardware) return;
    if (Scope) Scope->ReadoutBar->SetTriggered(Hardware->bTriggered);
}

void TMainWindow::HardwareTransientUpdate(TObject*) {
    if (!Hardware) return;
    if (TransientUpdateGuard) return;
    TransientUpdateGuard = true;
    TAtExit done{[] { TransientUpdateGuard = false; }};
    if (Trans) Trans->TransientUpdate();
}

} // namespace kardeno
