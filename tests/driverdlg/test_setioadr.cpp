// The I/O-address rules as tables, and the dialog headless: the check's
// colours and OK, leaving the edit, the spin buttons and the switch picture.
#include "driverdlg_fixture.h"

#include "components/dipswits.h"
#include "driverdlg/setioadr.h"
#include "platform/gauges.h"

#include <gtest/gtest.h>

namespace kardeno::test {
namespace {

// Checks the address arithmetic on plain values first, then the same rules through the dialog's
// widgets. An address has three forms, the number in wIoAddress, the hex text in the edit and the
// on/off string of the switches, and a change made in one must show in the others. The fixture
// sets the switch count before it builds the dialog, and Show stores the address before
// activation, which fills the widgets from it.
TEST(IoAddressRules, ValidityBySizeAndStep) {
    struct Case {
        int address;
        bool valid;
    };
    // 0x3A8 (936) and 0x3B0 (944) are neighbouring multiples of 8, so they pin the upper limit
    // between them, as 0x0F8 (248) and 0x100 (256) pin the lower one.
    const Case cases[] = {
        {0x3B0, false},                                // 944: the first address too high
        {0x3A8, true},  {0x378, true}, {0x37C, false}, // not a multiple of 8
        {0x0F8, false},                                // below 256
        {0x100, true},  {0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TIoAddressRules::Valid(c.address), c.valid) << c.address;
}

TEST(IoAddressRules, SpinWrapsAndSnapsToMultiplesOfEight) {
    struct Case {
        uint16_t from, up, down;
    };
    // The spin range is 0 to 1016, wider than the valid range, so spinning can reach addresses
    // that Valid refuses. From 0x37C (892) a step goes to the next multiple, 896 or 888, not 8
    // away; 1016 + 8 = 1024 wraps to 0.
    const Case cases[] = {
        {1016, 0, 1008},       {0, 8, 1016},    {0x37C, 0x380, 0x378},
        {0x378, 0x380, 0x370}, {1020, 0, 1016},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TIoAddressRules::SpinUp(c.from), c.up) << c.from;
        EXPECT_EQ(TIoAddressRules::SpinDown(c.from), c.down) << c.from;
    }
}

TEST(IoAddressRules, TextsOfTheEditAndTheSwitches) {
    EXPECT_EQ(TIoAddressRules::HexText(0x378), "378");
    EXPECT_EQ(TIoAddressRules::HexText(8), "008");
    struct Left {
        const char* typed;
        bool read;
        const char* kept;
        uint16_t address;
    };
    // Characters that are not digits or capital A to F are dropped and the rest is read: the small
    // a in 3a78 goes, the A in 3A8 stays. With nothing left the call reports false.
    const Left left[] = {
        {"3g78", true, "378", 0x378}, {"3a78", true, "378", 0x378}, {"3A8", true, "3A8", 0x3A8},
        {"xyz", false, "", 0},        {"", false, "", 0},
    };
    for (const Left& c : left) {
        std::string kept;
        uint16_t address = 0;
        EXPECT_EQ(TIoAddressRules::LeftAddress(c.typed, kept, address), c.read) << c.typed;
        EXPECT_EQ(kept, c.kept) << c.typed;
        // After a refusal the address is left unchecked, so callers should not read a meaning into
        // it.
        if (c.read) {
            EXPECT_EQ(address, c.address) << c.typed;
        }
    }
    EXPECT_EQ(TIoAddressRules::TypedAddress("37C"), 0x37C);
    // Unlike LeftAddress, this one does not drop the stray g; the whole text counts as 0.
    EXPECT_EQ(TIoAddressRules::TypedAddress("3g7"), 0);
    // The text starts with the lowest bit. 0x378 is 11 0111 1000 in binary, so bits 3 to 9 read 1,
    // 1, 1, 1, 0, 1, 1. Eight switches begin one bit lower, at bit 2, which adds the leading 0; a
    // count of 6 gives an empty text.
    EXPECT_EQ(TIoAddressRules::SwitchText(0x378, 7), "1111011");
    EXPECT_EQ(TIoAddressRules::SwitchText(0x378, 8), "01111011");
    EXPECT_EQ(TIoAddressRules::SwitchText(0x378, 6), "");
    // The addresses are multiples of 8, since seven switches hold nothing below bit 3 and could
    // not give such bits back.
    for (int switches : {7, 8})
        for (uint16_t a : {uint16_t{0x378}, uint16_t{0x3F8}, uint16_t{0}, uint16_t{0x100}})
            EXPECT_EQ(
                TIoAddressRules::SwitchAddress(TIoAddressRules::SwitchText(a, switches), switches),
                a);
}

class IoAddressDialog : public DriverDialogFixture {
protected:
    void SetUp() override {
        DriverDialogFixture::SetUp();
        // Must precede the constructor, because the dialog's width depends on the number of
        // switches.
        Hw->nDipSwitches = 7;
        Dlg = new TSetupIOAddressDlg(nullptr, Hw.get(), &Texts);
    }
    void TearDown() override {
        Dlg->Free();
        DriverDialogFixture::TearDown();
    }
    void Show(uint16_t address) {
        Dlg->wIoAddress = address;
        Dlg->FormActivate(Dlg);
    }
    TSetupIOAddressDlg* Dlg = nullptr;
};

TEST_F(IoAddressDialog, AnInvalidAddressDisablesOkInRed) {
    Show(0x378);
    EXPECT_EQ(Dlg->Edit1->Text(), "378");
    EXPECT_TRUE(Dlg->OKBtn->Enabled());
    EXPECT_FALSE(Dlg->Label5->Visible());
    // Just the first seven characters are compared, one for each switch in use.
    EXPECT_EQ(Dlg->DipSwitch1->strSwitchSetting().substr(0, 7), "1111011");
    // Setting the text is enough to run the check; the edit has not been left yet.
    Dlg->Edit1->SetText("37C");
    EXPECT_FALSE(Dlg->OKBtn->Enabled());
    EXPECT_TRUE(Dlg->Label5->Visible());
    EXPECT_EQ(Dlg->Edit1->Font()->Color(), clRed);
    EXPECT_EQ(Dlg->Label4->Font()->Color(), clRed);
    Dlg->Edit1->SetText("3A8");
    EXPECT_TRUE(Dlg->OKBtn->Enabled());
    EXPECT_EQ(Dlg->Edit1->Font()->Color(), clWindowText);
}

TEST_F(IoAddressDialog, LeavingTheEditTakesTheAddress) {
    Show(0x100);
    Dlg->Edit1->SetText("3g78");
    // The handler is called directly in place of a focus change.
    Dlg->Edit1Exit(Dlg->Edit1);
    EXPECT_EQ(Dlg->wIoAddress, 0x378);
    EXPECT_EQ(Dlg->Edit1->Text(), "378");
    EXPECT_EQ(Dlg->DipSwitch1->strSwitchSetting().substr(0, 7), "1111011");
    Dlg->Edit1->SetText("zz");
    Dlg->Edit1Exit(Dlg->Edit1);
    // No usable digit remains in zz, so the address falls to 0, which is below 256 and therefore
    // disables OK.
    EXPECT_EQ(Dlg->wIoAddress, 0);
    EXPECT_EQ(Dlg->Edit1->Text(), "000");
    EXPECT_FALSE(Dlg->OKBtn->Enabled());
}

TEST_F(IoAddressDialog, SpinAndSwitchesMoveTheAddress) {
    Show(0x37C); // from the caller: kept until the user changes it
    EXPECT_EQ(Dlg->wIoAddress, 0x37C);
    Dlg->SpinButton1->OnDownClick(Dlg->SpinButton1);
    EXPECT_EQ(Dlg->wIoAddress, 0x378);
    EXPECT_EQ(Dlg->Edit1->Text(), "378");
    Dlg->SpinButton1->OnUpClick(Dlg->SpinButton1);
    EXPECT_EQ(Dlg->Edit1->Text(), "380");
    // A click on switch 1 (bit 3) as the user makes it.
    Dlg->DipSwitch1->SetstrSwitchSetting("1000111");
    // Read from bit 3 upwards, 1000111 sets bits 3, 7, 8 and 9: 8 + 128 + 256 + 512 = 904, which
    // is 0x388.
    EXPECT_EQ(Dlg->wIoAddress, 0x388);
    EXPECT_EQ(Dlg->Edit1->Text(), "388");
}

TEST_F(IoAddressDialog, LayoutFollowsTheWidgets) {
    EXPECT_EQ(Dlg->ClientWidth(), Dlg->Label4->Width() + 95 + DipSwitchWidth(7) + 52 + 40);
    EXPECT_EQ(Dlg->Bevel1->Left(), 8);
    // Twice the left margin of 8, so the frame sits symmetrically in the window.
    EXPECT_EQ(Dlg->Bevel1->Width(), Dlg->ClientWidth() - 16);
    EXPECT_EQ(Dlg->CancelBtn->Left() + Dlg->CancelBtn->Width(),
              Dlg->Bevel1->Left() + Dlg->Bevel1->Width());
    EXPECT_EQ(Dlg->OKBtn->Left() + 110 + 8, Dlg->CancelBtn->Left());
    EXPECT_EQ(Dlg->DipSwitch1->Left(), Dlg->SpinButton1->Left() + 52 + 8);
    // The caption and the label position are compared after activation, unlike the widths above.
    Show(0x378);
    EXPECT_EQ(Dlg->Caption(), "KX520 t14497");
    EXPECT_EQ(Dlg->Label2->Top(), 81);
}

} // namespace
} // namespace kardeno::test
