/*
 * Works out a sampling plan of interval, number of points and total time from any two of them, and
 * offers it in a dialog. The mode decides which two are entered, and the calculator derives the
 * third. While the user types, Typed only evaluates and flags the input. Leaving an edit runs
 * LeaveEdit1 or LeaveEdit2, whose result goes into the other edit. OK applies LimitForOk last, so
 * the plan it leaves has limited points and interval and a total that is their product.
 */
#include "instruments/recorder/transfr.h"

#include "core/langdef.h"
#include "core/services.h"
#include "core/timetext.h"
#include "dialogs/message.h"
#include "driver/adkx520.h"
#include "platform/graphics.h"
#include "platform/scopeexit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kardeno {

namespace {

// The widest count Extended converts to int64_t without overflow.
constexpr Extended kCountLimit = 9.0e18L;

// Round half to even into 64 bits; beyond them the nearest end.
int64_t Round64(Extended value) {
    // std::clamp would pass a NaN through, and converting that to an integer is undefined, so it
    // is caught first. Infinities end at the limits.
    if (std::isnan(value)) return 0;
    value = std::clamp(value, -kCountLimit, kCountLimit);
    return static_cast<int64_t>(RoundHalfEven(value));
}

} // namespace

// ------------------------------------------------------------ the arithmetic

TTransFreqCalculator::TTransFreqCalculator(int32_t maxPoints) {
    SetMaxPoints(maxPoints);
}

// A maximum of at least 1 keeps the range 1 to FMaxPoints valid for the clamps, and keeps
// divisions by a limited count away from zero.
void TTransFreqCalculator::SetMaxPoints(int32_t value) {
    FMaxPoints = std::max<int32_t>(value, 1);
}

// With a maximum of 1000, 1500.4 gives 1000 and 0.4 gives 1. An infinite quotient, as from a zero
// interval, gives the maximum.
int32_t TTransFreqCalculator::LimitPoints(Extended points) const {
    if (std::isnan(points)) return 1;
    return static_cast<int32_t>(std::clamp<int64_t>(Round64(points), 1, FMaxPoints));
}

Extended TTransFreqCalculator::LimitInterval(Extended interval) {
    if (!(interval >= MinInterval)) return MinInterval; // also not a number
    return std::min(interval, MaxInterval);
}

// Evaluates the edits without correcting them. The work is done in locals, so a false return
// leaves the previous plan, count and flag untouched. TypedPoints keeps the count as computed,
// while Points holds it limited to the valid range.
bool TTransFreqCalculator::Typed(Extended edit1, Extended edit2) {
    Extended interval = Interval, total = Total;
    int64_t points = 0;
    switch (Mode) {
    case tfPointsAndTotal:
        total = edit1;
        points = Round64(edit2);
        // No points: no interval to compute.
        if (points == 0) return false;
        interval = total / static_cast<Extended>(points);
        break;
    case tfPointsAndInterval:
        interval = edit1;
        points = Round64(edit2);
        // Zero points are accepted here: the total is 0, Points becomes 1 and the out of range
        // flag is set.
        total = static_cast<Extended>(points) * interval;
        break;
    default:
        interval = edit1;
        total = edit2;
        // A zero interval makes the quotient infinite or not a number. It has to be refused before
        // Round64, which would turn it into an ordinary looking count.
        if (!std::isfinite(total / interval)) return false;
        points = Round64(total / interval);
        break;
    }
    if (!std::isfinite(interval) || !std::isfinite(total)) return false;
    Interval = interval;
    Total = total;
    TypedPoints = points;
    Points = static_cast<int32_t>(std::clamp<int64_t>(points, 1, FMaxPoints));
    // The flag looks at the count before it was limited, and at the interval; the total has no
    // test of its own.
    bOutOfRange =
        points < 1 || points > FMaxPoints || interval < MinInterval || interval > MaxInterval;
    return true;
}

// Settles the plan after the first edit is left and returns the value for the second. There is
// none in tfPointsAndInterval, where the two edits do not depend on each other.
std::optional<Extended> TTransFreqCalculator::LeaveEdit1(Extended edit1, Extended edit2) {
    switch (Mode) {
    case tfTotalAndInterval: // the interval was left: the total follows
        Interval = edit1;
        // Points must be whole, so the total moves to fit them: interval 0.3 and total 100 give
        // 333 points and a total of 99.9.
        Points = LimitPoints(edit2 / Interval);
        Total = Points * Interval;
        return Total;
    case tfPointsAndTotal: // the total was left: the points follow
        Total = edit1;
        // The points are computed again from the limited interval. If the interval had to be
        // raised to MinInterval, fewer points fit into the total; if it was within its limits, the
        // count stays as it was.
        Interval = LimitInterval(Total / LimitPoints(edit2));
        Points = LimitPoints(Total / Interval);
        return static_cast<Extended>(Points);
    default:
        return std::nullopt;
    }
}

