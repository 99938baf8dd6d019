/*
 * The launcher window of the program: it owns the driver, the live settings and the row of buttons
 * that show and hide the instrument windows. FormCreate makes the driver, reads the program ini
 * file and loads the language; the first activation starts a timer, whose first tick fills the
 * menus, loads a settings file and opens the start-up windows. From then on a change in Setting
 * goes through SettingSettingChanged to the driver and the windows, and changes made by the driver
 * come back through HardwareSettingsChanged. Each record the driver reports is handed by
 * HardwareMeasurementReady to the windows that want it. FormDestroy deletes the driver first and
 * clears Hardware, which the driver and settings handlers test before they do anything.
 */
#include "app/main.h"
#include "app/message.h"

#include "app/intro.h"
#include "app/launchtables.h"
#include "components/memodlg.h"
#include "components/speedbtn.h"
#include "driver/adkx520.h"
#include "driver/caldlg.h"
#include "driver/missdlg.h"
#include "files/filedlgs.h"
#include "files/setfiles.h"
#include "generator/generator.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/printers.h"
#include "platform/sysutils.h"
#include "recorder/trans.h"
#include "scope/scope.h"
#include "spectrum/spectrum.h"
#include "voltmeter/voltmeter.h"

#include <algorithm>

namespace kardeno {

// Set by the constructor and cleared by the destructor; the placement callbacks read it at the
// moment they are called, so they must accept null.
TMainWindow* MainWindow = nullptr;
// True while HardwareTransientUpdate runs, so that an update raised from inside the recorder's own
// handling returns at once.
bool TransientUpdateGuard = false;

namespace {

// ------------------------------------------------------------ what the launcher reads of the
// driver

bool InstrumentFound(const TKX520& hw) {
    return hw.bInstrumentFound;
}

// The driver's highest sample index of a record.
int32_t HighestSampleIndex(const TKX520& hw) {
    // The result is an index, not a count: a buffer has result + 1 usable words. The clamp ties it
    // to the size of one sample buffer, so a driver that reports more cannot lead a fill past the
    // end, and a negative length gives 0.
    return std::clamp<int32_t>(hw.lMaxRecordLength, 0, SampleBufferWords - 1);
}

bool HasGenerator(const TKX520& hw) {
    return hw.bGeneratorEnabled || hw.bGeneratorPresent;
}

// The largest usable input range: ranges 3 to NumberOfRanges + 2 are offered.
Extended LargestInputRange(const TKX520& hw) {
    // With 9 ranges the index is 11; with 12 it would be 14 and is held at 12, and with none it
    // would be 2 and is held at 3.
    return hw.rInputRanges[std::clamp(hw.NumberOfRanges + 2, 3, 12)];
}

// Takes a snapshot for the menu tables. The driver's frequencies count from 1 and its ranges from
// 3, but both lists start at 0 here, so Ranges[0] is the driver's range 3. Because of the clamp at
// least one range is passed on, even when the driver reports none.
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
    // f is called without any test, so callers check the window pointer first. Only exceptions
    // derived from std::exception end here; others pass on to the caller.
    try {
        f();
    } catch (const std::exception&) {
    }
}

void SetItemShown(TMenuItem* item, bool shown) {
    item->SetEnabled(shown);
    item->SetVisible(shown);
}

// The live placement of a window for the program ini file.
template <class F> TLivePlacement LivePlacement(F form) {
    // form is a function and not a pointer, so it is asked again at each call: a window made or
    // destroyed later is still seen correctly. Without a window the record keeps its default
    // values.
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
    // With open false the object does nothing at all, which lets a caller declare it
    // unconditionally and decide at run time whether the driver is to be updated.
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
        }
    }
    // A copy would end the same update a second time.
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;
    // Closes it now; the driver's report may throw.
    void Close() {
        // Cleared before the call: if EndUpdate throws, the destructor then finds nothing open and
        // does not call it again.
        FOpen = false;
        FHardware.EndUpdate();
    }
    // Someone else closed it.
    void Dismiss() { FOpen = false; }

private:
    TKX520& FHardware;
    // True as long as this object still owes the driver an EndUpdate.
    bool FOpen;
};

// Runs f when the enclosing scope is left, by return or by exception. It must be a named variable,
// since a temporary would run f at the end of its own statement, and f must not throw, because it
// is called from a destructor.
template <class F> struct TAtExit {
    F f;
    ~TAtExit() { f(); }
};
// Lets a caller write TAtExit done{lambda}; the type of a lambda has no name that could be given
// as F.
template <class F> TAtExit(F) -> TAtExit<F>;

} // namespace

// ------------------------------------------------------------ construction

