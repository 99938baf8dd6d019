// The recorder's measuring-time dialog. A record is described by its sample
// interval, its number of points and its total time (interval x points); the
// user picks which two to enter, the dialog works out the third while the
// user types, shows values out of range in red and, when an edit is left,
// adjusts the other entered quantity so that the computed one stays inside
// its limits.
//
// The arithmetic is TTransFreqCalculator, a plain class; the form only moves
// values between its edits and the calculator. The caller (the recorder's
// measuring-time command) sets rSampleInterval, lPoints and rTotalTime, shows
// the dialog modally and after OK takes back the interval and the points.
// OK, by Enter or by a click, first runs the correction of the edit that has
// the focus, as leaving it would, and then keeps the interval within 0.01 ..
// 500 s and the points within 1 .. the instrument's longest record.
#pragma once

#include "components/numedit.h"
#include "core/global.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kardeno {

// Which two quantities the user enters.
enum TTransFreqMode : uint8_t {
    tfPointsAndTotal = 0,    // Edit1 total time, Edit2 points
    tfPointsAndInterval = 1, // Edit1 interval, Edit2 points
    tfTotalAndInterval = 2,  // Edit1 interval, Edit2 total time
};

class TTransFreqCalculator {
public:
    static constexpr Extended MinInterval = 0.01L;
    static constexpr Extended MaxInterval = 500.0L;
    static constexpr Extended MinTotal = 0.01L;

    explicit TTransFreqCalculator(int32_t maxPoints = 65520);

    int32_t MaxPoints() const { return FMaxPoints; }
    // At least 1.
    void SetMaxPoints(int32_t value);
    Extended MaxTotal() const { return MaxInterval * FMaxPoints; }

    uint8_t Mode = tfPointsAndInterval;
    Extended Interval = 0.1L; // seconds
    Extended Total = 100.0L;  // seconds
    // Always within 1 .. MaxPoints once computed here (TypedPoints holds
    // what was typed).
    int32_t Points = 1000;

    // While typing: edit1 and edit2 are the two edits' values for the mode.
    // Computes the third quantity into the fields and answers true; false
    // (fields unchanged) when the total is divided by 0 points or a quotient
    // is not finite. Points below 1 count as out of range.
    bool Typed(Extended edit1, Extended edit2);
    // After Typed: whether the points or the interval are out of their
    // limits (the edit goes red), and the points as computed (not limited).
    bool bOutOfRange = false;
    int64_t TypedPoints = 1000;

    // Leaving Edit1 / Edit2: the fields corrected and the new value of the
    // other edit; nothing in mode 1.
    std::optional<Extended> LeaveEdit1(Extended edit1, Extended edit2);
    std::optional<Extended> LeaveEdit2(Extended edit1, Extended edit2);
    // OK: the interval and the points into their limits (the total follows).
    void LimitForOk();

    // The result line of the last Typed; text gives the dialog texts by
    // offset.
    std::string ResultLine(const std::function<std::string(int32_t)>& text) const;

    // Round half to even into 64 bits (beyond them the nearest end), then
    // limited to 1 .. MaxPoints; not a number gives 1.
    int32_t LimitPoints(Extended points) const;
    static Extended LimitInterval(Extended interval);

private:
    int32_t FMaxPoints = 65520;
};

// The points' limit text: the instrument's own text for the USB instruments
// of types 7, 9, 10, 11, 15 and 17, otherwise "1 .. " and the longest record.
std::string TransFreqPointsLimitText(bool usb, uint8_t instrumentType, int32_t maxPoints,
                                     const std::string& instrumentText);

class TTransFreqDlg : public TForm {
public:
    explicit TTransFreqDlg(TComponent* AOwner);
    const char* ClassName() const override { return "TTransFreqDlg"; }

    TLabel* TitleLabel;
    TBevel* Bevel1;
    TBevel* Bevel2;
    TBevel* Bevel3;
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TRadioButton* RadioButton3;
    TLabel* EditLabel1;
    TNumberEdit* Edit1;
    TLabel* LimitLabel1;
    TLabel* EditLabel2;
    TNumberEdit* Edit2;
    TLabel* LimitLabel2;
    TLabel* Label8;
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;

    // The arithmetic and its fields; the caller's names for them.
    TTransFreqCalculator Calc;
    uint8_t& byMode = Calc.Mode;
    Extended& rSampleInterval = Calc.Interval; // seconds
    Extended& rTotalTime = Calc.Total;         // seconds
    int32_t& lPoints = Calc.Points;

    // The instrument as the limits see it; from the driver when the dialog
    // is made.
    bool bUsbInstrument = false;
    uint8_t byInstrumentType = 0;

    virtual void FormCreate(TObject* Sender);
    virtual void FormActivate(TObject* Sender);
    virtual void FormDeactivate(TObject* Sender);
    virtual void RadioButtonClick(TObject* Sender);
    virtual void UpdateLimits();
    virtual void EditChange(TObject* Sender);
    virtual void Edit1Exit(TObject* Sender);
    virtual void Edit2Exit(TObject* Sender);
    // OK's click: the focused edit corrected as if it were left, then the
    // limits.
    virtual void OKBtnClick(TObject* Sender);

private:
    bool FbUpdatingLimits = false;
};

} // namespace kardeno
