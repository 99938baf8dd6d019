// TPreTrigPosDlg: the pre-trigger part of the record (what is recorded
// before the trigger point) as a percentage of the record length, a number
// of samples or a time in seconds. Whatever is typed into one of the three
// edits, the other two show the same position in their units at once.
//
// The caller (the oscilloscope's user-defined pre-trigger item) calls
// FillVariables with the live kind, record length, sample frequency and
// value, places and shows the dialog modally and, after OK, stores
// ptPreTrigKind and then rPreTrigValue. The result keeps the unit and the
// exact value the user typed; the other two edits are for information. The
// fields follow every change of an edit, so after Cancel they may hold a
// typed value: the caller reads them only after OK. One instance lives for
// the whole run.
//
// Conversion errors (a number without a sample count, an edit refusing a
// value) end that conversion and are ignored; invalid typing is the edits'
// business. The dialog shows no messages.
#pragma once

#include "components/numedit.h"
#include "core/global.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <cstdint>

namespace kardeno {

// One pre-trigger position in all three units.
struct TPreTrigPosition {
    int32_t Samples = 0;
    Extended Percentage = 0; // of the record length
    Extended Time = 0;       // seconds
};

// The position given as value in the unit of kind, for a record of
// recordLength samples at sampleFrequency hertz. The sample count is the
// nearest whole number (halves to even); the other two units derive from it,
// while the given unit keeps value. ERangeError when value gives no 32-bit
// sample count, when it would divide by a zero length or frequency, and for
// a kind outside the three.
TPreTrigPosition ConvertPreTrigPosition(TPreTrigKind kind, Extended value, int32_t recordLength,
                                        Extended sampleFrequency);

// The record length and sample frequency of the last FillVariables, shared
// by all uses: 1 sample and 1.0 Hz before the first.
int32_t PreTrigRecordLength();
Extended PreTrigSampleFrequency();

class TPreTrigPosDlg : public TForm {
public:
    explicit TPreTrigPosDlg(TComponent* AOwner);
    const char* ClassName() const override { return "TPreTrigPosDlg"; }

    TBevel* Bevel1;
    TLabel* Label1; // the explanation
    TRadioButton* rbPercentage;
    TRadioButton* rbSamples;
    TRadioButton* rbTime;
    TNumberEdit* PercentageEdit; // whole numbers 0..100
    TNumberEdit* SamplesEdit;    // whole numbers 0..record length
    TNumberEdit* TimeEdit;       // seconds, 5 decimals, 0..record duration
    TLabel* PercentLabel;
    TLabel* SamplesLabel;
    TLabel* SecLabel;
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;

    // The result: the unit last typed in and the value typed, in that unit.
    TPreTrigKind ptPreTrigKind = ptPercentage;
    Extended rPreTrigValue = 0;

    // Keeps the record length and sample frequency, limits the samples and
    // time edits to the record, then by kind selects its button, enables its
    // edit alone, puts value into it and converts from the value as the edit
    // holds it. A kind outside the three does no more than keep and limit.
    void FillVariables(TPreTrigKind kind, int32_t recordLength, Extended sampleFrequency,
                       Extended value);
    // Fills the other two edits from value in the unit of kind and stores
    // the result. Does nothing while it runs already (the edits' own change
    // events during the fill).
    void UpdateEdits(TPreTrigKind kind, Extended value);

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void rbPercentageClick(TObject* Sender);
    void rbSamplesClick(TObject* Sender);
    void rbTimeClick(TObject* Sender);
    void PercentageEditChange(TObject* Sender);
    void SamplesEditChange(TObject* Sender);
    void TimeEditChange(TObject* Sender);

private:
    TNumberEdit* EditOf(TPreTrigKind kind) const;
    TRadioButton* ButtonOf(TPreTrigKind kind) const;
    // The edit of kind enabled and focused, the other two disabled.
    void EnableEdit(TPreTrigKind kind);

    bool FBusy = false;
};

} // namespace kardeno