TMainWindow::TMainWindow(TComponent* AOwner) : TForm(AOwner) {
    SetName("MainWindow");
    MainWindow = this;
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

    // A group other than 0 makes a button that stays down. Each such button gets a group number of
    // its own, so pressing one does not raise another, and AllowAllUp lets a second click raise
    // it. These buttons stay disabled until TickBody has set up the instrument; those of group 0
    // work from the beginning.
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
    // Only for the time before the first tick, which raises the instrument buttons and then
    // presses those whose windows it opens.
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
    // 500 of 1000 samples are half the record, in step with the pre-trigger value of 50 below. At
    // the 50000000 samples per second set next, such a record spans 20 microseconds.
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
    // Attached after the defaults, so that none of the assignments above calls the handler.
    Setting->OnSettingChanged = [this](TObject* s) { SettingSettingChanged(s); };

    asApplicationSetting = new TApplicationSettings(this);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    // Without a window manager a window may never become active: its first
    // appearance counts as the first activation then.
    OnShow = [this](TObject* s) {
        // FormCreate sets the flag and FormActivate clears it, so a window that was activated
        // before it is shown does not go through the activation twice.
        if (bFirstActivation) FormActivate(s);
    };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyUp = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyUp(s, k, sh); };
}

TMainWindow::~TMainWindow() {
    // The test keeps the pointer of another launcher that was constructed after this one.
    if (MainWindow == this) MainWindow = nullptr;
    // The target holds callbacks that captured this window and a pointer to its Setting; emptying
    // it keeps the file dialogs from reaching them once the window is gone.
    SettingsFileTarget = {};
}

// Called once, at the head of FormCreate, before anything there asks the driver for its limits.
TKX520* TMainWindow::CreateHardware() {
    return new TKX520(this);
}

// cells is the number of images side by side in the bitmap. The instrument buttons have two, while
// settings, info and exit have one; a wrong number would cut the picture in the wrong place.
void TMainWindow::LoadGlyph(TSpeedButton* button, const char* resource, int cells) {
    TBitmap glyph;
    try {
        glyph.LoadFromResourceName(resource);
    } catch (const Exception&) {
        return; // the button shows its caption alone
    }
    button->SetGlyph(&glyph);
    button->SetNumGlyphs(cells);
}

// ------------------------------------------------------------ FormCreate

void TMainWindow::FormCreate(TObject*) {
    // The driver comes first because the rest of the method reads its limits, hooks its events and
    // passes it the stored address.
    Hardware = CreateHardware();
    Application.SetTitle(Application.Title() + " v" + "2" + "." + "87");

    bFirstActivation = true;
    bPrinterAvailable = Printer()->Printers()->Count() > 0;
    bExiting = false;
    // While this is set, SettingSettingChanged also brings hidden windows up to date.
    // StartupTimerTick ends that state once TickBody has returned.
    bStartingUp = true;
    bStartupWindowOpened = false;
    FbScopeButtonBusy = false;
    nScopeAveragingIndex = 1;
    nSpectrumAveragingIndex = 1;

    Texts = std::make_unique<TLanguageTexts>(ProgramDir());
    // Every buffer has the full SampleBufferWords, whatever the instrument can record;
    // HighestSampleIndex is limited to the same size, so the fill in TickBody stays inside. That
    // fill later replaces the zeros, but only in the reference buffers of channels the instrument
    // has.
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

    // Gives usable limits before the ini file is read. They are applied once more after
    // ReadIniFile, because the one-channel rule has to win over what the file says.
    ApplyInstrumentLimits();

    Hardware->StopMeasuring();
    // These defaults are set ahead of ReadIniFile, so a value read from the file replaces them and
    // not the other way round.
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

    // Must come before the search below: it gives the driver the stored hardware address and the
    // slow I/O choice.
    ReadIniFile();
    ApplyInstrumentLimits();

    // Gives the settings file code its way into this window: the object to fill, the number of
    // channels, and what to call after loading or when the program is to end. The callbacks
    // capture this, so the destructor has to empty the target.
    SettingsFileTarget.Setting = Setting;
    SettingsFileTarget.Channels = Hardware->nChannels;
    SettingsFileTarget.Loaded = [this] { SettingsLoaded(); };
    SettingsFileTarget.Exit = [this] { ExitButtonClick(this); };

    ScanLanguageDlls();
    // A failure that ends the program ends the start here; the message loop
    // then never runs.
    if (LoadLanguageStrings() == llTerminated) return;
    if (IntroScreen)
        IntroScreen->ShowTexts(Hardware->sInstrumentName, *asApplicationSetting, ClientWidth());
    std::string extension = Texts->AppText<5432>();
    if (!extension.empty()) SettingsFileTarget.Extension = extension;

    // An instrument type already known is searched for here, while the intro is showing. Any other
    // type waits for the first tick, which searches and can then ask the user.
    if (KnownInstrumentTypes.Contains(Hardware->byInstrumentType)) {
        SearchInstrument();
        // Shown a second time because the search may have changed the instrument's name.
        if (IntroScreen)
            IntroScreen->ShowTexts(Hardware->sInstrumentName, *asApplicationSetting, ClientWidth());
    }

    asApplicationSetting->SetbRealisticLogRange(false);
    for (int ch = 1; ch <= 4; ++ch)
        Setting->SetUnits(ch, Texts->AppText<6469>());

    SetLeft(asApplicationSetting->MainPlacement().Left);
    SetTop(asApplicationSetting->MainPlacement().Top);
    Application.SetHelpFile(sProgramDir + Texts->AppText<136>());
    Application.OnActivate = [this](TObject* s) { AppActivate(s); };
    Application.OnDeactivate = [this](TObject* s) { AppDeactivate(s); };

    Hardware->StopMeasuring();

    // The time-out of 0.1, the pre-trigger value of 50 and the length of 1000 repeat the
    // constructor's defaults for Setting. SettingsLoaded replaces them when a settings file is
    // read, so a change here belongs in both places.
    ScopeAcquisition = {true, 0.1, 50, Hardware->rMaxSampleFreq, 1000};
    VoltAcquisition = {false, 0, 0, 10000, 0};

    // Starts each channel on the largest range offered, where an unknown signal is least likely to
    // be clipped.
    for (int ch = 1; ch <= 4; ++ch)
        Setting->SetSensitivity(ch, LargestInputRange(*Hardware));
}

