// The I/O-address dialog on a real screen, shown modally: the address typed
// reaches wIoAddress when the edit is left, and OK follows the check. With KARDENO_DIALOG_WAIT set,
// the dialog waits for a person (or xdotool) instead of being driven by the test.
#include "driverdlg_fixture.h"

#include "components/dipswits.h"
#include "driver/setioadr.h"
#include "platform/application.h"
#include "platform/support_later.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kardeno::test {
namespace {

class DialogsOnScreen : public DriverDialogFixture {};

TEST_F(DialogsOnScreen, IoAddressDialogTakesTheTypedAddress) {
    Hw->nDipSwitches = 7;
    auto* dlg = new TSetupIOAddressDlg(nullptr, Hw.get(), &Texts);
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

} // namespace
} // namespace kardeno::test
