// The instrument-not-found dialog: layout, texts by connection kind, and the
// retry on the simulated instrument (found, not found, DIP-switch address).
#include "driverdlg_fixture.h"

#include "components/dipswits.h"
#include "driverdlg/missdlg.h"
#include "driverdlg/setioadr.h"

#include <gtest/gtest.h>

namespace kardeno::test {
namespace {

// Presses the retry button of the instrument-not-found dialog and compares what changes in the
// hardware object, the port list and the dialog. The fixture builds the dialog on the shared Hw
// and Texts, so a test puts the connection, address and simulator state into Hw before it calls
// Make. The subclass stands in for the modal address dialog: it activates it, notes the address it
// was handed and writes Answer back, so a click runs through without a user.
class TAnsweringDlg : public TMissingInstrumentDlg {
public:
    using TMissingInstrumentDlg::TMissingInstrumentDlg;
    uint16_t Answer = 0;
    int AddressShown = -1;

protected:
    void RunIOAddressDialog(TSetupIOAddressDlg* dialog) override {
        dialog->FormActivate(dialog);
        AddressShown = dialog->wIoAddress;
        dialog->wIoAddress = Answer;
    }
};

class MissingInstrument : public DriverDialogFixture {
protected:
    // Overwrites Dlg without freeing an earlier dialog, so a test that calls it repeatedly must
    // free the old one first.
    TAnsweringDlg* Make() {
        Dlg = new TAnsweringDlg(nullptr, Hw.get(), &Texts);
        return Dlg;
    }
    void TearDown() override {
        // The dialog was given raw pointers to Hw and Texts, so it goes before the base fixture
        // takes its own state down.
        if (Dlg) Dlg->Free();
        DriverDialogFixture::TearDown();
    }
    // Null until Make runs, which TearDown relies on.
    TAnsweringDlg* Dlg = nullptr;
};

TEST_F(MissingInstrument, LayoutOfThreeButtonsAlongTheBottom) {
    Make();
    EXPECT_EQ(Dlg->ClientWidth(), 422);
    EXPECT_EQ(Dlg->ClientHeight(), 234);
    EXPECT_EQ(Dlg->FormStyle(), fsStayOnTop);
    // Starting at 0 makes the first button keep a margin at the left. As Left plus Width is the
    // first pixel after a button, the strict comparison demands a gap of at least one pixel
    // between neighbours.
    int previousRight = 0;
    for (TButton* b : {Dlg->AgainBtn, Dlg->IgnoreBtn, Dlg->ExitBtn}) {
        EXPECT_EQ(b->Width(), 97);
        EXPECT_EQ(b->Height(), 27);
        EXPECT_EQ(b->Top(), Dlg->AgainBtn->Top());
        EXPECT_GT(b->Top(), Dlg->Bevel1->Top() + Dlg->Bevel1->Height());
        EXPECT_LE(b->Top() + b->Height(), 234);
        EXPECT_GT(b->Left(), previousRight);
        previousRight = b->Left() + b->Width();
    }
    EXPECT_LE(previousRight, 422);
    EXPECT_FALSE(Dlg->Label6->Visible());
    EXPECT_FALSE(Dlg->Label7->Visible());
    EXPECT_EQ(Dlg->Bevel1->Shape(), bsFrame);
    EXPECT_TRUE(Dlg->Label1->Font()->Style().Contains(fsBold));
}

TEST_F(MissingInstrument, TextsByConnection) {
    struct Case {
        uint8_t connection;
        const char *caption, *label1, *label2, *label3, *label4, *label5;
        bool again;
    };
    const Case cases[] = {
        {kConnectionUsb, "KX520 v2.87 Searching hardware...", "Searching hardware...",
         "t1373, t1444", "t2012", "t1870", "t1941", false},
        {kConnectionParallel, "KX520 v2.87 t1302", "t1373", "t1444", "t1515", "t1586", "t1657",
         true},
        {kConnectionNone, "KX520 v2.87 t1302", "t1373", "t1444", "t1515", "t1657", "t1870", true},
    };
    for (const Case& c : cases) {
        // The dialog is not activated here, so the connection must be in place before the
        // constructor runs.
        Hw->byConnection = c.connection;
        Make();
        // A uint8_t would be streamed as a character; the int puts a readable number in the
        // failure message.
        const int ci = c.connection;
        EXPECT_EQ(Dlg->Caption(), c.caption) << ci;
        EXPECT_EQ(Dlg->Label1->Caption(), c.label1) << ci;
        EXPECT_EQ(Dlg->Label2->Caption(), c.label2) << ci;
        EXPECT_EQ(Dlg->Label3->Caption(), c.label3) << ci;
        EXPECT_EQ(Dlg->Label4->Caption(), c.label4) << ci;
        EXPECT_EQ(Dlg->Label5->Caption(), c.label5) << ci;
        EXPECT_EQ(Dlg->AgainBtn->Visible(), c.again) << ci;
        EXPECT_EQ(Dlg->AgainBtn->Caption(), "t2083") << ci;
        EXPECT_EQ(Dlg->IgnoreBtn->Caption(), "t2145") << ci;
        EXPECT_EQ(Dlg->ExitBtn->Caption(), "t2176") << ci;
        // Twice the left edge plus the width equals the client width when the label is centred. An
        // odd width loses one to integer division: width 101 gives left 160, and 320 + 101 = 421.
        EXPECT_NEAR(Dlg->Label1->Left() * 2 + Dlg->Label1->Width(), 422, 1) << ci;
        Dlg->Free();
        // Cleared so that TearDown does not free the last dialog a second time.
        Dlg = nullptr;
    }
}

TEST_F(MissingInstrument, RetryFindsTheSimulatedInstrumentOrStaysOpen) {
    Simulate(false);
    Make();
    // A list that differs from the defaults shows that the retry puts the default bases back
    // before it searches.
    PortBaseAddresses() = {0x3BC, 0x3BC, 0x3BC};
    Dlg->AgainBtn->Click();
    EXPECT_EQ(Hw->ListAtSearch, kDefaultPortBases);
    EXPECT_FALSE(Hw->bInstrumentFound);
    // mrNone keeps a modal dialog open, and the button must be enabled again for the second click
    // below.
    EXPECT_EQ(Dlg->ModalResult(), mrNone);
    EXPECT_TRUE(Dlg->AgainBtn->Enabled());

    Simulate(true);
    Dlg->AgainBtn->Click();
    EXPECT_TRUE(Hw->bInstrumentFound);
    EXPECT_TRUE(Hw->PollTimer->Enabled());
    EXPECT_EQ(Dlg->ModalResult(), mrOk);
    EXPECT_TRUE(Dlg->AgainBtn->Enabled());
    // The successful retry left the poll timer running; it is stopped before dialog and hardware
    // are torn down.
    Hw->StopMeasuring();
}

TEST_F(MissingInstrument, DipSwitchAddressIsAskedAndTakenBackFirst) {
    Simulate(true);
    Hw->bDipSwitchAddress = true;
    Hw->nDipSwitches = 8;
    Hw->SetnHardwareAddress(0x278);
    Make();
    Dlg->Answer = 0x378; // the simulator's port
    PortBaseAddresses() = {0x3BC, 0x3BC, 0x3BC};
    Dlg->AgainBtn->Click();
    // An assertion that ends the test, because the lines below dereference the pointer.
    ASSERT_NE(Dlg->SetupIOAddressDlg, nullptr);
    EXPECT_EQ(Dlg->AddressShown, 0x278);
    EXPECT_EQ(Dlg->SetupIOAddressDlg->DipSwitch1->nNrOfSwitches(), 8);
    // Without DIP switches the retry resets this list to the defaults; here the search must see it
    // as the test left it.
    EXPECT_EQ(Hw->ListAtSearch[0], 0x3BC) << "the search list stays";
    EXPECT_EQ(Hw->nHardwareAddress(), 0x378);
    Hw->StopMeasuring();
}

} // namespace
} // namespace kardeno::test
