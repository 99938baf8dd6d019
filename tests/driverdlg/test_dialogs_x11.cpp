// The I/O-address dialog on a real screen, shown modally: the address typed
// reaches wIoAddress when the edit is left, and OK follows the check. With KARDENO_DIALOG_WAIT set,
// the dialog waits for a person (or xdotool) instead of being driven by the test.
#include "driverdlg_fixture.h"

#include "components/calgrid.h"
#include "components/dipswits.h"
#include "driverdlg/caldlg.h"
#include "driverdlg/setioadr.h"
#include "platform/application.h"
#include "platform/support_controls.h"
#include "platform/support_later.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kardeno::test {
namespace {

class DialogsOnScreen : public DriverDialogFixture {};

TEST_F(DialogsOnScreen, IoAddressDialogTakesTheTypedAddress) {
    Hw->nDipSwitches = 7;
    auto* dlg = Create<TSetupIOAddressDlg>(nullptr, Hw.get(), &Texts);
    dlg->wIoAddress = 0x278;
    const bool wait = std::getenv("KARDENO_DIALOG_WAIT") != nullptr;
    if (!wait)
        Later([dlg] {
            dlg->Edit1->SetText("3g78");
            EXPECT_FALSE(dlg->OKBtn->Enabled()); // "3g7" is no address yet
            dlg->Edit1Exit(dlg->Edit1);          // as leaving the edit does
            EXPECT_TRUE(dlg->OKBtn->Enabled());
            dlg->OKBtn->Click();
        });
    const int result = dlg->ShowModal();
    if (!wait) {
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(dlg->wIoAddress, 0x378);
        EXPECT_EQ(dlg->DipSwitch1->strSwitchSetting().substr(0, 7), "1111011");
    }
    dlg->Free();
}

// The calibration grid as a user meets it: a click into a value and typed
// digits replace the value; Enter keeps it and moves to the cell below, with
// the dialog still open and the table as it was; a digit that would leave the
// column's range beeps and is dropped; Cancel keeps the table. Shown again,
// the same cell is typed over afresh, and OK takes the grid.
TEST_F(DialogsOnScreen, CalibrationCellsAreTypedOverAndEnterMovesOn) {
    if (std::getenv("KARDENO_DIALOG_WAIT")) GTEST_SKIP() << "driven by the test only";
    Simulate(true);
    ASSERT_TRUE(Hw->SearchInstrument());
    auto* dlg = Create<TCalibrationDialog>(nullptr, Hw.get());
    dlg->SetTexts("unreadable", "other instrument", "not found");
    dlg->CopyTablesFrom(*Hw);
    auto before = std::make_unique<TCalibrationRows>(dlg->CalibrationTable);
    TCalibrationGrid* grid = dlg->CalibrationGrid;
    const int col = dlg->GridCol(1, true, 1);
    const int row = dlg->GridRow(1);
    // The grid has the focus (synthetic clicks do not move it), then the
    // click lands on the cell.
    auto clickCell = [dlg, grid](int c, int r) {
        grid->SetFocus();
        Application.ProcessMessages();
        const TRect cell = grid->CellRect(c, r);
        const int b = grid->BorderWidth();
        ClickAt(dlg, TPoint(grid->Left() + b + (cell.Left + cell.Right) / 2,
                            grid->Top() + b + (cell.Top + cell.Bottom) / 2));
        Application.ProcessMessages();
    };
    auto type = [dlg](const std::string& digits) {
        for (char c : digits) {
            PressKey(dlg->Widget(), Qt::Key_0 + (c - '0'), {}, QString(QChar(c)));
            Application.ProcessMessages();
        }
    };
    auto enter = [dlg] {
        PressKey(dlg->Widget(), Qt::Key_Return);
        Application.ProcessMessages();
    };

    Later([&] {
        EXPECT_NE(grid->Cells(col, row), "2000");
        clickCell(col, row);
        type("2000");
        EXPECT_EQ(grid->Cells(col, row), "2000");
        enter();
        EXPECT_TRUE(dlg->Visible()) << "Enter in an edited cell does not press OK";
        EXPECT_EQ(dlg->ModalResult(), mrNone);
        EXPECT_EQ(grid->Row(), row + 1);
        EXPECT_EQ(grid->Cells(col, row), "2000");
        EXPECT_TRUE(dlg->CalibrationTable == *before) << "nothing taken before OK";

        // Digits past the column's range: each beeps and is dropped, the
        // line under the grid says which values the column takes, and the
        // digits before stay.
        clickCell(col, row);
        const size_t beeps = Dialogs.Beeps.size();
        type("999999");
        const std::string kept = grid->Cells(col, row);
        EXPECT_LT(kept.size(), 6u);
        EXPECT_EQ(std::string("999999").rfind(kept, 0), 0u) << kept;
        EXPECT_EQ(Dialogs.Beeps.size(), beeps + (6 - kept.size()));
        EXPECT_EQ(dlg->ValueWarning->Caption().rfind("Enter a value between ", 0), 0u);
        enter();
        EXPECT_EQ(grid->Cells(col, row), kept);
        EXPECT_EQ(dlg->ValueWarning->Caption(), "");

        // Enter in a cell left as it is moves on too, and never presses OK.
        clickCell(col, row);
        enter();
        enter();
        EXPECT_TRUE(dlg->Visible()) << "Enter in an unedited cell does not press OK";
        EXPECT_EQ(dlg->ModalResult(), mrNone);
        EXPECT_EQ(grid->Row(), row + 2);
        EXPECT_EQ(grid->Col(), col);
        dlg->CancelButton->Click();
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_TRUE(dlg->CalibrationTable == *before);

    // Shown again with the same cell current: a click and digits replace the
    // value the showing put there, and OK takes it.
    Later([&] {
        clickCell(col, row);
        type("2000");
        EXPECT_EQ(grid->Cells(col, row), "2000");
        enter();
        dlg->OKButton->Click();
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(dlg->CalibrationTable[1][1].Gains[1], 2000);
    EXPECT_EQ(dlg->CalibrationTable[1][2], (*before)[1][2]);
    dlg->Free();
}

} // namespace
} // namespace kardeno::test
