// The menu commands that open a dialog, through the program's own path (no
// dialog hook): each dialog is made so that its OnCreate ran, which the
// table checks by one thing OnCreate sets.
#include "platform/support_later.h"
#include "support_menus.h"

#include "core/global.h"
#include "dialogs/about.h"
#include "instruments/menus/hndlmnu2.h"
#include "instruments/menus/trigmenu.h"
#include "instruments/scope/pretrigposdlg.h"
#include "instruments/scope/pxiexttrigdlg.h"
#include "instruments/scope/triglevhysdlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kardeno::test {
namespace {

// Runs the menu commands with the real dialogs and looks at each one while it is modal. Since a
// command returns only after its dialog closes, the check is queued with Later beforehand, runs
// while the dialog shows, and then cancels it. RunWhileShowing finds the about box among all forms
// by class, while the other dialogs are reached through their global pointers. TearDown frees
// those that still exist before the base fixture goes down.
class FormCreation : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        StartUp();
        MenuContext.ShowDialog = nullptr; // the forms themselves
        Driver->sInstrumentName = "KX520 AWG";
    }
    void TearDown() override {
        // The casts give the list one common type. A pointer is null when its command never made
        // the dialog.
        for (TForm* kept : {static_cast<TForm*>(TrigLevHysDlg), static_cast<TForm*>(PreTrigPosDlg),
                            static_cast<TForm*>(PxiExtTrigDlg)})
            if (kept) kept->Free();
        MenuFixture::TearDown();
    }
};

// Runs command; while its dialog shows, check sees it (nullptr when no dialog
// of that class showed) and Cancel closes it.
template <class T>
bool RunWhileShowing(const std::function<void()>& command, const std::function<void(T*)>& check) {
    bool seen = false;
    // Queued before command is called, because command blocks until the dialog has its modal
    // result.
    Later([&] {
        T* form = nullptr;
        // The Modal test passes over a form of the class that merely exists; only one that is
        // being shown counts.
        for (TForm* f : detail::AllForms())
            if (auto* t = dynamic_cast<T*>(f); t && t->Modal()) form = t;
        seen = form != nullptr;
        // Called with nullptr too, so that the check itself can report a missing dialog. A failed
        // ASSERT in it leaves only the check, and the cancel below still runs.
        check(form);
        if (form) form->SetModalResult(mrCancel);
    });
    command();
    return seen;
}

TEST_F(FormCreation, EveryDialogOfTheMenusRunsItsCreation) {
    // The user value's position depends on the table, so it is looked up rather than written into
    // the path; it must be above 0 to be a usable entry here.
    const int preTrigUser = UserItem(Services->MenuTables.PreTrigMenuValues, 1);
    ASSERT_GT(preTrigUser, 0);
    for (bool generator : {false, true}) {
        SCOPED_TRACE(generator ? "with generator" : "without generator");
        Driver->bGeneratorPresent = generator;
        Driver->bGeneratorEnabled = generator;
        for (TMenuItem* about : {Bar({12, 2}), SpectrumBar({10, 2}), TransBar({12, 2})}) {
            SCOPED_TRACE(about->Name());
            EXPECT_TRUE(
                RunWhileShowing<TAboutBox>([about] { HelpMenuItemClickHandler(about); },
                                           [generator](TAboutBox* box) {
                                               ASSERT_NE(box, nullptr);
                                               EXPECT_EQ(box->ClientWidth(), 441);
                                               EXPECT_EQ(box->ClientHeight(), 252);
                                               EXPECT_EQ(box->WebSite->Cursor(), crHand2);
                                               EXPECT_EQ(box->ProductName->Caption(), "KX520 AWG");
                                               // The generator adds one picture to the five; both
                                               // generator flags are switched together above.
                                               EXPECT_EQ(box->PictureCount(), generator ? 6 : 5);
                                           }));
        }
    }

    struct Case {
        const char* What;
        std::function<void()> Command;
        std::function<bool()> Check; // on the dialog while it shows
    };
    const Case cases[] = {
        {"Trigger > Ch1 level and hysteresis",
         [this] {
             TrigMenuItemClickHandler(Bar({7, 2}));
         },
         [] {
             // The pointer comes first in the chain, so a dialog that was never made gives false
             // and is not read.
             return TrigLevHysDlg && TrigLevHysDlg->Modal() &&
                    TrigLevHysDlg->TitleLabel->Font()->Size() == ScaledFontSizes[14] &&
                    TrigLevHysDlg->OKBtn->Visible() &&
                    TrigLevHysDlg->OKBtn->Left() + TrigLevHysDlg->OKBtn->Width() <=
                        TrigLevHysDlg->ClientWidth() &&
                    TrigLevHysDlg->OKBtn->Left() > 0;
         }},
        {"Horizontal > pre-trigger, user value",
         [this, preTrigUser] {
             PreTrigMenuItemClickHandler(Bar({6, 2, preTrigUser}));
         },
         [] {
             return PreTrigPosDlg && PreTrigPosDlg->Modal() &&
                    PreTrigPosDlg->Font()->Size() == ScaledFontSizes[9];
         }},
        {"Trigger > source > PXI lines",
         [this] {
             TrigSourceMenuItemClickHandler(Bar({7, 0, 13}));
         },
         [] {
             return PxiExtTrigDlg && PxiExtTrigDlg->Modal() &&
                    PxiExtTrigDlg->ClientHeight() == 351 &&
                    PxiExtTrigDlg->OKBtn->Left() == PxiExtTrigDlg->ClientWidth() - 118;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        bool created = false;
        // One callable serves all three dialogs: the check runs first, while the dialog is still
        // modal, and then whichever dialog is modal is cancelled, even if the check failed, so
        // that the command can return.
        Later([&] {
            created = c.Check();
            for (TForm* f : {static_cast<TForm*>(TrigLevHysDlg), static_cast<TForm*>(PreTrigPosDlg),
                             static_cast<TForm*>(PxiExtTrigDlg)})
                if (f && f->Modal()) f->SetModalResult(mrCancel);
        });
        c.Command();
        // Still false if the dialog was missing, was not modal or lacked what its creation sets.
        EXPECT_TRUE(created);
    }
}

} // namespace
} // namespace kardeno::test
