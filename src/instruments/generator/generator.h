// The function generator window: signal type, frequency, amplitude with its
// attenuator, DC offset and symmetry, the output switch, a read-out panel
// with a preview of the waveform, the keypad and the eight presets. Two
// layouts: the full generator, or the square wave alone for an instrument
// without the full generator.
//
// Every change of Settings comes back through SettingsChanged, which
// re-ranges the sliders for the generator model and the signal kind, enables
// the groups the kind uses, moves sliders and read-outs to the values,
// redraws the preview, marks the preset buttons and sends the values to the
// instrument (once the launcher has finished starting and an instrument is
// found). The window's arithmetic lives in genview.h.
#pragma once

#include "core/global.h"
#include "instruments/generator/funcgensettings.h"
#include "instruments/generator/genview.h"
#include "instruments/generator/presets.h"
#include "instruments/generator/sweepset.h"
#include "platform/forms.h"

#include <array>
#include <string>

namespace kardeno {

class TBevel;
class TCheckBox;
class TDigitFloat;
class TEdit;
class TGroupBox;
class TImage;
class TKX520;
class TLabel;
class TOwnSpeedButton;
class TPanel;
class TScrollBar;
class TSettings;
class TSweepSettings;
class TTimer;
class TTwoStateSwitch;

// The message the window posts itself to report a settings file that asked
// for the output on.
inline constexpr const char* GeneratorOutputRefusedMessage = "WM_GENOUTPUTREFUSED";

class TFunctionGenerator : public TForm {
public:
    explicit TFunctionGenerator(TComponent* AOwner);
    ~TFunctionGenerator() override;
    const char* ClassName() const override { return "TFunctionGenerator"; }

    // ------------------------------------------------------------ controls
    // Signal type (group 3, Tag = kind), their labels, and the sweep.
    TOwnSpeedButton *rbSine = nullptr, *rbTriangle = nullptr, *rbSquare = nullptr, *rbDC = nullptr,
                    *rbNoise = nullptr, *rbFile = nullptr;
    TLabel *rbSineLabel = nullptr, *rbTriangleLabel = nullptr, *rbSquareLabel = nullptr,
           *rbDCLabel = nullptr, *rbNoiseLabel = nullptr, *rbFileLabel = nullptr;
    TOwnSpeedButton* SweepButton = nullptr;
    TOwnSpeedButton* SweepStartButton = nullptr; // group 5
    TLabel* SweepLabel = nullptr;
    // One line at the window's foot while a sweep is on that cannot step: it
    // steps with each spectrum, and the spectrum analyzer is not open.
    TLabel* SweepNotice = nullptr;
    // The read-out panel.
    TBevel* DisplayBevel = nullptr;
    TPanel* DisplayPanel = nullptr;
    TImage* PreviewImage = nullptr;
    TLabel* DutyReadout = nullptr;
    TLabel* SymmetryUnit = nullptr;
    TLabel* OffsetReadout = nullptr;
    TLabel* OffsetUnit = nullptr;
    TDigitFloat* AmplitudeDisplay = nullptr;
    TLabel* AmplitudeUnit = nullptr;
    TDigitFloat* FrequencyDisplay = nullptr;
    TLabel* FrequencyUnit = nullptr;
    // Frequency group: multiplier buttons (group 1, Tag = index), slider and
    // the five scale labels "0.2", "0.5", "1", "1.5", "2" (left to right).
    TGroupBox* FrequencyGroup = nullptr;
    std::array<TOwnSpeedButton*, 7> MulButtons{};
    TScrollBar* FrequencySlider = nullptr;
    std::array<TLabel*, 5> FrequencyScale{};
    // Amplitude group: attenuator buttons (group 2, Tag = step), slider and
    // the scale labels "0", "5", "10", "12".
    TGroupBox* AmplitudeGroup = nullptr;
    TOwnSpeedButton *Att0Button = nullptr, *AttMin20Button = nullptr, *AttMin40Button = nullptr;
    TScrollBar* AmplitudeSlider = nullptr;
    std::array<TLabel*, 4> AmplitudeScale{};
    TGroupBox* SymmetryGroup = nullptr;
    TScrollBar* DutyCycleSlider = nullptr;
    TOwnSpeedButton* ResetDutyCycle = nullptr;
    TGroupBox* OffsetGroup = nullptr;
    TScrollBar* DCOffsetSlider = nullptr;
    TOwnSpeedButton* ResetOffset = nullptr;
    TTwoStateSwitch* TwoStateSwitch1 = nullptr;
    TOwnSpeedButton* ExpandButton = nullptr;
    // Keypad: Button_0..9, dot, minus, back, Enter, Esc (in that order in
    // KeypadButtons), the select buttons (group 4, all may be up).
    TBevel* KeypadBevel = nullptr;
    std::array<TOwnSpeedButton*, 15> KeypadButtons{};
    TOwnSpeedButton *Button_dot = nullptr, *Button_minus = nullptr, *Button_back = nullptr,
                    *Button_Enter = nullptr, *Button_Esc = nullptr;
    TOwnSpeedButton *SelectSymBtn = nullptr, *SelectOffsetBtn = nullptr, *SelectAmpBtn = nullptr,
                    *SelectFreqBtn = nullptr;
    // Presets: buttons 1..8, "store" and "clear".
    TGroupBox* PreSetsGroup = nullptr;
    TBoundedArray<TOwnSpeedButton*, 1, 8> FPresetButtons{};
    TOwnSpeedButton* StoreButton = nullptr;
    TOwnSpeedButton* ClearButton = nullptr;
    // Burst (never offered: no instrument reports it) and triggered start.
    TGroupBox* BurstGroup = nullptr;
    TOwnSpeedButton* BurstButton = nullptr;
    TEdit* BurstCountEdit = nullptr;
    TOwnSpeedButton* BurstStartButton = nullptr;
    TCheckBox* TriggeredBox = nullptr;
    TTimer* Timer1 = nullptr;     // entry blink, 333 ms
    TTimer* BurstTImer = nullptr; // 500 ms
    // The settings of a loaded waveform's measurement, and the sweep.
    TSettings* AWGSetting = nullptr;
    TSweepSettings* SweepSetting = nullptr;