// The values that follow the instrument: the display gain limit by the
// converter resolution, the raw value limit, the channel count, and the
// "only current signals" choice, which a one-channel instrument cannot use.
void TMainWindow::ApplyInstrumentLimits() {
    // A resolution without an entry in the table gives no value: MaxDisplayGain then keeps what it
    // had, and a beep is the only sign.
    if (std::optional<Extended> gain = MaxDisplayGainOfResolution(Hardware->nResolution))
        MaxDisplayGain = *gain;
    else
        MessageBeep(0);
    // The setter is given the number of bits and not the highest raw value: 14 bits pass as 14,
    // and anything outside 0 to 16 is brought to the nearer end.
    Setting->SetMaxRawValue(static_cast<uint16_t>(std::clamp(Hardware->nResolution, 0, 16)));
    Setting->SetwHardwareResolution(static_cast<uint16_t>(Hardware->nResolution));
    wInstrumentChannels = Hardware->nChannels;
    SettingsFileTarget.Channels = Hardware->nChannels;
    if (Hardware->nChannels == 1) asApplicationSetting->SetbReadCurrentSignals(false);
}

void TMainWindow::SearchInstrument() {
    // After a successful search the resolution and the number of channels may be different, so
    // everything derived from them is set again. A failed search leaves the limits as they were.
    if (Hardware->SearchInstrument()) ApplyInstrumentLimits();
}

// ------------------------------------------------------------ activation, layout

void TMainWindow::LayoutButtons() {
    // Visibility is settled first, because the row below is laid out from it.
    GeneratorButton->SetVisible(HasGenerator(*Hardware));
    SetClientHeight(68);
    Bevel2->SetBounds(5, 4, Bevel1->Width() - 10, Bevel1->Height() - 8);
    // Position i stands for the same button in this array, in visible and in row.Lefts. A button
    // that is added or moved has to change in all of them together.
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
    // Bevel1 fills the client area, so its width has just changed with the form; the frame sized
    // from the old width is corrected here.
    Bevel2->SetWidth(Bevel1->Width() - 10);
}

void TMainWindow::FormActivate(TObject*) {
    if (bFirstActivation) {
        TApplicationSettings& as = *asApplicationSetting;
        // The functions read the global window pointers when the ini file is written, so it does
        // not matter which windows exist at the first activation.
        as.MainWindowRef = LivePlacement([]() -> TForm* { return MainWindow; });
        as.ScopeWindowRef = LivePlacement([]() -> TForm* { return Scope; });
        as.VoltmeterWindowRef = LivePlacement([]() -> TForm* { return VoltMeter; });
        as.TransWindowRef = LivePlacement([]() -> TForm* { return Trans; });
        as.SpectrumWindowRef = LivePlacement([]() -> TForm* { return Spectrum; });
        as.GeneratorWindowRef = LivePlacement([]() -> TForm* { return FunctionGenerator; });
        bFirstActivation = false;
    }
    LayoutButtons();
    // Every activation restarts the timer as long as it exists. TickBody sets the pointer to null,
    // after which an activation only lays out the buttons.
    if (StartupTimer) StartupTimer->SetEnabled(true);
}

// ------------------------------------------------------------ start-up tick

void TMainWindow::StartupTimerTick(TObject*) {
    if (!FbFirstTickDone) {
        // Set before the call and not after it: TickBody may show a modal dialog, messages go on
        // being handled meanwhile, and a reactivation of this window restarts the timer. A second
        // tick then skips the body.
        FbFirstTickDone = true;
        TickBody();
    }
    RefreshTitle();
    for (TCompleteDisplay* display :
         {Scope ? Scope->Display : nullptr, Trans ? Trans->Display : nullptr,
          Spectrum ? Spectrum->Display : nullptr}) {
        if (!display) continue;
        // All displays share the same two memo dialogs. They are handed over after TickBody, and a
        // window that does not exist is skipped.
        display->MemoColorDlg = MemoColorDlg;
        display->MemoTextDlg = MemoTextDlg;
    }
    bStartingUp = false;
    // These menu items are found by position alone, so inserting or removing an item in one of the
    // main menus means adapting the numbers here.
    if (Scope) Scope->MainMenu->Items()->Items(11)->Items(4)->SetVisible(false);
    if (Trans) Trans->MainMenu->Items()->Items(11)->Items(5)->SetVisible(false);
    if (Spectrum) Spectrum->MainMenu->Items()->Items(9)->Items(5)->SetVisible(false);
    if (VoltMeter) VoltMeter->MainMenu->Items()->Items(7)->Items(6)->SetVisible(false);
}

