/*
 * Lets the user enter a pre-trigger position as a percentage, a sample count or a time, and keeps
 * the other two edits in step. FillVariables comes first: it stores the record length and sample
 * frequency at file level, where all instances share them, and sets the limits and the first
 * value. From then on an edit's change goes through UpdateEdits to ConvertPreTrigPosition and back
 * into the two other edits. The chosen unit and its value are left in ptPreTrigKind and
 * rPreTrigValue, which FormClose brings up to date a last time.
 */
#include "instruments/scope/pretrigposdlg.h"

#include "dialogs/message.h"
#include "platform/scopeexit.h"

#include <tuple>
#include <utility>

namespace kardeno {

namespace {

// What FillVariables kept last.
int32_t GRecordLength = 1;
// Starts at 1, like the length, so that a conversion before the first FillVariables has no zero
// divisor.
Extended GSampleFrequency = 1.0L;

// Throws on a zero divisor, where a floating-point division would carry on with infinity or NaN.
Extended Quotient(Extended a, Extended b) {
    if (b == 0) throw ERangeError("Division by zero");
    return a / b;
}

} // namespace

int32_t PreTrigRecordLength() {
    return GRecordLength;
}

Extended PreTrigSampleFrequency() {
    return GSampleFrequency;
}

// Goes through whole samples: the entered unit keeps its value as typed, and the others follow
// from the rounded count. With 1000 samples at 10000 Hz, 25 percent gives 250 samples and 250 /
// 10000 = 0.025 s. The divisor 100.0L keeps the division in floating point; an integer one would
// drop the remainder of a length such as 1050.
TPreTrigPosition ConvertPreTrigPosition(TPreTrigKind kind, Extended value, int32_t recordLength,
                                        Extended sampleFrequency) {
    TPreTrigPosition p;
    switch (kind) {
    case ptPercentage:
        p.Samples = RoundTo<int32_t>(recordLength / 100.0L * value);
        p.Percentage = value;
        p.Time = Quotient(p.Samples, sampleFrequency);
        break;
    case ptSamples:
        p.Samples = RoundTo<int32_t>(value);
        p.Percentage = Quotient(p.Samples, recordLength) * 100;
        p.Time = Quotient(p.Samples, sampleFrequency);
        break;
    case ptTime:
        p.Samples = RoundTo<int32_t>(value * sampleFrequency);
        p.Percentage = Quotient(p.Samples, recordLength) * 100;
        p.Time = value;
        break;
    default:
        throw ERangeError("Pre-trigger kind out of range");
    }
    return p;
}

TPreTrigPosDlg::TPreTrigPosDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("PreTrigPosDlg");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetClientWidth(400);
    SetClientHeight(190);

    Bevel1 = NewChild<TBevel>(this, this, "Bevel1");
    Bevel1->SetBounds(8, 8, 384, 139);
    Label1 = NewChild<TLabel>(this, this, "Label1");
    Label1->SetAutoSize(false);
    Label1->SetWordWrap(true);
    Label1->SetBounds(16, 16, 368, 34);

    // One row a unit: its button, its edit and the unit behind the edit.
    auto row = [this](int top, const char* button, const char* edit, const char* unit,
                      TypeOfNum type, TLabel*& unitLabel) {
        auto* b = NewChild<TRadioButton>(this, this, button);
        b->SetBounds(24, top, 130, 17);
        b->SetTabStop(true);
        auto* e = NewChild<TNumberEdit>(this, this, edit);
        // Two pixels higher than the button, so that the 21-pixel edit and the 17-pixel button
        // share a centre line.
        e->SetBounds(160, top - 2, 120, 21);
        e->SetTypeOfNumber(type);
        e->SetTabStop(true);
        unitLabel = NewChild<TLabel>(this, this, unit);
        unitLabel->SetBounds(288, top, unitLabel->Width(), unitLabel->Height());
        return std::pair{b, e};
    };
    std::tie(rbPercentage, PercentageEdit) =
        row(58, "rbPercentage", "PercentageEdit", "PercentLabel", tnLongInteger, PercentLabel);
    std::tie(rbSamples, SamplesEdit) =
        row(86, "rbSamples", "SamplesEdit", "SamplesLabel", tnLongInteger, SamplesLabel);
    std::tie(rbTime, TimeEdit) = row(114, "rbTime", "TimeEdit", "SecLabel", tnExtended, SecLabel);
    // Only the percentage has a fixed limit; those of the samples and the time depend on the
    // record and are set in FillVariables.
    PercentageEdit->SetMaxValue(100);
    TimeEdit->SetNumberOfDigits(5);

