// Every dialog of the program lays its texts out whole, in English and in a
// language whose every text is 30 % longer: each dialog made as the program
// makes it, captioned as its caller captions it, shown and activated, and
// every caption, check box, radio button, button, group title and
// drop-down list checked against its text: wide enough, inside its window
// and clear of the control to its right.
#include "platform/support_controls.h"
#include "platform/support_later.h"
#include "program_fixture.h"

#include "dialogs/about.h"
#include "dialogs/colsel.h"
#include "dialogs/comment.h"
#include "dialogs/confirm.h"
#include "dialogs/memodlg.h"
#include "dialogs/message.h"
#include "dialogs/numinput.h"
#include "dialogs/strinput.h"
#include "dialogs/textdlg.h"
#include "driverdlg/caldlg.h"
#include "driverdlg/missdlg.h"
#include "driverdlg/setioadr.h"
#include "instruments/files/autodsk.h"
#include "instruments/files/printdlg.h"
#include "instruments/generator/sweepset.h"
#include "instruments/recorder/transfr.h"
#include "instruments/scope/pretrigposdlg.h"
#include "instruments/scope/pxiexttrigdlg.h"
#include "instruments/scope/triglevhysdlg.h"
#include "instruments/shared/saveimagedlg.h"
#include "instruments/spectrum/distdlg.h"
#include "instruments/spectrum/fftwin.h"
#include "instruments/voltmeter/chanset.h"
#include "instruments/voltmeter/displset.h"
#include "instruments/voltmeter/hystdial.h"
#include "instruments/voltmeter/soundset.h"
#include "instruments/voltmeter/subvolt.h"
#include "instruments/voltmeter/voltmeter.h"
#include "instruments/voltmeter/volttones.h"
#include "launcher/progset.h"
#include "platform/stdctrls.h"
#include "platform/textfit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Marks a text that is already as long as the language makes it (a zero
// width space: it takes no room).
const std::string kLengthened = "\xE2\x80\x8B";

// s made longer by share of its characters, in letters of average width.
std::string Lengthened(const std::string& s, double share) {
    if (share <= 0 || s.size() < 4 || s.ends_with(kLengthened)) return s;
    const auto extra = static_cast<size_t>(std::ceil(static_cast<double>(CharLength(s)) * share));
    static const std::string letters = "enatoisrh";
    std::string padded = s;
    for (size_t k = 0; k < extra; ++k)
        padded += letters[k % letters.size()];
    return padded + kLengthened;
}

// The English table with every text longer by Share.
class LongerTexts : public TTestTextSource {
public:
    double Share = 0.3;
    std::string AppText(int32_t offset) const override {
        return Lengthened(Bypassed([&] { return BuiltInEnglishTexts().AppTextAt(offset); }), Share);
    }
    std::string MenuText(int32_t offset) const override {
        return Lengthened(Bypassed([&] { return BuiltInEnglishTexts().MenuTextAt(offset); }),
                          Share);
    }

private:
    template <class F> std::string Bypassed(F&& read) const {
        InstallTestTextSource(nullptr);
        std::string text = read();
        InstallTestTextSource(this);
        return text;
    }
};

// Captions a dialog's caller sets lengthened as the language would: every
// caption and list item not lengthened yet.
void LengthenCaptions(TWinControl* container, double share) {
    for (int i = 0; i < container->ControlCount(); ++i) {
        TControl* c = container->Controls(i);
        if (auto* box = dynamic_cast<TComboBox*>(c)) {
            for (int k = 0; k < box->Items()->Count(); ++k)
                box->Items()->Put(k, Lengthened(box->Items()->Strings(k), share));
        } else if (!c->Caption().empty() && TextFitWidth(c) > 0) {
            c->SetCaption(Lengthened(c->Caption(), share));
        }
        if (auto* inner = dynamic_cast<TWinControl*>(c)) LengthenCaptions(inner, share);
    }
}

struct TTextDialogCase {
    const char* Name;
    std::function<TForm*()> Make; // as the program makes it
    bool Owned = false;           // freed by the test
};

class DialogTexts : public ProgramFormsFixture, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override {
        Texts.Share = GetParam();
        InstallTestTextSource(&Texts);
        ProgramFormsFixture::SetUp();
    }
    void TearDown() override {
        ProgramFormsFixture::TearDown();
        InstallTestTextSource(nullptr);
    }
    // Shows the dialog (OnShow, the layout of its texts), activates it
    // (OnActivate) and lists what is cut.
    std::vector<std::string> Check(TForm* form) {
        LengthenCaptions(form, Texts.Share);
        form->Show();
        Application.ProcessMessages();
        form->SetActive(true);
        Application.ProcessMessages();
        std::vector<std::string> cuts = CutTexts(form);
        form->Hide();
        Application.ProcessMessages();
        return cuts;
    }
    LongerTexts Texts;
};