int TMainWindow::RunMissingInstrumentDialog() {
    auto* dialog = new TMissingInstrumentDlg(this, Hardware, Texts.get());
    MissingInstrumentDlg = dialog;
    // Runs on every way out, also when ShowModal throws. The global pointer is cleared before the
    // dialog is given up, so nobody can pick up a dialog that is about to go.
    TAtExit done{[&] {
        MissingInstrumentDlg = nullptr;
        dialog->Release();
    }};
    CenterFormOverControl(this, dialog);
    return dialog->ShowModal();
}

// The part of the start that needs the instrument and the windows. It runs once, in a fixed order:
// find the instrument, build the menus from its capabilities, clear the buffers, load settings,
// open windows, push everything to the driver, and only then start measuring.
void TMainWindow::TickBody() {
    if (StartupTimer) StartupTimer->SetEnabled(false);
    ReleaseIntroScreen();
    Hardware->StopMeasuring();

    if (!KnownInstrumentTypes.Contains(Hardware->byInstrumentType)) SearchInstrument();
    if (!InstrumentFound(*Hardware)) {
        RunMissingInstrumentDialog();
        // The dialog may have ended with an instrument connected, whose limits have not been
        // applied yet.
        if (InstrumentFound(*Hardware)) ApplyInstrumentLimits();
    }
    // Read after the dialog and used to the end of the method, so window opening and the start of
    // measuring rest on the same answer.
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

    // The order counts: FillMenuContents also sets the voltmeter's number of usable sample
    // frequencies, so the voltmeter's frequency menu can be built only after it.
    if (VoltMeter) VoltMeter->ProbeSampleFrequencies();
    FillMenuContents();
    if (Scope) Scope->FillMenus();
    if (VoltMeter) VoltMeter->BuildSampleFrequencyMenu();

    if (Scope) {
        // The trigger popup holds the sources in item 0 and the kinds in item 1. Inside them the
        // enum values serve as positions, so the enums and the menus must keep the same order.
        TMenuItem* sources = Scope->TriggerMenu->Items()->Items(0);
        TMenuItem* kinds = Scope->TriggerMenu->Items()->Items(1);
        const TKX520& caps = *Hardware;
        // The two field triggers are only ever switched on here; without the capability they stay
        // as the menu was made. The items below are set both ways.
        if (caps.bHasTVFieldTrigger) {
            SetItemShown(kinds->Items(tkTVFieldOdd), true);
            SetItemShown(kinds->Items(tkTVFieldEven), true);
        }
        SetItemShown(kinds->Items(tkTVLine), caps.bHasTVLineTrigger);
        SetItemShown(sources->Items(tsExternal), caps.bHasExternalTrigger);
        SetItemShown(sources->Items(tsAnaExt), caps.bHasAnalogExternalTrigger);
        // Overrides the capability for this one instrument name, so it has to stay after the
        // general line for tsExternal.
        if (Hardware->sInstrumentName == "Model 7340")
            SetItemShown(sources->Items(tsExternal), false);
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
    // 0x8000 is the middle of the 16-bit range, so an unused buffer holds a flat line at
    // mid-scale. highest is an index, hence the + 1: with 999, the 1000 words 0 to 999 are filled.
    // A channel without a buffer is skipped.
    auto clear = [highest](uint16_t* buffer) {
        if (buffer) std::fill(buffer, buffer + highest + 1, uint16_t{0x8000});
    };
    clear(Hardware->ChannelData[1]);
    clear(Ref1.data());
    if (Hardware->nChannels > 1) {
        clear(Hardware->ChannelData[2]);
        clear(Ref2.data());
    }
    // Channels 3 and 4 are treated as a pair: an instrument with more than two channels has both
    // cleared, together with their references.
    if (Hardware->nChannels > 2) {
        clear(Hardware->ChannelData[3]);
        clear(Hardware->ChannelData[4]);
        clear(Ref3.data());
        clear(Ref4.data());
    }
    for (TSampleBuffer& buffer : SpareBuffers)
        clear(buffer.data());

    // Replaces the fixed default of the constructor by the instrument's own maximum. It comes
    // before the settings files, so a loaded frequency still wins.
    ScopeAcquisition.rSampleFrequency = Hardware->rMaxSampleFreq;
    Setting->SetrSampleFrequency(Hardware->rMaxSampleFreq);

    for (TSpeedButton* b :
         {ScopeButton, VoltButton, GeneratorButton, TransButton, SpectrumButton, SettingsButton})
        b->SetEnabled(true);
    for (TSpeedButton* b : {ScopeButton, VoltButton, GeneratorButton, TransButton, SpectrumButton})
        b->SetDown(false);

    bool settingsLoaded = false;
    {
        std::string name =
            TMemIniFile(ProgramIniFileName()).ReadString("Common", "Startup settings file", "");
        // A name without a slash is looked for in the user's data directory, a name with one is
        // taken as it stands. If there is no such file the start goes on with the defaults, and
        // settingsLoaded stays false.
        if (!name.empty() && name.find('/') == std::string::npos) name = UserDataDir() + name;
        if (!name.empty() && FileExists(name)) {
            LoadSettingsFile(name);
            settingsLoaded = true;
        }
    }
    // A single argument is opened as it is. Several are first joined to one name, as for a path
    // with spaces that arrived in pieces, and opened only if that file exists. Either way this
    // follows the start-up settings file, so the command line has the last word.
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

    // Done after loading, because a settings file may switch on channels this instrument lacks:
    // with two channels, 3 and 4 are turned off again.
    for (int ch = Hardware->nChannels + 1; ch <= 4; ++ch)
        Setting->bSourceActive()[ch] = false;

    SetFormStyle(asApplicationSetting->bTaskbarOnTop() ? fsStayOnTop : fsNormal);

    // OpenStartupWindows adds its bits to this value, so it must start from 0.
    asApplicationSetting->SetbyStartupWindows(0);
    // A start that is already ending (the program was asked to quit) opens no
    // windows and does not poll.
    bool ending = Application.Terminated();
    if (found && !ending) OpenStartupWindows(settingsLoaded);
    bStartupWindowsDone = true;

    if (HasGenerator(*Hardware) && FunctionGenerator) {
        FunctionGenerator->Settings->SetOutput(asApplicationSetting->GeneratorState() == bOn);
        FunctionGenerator->Settings->SetFrequency(asApplicationSetting->GeneratorFreq());
    }

    // Marks every area as changed, so that the push below leaves nothing out.
    for (bool& mark : Setting->bAreaChanged())
        mark = true;
    SettingSettingChanged(this); // closes the bracket
    // Reached only when the push has succeeded. If it throws, the bracket is still open and its
    // destructor ends the driver's update.
    bracket.Dismiss();

    // The recorder's button is left out on purpose of the rule in TransButtonClick: showing the
    // recorder stops the continuous measuring.
    if (found && !ending && (ScopeButton->Down() || VoltButton->Down() || SpectrumButton->Down()))
        Hardware->StartMeasuring();
    else
        Hardware->StopMeasuring();

    LoadCalibration();
    // A calibration file that could not be read is not asked for any longer.
    if (!asApplicationSetting->bCalFileRead()) asApplicationSetting->SetbUseCalFile(false);
}

// Opens the windows marked for the start and notes them as bits: 1 scope, 2 voltmeter, 4 recorder,
// 8 spectrum. Scope and spectrum together give 9. Adding works like setting a bit only because the
// caller has zeroed the value and each bit is added at most once.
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
        // The view is reset only when no file was loaded; otherwise the gain and offset from the
        // file would be lost.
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
        // The voltmeter brings its own acquisition values only if the scope is not marked for the
        // start as well; otherwise the scope's values stand.
        if (!as.ScopePlacement().bStartup) {
            VoltMeter->SetAcquisitionDefaults();
            VoltMeter->SetAutoFrequencyRange(true);
        }
    }
    if (as.ScopePlacement().bStartup && Scope) {
        bStartupWindowOpened = true;
        add(1);
        ScopeButton->SetDown(true);
        OwnSpeedButton1 = new TOwnSpeedButton(this);
        OwnSpeedButton1->SetParent(this);
        OwnSpeedButton1->SetVisible(false);
        OwnSpeedButton1->OnClick = [](TObject*) {};
        Scope->Show();
        if (!settingsLoaded) {
            Scope->TimebaseFullViewButton->SetTag(5);
            Scope->TimebaseFullViewButtonClick(Scope->TimebaseFullViewButton);
        }
        Scope->UpdateControls();
        if (VoltMeter) VoltMeter->SetAutoFrequencyRange(false);
    }
    // The recorder opens only if none of the others did, since showing it stops the measuring they
    // depend on. Its start mark is cleared in that case.
    if (as.byStartupWindows() != 0) {
        as.TransPlacement().bStartup = false;
    } else if (as.TransPlacement().bStartup) {
        bStartupWindowOpened = true;
        // For a recorder that starts by itself the start-up state ends here, and not only when the
        // tick is over.
        if (Setting->bTransAutoStart()) bStartingUp = false;
        add(4);
        TransButton->SetDown(true);
        // Setting a button down from code does not count as a click, so the handler is called
        // directly. It reads Down(), which is why the button is pressed first.
        TransButtonClick(TransButton);
    }
}