    rbPercentage->OnClick = [this](TObject* s) { rbPercentageClick(s); };
    rbSamples->OnClick = [this](TObject* s) { rbSamplesClick(s); };
    rbTime->OnClick = [this](TObject* s) { rbTimeClick(s); };
    PercentageEdit->OnChange = [this](TObject* s) { PercentageEditChange(s); };
    SamplesEdit->OnChange = [this](TObject* s) { SamplesEditChange(s); };
    TimeEdit->OnChange = [this](TObject* s) { TimeEditChange(s); };

    OKBtn = NewKindButton(this, this, "OKBtn", bkOK);
    OKBtn->SetBounds(164, 155, 110, 27);
    CancelBtn = NewKindButton(this, this, "CancelBtn", bkCancel);
    CancelBtn->SetBounds(282, 155, 110, 27);
    SetActiveControl(OKBtn);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

void TPreTrigPosDlg::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[9]);
}

// Captions and font name are fetched at each activation and not once in the constructor, so a
// showing takes the texts that hold at that moment.
void TPreTrigPosDlg::FormActivate(TObject*) {
    const TLanguageTexts& t = DialogTexts();
    Font()->SetName(DialogFontName());
    SetCaption(t.AppText<4932>());
    Label1->SetCaption(t.AppText<4993>());
    rbPercentage->SetCaption(t.AppText<5054>());
    rbSamples->SetCaption(t.AppText<5115>());
    rbTime->SetCaption(t.AppText<5176>());
    PercentLabel->SetCaption(t.AppText<5237>());
    SamplesLabel->SetCaption(t.AppText<7013>());
    SecLabel->SetCaption(t.AppText<6517>());
    OKBtn->SetCaption(t.AppText<6765>());
    CancelBtn->SetCaption(t.AppText<6796>());
}

// Gives nullptr for a kind outside the three; FillVariables relies on this to stop before it
// touches a button or an edit.
TNumberEdit* TPreTrigPosDlg::EditOf(TPreTrigKind kind) const {
    switch (kind) {
    case ptPercentage:
        return PercentageEdit;
    case ptSamples:
        return SamplesEdit;
    case ptTime:
        return TimeEdit;
    }
    return nullptr;
}

TRadioButton* TPreTrigPosDlg::ButtonOf(TPreTrigKind kind) const {
    switch (kind) {
    case ptPercentage:
        return rbPercentage;
    case ptSamples:
        return rbSamples;
    case ptTime:
        return rbTime;
    }
    return nullptr;
}

// Moves the input to one unit without converting anything. The chosen edit must be enabled before
// SetFocus, as a disabled control cannot take the focus.
void TPreTrigPosDlg::EnableEdit(TPreTrigKind kind) {
    for (TPreTrigKind k : {ptPercentage, ptSamples, ptTime})
        EditOf(k)->SetEnabled(k == kind);
    // While the dialog is being filled it is hidden and keeps OK focused.
    if (Showing()) EditOf(kind)->SetFocus();
}

void TPreTrigPosDlg::FillVariables(TPreTrigKind kind, int32_t recordLength,
                                   Extended sampleFrequency, Extended value) {
    // Stored before the edits are touched, because any change they report is converted with these
    // two values.
    GRecordLength = recordLength;
    GSampleFrequency = sampleFrequency;
    SamplesEdit->SetMaxValue(recordLength);
    // The time at which the record ends: 1000 samples at 10000 Hz allow up to 0.1 s.
    TimeEdit->SetMaxValue(recordLength / sampleFrequency);
    TNumberEdit* edit = EditOf(kind);
    if (!edit) return;
    // Button and edits first: an edit that loses the focus by being
    // disabled reports its value once more, which must not convert after
    // the new value.
    ButtonOf(kind)->SetChecked(true);
    for (TPreTrigKind k : {ptPercentage, ptSamples, ptTime})
        EditOf(k)->SetEnabled(k == kind);
    edit->SetValue(value);
    // Called outright, so that the other edits and the stored result are renewed even if SetValue
    // reports no change. It passes what the edit now holds, not the argument.
    UpdateEdits(kind, edit->Value());
}

