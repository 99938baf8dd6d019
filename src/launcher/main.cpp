/*
 * Builds the launcher window and prepares the program behind it. The constructor creates the
 * buttons, the dialogs and the live settings with their defaults, and ties the form events to
 * methods. FormCreate then makes the driver, reads the program ini file between two passes of
 * ApplyInstrumentLimits, fills SettingsFileTarget with callbacks into this window, loads the
 * language texts, searches for the instrument and fits the stored window places to the present
 * screens. The first activation links the placement records to the live windows, lays out the
 * button row and starts the timer that finishes the start. Much of this order matters, as later
 * steps read the driver, the texts and the ini values set up before them.
 */
#include "launcher/main.h"
#include "dialogs/message.h"
#include "launcher/mainlocal.h"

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

// Set in the constructor and cleared in the destructor, so code that runs outside the window's
// lifetime has to test it for null.
TMainWindow* MainWindow = nullptr;
bool TransientUpdateGuard = false;

// The directory and the name are joined without a separator, so programDir has to end with one:
// "/opt/app/" and "Guide.HTM" give "/opt/app/Guide.HTM".
std::string HelpFileFromText(const std::string& programDir, const std::string& name) {
    if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos) return "";
    auto endsWith = [&name](std::string_view ext) {
        // The name must be longer than the extension. This also keeps the unsigned subtraction in
        // substr from wrapping for short names: "a.c" has 3 characters and fails the test against
        // the 5 of ".html" before anything is subtracted.
        return name.size() > ext.size() &&
               SameText(std::string_view(name).substr(name.size() - ext.size()), ext);
    };
    if (!endsWith(".html") && !endsWith(".htm")) return "";
    return programDir + name;
}

using namespace mainlocal;

// ------------------------------------------------------------ construction

TMainWindow::TMainWindow(TComponent* AOwner) : TForm(AOwner) {
    SetName("MainWindow");
    MainWindow = this;
    // Paired with UnregisterLauncherServices in the destructor; the instrument windows reach the
    // launcher through this registration.
    RegisterLauncherServices(this);
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetTaskbarEntry(true);
    Font()->SetName("Arial");
    Font()->SetHeight(-13);

    Bevel1 = new TBevel(this);
    Bevel1->SetParent(this);
    // Bevel1 fills the client area, which lets LayoutButtons take its size as the measure for the
    // inner frame.
    Bevel1->SetAlign(alClient);
    Bevel1->SetStyle(bsRaised);
    Bevel2 = new TBevel(this);
    Bevel2->SetParent(this);
    Bevel2->SetShape(bsFrame);

    // Group 0 makes a plain push button that is usable at once. Any other group makes a button
    // that stays down, and it starts disabled.
    auto button = [this](int group, const char* name) {
        auto* b = new TSpeedButton(this);
        b->SetParent(this);
        b->SetName(name);
        b->SetBounds(0, 0, 60, 50);
        if (group != 0) {
            b->SetGroupIndex(group);
            // The callers give each of these buttons a group number of its own, so pressing one
            // does not release another; allowing all up lets a second click release the button
            // again.
            b->SetAllowAllUp(true);
            b->SetEnabled(false);
        }
        b->SetLayout(blGlyphTop);
        b->SetTabStop(true); // Tab and the arrows reach it, Space and Enter press it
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
    // Set from code before the click handlers are connected, so no window is opened by it here.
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
    // The save commands ask before they replace files, naming the files
    // they write (which the typed name only stands for).
    SaveDialog1->Options = TOpenOptions{ofHideReadOnly, ofPathMustExist};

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
    // Connected after the defaults above, because SettingSettingChanged pushes values into the
    // driver, and the driver does not exist until FormCreate has made it.
    Setting->OnSettingChanged = [this](TObject* s) { SettingSettingChanged(s); };

    asApplicationSetting = new TApplicationSettings(this);

    // The driver is made in FormCreate rather than here: a virtual call from this constructor
    // would run TMainWindow's own CreateHardware and not that of a derived class.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    // Without a window manager a window may never become active: its first
    // appearance counts as the first activation then.
    OnShow = [this](TObject* s) {
        // FormActivate clears the flag, so later appearances of the window do nothing here.
        if (bFirstActivation) FormActivate(s);
    };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyUp = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyUp(s, k, sh); };
}

