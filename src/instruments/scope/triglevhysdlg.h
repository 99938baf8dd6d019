// TTrigLevHysDlg: how one channel's trigger level and trigger hysteresis are
// obtained. The level is fixed in volts or automatic at a percentage of the
// signal's span (between minimum and maximum, mean and maximum, or minimum
// and mean); the hysteresis is fixed in volts or automatic as a percentage
// of the full scale or of the peak-to-peak value.
//
// The dialog only holds and shows the values. Its caller (the level item of
// the oscilloscope's and the transient recorder's trigger menus) fills it
// through the eight setters in the order range, trigger kind, level mode,
// hysteresis mode, level, hysteresis, automatic level, automatic hysteresis;
// then calls ApplyLanguage and SetChannelTitle, shows it modally and, after
// OK, reads the fields back. One instance lives for the whole run.
//
// Each setter stores a changed value (an unchanged one does nothing) and
// runs UpdateControls, which brings the radio buttons, the enabled states and
// the edits' ranges and values in line with the fields. Selecting a radio
// button or setting an edit's value from there fires its handler, which
// calls the setters again; unchanged values end the chain, so one refresh
// settles. A window trigger (inside or outside a window) only has a fixed
// level, and a fixed level only a fixed hysteresis: the refresh switches
// those modes to fixed.
//
// Level and hysteresis are volts, the percentages whole numbers 0..100. The
// fixed level runs from -range to +range in 32 steps; the fixed hysteresis
// from half a level step up to where the band would leave the range.
#pragma once

#include "components/spinnume.h"
#include "core/global.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <string>
#include <vector>

namespace kardeno {

// ------------------------------------------------------------ edit ranges

// Steps of the fixed-level edit between -range and +range.
inline constexpr int TrigLevelEditSteps = 32;

// The fixed hysteresis's maximum: for a rising trigger level + range, for a
// falling one range - level (the band below a rising level, above a falling
// one, stays inside the range); other kinds keep previous.
Extended HysteresisMaximum(TTrigKind kind, Extended level, Extended range, Extended previous);
// Half a step of the level edit: range / 32.
Extended HysteresisMinimum(Extended range);
// 2 x Nearest(maximum / one level step) - 1, Nearest rounding halves to
// even. A level at the end of the range gives -1, which the spin edit
// ignores; so does a range of 0 (no step to count in).
int HysteresisSteps(Extended maximum, Extended range);
// "minimum V .. maximum V", both with three decimals: "-8.000 V .. 8.000 V".
std::string VoltRangeText(Extended minimum, Extended maximum);

// ---------------------------------------------------------------- layout

// One group box: the fixed and the percentage edit with their radio buttons
// and labels, and the panel of automatic kinds. Group in client
// coordinates, the rest in the group's, the panel's buttons in the panel's.
struct TTrigGroupLayout {
    TRect Group;
    TRect FixedEdit, AutoEdit;
    TRect FixedButton, AutoButton;
    TPoint RangeLabel, UnitLabel;
    TRect Panel;
    std::vector<TRect> PanelButtons;
};

struct TTrigLevHysLayout {
    TRect Bevel, Title;
    TTrigGroupLayout Level, Hysteresis;
    TRect OK, Cancel;
    int ClientHeight = 0;
};

// The dialog's layout for its client width and the heights of the title,
// of one label line and of one radio button.
TTrigLevHysLayout LayTrigLevHysDialog(int clientWidth, int titleHeight, int labelHeight,
                                      int radioHeight);

// ---------------------------------------------------------------- dialog

class TTrigLevHysDlg : public TForm {
public:
    explicit TTrigLevHysDlg(TComponent* AOwner);
    const char* ClassName() const override { return "TTrigLevHysDlg"; }

    TBevel* Bevel1;
    TLabel* TitleLabel;
    TGroupBox* LevelGroup;
    TRadioButton* rb_LevMan;
    TRadioButton* rb_LevAuto;
    TPanel* Panel1;
    TRadioButton* rb_LevMinMax;
    TRadioButton* rb_LevAvgMax;
    TRadioButton* rb_LevAvgMin;
    TSpinNumberEdit* LevManEdit;
    TSpinNumberEdit* LevAutoEdit;
    TLabel* LevManRangeLbl;
    TLabel* LevAutoUnitLbl;
    TGroupBox* HysteresisGroup;
    TRadioButton* rb_HysMan;
    TRadioButton* rb_HysAuto;
    TPanel* Panel2;
    TRadioButton* rb_HysFullScale;
    TRadioButton* rb_HysMinMax;
    TSpinNumberEdit* HysManEdit;
    TSpinNumberEdit* HysAutoEdit;
    TLabel* HysManRangeLbl;
    TLabel* HysAutoUnitLbl;
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;

    // The values held; the caller reads them after OK.
    double rChannelRange = 0;     // volts: the level lies within +-this
    double rManualLevel = 0;      // volts
    double rManualHysteresis = 0; // volts
    TTrigKind tkTriggerKind = tkRising;
    // 0 fixed, 1 automatic minimum-maximum, 2 mean-maximum, 3 minimum-mean.
    uint8_t LevelMode = 0;
    // 0 fixed, 1 automatic on the full scale, 2 on the peak-to-peak value.
    uint8_t HysteresisMode = 0;
    int nAutoLevelPercentage = 0;
    int nAutoHystPercentage = 0;
    // The language the captions were last set in (none after creation).
    TLanguage CaptionLanguage = lFirstLanguage;

    void SetChannelRange(double value);
    void SetLevel(double value);
    void SetHysteresis(double value);
    void SetTriggerKind(TTrigKind value);
    void SetLevelMode(uint8_t value);
    void SetHysteresisMode(uint8_t value);
    void SetAutoLevel(int value);
    void SetAutoHysteresis(int value);

    // Buttons, enabled states, edit ranges, values and range labels from the
    // fields (see the top of this header).
    void UpdateControls();

    // The captions from the dialogs' texts, only when language differs from
    // CaptionLanguage (which then becomes it).
    void ApplyLanguage(TLanguage language);
    // The title for channel n (its "#" replaced by n).
    void SetChannelTitle(int channel);

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void LevelClick(TObject* Sender);
    void LevAutoClick(TObject* Sender);
    void HysteresisClick(TObject* Sender);
    void HysAutoClick(TObject* Sender);
    void LevManEditChange(TObject* Sender);
    void HysManEditChange(TObject* Sender);
    void LevAutoEditChange(TObject* Sender);
    void HysAutoEditChange(TObject* Sender);

private:
    void LayOut();
    // The automatic level button of a level mode 1..3 (nullptr else).
    TRadioButton* LevelModeButton(uint8_t mode) const;
    TRadioButton* HysteresisModeButton(uint8_t mode) const;
};

} // namespace kardeno