// The counterpart of LeaveEdit1 for the second edit; its result belongs in the first.
std::optional<Extended> TTransFreqCalculator::LeaveEdit2(Extended edit1, Extended edit2) {
    switch (Mode) {
    case tfTotalAndInterval: // the total was left: the interval follows
        Total = edit2;
        // Here the total is kept and the interval gives way: total 100 with interval 0.3 gives 333
        // points, and the interval becomes about 0.3003.
        Points = LimitPoints(Total / edit1);
        Interval = Total / Points;
        return Interval;
    case tfPointsAndTotal: // the points were left: the total follows
        Points = LimitPoints(edit2);
        Interval = LimitInterval(edit1 / Points);
        // The total differs from the one in the edit only when LimitInterval changed the interval.
        Total = Points * Interval;
        return Total;
    default:
        return std::nullopt;
    }
}

// The total comes last, from the two limited values, so the three agree even if Typed stored a
// total that was no exact multiple of the interval.
void TTransFreqCalculator::LimitForOk() {
    Interval = LimitInterval(Interval);
    Points = std::clamp<int32_t>(Points, 1, FMaxPoints);
    Total = Points * Interval;
}

// Shows the quantity the mode does not ask for. The count is TypedPoints, so a number beyond the
// limits is seen as computed rather than as its limited value.
std::string
TTransFreqCalculator::ResultLine(const std::function<std::string(int32_t)>& text) const {
    switch (Mode) {
    case tfPointsAndTotal:
        return text(15829) + " " + FloatToFixed(2, Interval) + " " + text(7044);
    case tfPointsAndInterval:
        // A record of an hour or more in hours, minutes and seconds.
        if (std::string hours = HoursMinutesText(Total, 2); !hours.empty())
            return text(15496) + " " + hours;
        return text(15607) + " " + FloatToFixed(2, Total) + " " + text(7044);
    default:
        return text(15718) + " " + std::to_string(TypedPoints) + " " + text(7075);
    }
}

// The instrument's own text needs both a USB connection and one of the listed types. Any other
// case gets the plain range, such as 1 .. 5000 for a maximum of 5000.
std::string TransFreqPointsLimitText(bool usb, uint8_t instrumentType, int32_t maxPoints,
                                     const std::string& instrumentText) {
    const TByteSet ownText{7, 9, 10, 11, 15, 17};
    if (usb && ownText.Contains(instrumentType)) return instrumentText;
    return "1 .. " + std::to_string(maxPoints);
}

// ------------------------------------------------------------ the form

