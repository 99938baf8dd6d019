// The pre-trigger position dialog: the unit's values before the first use,
// the three conversions, filling, typing without a chain of updates, errors
// swallowed, texts, and Cancel after typing.
#include "instruments/scope/pretrigposdlg.h"

#include "scope_dialog_fixture.h"

#include "components/support_numkeys.h"

#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Runs first in this program: nothing has filled the dialog yet.
TEST(PreTrigUnit, RecordLengthAndFrequencyBeforeTheFirstUse) {
    EXPECT_EQ(PreTrigRecordLength(), 1);
    EXPECT_EQ(PreTrigSampleFrequency(), 1.0L);
}

TEST(PreTrigConversion, EachUnitGivesTheOtherTwo) {
    struct Case {
        TPreTrigKind Kind;
        int32_t Length;
        Extended Frequency, Value;
        int32_t Samples;
        Extended Percentage, Time;
    };
    const Case cases[] = {
        {ptPercentage, 10000, 1e6, 25, 2500, 25, 0.0025},
        {ptSamples, 10000, 1e6, 3333, 3333, 33.33, 0.003333},
        {ptTime, 10000, 1e6, 0.001, 1000, 10, 0.001},
        {ptPercentage, 5, 1, 50, 2, 50, 2},          // 2.5 samples: to the even 2
        {ptPercentage, 3, 1, 50, 2, 50, 2},          // 1.5 samples: to the even 2
        {ptSamples, 10000, 1e6, 2.5, 2, 0.02, 2e-6}, // the typed value is rounded first
        {ptTime, 10, 4, 0.625, 2, 20, 0.625},        // 2.5 samples: 2
        {ptSamples, 10000, 1e6, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TPreTrigPosition p = ConvertPreTrigPosition(c.Kind, c.Value, c.Length, c.Frequency);
        EXPECT_EQ(p.Samples, c.Samples) << static_cast<double>(c.Value);
        EXPECT_NEAR(static_cast<double>(p.Percentage), static_cast<double>(c.Percentage), 1e-12)
            << static_cast<double>(c.Value);
        EXPECT_NEAR(static_cast<double>(p.Time), static_cast<double>(c.Time), 1e-15)
            << static_cast<double>(c.Value);
    }
}

TEST(PreTrigConversion, ValuesWithoutASampleCountRaise) {
    const Extended inf = std::numeric_limits<Extended>::infinity();
    EXPECT_THROW(ConvertPreTrigPosition(ptTime, 1e300, 10000, 1e6), ERangeError);
    EXPECT_THROW(ConvertPreTrigPosition(ptSamples, inf, 10000, 1e6), ERangeError);
    EXPECT_THROW(ConvertPreTrigPosition(ptSamples, NAN, 10000, 1e6), ERangeError);
    EXPECT_THROW(ConvertPreTrigPosition(ptSamples, 10, 10000, 0), ERangeError);
    EXPECT_THROW(ConvertPreTrigPosition(ptTime, 1, 0, 1e6), ERangeError);
    EXPECT_THROW(ConvertPreTrigPosition(static_cast<TPreTrigKind>(7), 1, 10, 1), ERangeError);
}

class PreTrigDialog : public ScopeDialogFixture {
protected:
    void SetUp() override {
        ScopeDialogFixture::SetUp();
        Dlg = Create<TPreTrigPosDlg>(&Application);
    }
    void TearDown() override {
        FreeAndNil(Dlg);
        ScopeDialogFixture::TearDown();
    }
    // From now on records the text of an edit at each of its change events,
    // and counts those that changed the result (which only a conversion
    // does).
    void Watch(TNumberEdit* edit, std::vector<std::string>& texts, int& converted) {
        TNotifyEvent handler = edit->OnChange;
        edit->OnChange = [this, edit, handler, &texts, &converted](TObject* s) {
            texts.push_back(edit->Text());
            auto before = std::pair(Dlg->ptPreTrigKind, Dlg->rPreTrigValue);
            handler(s);
            if (std::pair(Dlg->ptPreTrigKind, Dlg->rPreTrigValue) != before) ++converted;
        };
    }
    // How often the text differs from the one before it, starting at first.
    static int TextChanges(std::string first, const std::vector<std::string>& texts) {
        int changes = 0;
        for (const std::string& text : texts)
            if (text != std::exchange(first, text)) ++changes;
        return changes;
    }
    TPreTrigPosDlg* Dlg = nullptr;
};

TEST_F(PreTrigDialog, FillingShowsThePositionInAllUnits) {
    Dlg->FillVariables(ptPercentage, 10000, 1e6, 25);
    EXPECT_EQ(PreTrigRecordLength(), 10000);
    EXPECT_EQ(PreTrigSampleFrequency(), 1e6L);
    EXPECT_EQ(Dlg->SamplesEdit->Value(), 2500);
    EXPECT_EQ(Dlg->TimeEdit->Text(), "0.00250");
    EXPECT_EQ(Dlg->ptPreTrigKind, ptPercentage);
    EXPECT_EQ(Dlg->rPreTrigValue, 25);
    EXPECT_TRUE(Dlg->rbPercentage->Checked());
    EXPECT_TRUE(Dlg->PercentageEdit->Enabled());
    EXPECT_FALSE(Dlg->SamplesEdit->Enabled());
    EXPECT_FALSE(Dlg->TimeEdit->Enabled());
    EXPECT_EQ(Dlg->PercentageEdit->MaxValue(), 100);
    EXPECT_EQ(Dlg->SamplesEdit->MaxValue(), 10000);
    EXPECT_EQ(Dlg->TimeEdit->MaxValue(), 0.01L);

    // As a use that ended with the percentage edit focused leaves it: the
    // edit's last report on losing the focus converts before the new value.
    Dlg->SetActiveControl(Dlg->PercentageEdit);
    Dlg->FillVariables(ptSamples, 10000, 1e6, 3333);
    EXPECT_EQ(Dlg->PercentageEdit->Text(), "33") << "33.33 shown as a whole number";
    EXPECT_EQ(Dlg->TimeEdit->Text(), "0.00333");
    EXPECT_EQ(Dlg->ptPreTrigKind, ptSamples);
    EXPECT_EQ(Dlg->rPreTrigValue, 3333);
    EXPECT_TRUE(Dlg->SamplesEdit->Enabled());
    EXPECT_FALSE(Dlg->PercentageEdit->Enabled());

    Dlg->FillVariables(ptTime, 10000, 1e6, 0.001);
    EXPECT_EQ(Dlg->SamplesEdit->Value(), 1000);
    EXPECT_EQ(Dlg->PercentageEdit->Value(), 10);
    EXPECT_EQ(Dlg->ptPreTrigKind, ptTime);
    EXPECT_EQ(Dlg->rPreTrigValue, Extended{0.001});
    EXPECT_TRUE(Dlg->rbTime->Checked());

    // Beyond the record: the edit holds the record's end.
    Dlg->FillVariables(ptSamples, 10000, 1e6, 20000);
    EXPECT_EQ(Dlg->rPreTrigValue, 10000);
    EXPECT_EQ(Dlg->PercentageEdit->Value(), 100);
}

TEST_F(PreTrigDialog, TypingFillsTheOtherEditsWithoutAChainOfUpdates) {
    Dlg->FillVariables(ptTime, 10000, 1e6, 0.0025);
    Dlg->rbSamples->SetChecked(true);
    EXPECT_TRUE(Dlg->SamplesEdit->Enabled());
    EXPECT_FALSE(Dlg->TimeEdit->Enabled());
    std::vector<std::string> percentTexts, timeTexts;
    int converted = 0;
    Watch(Dlg->PercentageEdit, percentTexts, converted);
    Watch(Dlg->TimeEdit, timeTexts, converted);
    Dlg->rPreTrigValue = -1; // no edit holds it: any conversion changes it

    Dlg->SamplesEdit->SelectAll();
    TypeKey(Dlg->SamplesEdit, '5');
    // One key: each of the other two edits goes straight from what it showed
    // to its new value, without passing through another.
    EXPECT_EQ(TextChanges("25", percentTexts), 1);
    EXPECT_EQ(TextChanges("0.00250", timeTexts), 1);
    EXPECT_EQ(percentTexts.back(), "0");
    EXPECT_EQ(timeTexts.back(), "0.00001");
    TypeKeys(Dlg->SamplesEdit, "000");
    // Their change events returned at the busy flag: none converted, and
    // the result is the typed unit and value.
    EXPECT_EQ(converted, 0);
    EXPECT_EQ(Dlg->ptPreTrigKind, ptSamples);
    EXPECT_EQ(Dlg->rPreTrigValue, 5000);
    EXPECT_EQ(Dlg->PercentageEdit->Value(), 50);
    EXPECT_EQ(Dlg->TimeEdit->Text(), "0.00500");
}

TEST_F(PreTrigDialog, ConversionErrorsAreSwallowed) {
    Dlg->FillVariables(ptPercentage, 10000, 1e6, 25);
    Dlg->UpdateEdits(ptTime, 1e300L);
    EXPECT_EQ(Dlg->ptPreTrigKind, ptTime);
    EXPECT_EQ(Dlg->rPreTrigValue, 1e300L);
    EXPECT_EQ(Dlg->SamplesEdit->Value(), 2500) << "left as it was";
    // The dialog works on afterwards.
    Dlg->UpdateEdits(ptPercentage, 50);
    EXPECT_EQ(Dlg->SamplesEdit->Value(), 5000);
}

TEST_F(PreTrigDialog, TextsOnActivationAndResultsOfOkAndCancel) {
    Dlg->FillVariables(ptPercentage, 10000, 1e6, 25);
    Later([this] {
        Dlg->SetFocus();
        EXPECT_EQ(Dlg->Caption(), "Pre-trigger");
        EXPECT_EQ(Dlg->Label1->Caption(), "Samples recorded before the trigger");
        EXPECT_EQ(Dlg->rbTime->Caption(), "Time");
        EXPECT_EQ(Dlg->SamplesLabel->Caption(), " samples"); // the word that follows a count
        EXPECT_EQ(Dlg->SecLabel->Caption(), "s");
        EXPECT_EQ(Dlg->OKBtn->Caption(), "OK");
        Dlg->PercentageEdit->SelectAll();
        TypeKeys(Dlg->PercentageEdit, "40");
        Dlg->CancelBtn->Click();
    });
    EXPECT_EQ(Dlg->ShowModal(), mrCancel);
    // The caller writes nothing after Cancel, although the fields hold the
    // typed value.
    EXPECT_EQ(Dlg->ptPreTrigKind, ptPercentage);
    EXPECT_EQ(Dlg->rPreTrigValue, 40);

    Dlg->FillVariables(ptPercentage, 10000, 1e6, 25);
    Later([this] {
        Dlg->PercentageEdit->SelectAll();
        TypeKeys(Dlg->PercentageEdit, "60");
        Dlg->OKBtn->Click();
    });
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
    EXPECT_EQ(Dlg->rPreTrigValue, 60);
    EXPECT_EQ(Dlg->SamplesEdit->Value(), 6000);
}

// 150 % typed, then a click on OK: the edit brings it to 100 % with a beep
// as the click takes the focus, and the dialog stays open showing it; the
// next click on OK takes 100 %.
TEST_F(PreTrigDialog, AValueBroughtIntoRangeIsShownBeforeOkTakesIt) {
    Dlg->FillVariables(ptPercentage, 10000, 1e6, 25);
    auto clickOk = [this] {
        const TButton* ok = Dlg->OKBtn;
        ClickAt(Dlg, TPoint(ok->Left() + ok->Width() / 2, ok->Top() + ok->Height() / 2));
    };
    bool openAfterFirstClick = false;
    std::string shown;
    size_t beepsTyping = 0, beepsClick = 0;
    Later([&] {
        Dlg->PercentageEdit->SetFocus();
        Dlg->PercentageEdit->SelectAll();
        TypeKeys(Dlg->PercentageEdit, "150");
        beepsTyping = Dialogs.Beeps.size();
        clickOk();
        beepsClick = Dialogs.Beeps.size() - beepsTyping;
        // The loop has run the close (refused) before this turn.
        Later([&] {
            Later([&] {
                openAfterFirstClick = Dlg->Visible();
                shown = Dlg->PercentageEdit->Text();
                clickOk();
            });
        });
    });
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
    EXPECT_TRUE(openAfterFirstClick);
    EXPECT_EQ(shown, "100");
    EXPECT_EQ(beepsClick, 1u);
    EXPECT_EQ(Dlg->ptPreTrigKind, ptPercentage);
    EXPECT_EQ(Dlg->rPreTrigValue, 100);
    EXPECT_EQ(Dlg->SamplesEdit->Value(), 10000);
}

} // namespace