TMainWindow::~TMainWindow() {
    // Tested first so that a window being destroyed does not clear the pointer to another one
    // created since.
    if (MainWindow == this) MainWindow = nullptr;
    UnregisterLauncherServices(this);
    // The callbacks in the target capture this window. Emptying it keeps settings file code from
    // calling into a destroyed object.
    SettingsFileTarget = {};
}

// The window is passed as the owner of the driver. An override has to return a usable object,
// since FormCreate uses the result without testing it.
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
    // Nearly everything below reads the driver, from the port access flag to the limits and the
    // instrument name, so it has to exist from here on.
    Hardware = CreateHardware();
    // The calibration dialog reaches the oscilloscope's keys and the
    // hard-copy dialog through these.
    TCalibrationDialogHooks& calibration = CalibrationDialogHooks();
    // The global is looked up at each key press, not when the hook is set, because the
    // oscilloscope window may not exist yet or may be gone by then.
    calibration.ScopeKeyDown = [](uint16_t& key, TShiftState shift) {
        if (Scope) Scope->ScopeKeyDown(key, shift);
    };
    calibration.ShowReportPrintDialog = [] {
        // Without the dialog the answer is the same as for a cancelled one, so the caller does not
        // go on to print.
        if (!HardcopyDlg) return false;
        HardcopyDlg->bTextPrint = true;
        if (CalibrationDialog) CenterFormOverControl(CalibrationDialog, HardcopyDlg);
        return HardcopyDlg->ShowModal() == mrOk;
    };
    // The version is appended to the title as it stands, so running FormCreate twice would append
    // it twice.
    Application.SetTitle(Application.Title() + " v" + "2" + "." + "87");

    bFirstActivation = true;
    bPrinterAvailable = Printer()->Printers()->Count() > 0;
    // Pages are laid out on a lying sheet, as the instrument windows are;
    // the printer set-up can stand it up for the rest of the run.
    if (bPrinterAvailable) Printer()->SetOrientation(poLandscape);
    bExiting = false;
    bStartingUp = true;
    bStartupWindowOpened = false;
    FbScopeButtonBusy = false;
    nScopeAveragingIndex = 1;
    nSpectrumAveragingIndex = 1;

    Texts = std::make_unique<TLanguageTexts>(ProgramDir());
    // The reference traces get their full length here, filled with zeros, before any record is
    // copied into them.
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
        // Only the size is settled here; the positions follow in LayoutButtons, once it is known
        // which buttons are visible.
        b->SetBounds(b->Left(), b->Top(), 60, 50);
    }

    Application.OnHint = [this](TObject* s) { ShowApplicationHint(s); };
    bGiveIoAvailable = Hardware->bPortAccess;

    // The driver's events are connected only after the reference buffers and both additional
    // settings objects exist, as a record may be handed on from the moment a handler is set.
    Hardware->OnMeasurementReady = [this](TObject* s) { HardwareMeasurementReady(s); };
    Hardware->OnSettingsChanged = [this](TObject* s) { HardwareSettingsChanged(s); };
    Hardware->OnTransientUpdate = [this](TObject* s) { HardwareTransientUpdate(s); };
    Hardware->OnTriggered = [this](TObject* s) { HardwareTriggered(s); };

    // First pass, with the instrument type the driver starts with, so that the ini file is read
    // against valid limits. It is repeated below.
    ApplyInstrumentLimits();

    Hardware->StopMeasuring();
    // These defaults have to come before ReadIniFile; set after it, they would overwrite what the
    // user had stored.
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

    // Created stopped. FormActivate enables it, so the rest of the start waits until the window
    // has become active or has been shown.
    StartupTimer = new TTimer(this);
    StartupTimer->SetEnabled(false);
    StartupTimer->SetInterval(1000);
    StartupTimer->OnTimer = [this](TObject* s) { StartupTimerTick(s); };

    bMeasurementAvailable = false;
    sProgramDir = ProgramDir();

    for (TWindowPlacementRec* rec :
         {&asApplicationSetting->MainPlacement(), &asApplicationSetting->ScopePlacement(),
          &asApplicationSetting->VoltmeterPlacement(), &asApplicationSetting->SpectrumPlacement(),
          &asApplicationSetting->TransPlacement(), &asApplicationSetting->GeneratorPlacement()})
        rec->bNotApplied = true;

    ReadIniFile();
    // Repeated because the ini file may have changed values that the instrument restricts, such as
    // bReadCurrentSignals on a one-channel instrument.
    ApplyInstrumentLimits();

    // From here on the code that loads settings files reaches the launcher through this target.
    // The callbacks capture this window and are dropped in the destructor.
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
        // The recorder comes first. Closing it can bring back the windows it had hidden, with
        // their buttons, and the entries after it then close those as well.
        const std::array<std::pair<TSpeedButton*, void (TMainWindow::*)(TObject*)>, 4> open{
            {{TransButton, &TMainWindow::TransButtonClick},
             {ScopeButton, &TMainWindow::ScopeButtonClick},
             {VoltButton, &TMainWindow::VoltButtonClick},
             {SpectrumButton, &TMainWindow::SpectrumButtonClick}}};
        // Down is read when the loop reaches the button, not beforehand, so changes made by an
        // earlier click handler are seen.
        for (const auto& [button, click] : open)
            if (button->Down()) {
                // The handler expects the state that a real click leaves behind, so the button is
                // released before it is called.
                button->SetDown(false);
                (this->*click)(button);
            }
    };
    SettingsFileTarget.OpenInstrumentWindow = [this](int device) {
        // The order has to follow the device ordinals from dtScope on, since the table is indexed
        // by their distance: the recorder is 3 and the oscilloscope 1, which gives index 2,
        // TransButton.
        const std::array<std::pair<TSpeedButton*, void (TMainWindow::*)(TObject*)>, 4> buttons{
            {{ScopeButton, &TMainWindow::ScopeButtonClick},
             {VoltButton, &TMainWindow::VoltButtonClick},
             {TransButton, &TMainWindow::TransButtonClick},
             {SpectrumButton, &TMainWindow::SpectrumButtonClick}}};
        // Keeps dtNone and unknown values from a settings file out of the index below.
        if (device < dtScope || device > dtSpectrum) return;
        const auto& [button, click] = buttons[size_t(device - dtScope)];
        // A button that is down means its window is open; running the click handler again is not
        // needed.
        if (button->Down()) return;
        button->SetDown(true);
        (this->*click)(button);
    };
    SettingsFileTarget.RaiseCurrentWindow = [this] {
        // Same order as the device ordinals again. Entries are null for windows that do not exist.
        TForm* windows[] = {Scope, VoltMeter, Trans, Spectrum};
        const int device = Setting->dtActiveDevice();
        TForm* current =
            device >= dtScope && device <= dtSpectrum ? windows[device - dtScope] : this;
        // A hidden window gives way to the launcher. One that does not exist stays null, and then
        // nothing is raised.
        if (current && !current->Visible()) current = this;
        if (!current) return;
        current->Show();
        ForceForegroundWindow(current);
    };

    // The scan comes before the load, and both before the first AppText call below, which needs
    // the texts in place.
    ScanLanguageDlls();
    LoadLanguageStrings();
    if (IntroScreen)
        IntroScreen->ShowTexts(Hardware->sInstrumentName, *asApplicationSetting, ClientWidth());
    // An empty text leaves the extension the target already has.
    std::string extension = Texts->AppText<5432>();
    if (!extension.empty()) SettingsFileTarget.Extension = extension;

    // The search may find another instrument than the one assumed so far, so the intro screen is
    // given its texts a second time.
    if (KnownInstrumentTypes.Contains(Hardware->byInstrumentType)) {
        SearchInstrument();
        if (IntroScreen)
            IntroScreen->ShowTexts(Hardware->sInstrumentName, *asApplicationSetting, ClientWidth());
    }

    asApplicationSetting->SetbRealisticLogRange(false);
    // All four channels are given a unit, whatever the number of channels of the instrument.
    for (int ch = 1; ch <= 4; ++ch)
        Setting->SetUnits(ch, Texts->AppText<6469>());

    // The stored corner, kept on the screens there are now. (Numbers beyond
    // any screen are taken as the farthest a screen reaches.)
    const auto far = [](int32_t v) { return std::clamp(v, -(1 << 24), 1 << 24); };
    // A reference into the settings: the stored corner is only read here, and the fitted one goes
    // to the window itself.
    const TWindowPlacementRec& main = asApplicationSetting->MainPlacement();
    const TRect placed = PlaceInWorkArea(Bounds(far(main.Left), far(main.Top), Width(), Height()),
                                         Screen.WorkAreas());
    SetLeft(placed.Left);
    SetTop(placed.Top);
    // The places kept for the other windows, on these screens too: a window
    // not shown in this run is written back as read, and the program ini
    // keeps no place off the screens.
    for (TWindowPlacementRec* rec :
         {&asApplicationSetting->ScopePlacement(), &asApplicationSetting->VoltmeterPlacement(),
          &asApplicationSetting->TransPlacement(), &asApplicationSetting->SpectrumPlacement(),
          &asApplicationSetting->GeneratorPlacement()}) {
        // A place without a stored size is fitted as a single point: with Width 0 a rectangle of 1
        // by 1 is placed, the corner is taken from it, and the size stays 0 instead of becoming 1.
        const bool sized = rec->Width > 0 && rec->Height > 0;
        // The limit 1 << 24 is 16777216, so a corner and a size both at the limit add up to
        // 33554432, well inside int32_t.
        const TRect on =
            PlaceInWorkArea(Bounds(far(rec->Left), far(rec->Top), sized ? far(rec->Width) : 1,
                                   sized ? far(rec->Height) : 1),
                            Screen.WorkAreas());
        rec->Left = on.Left;
        rec->Top = on.Top;
        if (sized) {
            rec->Width = on.Width();
            rec->Height = on.Height();
        }
    }
    // Needs both sProgramDir and the loaded texts. An unsuitable name gives an empty help file.
    Application.SetHelpFile(HelpFileFromText(sProgramDir, Texts->AppText<136>()));
    Application.OnActivate = [this](TObject* s) { AppActivate(s); };
    Application.OnDeactivate = [this](TObject* s) { AppDeactivate(s); };
    // The hook is a static member and gets no object, so it has to find the window through the
    // globals.
    Application.HookMainWindow(&TMainWindow::MainWindowHook);

    Hardware->StopMeasuring();

    // Filled after the search, so that the highest sample frequency is that of the instrument as
    // the driver now knows it. The values are positional and depend on the member order of
    // TAcquisitionRecord.
    ScopeAcquisition = {true, 0.1, 50, Hardware->rMaxSampleFreq, 1000};
    VoltAcquisition = {false, 0, 0, 10000, 0};

    // Starts every channel on the largest input range, the one least likely to be overdriven by an
    // unknown signal. As this runs after ReadIniFile, it replaces sensitivities set earlier.
    for (int ch = 1; ch <= 4; ++ch)
        Setting->SetSensitivity(ch, LargestInputRange(*Hardware));
}