TTransFreqDlg::TTransFreqDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("TransFreqDlg");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetPosition(poDesigned);
    SetBounds(193, 146, Width(), Height());
    SetClientWidth(532);
    SetClientHeight(305);
    Font()->SetName("Arial");
    Font()->SetHeight(-13);

    Bevel1 = NewChild<TBevel>(this, this, "Bevel1");
    Bevel1->SetBounds(16, 56, 500, 76);
    Bevel2 = NewChild<TBevel>(this, this, "Bevel2");
    Bevel2->SetBounds(16, 140, 500, 72);
    Bevel3 = NewChild<TBevel>(this, this, "Bevel3");
    Bevel3->SetBounds(16, 216, 500, 30);

    TitleLabel = NewChild<TLabel>(this, this, "TitleLabel");
    TitleLabel->SetBounds(148, 24, 280, 19);
    TitleLabel->Font()->SetName("Arial");
    TitleLabel->Font()->SetHeight(-16);
    TitleLabel->Font()->SetStyle({fsBold});

    // The loop fills the three members through their addresses and places the buttons 18 pixels
    // apart, at 68, 86 and 104.
    int top = 68;
    for (auto [button, name] :
         {std::pair{&RadioButton1, "RadioButton1"}, std::pair{&RadioButton2, "RadioButton2"},
          std::pair{&RadioButton3, "RadioButton3"}}) {
        *button = NewChild<TRadioButton>(this, this, name);
        (*button)->SetBounds(29, top, 394, 17);
        (*button)->SetTabStop(true);
        (*button)->OnClick = [this](TObject* s) { RadioButtonClick(s); };
        top += 18;
    }

    EditLabel1 = NewChild<TLabel>(this, this, "EditLabel1");
    EditLabel1->SetBounds(28, 152, EditLabel1->Width(), EditLabel1->Height());
    Edit1 = NewChild<TNumberEdit>(this, this, "Edit1");
    Edit1->SetBounds(220, 150, 121, 24);
    Edit1->SetTabStop(true);
    Edit1->SetTypeOfNumber(tnExtended);
    // These ranges and values only serve until UpdateLimits sets both edits for the chosen mode,
    // which happens at each activation.
    Edit1->SetMaxValue(500);
    Edit1->SetMinValue(0.005L);
    Edit1->SetValue(0.01L);
    LimitLabel1 = NewChild<TLabel>(this, this, "LimitLabel1");
    LimitLabel1->SetBounds(349, 152, LimitLabel1->Width(), LimitLabel1->Height());

    EditLabel2 = NewChild<TLabel>(this, this, "EditLabel2");
    EditLabel2->SetBounds(28, 184, EditLabel2->Width(), EditLabel2->Height());
    Edit2 = NewChild<TNumberEdit>(this, this, "Edit2");
    Edit2->SetBounds(220, 183, 121, 24);
    Edit2->SetTabStop(true);
    Edit2->SetTypeOfNumber(tnExtended);
    Edit2->SetMaxValue(500000);
    Edit2->SetValue(100);
    LimitLabel2 = NewChild<TLabel>(this, this, "LimitLabel2");
    LimitLabel2->SetBounds(349, 183, LimitLabel2->Width(), LimitLabel2->Height());
    Edit1->OnExit = [this](TObject* s) { Edit1Exit(s); };
    Edit2->OnExit = [this](TObject* s) { Edit2Exit(s); };

    Label8 = NewChild<TLabel>(this, this, "Label8");
    Label8->SetBounds(28, 222, Label8->Width(), Label8->Height());

    OKBtn = NewKindButton(this, this, "OKBtn", bkOK);
    OKBtn->SetBounds(286, 259, 110, 27);
    OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
    CancelBtn = NewKindButton(this, this, "CancelBtn", bkCancel);
    CancelBtn->SetBounds(402, 259, 110, 27);
    SetActiveControl(Edit1);

    // Without launcher services or hardware the calculator keeps the maximum it was built with,
    // and the instrument fields keep their initial values.
    if (TLauncherServices* l = LauncherServices(); l && l->Hardware) {
        Calc.SetMaxPoints(l->Hardware->lMaxRecordLength);
        bUsbInstrument = l->Hardware->sInterface.find("USB") != std::string::npos;
        byInstrumentType = l->Hardware->byInstrumentType;
    }

    // The change events of the edits are not set here; they are connected only while the form is
    // active.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
}

void TTransFreqDlg::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[9]);
    // The three values agree: 1000 points at 0.1 make 100. They are set before the button is
    // checked, so a click handler run by that would already find them.
    rSampleInterval = 0.1L;
    lPoints = 1000;
    rTotalTime = 100.0L;
    RadioButton1->SetChecked(true);
}

void TTransFreqDlg::FormActivate(TObject*) {
    const std::string font = DialogFontName();
    Font()->SetName(font);
    TitleLabel->Font()->SetName(font);
    // Runs before the change events are connected, so on a fresh activation it loads the edits
    // without evaluating them. EditChange below then does that once for both.
    RadioButtonClick(this);
    Edit1->OnChange = [this](TObject* s) { EditChange(s); };
    Edit2->OnChange = [this](TObject* s) { EditChange(s); };
    EditChange(this);
    // The order counts: the second call reads the edits after the first may have changed Edit2.
    Edit1Exit(this);
    Edit2Exit(this);
    TitleLabel->SetLeft(ClientWidth() / 2 - TitleLabel->Width() / 2);
}

// An empty OnChange also tells RadioButtonClick that the dialog is inactive.
void TTransFreqDlg::FormDeactivate(TObject*) {
    Edit1->OnChange = nullptr;
    Edit2->OnChange = nullptr;
}

// The third button is not tested: tfTotalAndInterval is the mode whenever neither of the other two
// is checked. The limits are updated before EditChange, which must read the edits with the new
// mode's quantities in them.
void TTransFreqDlg::RadioButtonClick(TObject*) {
    if (RadioButton2->Checked())
        byMode = tfPointsAndTotal;
    else if (RadioButton1->Checked())
        byMode = tfPointsAndInterval;
    else
        byMode = tfTotalAndInterval;
    UpdateLimits();
    // A new mode while the dialog is active: its result line and colours.
    if (Edit1->OnChange) EditChange(this);
}

