// Escape and Enter in the program's modal dialogs, on the program's own forms and the
// simulated instrument: each dialog made as the program makes it (the long-
// lived ones by the main block, the others as their commands make them),
// shown modally, and the key typed into it as the user types it.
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
#include "driver/checkpp.h"
#include "driverdlg/caldlg.h"
#include "driverdlg/missdlg.h"
#include "driverdlg/setioadr.h"
#include "instruments/files/printpreview.h"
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
#include "launcher/launchbackend.h"
#include "launcher/programforms.h"
#include "launcher/progset.h"
#include "menucore/menucore.h"
#include "platform/portaccess.h"
#include "platform/usbdevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// The program's forms (program_fixture.h), with a key typed into a dialog.
class DialogKeys : public ProgramFormsFixture {
protected:
    // Shows form modally, types key into it once it shows, and returns
    // what ShowModal returned (mrNone when the key left it open: it is then
    // closed by code so that the test goes on).
    TModalResult Type(TForm* form, int key) {
        struct TState {
            bool Returned = false, Pressed = false, StillOpen = false;
            int Turns = 0;
        };
        auto state = std::make_shared<TState>();
        std::function<void()> step;
        step = [state, form, key, &step] {
            if (state->Returned) return;
            ++state->Turns;
            if (form->Visible() && !state->Pressed) {
                state->Pressed = true;
                // Active as the window manager makes it: the focus on its
                // first control, which gets the key.
                form->SetActive(true);
                PressKey(form->Widget(), key);
            } else if (form->Visible() && state->Turns > 20) {
                state->StillOpen = true;
                form->SetModalResult(mrAbort);
                if (state->Turns > 40) form->Hide(); // it refused that too
            }
            Later(step);
        };
        Later(step);
        const TModalResult r = form->ShowModal();
        state->Returned = true;
        Application.ProcessMessages();
        return state->StillOpen ? mrNone : r;
    }
};

struct TDialogCase {
    const char* Name;
    std::function<TForm*()> Make; // as the program makes it
    TModalResult Cancelled;       // what its cancel button (or closing) gives
    bool Owned;                   // freed by the test
};

TEST_F(DialogKeys, EscapeEndsEveryModalDialogWithItsCancelResult) {
    TKX520* hw = MainWindow->Hardware;
    const TLanguageTexts* texts = MainWindow->Texts.get();
    const std::vector<TDialogCase> cases{
        {"program settings", [&] { return kardeno::Create<TProgramSettingsDialog>(MainWindow); },
         mrCancel, true},
        {"colours",
         [&] {
             return kardeno::Create<TSelectColorDlg>(MainWindow, MainWindow->asApplicationSetting,
                                                     static_cast<int>(hw->nChannels));
         },
         mrCancel, true},
        {"calibration", [] { return CalibrationDialog; }, mrCancel, false},
        {"instrument not found",
         [&] { return kardeno::Create<TMissingInstrumentDlg>(MainWindow, hw, texts); }, mrCancel,
         true},
        {"port address", [&] { return kardeno::Create<TSetupIOAddressDlg>(MainWindow, hw, texts); },
         mrCancel, true},
        {"about", [] { return kardeno::Create<TAboutBox>(nullptr); }, mrOk, true},
        {"confirm", [] { return kardeno::Create<TConfirmDlg>(&Application); }, mrCancel, true},
        {"comment", [] { return kardeno::Create<TInputCommentDlg>(nullptr); }, mrCancel, true},
        {"string input", [] { return StringInputDlg; }, mrCancel, false},
        {"number input", [] { return NumberInputDlg; }, mrCancel, false},
        {"text information", [] { return TextInfoDlg; }, mrCancel, false},
        {"memo colours", [] { return MemoColorDlg; }, mrCancel, false},
        {"memo text", [] { return MemoTextDlg; }, mrCancel, false},
        {"message", [] { return kardeno::Create<TMessageDialog>(MainWindow); }, mrCancel, true},
        {"hard copy", [] { return HardcopyDlg; }, mrCancel, false},
        {"automatic saving", [] { return AutoDiskDlg; }, mrCancel, false},
        {"save image", [] { return kardeno::Create<TSaveImageDlg>(&Application); }, mrCancel, true},
        {"pre-trigger", [] { return kardeno::Create<TPreTrigPosDlg>(nullptr); }, mrCancel, true},
        {"trigger level", [] { return kardeno::Create<TTrigLevHysDlg>(nullptr); }, mrCancel, true},
        {"PXI trigger", [] { return kardeno::Create<TPxiExtTrigDlg>(nullptr); }, mrCancel, true},
        {"measuring time", [] { return kardeno::Create<TTransFreqDlg>(&Application); }, mrCancel,
         true},
        {"FFT window", [] { return kardeno::Create<TFFTWindowDlg>(nullptr); }, mrCancel, true},
        {"harmonic distortion", [] { return kardeno::Create<TTHDDlg>(nullptr); }, mrCancel, true},
        {"channel settings", [] { return ChannelSettingsDialog; }, mrCancel, false},
        {"display settings", [] { return DisplaySettingsDialog; }, mrCancel, false},
        {"hysteresis", [] { return kardeno::Create<THysteresisDialog>(VoltMeter); }, mrCancel,
         true},
        {"sound settings", [] { return kardeno::Create<TSoundSettingsDialog>(VoltMeter); },
         mrCancel, true},
        {"sweep settings", [] { return SweepSetDlg; }, mrCancel, false},
    };
    for (const TDialogCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm* form = c.Make();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(Type(form, Qt::Key_Escape), c.Cancelled);
        EXPECT_FALSE(form->Visible());
        if (c.Owned) form->Free();
        Application.ProcessMessages();
    }
}

// Enter is OK where the focus is on no push button: the window-function
// dialog, the distortion table and the colours.
TEST_F(DialogKeys, EnterIsOkInTheDialogsWithAnOkButton) {
    TKX520* hw = MainWindow->Hardware;
    const std::vector<std::pair<const char*, std::function<TForm*()>>> cases{
        {"colours",
         [&] {
             return kardeno::Create<TSelectColorDlg>(MainWindow, MainWindow->asApplicationSetting,
                                                     static_cast<int>(hw->nChannels));
         }},
        {"FFT window", [] { return kardeno::Create<TFFTWindowDlg>(nullptr); }},
        {"harmonic distortion", [] { return kardeno::Create<TTHDDlg>(nullptr); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        TForm* form = make();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(Type(form, Qt::Key_Return), mrOk);
        form->Free();
        Application.ProcessMessages();
    }
}

} // namespace