// The values that follow the instrument: the display gain limit by the
// converter resolution, the raw value limit, the channel count, and the
// "only current signals" choice, which a one-channel instrument cannot use.
void TMainWindow::ApplyInstrumentLimits() {
    // For a resolution without a known gain limit the old MaxDisplayGain stays in force and a beep
    // is the only sign.
    if (std::optional<Extended> gain = MaxDisplayGainOfResolution(Hardware->nResolution))
        MaxDisplayGain = *gain;
    else
        MessageBeep(0);
    // Samples are held in 16 bits, so the value is kept within 0 to 16: 12 stays 12, 20 becomes 16
    // and -1 becomes 0.
    Setting->SetMaxRawValue(static_cast<uint16_t>(std::clamp(Hardware->nResolution, 0, 16)));
    Setting->SetwHardwareResolution(static_cast<uint16_t>(Hardware->nResolution));
    wInstrumentChannels = Hardware->nChannels;
    // The channel count is held in two places, here and in wInstrumentChannels; both have to
    // change together.
    SettingsFileTarget.Channels = Hardware->nChannels;
    // The choice is only switched off. Finding an instrument with more channels later does not
    // switch it on again.
    if (Hardware->nChannels == 1) asApplicationSetting->SetbReadCurrentSignals(false);
}