void TTransFreqDlg::UpdateLimits() {
    const TLanguageTexts& t = DialogTexts();
    const std::string totalText = t.AppText<15607>();
    const std::string pointsText = t.AppText<15718>();
    const std::string intervalText = t.AppText<15829>();
    const std::string totalLimit = t.AppText<15940>();
    const std::string intervalLimit = t.AppText<16162>();
    const std::string pointsLimit = TransFreqPointsLimitText(bUsbInstrument, byInstrumentType,
                                                             Calc.MaxPoints(), t.AppText<16051>());

    // The values as they stand now: the edits' change events stay quiet
    // until both edits show the new mode's quantities.
    FbUpdatingLimits = true;
    // Clears the flag however the function is left; while it is set, EditChange returns at once.
    TAtExit done{[this] { FbUpdatingLimits = false; }};
    auto setEdit = [](TNumberEdit* edit, TypeOfNum type, Extended min, Extended max,
                      Extended value) {
        // Type and range come before the value, so the value is set under the new mode's range and
        // not under that of the quantity shown before.
        edit->SetTypeOfNumber(type);
        edit->SetMaxValue(max);
        edit->SetMinValue(min);
        edit->SetValue(value);
    };
    // The total is taken from points and interval rather than from a stored total, so the values
    // carried into the new mode fit together.
    const Extended total = lPoints * rSampleInterval;
    const Extended interval = rSampleInterval;
    const int32_t points = lPoints;
    auto totalEdit = [&](TNumberEdit* edit) {
        setEdit(edit, tnExtended, TTransFreqCalculator::MinTotal, Calc.MaxTotal(), total);
    };
    auto intervalEdit = [&](TNumberEdit* edit) {
        setEdit(edit, tnExtended, TTransFreqCalculator::MinInterval,
                TTransFreqCalculator::MaxInterval, interval);
    };
    auto pointsEdit = [&](TNumberEdit* edit) {
        setEdit(edit, tnLongInteger, 1, Calc.MaxPoints(), points);
    };
    switch (byMode) {
    case tfPointsAndTotal:
        EditLabel1->SetCaption(totalText);
        LimitLabel1->SetCaption(intervalLimit);
        EditLabel2->SetCaption(pointsText);
        LimitLabel2->SetCaption(pointsLimit);
        totalEdit(Edit1);
        pointsEdit(Edit2);
        break;
    case tfPointsAndInterval:
        EditLabel1->SetCaption(intervalText);
        LimitLabel1->SetCaption(intervalLimit);
        EditLabel2->SetCaption(pointsText);
        LimitLabel2->SetCaption(pointsLimit);
        intervalEdit(Edit1);
        pointsEdit(Edit2);
        break;
    default:
        EditLabel1->SetCaption(intervalText);
        LimitLabel1->SetCaption(intervalLimit);
        EditLabel2->SetCaption(totalText);
        LimitLabel2->SetCaption(totalLimit);
        intervalEdit(Edit1);
        totalEdit(Edit2);
        break;
    }
}

void TTransFreqDlg::EditChange(TObject* Sender) {
    if (FbUpdatingLimits) return;
    // Input that gives no plan, such as zero points with a total, leaves the colours and the
    // result line as they were.
    if (!Calc.Typed(Edit1->Value(), Edit2->Value())) return;
    // The edit typed in; from the dialog itself (activation, a new mode)
    // both edits, which is what the dialog's own font would reach.
    const TColor colour = Calc.bOutOfRange ? clRed : clWindowText;
    if (Sender == Edit1 || Sender == Edit2)
        static_cast<TNumberEdit*>(Sender)->Font()->SetColor(colour);
    else if (Sender == this)
        for (TNumberEdit* edit : {Edit1, Edit2})
            edit->Font()->SetColor(colour);
    const TLanguageTexts& t = DialogTexts();
    Label8->SetCaption(Calc.ResultLine([&t](int32_t offset) { return t.AppTextAt(offset); }));
}

// In tfPointsAndInterval nothing comes back and the other edit keeps its value.
void TTransFreqDlg::Edit1Exit(TObject*) {
    if (auto other = Calc.LeaveEdit1(Edit1->Value(), Edit2->Value())) Edit2->SetValue(*other);
}

void TTransFreqDlg::Edit2Exit(TObject*) {
    if (auto other = Calc.LeaveEdit2(Edit1->Value(), Edit2->Value())) Edit1->SetValue(*other);
}

void TTransFreqDlg::OKBtnClick(TObject*) {
    // Enter presses OK while the caret stays in an edit: that edit is
    // checked and corrected as if it were left.
    TWinControl* focused = ActiveControl();
    if (focused == Edit1 || focused == Edit2) {
        auto* edit = static_cast<TNumberEdit*>(focused);
        // Writes the edit's value back before the exit handler reads it, so the handler works with
        // what the edit then holds.
        edit->SetValue(edit->Value());
        if (focused == Edit1)
            Edit1Exit(Edit1);
        else
            Edit2Exit(Edit2);
    }
    // Runs after the exit handler, which may still change the plan. It limits the calculator's
    // values only and does not write to the edits.
    Calc.LimitForOk();
}

} // namespace kardeno