TEST_P(DialogTexts, EveryCaptionStandsWhole) {
    TKX520* hw = MainWindow->Hardware;
    const TLanguageTexts* texts = MainWindow->Texts.get();
    const std::vector<TTextDialogCase> cases{
        {"program settings", [&] { return kardeno::Create<TProgramSettingsDialog>(MainWindow); },
         true},
        {"colours",
         [&] {
             return kardeno::Create<TSelectColorDlg>(MainWindow, MainWindow->asApplicationSetting,
                                                     static_cast<int>(hw->nChannels));
         },
         true},
        {"calibration", [] { return CalibrationDialog; }},
        {"instrument not found",
         [&] { return kardeno::Create<TMissingInstrumentDlg>(MainWindow, hw, texts); }, true},
        {"port address", [&] { return kardeno::Create<TSetupIOAddressDlg>(MainWindow, hw, texts); },
         true},
        {"about", [] { return kardeno::Create<TAboutBox>(nullptr); }, true},
        {"confirm", [] { return kardeno::Create<TConfirmDlg>(&Application); }, true},
        {"comment", [] { return kardeno::Create<TInputCommentDlg>(nullptr); }, true},
        {"string input", [] { return StringInputDlg; }},
        {"number input", [] { return NumberInputDlg; }},
        {"text information", [] { return TextInfoDlg; }},
        {"memo colours", [] { return MemoColorDlg; }},
        {"memo text", [] { return MemoTextDlg; }},
        {"message", [] { return kardeno::Create<TMessageDialog>(MainWindow); }, true},
        {"hard copy", [] { return HardcopyDlg; }},
        {"save image", [] { return kardeno::Create<TSaveImageDlg>(&Application); }, true},
        {"pre-trigger", [] { return kardeno::Create<TPreTrigPosDlg>(nullptr); }, true},
        {"trigger level", [] { return kardeno::Create<TTrigLevHysDlg>(nullptr); }, true},
        {"PXI trigger", [] { return kardeno::Create<TPxiExtTrigDlg>(nullptr); }, true},
        {"measuring time", [] { return kardeno::Create<TTransFreqDlg>(&Application); }, true},
        {"FFT window", [] { return kardeno::Create<TFFTWindowDlg>(nullptr); }, true},
        {"harmonic distortion", [] { return kardeno::Create<TTHDDlg>(nullptr); }, true},
        {"channel settings", [] { return ChannelSettingsDialog; }},
        {"display settings", [] { return DisplaySettingsDialog; }},
        {"hysteresis", [] { return kardeno::Create<THysteresisDialog>(VoltMeter); }, true},
        {"sound settings",
         [] {
             auto* d = kardeno::Create<TSoundSettingsDialog>(VoltMeter);
             // The list's text when no output is found.
             d->SoundOutputComboBox->Items()->Add(BuiltInEnglishTexts().MenuText<12363>());
             return d;
         },
         true},
        {"sweep settings", [] { return SweepSetDlg; }},
    };
    // The voltmeter captions its dialogs as it applies its language.
    VoltMeter->ApplyLanguage();
    for (const TTextDialogCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm* form = c.Make();
        ASSERT_NE(form, nullptr);
        for (const std::string& cut : Check(form))
            ADD_FAILURE() << cut;
        if (c.Owned) form->Free();
        Application.ProcessMessages();
    }
}

// The check itself sees a caption cut: a form without a dialog border (not
// fitted) whose label runs into the edit beside it and past its edge.
class DialogTextCheck : public LauncherFixture {};

TEST_F(DialogTextCheck, FindsACaptionThatRunsIntoItsNeighbour) {
    auto* form = kardeno::Create<TForm>(nullptr);
    form->SetClientWidth(200);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(8, 8, 60, 16);
    label->SetCaption("A caption far longer than its room");
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(80, 6, 100, 21);
    EXPECT_FALSE(CutTexts(form).empty());
    FitControlsToTexts(form);
    EXPECT_EQ(CutTexts(form), std::vector<std::string>{});
    EXPECT_GT(edit->Left(), label->Left() + label->Width());
    form->Free();
}

INSTANTIATE_TEST_SUITE_P(EnglishAndLonger, DialogTexts, ::testing::Values(0.0, 0.3),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param > 0 ? std::string("ThirtyPercentLonger")
                                                   : std::string("English");
                         });

} // namespace
