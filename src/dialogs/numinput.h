// TNumberInputDlg: asks for a number within a range.
//
// The caller sets Label1 (the prompt), the edit's number type and spinner
// (optionally its step count), the dialog's UpperBound, Value and LowerBound,
// and for the optional check box its caption, checked state, visibility and
// the remember-value flag; then ShowModal. On OK it reads InputEdit's value
// and, where used, the check box. With the remember-value flag, checking the
// box keeps the edit's value and unchecking gives it back.
//
// What the edit refuses is seen, not only heard: a refused key, a text that
// is no number and a value outside the range turn the allowed range red, and
// OK on a typed value that had to be brought into the range keeps the dialog
// open, showing the value it became, until OK is pressed again.
#pragma once

#include "components/spinnume.h"
#include "core/global.h"
#include "platform/buttons.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <array>
#include <string>

namespace kardeno {

// The steps that give the edit a new range and value without ever clamping
// against its old range. Before them the edit's range and value collapse to
// its current minimum (point): with upper <= point the order is minimum,
// value, maximum; with point inside [lower, upper) maximum, minimum, value;
// below lower maximum, value, minimum.
enum class TRangeStep { Min, Max, Value };
using TRangeOrder = std::array<TRangeStep, 3>;
TRangeOrder InputRangeOrder(Extended point, Extended lower, Extended upper);

// The allowed range as the dialog shows it: before + minimum + between +
// maximum, the numbers rounded to whole numbers or, for floating-point
// input, as the edit shows a number (a gain from "0.25", not "250.00m":
// a prefix without its unit reads as a unit of its own).
std::string InputRangeText(const std::string& before, const std::string& between, Extended min,
                           Extended max, bool wholeNumbers);

class TNumberInputDlg : public TForm {
public:
    explicit TNumberInputDlg(TComponent* AOwner);
    const char* ClassName() const override { return "TNumberInputDlg"; }

    TLabel* Label1; // the prompt
    TLabel* Label2; // the allowed range
    TSpinNumberEdit* InputEdit;
    TCheckBox* CheckBox1; // hidden at start
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;

    // Set by the caller before showing.
    Extended UpperBound = 0;
    Extended Value = 0;
    Extended LowerBound = 0;
    // Cleared at every hide.
    bool RememberValue = false;
    Extended RememberedValue = 1.0;

    void FormCreate(TObject* Sender);
    // Texts, the range and value into the edit, the focus.
    void FormActivate(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    // Moves the focus to OKBtn so that the edit commits what was typed.
    void OKBtnClick(TObject* Sender);
    // Edit enabled, spinner and check box hidden, remember flag cleared.
    void FormHide(TObject* Sender);
    // The rows from the top, each under the one before: the two labels, the
    // edit, the check box when it shows, then the buttons; the client area
    // ends under the buttons (no empty band where the check box is hidden).
    void LayOut();
    // OK on a corrected value stays open (see above).
    void FormClose(TObject* Sender, TCloseAction& Action);
    // The allowed range in red (a refusal) or in its own colour.
    void ShowRangeWarning(bool on);

    // Gives the edit the dialog's range and value (the order above).
    void ApplyRange();

private:
    TColor FRangeColor = clWindowText;
};

// The long-lived instance of the main block's form list.
extern TNumberInputDlg* NumberInputDlg;

} // namespace kardeno