// Leaves its result in bCalFileRead, which decides whether RefreshTitle names the file in the
// caption. Without an instrument, without the dialog or after a failed load it is false; if no
// calibration is wanted, it is left as it was.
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
    // The tables reach the driver only after the whole file has loaded, so a failed load leaves
    // the driver's calibration alone.
    if (CalibrationDialog->LoadCalibrationFile(as.sCalibrationFileName())) {
        CalibrationDialog->CopyTablesTo(*Hardware);
        as.SetbCalFileRead(true);
    } else {
        as.SetbCalFileRead(false);
    }
}

// Called after a settings file has been loaded into Setting. It carries the values over to the
// stored acquisitions, so that these do not keep those from before the load; the voltmeter's takes
// only the sample frequency.
void TMainWindow::SettingsLoaded() {
    ScopeAcquisition.rTrigTimeOut = Setting->rTrigTimeOut();
    ScopeAcquisition.rPreTrigValue = Setting->rPreTrigValue();
    ScopeAcquisition.rSampleFrequency = Setting->rSampleFrequency();
    ScopeAcquisition.lRecordLength = Setting->lRecordLength();
    ScopeAcquisition.bValid = true;
    VoltAcquisition.rSampleFrequency = Setting->rSampleFrequency();
    for (TForm* f : std::initializer_list<TForm*>{Scope, Trans, Spectrum})
        if (f && f->Visible()) f->Invalidate();
}