void TPreTrigPosDlg::UpdateEdits(TPreTrigKind kind, Extended value) {
    // Setting another edit below can raise its OnChange and lead back here. Without this return
    // the nested call would write a rounded value over the one being typed and store the wrong
    // unit as the chosen one.
    if (FBusy) return;
    FBusy = true;
    {
        // Clears the flag on the exception path too; left set, it would block all later updates.
        TAtExit done{[this] { FBusy = false; }};
        try {
            TPreTrigPosition p =
                ConvertPreTrigPosition(kind, value, GRecordLength, GSampleFrequency);
            switch (kind) {
            case ptPercentage:
                SamplesEdit->SetValue(p.Samples);
                TimeEdit->SetValue(p.Time);
                break;
            case ptSamples:
                PercentageEdit->SetValue(p.Percentage);
                TimeEdit->SetValue(p.Time);
                break;
            case ptTime:
                PercentageEdit->SetValue(p.Percentage);
                SamplesEdit->SetValue(p.Samples);
                break;
            }
        } catch (const Exception&) {
            // The other edits keep what they showed.
        }
    }
    // Reached even when the conversion threw, so the pair holds the user's unit and unrounded
    // value while the other edits may still show older ones.
    ptPreTrigKind = kind;
    rPreTrigValue = value;
}

// Handles the edit of the checked button and returns, so at most one unit is processed. The result
// pair is also renewed when the dialog closes without OK.
void TPreTrigPosDlg::FormClose(TObject*, TCloseAction& Action) {
    for (TPreTrigKind k : {ptPercentage, ptSamples, ptTime})
        if (ButtonOf(k)->Checked()) {
            TNumberEdit* edit = EditOf(k);
            if (ModalResult() == mrOk) {
                // A typed value outside the edit's range (or no number) was
                // brought into it with a beep, by this check or when the
                // click on OK took the focus: the dialog stays open so that
                // the value it became is seen before it is taken.
                const bool kept = edit->CheckText();
                // TakeCorrected stands first so that it is called whatever kept is; behind the ||
                // a failed check would skip it and leave the mark for the next close. CheckText
                // has to run earlier still, so that its own correction counts.
                if (edit->TakeCorrected() || !kept) {
                    Action = caNone;
                    // Brings the two other edits in line with the corrected value while the dialog
                    // stays open.
                    UpdateEdits(k, edit->Value());
                    edit->SetFocus();
                    edit->SelectAll();
                    return;
                }
            }
            edit->TakeCorrected(); // nothing left over for the next showing
            UpdateEdits(k, edit->Value());
            return;
        }
}

// The three click handlers only switch the enabled edit. The stored unit follows at the next
// change of that edit, or at the latest in FormClose.
void TPreTrigPosDlg::rbPercentageClick(TObject*) {
    EnableEdit(ptPercentage);
}

void TPreTrigPosDlg::rbSamplesClick(TObject*) {
    EnableEdit(ptSamples);
}

void TPreTrigPosDlg::rbTimeClick(TObject*) {
    EnableEdit(ptTime);
}

// Values written by UpdateEdits may arrive here as well as typed ones; FBusy makes the call return
// at once for those.
void TPreTrigPosDlg::PercentageEditChange(TObject*) {
    UpdateEdits(ptPercentage, PercentageEdit->Value());
}

void TPreTrigPosDlg::SamplesEditChange(TObject*) {
    UpdateEdits(ptSamples, SamplesEdit->Value());
}

// The typed time stays as it is while the others follow whole samples: 0.02504 s at 10000 Hz is
// 250.4, so a record of 1000 shows 250 samples and 25 percent.
void TPreTrigPosDlg::TimeEditChange(TObject*) {
    UpdateEdits(ptTime, TimeEdit->Value());
}

} // namespace kardeno