    // The settings; the launcher sets output and frequency at start-up.
    TFuncGenSettings* Settings = nullptr;

    // ------------------------------------------------------------ events
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    void ExpandButtonClick(TObject* Sender);
    void FrequencySliderChange(TObject* Sender);
    void AmplitudeSliderChange(TObject* Sender);
    void DCOffsetSliderChange(TObject* Sender);
    void DutyCycleSliderChange(TObject* Sender);
    // Multiplier, attenuator and signal-type buttons (their Tag), the
    // reset buttons and the output switch.
    void FreqMulButtonClick(TObject* Sender);
    void VoltageAttButtonClick(TObject* Sender);
    void SignalTypeClick(TObject* Sender);
    void ResetOffsetClick(TObject* Sender);
    void ResetDutyCycleClick(TObject* Sender);
    void TwoStateSwitch1On(TObject* Sender);
    void TwoStateSwitch1Off(TObject* Sender);
    // Keypad and select buttons: HandleEntryKey with the button's tag.
    void SelectBtnClick(TObject* Sender);
    // The window previews every key: the select buttons' accelerators, the
    // keypad's keys.
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // Every 333 ms during an entry, and after every key: corrects and
    // blinks the typed value.
    void Timer1Timer(TObject* Sender);
    // Presets: recall (a preset button), store into the first free one,
    // clear the one held down.
    void PreSetBtnClick(TObject* Sender);
    void StoreButtonClick(TObject* Sender);
    void ClearButtonClick(TObject* Sender);
    // The sweep dialog, and the sweep on or off.
    void SweepButtonClick(TObject* Sender);
    void SweepStartBtnClick(TObject* Sender);
    // Burst controls (shown only for an instrument that has them).
    void BurstBtnClick(TObject* Sender);
    void BurstStartBtnClick(TObject* Sender);
    void cbTriggeredGenClick(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void BurstTImerTimer(TObject* Sender);

    // ------------------------------------------------------------ operations
    virtual void ApplyLanguageTexts();
    // Sends the marked areas of Settings to the instrument, refreshes.
    virtual void SettingsChanged(TObject* Sender);
    void SetFullFunctions();
    void SetSquareOnly();
    // Spectrum window: after each spectrum the next sweep frequency goes to
    // the instrument (and the read-out), while a sweep is active. The
    // settings' frequency stays.
    virtual void SweepStep();
    // Shows or hides SweepNotice.
    void UpdateSweepNotice();
    // The recorder's: everything off while it records, on again after.
    void EnableControls();
    void DisableControls();
    void EnableFrequencyGroup(bool on);
    void EnableOffsetGroup(bool on);
    void EnableSymmetryGroup(bool on);
    void UpdatePreview();
    void DrawPreview();
    void UpdatePresetHints();
    void ShowFrequency();
    void ShowAmplitude();
    void ShowOffset();
    void ShowDutyCycle();
    void LockForEntry();
    void UnlockAfterEntry();
    // A key of the keypad or the keyboard (key code, shift byte): edits the
    // typed text, starts (A, D, F, S), commits (Enter) or cancels (Esc, C)
    // an entry. Nothing in the square-wave-only layout.
    void HandleEntryKey(uint16_t key, uint8_t shift);
    // An arrow or page key on the focused slider moves it (and so the value
    // it sets) by a step that shows; false for other keys and controls.
    bool SliderKey(uint16_t key);

    // ------------------------------------------------------------ state
    uint8_t MultiplierIndex() const { return FMultiplierIndex; }
    uint8_t GeneratorKind() const { return FGeneratorKind; }
    // For a model kind set from elsewhere (the first activation sets it).
    void SetGeneratorKind(uint8_t kind);
    bool SquareOnly() const { return FSquareOnly; }
    // The keypad and presets are shown (the window widened).
    bool Expanded() const { return FExpanded; }
    bool ControlsEnabled() const { return FControlsEnabled; }
    uint8_t EntryState() const { return FEntryState; }
    const std::string& EntryText() const { return FEntryText; }
    Extended EntryValue() const { return FEntryValue; }
    bool SweepConfigured() const { return FSweepConfigured; }
    int32_t SweepStepIndex() const { return FSweepStepIndex; }
    // The burst's "bursting" button (never shown).
    TOwnSpeedButton* SpeedButton1 = nullptr;
    uint16_t AmpSliderMax() const { return FAmpSliderMax; }
    uint16_t OffsetHalfRange() const { return FOffsetHalfRange; }
    Extended MaxAmplitude() const { return FMaxAmplitude; }
    const TPreview& Preview() const { return FPreview; }
    // The waveform file the preview names for an arbitrary waveform.
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& name) { FFileName = name; }
    TGeneratorPresets& Presets() { return FPresets; }
    // How deep refreshes have nested at most (1: never nested).
    int DeepestRefresh() const { return FDeepestRefresh; }
    // The ini file of the presets: the program's directory + "Velmor.ini";
    // "" without the launcher.
    static std::string PresetFileName();

protected:
    void WndProc(TMessage& Message) override;

private:
    void CreateControls();
    TKX520* Driver() const;
    bool LongMemory() const;
    bool StartupDone() const;
    void RunSettingsChanged();
    void ConfigureKind();
    void PlaceFrequency();
    void ShowAmplitudeChange();
    // The offset slider at the stored offset (in the DC kind its polarity).
    void PlaceOffsetSlider();
    void ShowOffsetChange();
    void SendToInstrument();
    void UpdatePresetButtons();
    void PlaceScaleLabels(bool squareOnly);
    void CheckRefusedOutput();
    void SetGroupState(std::initializer_list<TControl*> controls, bool on);
    void SetLockable(bool on, bool withKeypad);
    void SetReadoutColor(TLabel* label, bool on);
    std::string VoltText() const;
    std::string AmplitudeVoltText() const;
    std::string HzText() const;
    std::string PercentText() const;
    TOwnSpeedButton* SignalButton(uint8_t kind) const;
    void StartEntry(uint8_t state);
    void CommitEntry();
    void CancelEntry();
    void SetKeypadEnabled(bool on);
    TOwnSpeedButton* SelectButtonOf(uint8_t state) const;
    void LoadWaveform(const std::string& name);
    TColor Blink(TColor present) const;
    // Widens the window to its keypad and presets, or narrows it again; the
    // window shows so again when it is shown next, also after a restart.
    void SetExpanded(bool on);
    // The keypad, select buttons, presets, and burst and triggered start
    // (those as the instrument has them) shown or hidden.
    void ShowKeypadArea(bool on);