void TMainWindow::SearchInstrument() {
    // A failed search leaves the limits as they were.
    if (Hardware->SearchInstrument()) ApplyInstrumentLimits();
}

// ------------------------------------------------------------ activation, layout

void TMainWindow::LayoutButtons() {
    // Has to come before the visibility is read below, since a search may have changed whether the
    // instrument has a generator.
    GeneratorButton->SetVisible(HasGenerator(*Hardware));
    SetClientHeight(68);
    // A margin of 5 at the sides and 4 above and below, taken off twice: a Bevel1 68 high gives a
    // frame 60 high.
    Bevel2->SetBounds(5, 4, Bevel1->Width() - 10, Bevel1->Height() - 8);
    // The position in this array ties a button to its visible flag and to its entry in row.Lefts,
    // and it sets the order from left to right.
    std::array<TSpeedButton*, 8> buttons{ScopeButton,    VoltButton,      TransButton,
                                         SpectrumButton, GeneratorButton, SettingsButton,
                                         InfoButton,     ExitButton};
    std::array<bool, 8> visible{};
    for (size_t i = 0; i < buttons.size(); ++i)
        visible[i] = buttons[i]->Visible();
    TLauncherRow row = LayoutLauncherRow(Bevel2->Left(), Bevel2->Top(), visible);
    // Hidden buttons are given bounds too, so the loop needs no special case for them.
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->SetBounds(row.Lefts[i], row.Top, TLauncherRow::ButtonWidth,
                              TLauncherRow::ButtonHeight);
    SetWidth(row.FormWidth);
    // Setting the form's width has resized Bevel1, which fills the client area, so the frame's
    // width from above is out of date and is worked out again.
    Bevel2->SetWidth(Bevel1->Width() - 10);
}

