/*
 * Checks that saving a placement records the rectangle a maximized form returns to, and that
 * centring a dialog over an owner in the screen corner pulls it back inside the screen.
 */
#include <gtest/gtest.h>

#include "core/global.h"
#include "core/winset.h"
#include "platform/application.h"
#include "platform/forms.h"
#include "platform/inifiles.h"
#include "platform/support_core.h"

using namespace kardeno;

namespace {

class FormPlacement : public test::CoreFixture {};

TEST_F(FormPlacement, MaximizedFormWritesItsRestoredRectangle) {
    TForm* form = Create<TForm>(nullptr);
    form->SetBounds(40, 60, 300, 200);
    form->Show();
    form->SetWindowState(wsMaximized);
    Application.ProcessMessages();

    TMemIniFile ini(TempDir + "/p.ini");
    SaveFormPlacement(ini, form, "ScopeWindow");
    EXPECT_EQ(ini.ReadString("ScopeWindow", "Left", ""), "40");
    EXPECT_EQ(ini.ReadString("ScopeWindow", "Top", ""), "60");
    EXPECT_EQ(ini.ReadString("ScopeWindow", "Width", ""), "300");
    EXPECT_EQ(ini.ReadString("ScopeWindow", "Height", ""), "200");
    EXPECT_EQ(ini.ReadString("ScopeWindow", "State", ""), "Maximized");

    // A null form must leave the file alone, without even an empty section.
    SaveFormPlacement(ini, nullptr, "Other");
    EXPECT_FALSE(ini.SectionExists("Other"));
    form->Free();
}

TEST_F(FormPlacement, CenterFormOverControlKeepsTheFormOnScreen) {
    ScreenClipRect = TRect(0, 0, 1920, 1080);
    TForm* owner = Create<TForm>(nullptr);
    owner->SetBounds(1800, 1000, 100, 50);
    TForm* dialog = Create<TForm>(nullptr);
    dialog->SetBounds(0, 0, 300, 200);
    // Plain centring would give left 1800 + 50 - 150 = 1700 and top 1000 + 25 - 100 = 925. The
    // dialog would then pass the clip rectangle, so it stops at 1920 - 300 = 1620 and 1080 - 200 =
    // 880.
    CenterFormOverControl(owner, dialog);
    EXPECT_EQ(dialog->Left(), 1620);
    EXPECT_EQ(dialog->Top(), 880);
    EXPECT_EQ(dialog->Width(), 300);
    EXPECT_EQ(dialog->Position(), poDesigned);
    dialog->Free();
    owner->Free();
}

} // namespace