// ------------------------------------------------------------ exit

void TMainWindow::ExitButtonClick(TObject*) {
    // Set before messages are handled below: a request to close that arrives meanwhile then passes
    // through FormClose instead of entering here again.
    bExiting = true;
    // A transient record is asked to end through a flag in the driver; ordinary measuring is
    // stopped directly.
    if (bTransientRecording)
        Hardware->bStopTransientRecord = true;
    else
        Hardware->StopMeasuring();
    // A record already on its way is handled first.
    Application.ProcessMessages();
    if (bMeasurementBusy) {
        // Called from inside the record's handling: the exit finishes when it
        // has returned.
        FbExitAfterRecord = true;
        return;
    }
    FinishExit();
}

void TMainWindow::FinishExit() {
    // A failed write is reported but does not hold up the exit. The file is written before
    // Terminate because WriteIniFile still needs the driver.
    if (!WriteIniFile())
        MessageDlg("The program settings could not be written to " + ProgramIniFileName() + ".",
                   mtError, TMsgDlgButtons{mbOK});
    Application.Terminate();
}

void TMainWindow::FormClose(TObject*, TCloseAction& Action) {
    if (bExiting) return;
    // Refuses the close for now. The exit goes its own way through ExitButtonClick, which stops
    // the driver and saves the settings before the program ends.
    Action = caNone;
    ExitButtonClick(this);
}