// Runs at every activation, but the placement links are made only once. The layout is repeated
// each time, so a changed instrument shows up in the button row.
void TMainWindow::FormActivate(TObject*) {
    if (bFirstActivation) {
        TApplicationSettings& as = *asApplicationSetting;
        // Each link is given a function that reads the window's global when asked, so windows
        // created after this point, or gone by then, are handled.
        as.MainWindowRef = LivePlacement([]() -> TForm* { return MainWindow; });
        as.ScopeWindowRef = LivePlacement([]() -> TForm* { return Scope; });
        // The voltmeter keeps the width of one column of read-outs.
        as.VoltmeterWindowRef = [live = LivePlacement([]() -> TForm* { return VoltMeter; })]() {
            TWindowPlacementRec rec = live();
            // The width is adjusted only for an existing window with a real width; otherwise the
            // record passes through unchanged.
            if (VoltMeter && rec.Width > 0) rec.Width = VoltMeter->KeptWidth(rec.Width);
            return rec;
        };
        as.TransWindowRef = LivePlacement([]() -> TForm* { return Trans; });
        as.SpectrumWindowRef = LivePlacement([]() -> TForm* { return Spectrum; });
        as.GeneratorWindowRef = LivePlacement([]() -> TForm* { return FunctionGenerator; });
        bFirstActivation = false;
    }
    LayoutButtons();
    // The timer is freed by its one tick, so later activations must find the pointer null here and
    // not start it again.
    if (StartupTimer) StartupTimer->SetEnabled(true);
}

} // namespace kardeno