    bool FSliderUpdating = false;
    bool FFirstActivation = true;
    bool FAmplitudeFromSlider = false;
    uint8_t FMultiplierIndex = 3;
    std::array<Extended, 7> FMultipliers{1, 10, 100, 1000, 10000, 100000, 1000000};
    std::array<int32_t, 3> FAttenuationFactors{1, 10, 100};
    TPreview FPreview{};
    uint16_t FAmpSliderMax = 1024;
    uint16_t FOffsetHalfRange = 2048;
    bool FSquareOnly = false;
    bool FExpanded = false;
    // The widened window as the user left it, over hiding and restarts (the
    // program settings keep it; read at the first showing).
    bool FKeepExpanded = false;
    bool FExpandedRead = false;
    TGeneratorPresets FPresets{};
    std::string FEntryText = "0";
    Extended FEntryValue = 0, FEntryMin = 0, FEntryMax = 0;
    uint8_t FEntryState = 0;
    uint8_t FGeneratorKind = 0;
    double FMaxFrequency = 2000000;
    Extended FMaxAmplitude = 12;
    Extended FStepsPerVolt = 1024.0L / 12;
    std::string FFileName;
    bool FControlsEnabled = false;
    bool FSweepConfigured = false;
    uint8_t FPreviousKind = 0;
    int32_t FSweepStepIndex = 0;

    int FRefreshDepth = 0;
    int FDeepestRefresh = 0;
    bool FRefusedPosted = false;
    UINT FRefusedMessage = 0;
};

extern TFunctionGenerator* FunctionGenerator;

} // namespace kardeno