void TMainWindow::FormDestroy(TObject*) {
    // From here on TransButtonClick returns at once, and SettingSettingChanged leaves the windows
    // alone unless the start is still under way.
    FbDestroying = true;
    if (Hardware) {
        Hardware->StopMeasuring();
        Hardware->ReleaseInstrument();
        // The driver goes before the rest of the window; nothing reaches it
        // afterwards.
        delete Hardware;
        Hardware = nullptr;
    }
    // These handlers captured this window, while the application object may call them after it is
    // gone.
    Application.OnHint = nullptr;
    Application.OnActivate = nullptr;
    Application.OnDeactivate = nullptr;
    if (Texts) Texts->UnloadLanguageDll();
    // Swapping with an empty temporary gives the memory back at once; clear() would keep the
    // capacity.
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

// When another program takes over while a key is held, its release is not reported here. Without
// this the flag would stay set.
void TMainWindow::AppDeactivate(TObject*) {
    FbKeyFlag = false;
}

// ------------------------------------------------------------ program ini

void TMainWindow::ReadIniFile() {
    asApplicationSetting->ReadProgramIni(ProgramIniFileName());
    Setting->SetftDataFileType(asApplicationSetting->ftDataFileType());
    // The file keeps the address as the interface's name, which is turned into the driver's number
    // here. It takes effect at the next search, so reading has to come before searching.
    Hardware->SetnHardwareAddress(
        HardwareAddressOfInterface(asApplicationSetting->sHardwareAddress()));
    Hardware->SetbSlowIO(asApplicationSetting->bSlowIo());
}

bool TMainWindow::WriteIniFile() {
    // Stores the interface the driver is using now, so that ReadIniFile hands the same one to the
    // driver at the next start.
    asApplicationSetting->SetsHardwareAddress(Hardware->sInterface);
    return asApplicationSetting->WriteProgramIni(ProgramIniFileName());
}

// ------------------------------------------------------------ services

void TMainWindow::RefreshTitle() {
    bool found = InstrumentFound(*Hardware);
    std::string title =
        LauncherTitle(Hardware->sInstrumentName, found, Hardware->sInterface,
                      Hardware->wSerialNumber, Texts->AppText<7726>(), Texts->AppText<31>());
    // The application title is set before the calibration file is added; only the window's caption
    // carries that part.
    Application.SetTitle(title);
    if (asApplicationSetting->bCalFileRead()) {
        std::string file = asApplicationSetting->sCalibrationFileName();
        // The parameter is an unsigned char because tolower is undefined for negative values,
        // which a plain char can have for bytes from 0x80 up.
        std::transform(file.begin(), file.end(), file.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        title += "  (" + Texts->AppText<8281>() + " " + file + ")";
    }
    SetCaption(title);
}

void TMainWindow::ShowApplicationHint(TObject*) {}

void TMainWindow::ScanLanguageDlls() {
    Texts->ScanLanguageDlls(Hardware->nChannels);
}

TLanguageLoad TMainWindow::LoadLanguageStrings() {
    TLanguageLoad result = Texts->LoadLanguageStrings(*asApplicationSetting);
    // The general dialogs read their texts from the loaded language.
    SetDialogTexts(Texts.get(), asApplicationSetting->lAppLanguage());
    return result;
}

void TMainWindow::ApplyLanguageDateNames() {
    Texts->ApplyLanguageDateNames();
}

void TMainWindow::FillMenuContents() {
    // The namespace has to be written out: inside the class the plain name finds this method, not
    // the free function. The same goes for the three methods below.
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

// Until the instrument windows are built, the buttons show and hide them.
void TMainWindow::ScopeButtonClick(TObject*) {
    // Showing or hiding the window may lead back to this handler; the busy flag makes such an
    // inner call return without effect.
    if (FbScopeButtonBusy || !Scope) return;
    FbScopeButtonBusy = true;
    TAtExit done{[this] { FbScopeButtonBusy = false; }};
    if (ScopeButton->Down()) {
        Hardware->StartMeasuring();
        Scope->Show();
    } else {
        // Scope, voltmeter and spectrum share one running measurement, so the driver is stopped
        // only when the last of their three buttons comes up. With the voltmeter still down, for
        // example, only the scope's window is hidden.
        if (!VoltButton->Down() && !SpectrumButton->Down()) Hardware->StopMeasuring();
        Quietly([] { Scope->Hide(); });
    }
}

void TMainWindow::VoltButtonClick(TObject*) {
    if (!VoltMeter) return;
    if (VoltButton->Down()) {
        Hardware->StartMeasuring();
        VoltMeter->Show();
    } else {
        if (!ScopeButton->Down() && !SpectrumButton->Down()) Hardware->StopMeasuring();
        Quietly([] { VoltMeter->Hide(); });
    }
}

void TMainWindow::SpectrumButtonClick(TObject*) {
    if (FbSpectrumButtonBusy || !Spectrum) return;
    FbSpectrumButtonBusy = true;
    TAtExit done{[this] { FbSpectrumButtonBusy = false; }};
    if (SpectrumButton->Down()) {
        Hardware->StartMeasuring();
        Spectrum->Show();
    } else {
        if (!ScopeButton->Down() && !VoltButton->Down()) Hardware->StopMeasuring();
        Quietly([] { Spectrum->Hide(); });
    }
}

void TMainWindow::TransButtonClick(TObject*) {
    if (FbDestroying || !Trans) return;
    if (TransButton->Down()) {
        // The recorder does not run beside continuous measuring, so that is stopped before its
        // window appears. Raising the button only hides the window and does not start the
        // measuring again.
        Hardware->StopMeasuring();
        Trans->Show();
    } else {
        Quietly([] { Trans->Hide(); });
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

void TMainWindow::SettingsButtonClick(TObject*) {
    // The button belongs to a group and would otherwise stay down after the click.
    SettingsButton->SetDown(false);
}

void TMainWindow::InfoButtonClick(TObject*) {
    Application.HelpJump("ContentsTag");
}

// ------------------------------------------------------------ dispatch

void TMainWindow::HardwareMeasurementReady(TObject*) {
    if (!Hardware) return;
    Setting->SetDFTMode(0);
    // A record that arrives while another is being handled, for example when a window lets
    // messages through, is dropped and not queued.
    if (bMeasurementBusy) return;
    bMeasurementBusy = true;
    {
        // However the handling ends, the next record is taken again.
        TAtExit done{[this] { bMeasurementBusy = false; }};
        bRecordFromFile = false;
        if (!Setting->bFFTMaxValues()) ResetSpectrumMaxHold = true;
        Setting->SetnCurrAvgNumber(Hardware->nCalculations());
        bool recording = Trans && Trans->bRecording;
        // During a recording the time is left alone, so it does not move on with every update.
        if (!recording) Setting->SetMeasureMoment(Now());
        bMeasurementAvailable = true;

        if (Setting->ctScopeCursorType() != ctNoCursors && Scope) Scope->StoreCursorState();
        if (Setting->ctTransCursorType() != ctNoCursors && Trans) Trans->StoreCursorState();
        if (Setting->ctSpectrumCursorType() != ctNoCursors && Spectrum)
            Spectrum->StoreCursorValues();
        // Keeps the settings that belong to this record, taken before any window works on it.
        // Later changes to Setting then do not alter them.
        Setting->CopyTo(*MeasurementSetting);

        if (Scope && Scope->Visible()) {
            Scope->DrawMeasurement();
            if (AutoDiskDlg && AutoDiskDlg->bAutoSaveActive) AutoDiskDlg->SaveScopeRecord();
        }
        if (VoltMeter && VoltMeter->Visible()) VoltMeter->MeasurementReady();
        // The recorder is asked by its recording state and not by its visibility, so a recording
        // goes on while its window is hidden.
        if (Trans && Trans->bRecording) Trans->MeasurementReady();
        if (Spectrum && Spectrum->Visible()) Spectrum->ProcessNewMeasurement();

        // When the count equals the chosen averaging number, measuring is put on hold and the
        // request is cleared, so it works once. The clamp keeps the index within 0 to 19.
        if (bStopAfterSpectrumAverage &&
            AveragingNumbers[std::clamp(nSpectrumAveragingIndex, 0, 19)] == SpectraAveragedCount) {
            Setting->SetamAcquisitionMode(amHold);
            bStopAfterSpectrumAverage = false;
        }
    }
    // Stands outside the block above, so bMeasurementBusy is already false when the postponed exit
    // is completed.
    if (FbExitAfterRecord) {
        FbExitAfterRecord = false;
        FinishExit();
    }
}

void TMainWindow::SettingSettingChanged(TObject*) {
    if (!Hardware) return;
    TKX520& hw = *Hardware;
    // While the driver has its transient mark set nothing is written to it; the windows below are
    // still brought up to date.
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
        // Setting holds a position in the table, while the driver wants the number itself.
        hw.SetnAverageNumber(AveragingNumbers[Setting->nAveragingNumber()]);
        SpectraAveragedCount = AveragingNumbers[Setting->nFFTAveragingNumber()];
    }

    // With scaling on, the references follow the live signals' offset, gain and inversion.
    // Otherwise ReferenceSetting keeps its own values.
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
    // During the start hidden windows are updated too, so they are right when first shown. Later a
    // hidden window is passed over.
    if (Scope && ((Scope->Visible() && !destroying) || bStartingUp)) {
        for (int ch = 1; ch <= 4; ++ch)
            Scope->Display->VerticalAxis(ch)->SetNrSignificantFigures(
                hw.GetNrSignificantFigures(ch));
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
        w->rSampleFrequency = Setting->rSampleFrequency();
        w->FillGrid();
        for (int ch = 1; ch <= 4; ++ch)
            w->UnitsGain[ch] = Setting->GetUnitsGain(ch);
    }
    if (!destroying && Trans) {
        TVoltmeterValuesWindow* w = Trans->ValuesWindow;
        // The recorder works with the time between samples, the window with a rate: 0.01 gives
        // 100.
        w->rSampleFrequency = 1 / Setting->rTransSampleTime();
        w->FillGrid();
        for (int ch = 1; ch <= 4; ++ch)
            w->UnitsGain[ch] = Setting->GetUnitsGain(ch);
    }
    if (!destroying && Spectrum && Spectrum->ValuesWindow->Visible()) {
        TSpectrumValuesWindow* w = Spectrum->ValuesWindow;
        // A spectrum reaches up to half the sample frequency: 50000000 gives 25000000.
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

    // Closed by hand, so that an error the driver reports reaches the caller, which the destructor
    // would swallow. In that case the area marks below stay set.
    if (push) bracket.Close();

    // Only these areas are cleared; the marks of the others stay as they are.
    for (int area : {0, 1, 2, 5, 6})
        Setting->bAreaChanged()[area] = false;
    // Keeps the application settings in step, since these are what the ini file is written from
    // and ReadIniFile takes the type back from there.
    asApplicationSetting->SetftDataFileType(Setting->ftDataFileType());
    ResetSpectrumMaxHold = true;
}

void TMainWindow::HardwareSettingsChanged(TObject*) {
    if (!Hardware) return;
    // Without this each range copied from the driver would call SettingSettingChanged, which
    // writes all settings back to the driver while the later channels still hold old values.
    Setting->DisableNotification();
    try {
        for (int ch = 1; ch <= std::min<int>(Hardware->nChannels, 4); ++ch) {
            Setting->SetSensitivity(ch, Hardware->GetChannelRange(ch));
            Setting->SetDCLevel(ch, Hardware->GetDcLevel(ch));
        }
    } catch (...) {
        // Notification must come back on this way too, or later changes by the user would no
        // longer reach the driver.
        Setting->EnableNotification();
        throw;
    }
    Setting->EnableNotification();
    // Assigned with notification on again, so these two can raise OnSettingChanged, by then with
    // all channels already copied.
    Setting->SetrSampleFrequency(Hardware->rSampleFreq());
    Setting->SetamAcquisitionMode(Hardware->amAcquisitionMode());
}

void TMainWindow::HardwareTriggered(TObject*) {
    if (!Hardware) return;
    if (Scope) Scope->ReadoutBar->SetTriggered(Hardware->bTriggered);
}

void TMainWindow::HardwareTransientUpdate(TObject*) {
    if (!Hardware) return;
    // The guard is a global and not a member; it is cleared on every way out, also when the
    // recorder throws.
    if (TransientUpdateGuard) return;
    TransientUpdateGuard = true;
    TAtExit done{[] { TransientUpdateGuard = false; }};
    if (Trans) Trans->TransientUpdate();
}

} // namespace kardeno
