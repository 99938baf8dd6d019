// Modal forms, close actions, activation and lifetime.
#include "platform/support_later.h"
#include "support_controls.h"
#include "support_core.h"

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/messages.h"

#include <QCloseEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class Modal : public CoreFixture {};

using Log = std::vector<std::string>;

// A form with an edit and two buttons, its events written to log in the order they fire. The
// handlers capture this, so a Dialog has to stay where it was built. Tests that need other
// behaviour replace a handler after construction, and the replaced event is then missing from log.
struct Dialog {
    TForm* Form;
    TTestEdit* Edit;
    TTestButton* Ok;
    TTestButton* Cancel;
    Log log;
    Dialog() {
        Form = Create<TForm>(nullptr);
        Form->SetName("Dlg");
        Form->SetBounds(0, 0, 300, 150);
        Edit = new TTestEdit(Form, "E");
        Ok = new TTestButton(Form, "OK");
        Ok->SetBounds(10, 100, 75, 25);
        // Enter pressed while the edit has the focus is expected to end the dialog with this
        // button's result, and Escape with that of Cancel.
        Ok->Default = true;
        Ok->Result = mrOk;
        Cancel = new TTestButton(Form, "Cancel");
        Cancel->SetBounds(100, 100, 75, 25);
        Cancel->Cancel = true;
        Cancel->Result = mrCancel;
        Form->OnShow = [this](TObject*) { log.push_back("show"); };
        Form->OnHide = [this](TObject*) { log.push_back("hide"); };
        Form->OnClose = [this](TObject*, TCloseAction&) { log.push_back("close"); };
        // Writing down ModalResult from inside the handler shows that the button's result is
        // already set when OnClick runs, which is what lets a handler take it back.
        Ok->OnClick = [this](TObject*) {
            log.push_back("OK click, result " + std::to_string(Form->ModalResult()));
        };
    }
    // A test whose form frees itself has to set Form to null first, or it would be freed twice
    // here.
    ~Dialog() {
        if (Form) Form->Free();
    }
};

TEST_F(Modal, TheButtonsResultEndsShowModalAfterOnClose) {
    Dialog d;
    // ShowModal does not return until the dialog ends, so whatever is to happen inside it is
    // queued beforehand and runs from its loop. That is why "show" comes before "click" in the
    // log.
    Later([&] {
        d.log.push_back("click");
        // The point lies in the OK button, which covers x 10 to 85 and y 100 to 125 of the form.
        ClickAt(d.Form, TPoint(20, 110));
    });
    EXPECT_EQ(d.Form->ShowModal(), mrOk);
    EXPECT_EQ(d.log, (Log{"show", "click", "OK click, result 1", "close", "hide"}));
    EXPECT_FALSE(d.Form->Visible());
    EXPECT_FALSE(d.Form->Modal());
}

TEST_F(Modal, EnterAndEscapeInTheDialog) {
    struct Case {
        int Key;
        QString Text;
        TModalResult Result;
    };
    // A fresh Dialog for each key, so that no result or focus carries over from the case before.
    for (Case c : {Case{Qt::Key_Return, "\r", mrOk}, Case{Qt::Key_Escape, "\x1b", mrCancel}}) {
        Dialog d;
        d.Edit->SetFocus();
        Later([&] { PressKey(d.Form->Widget(), c.Key, {}, c.Text); });
        EXPECT_EQ(d.Form->ShowModal(), c.Result);
    }
}

TEST_F(Modal, AHandlerMaySetTheResultBackToZero) {
    Dialog d;
    int clicks = 0;
    // This takes the place of the logging handler. The first click puts the result that the button
    // set back to mrNone and the loop goes on; the second leaves mrOk standing, which ends it.
    d.Ok->OnClick = [&](TObject*) {
        if (++clicks == 1) d.Form->SetModalResult(mrNone); // the input is not valid yet
    };
    Later([&] {
        d.Ok->Click();
        // The second click is queued from within the first callback, so that the loop gets control
        // in between with the result at zero.
        Later([&] { d.Ok->Click(); });
    });
    EXPECT_EQ(d.Form->ShowModal(), mrOk);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Modal, CloseActionNoneKeepsItRunning) {
    Dialog d;
    int closes = 0;
    // The first close is refused, and the check queued from here finds the form still visible with
    // its result back at mrNone. The second close leaves the action as it came and ends the dialog
    // with mrCancel.
    d.Form->OnClose = [&](TObject*, TCloseAction& action) {
        if (++closes > 1) return;
        action = caNone;
        Later([&] {
            EXPECT_TRUE(d.Form->Visible());
            EXPECT_EQ(d.Form->ModalResult(), mrNone);
            d.Form->Close();
        });
    };
    Later([&] {
        QCloseEvent box; // the close box
        QCoreApplication::sendEvent(d.Form->Widget(), &box);
    });
    EXPECT_EQ(d.Form->ShowModal(), mrCancel);
    EXPECT_EQ(closes, 2);
}

TEST_F(Modal, APostedMessageCanCloseIt) {
    struct MessageDialog : TForm {
        using TForm::TForm;
        // The result is set before the message goes on to the inherited WndProc. The posted
        // message has to be fetched by the modal loop for this to run at all.
        void WndProc(TMessage& m) override {
            if (m.Msg == WM_INSTRUMENTCONNECTED) SetModalResult(mrCancel);
            TForm::WndProc(m);
        }
    };
    auto* form = Create<MessageDialog>(nullptr);
    // Posted from OnShow, when the form has its handle; the message waits in the queue until the
    // loop runs.
    form->OnShow = [form](TObject*) { PostMessage(form->Handle(), WM_INSTRUMENTCONNECTED); };
    EXPECT_EQ(form->ShowModal(), mrCancel);
    form->Free();
}

TEST_F(Modal, TimersTickInsideTheModalLoop) {
    Dialog d;
    TTimer timer(nullptr);
    timer.SetInterval(100);
    timer.OnTimer = [&](TObject*) { d.Form->SetModalResult(mrRetry); };
    // The test moves the clock on by exactly the interval of 100 from inside the loop, so the tick
    // needs no real waiting.
    Later([&] { Clock.Advance(100); });
    EXPECT_EQ(d.Form->ShowModal(), mrRetry);
}

TEST_F(Modal, TerminateEndsTheLoopWithCancelWithoutOnClose) {
    Dialog d;
    Later([] { Application.Terminate(); });
    EXPECT_EQ(d.Form->ShowModal(), mrCancel);
    // There is no "close" between the two entries: ending by Terminate does not ask the form.
    EXPECT_EQ(d.log, (Log{"show", "hide"}));
}

TEST_F(Modal, CaFreeReleasesTheDialogAfterShowModalReturns) {
    Dialog d;
    bool destroyed = false;
    d.Form->OnDestroy = [&](TObject*) { destroyed = true; };
    d.Form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    Later([&] { d.Ok->Click(); });
    EXPECT_EQ(d.Form->ShowModal(), mrOk);
    // Code after ShowModal may still read the form, for caFree puts the release off until messages
    // are next processed.
    EXPECT_FALSE(destroyed);
    Application.ProcessMessages();
    EXPECT_TRUE(destroyed);
    // The form is gone already; without this the destructor of Dialog would free it again.
    d.Form = nullptr;
}

TEST_F(Modal, AVisibleFormCannotBeShownModally) {
    Dialog d;
    d.Form->Show();
    EXPECT_THROW(d.Form->ShowModal(), EInvalidOperation);
}

TEST_F(Modal, OtherFormsGetNoInputAndTheOwnerIsActivatedAgain) {
    TForm* main = nullptr;
    Application.CreateForm(main);
    main->SetName("Main");
    Log log;
    int mainClicks = 0;
    main->OnClick = [&](TObject*) { ++mainClicks; };
    main->OnActivate = [&](TObject*) { log.push_back("Main activate"); };
    main->OnDeactivate = [&](TObject*) { log.push_back("Main deactivate"); };
    main->Show();
    main->SetFocus();
    EXPECT_TRUE(main->Active());
    EXPECT_EQ(Screen.ActiveForm(), main);
    Dialog d;
    d.Form->OnActivate = [&](TObject*) { log.push_back("Dlg activate"); };
    Later([&] {
        ClickAt(main, TPoint(5, 5)); // blocked
        PressKey(main->Widget(), Qt::Key_A, {}, "a");
        d.Form->Close();
    });
    // Drops the activations that showing and focusing the main form caused, so that the log starts
    // with the dialog.
    log.clear();
    EXPECT_EQ(d.Form->ShowModal(), mrCancel);
    EXPECT_EQ(mainClicks, 0);
    EXPECT_EQ(log.front(), "Main deactivate");
    EXPECT_EQ(log.back(), "Main activate");
    EXPECT_TRUE(main->Active());
    // After the dialog input reaches the main form again.
    ClickAt(main, TPoint(5, 5));
    EXPECT_EQ(mainClicks, 1);
    // A message box counts as well.
    log.clear();
    Application.MessageBox("text", "caption", MB_OK);
    EXPECT_EQ(log, (Log{"Main deactivate", "Main activate"}));
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
}

// A form shown while a modal dialog runs (a print preview opened from it)
// takes input and may end the dialog; the forms visible when the dialog began
// stay blocked, and so does the new form once a dialog of its own runs.
TEST_F(Modal, AFormShownDuringTheLoopTakesInputTheOthersDoNot) {
    TForm* main = nullptr;
    Application.CreateForm(main);
    int mainClicks = 0;
    main->OnClick = [&](TObject*) { ++mainClicks; };
    main->Show();
    Dialog d;
    auto* preview = Create<TForm>(nullptr);
    preview->SetBounds(400, 0, 200, 100);
    auto* print = new TTestButton(preview, "Print");
    print->SetBounds(10, 10, 75, 25);
    Dialog inner;
    int previewClicks = 0;
    // The -1 tells a callback that did not run from one that counted no clicks.
    int clicksDuringInner = -1;
    // The first click opens the inner dialog from within this handler, so the handler is still
    // running while the queued callback clicks the preview again. That click is blocked and the
    // count stays 1. After the inner dialog has closed, the next click makes it 2 and ends the
    // outer dialog.
    print->OnClick = [&](TObject*) {
        if (++previewClicks == 1) {
            // A dialog of the preview's own: the preview waits for it.
            Later([&] {
                ClickAt(preview, TPoint(20, 20));
                clicksDuringInner = previewClicks;
                inner.Form->Close();
            });
            inner.Form->ShowModal();
            return;
        }
        d.Form->SetModalResult(mrOk); // the preview's print ends the dialog
    };
    // Taken inside the loop, since the transient parent is another one once the dialog has ended.
    QWindow* previewTransientInLoop = nullptr;
    Later([&] {
        preview->Show();
        previewTransientInLoop = preview->Widget()->windowHandle()->transientParent();
        ClickAt(main, TPoint(5, 5));      // blocked
        ClickAt(preview, TPoint(20, 20)); // opens the inner dialog
        ClickAt(preview, TPoint(20, 20)); // ends the outer one
    });
    EXPECT_EQ(d.Form->ShowModal(), mrOk);
    EXPECT_EQ(mainClicks, 0);
    EXPECT_EQ(clicksDuringInner, 1);
    EXPECT_EQ(previewClicks, 2);
    // While the dialog ran the preview was its own window; afterwards it is
    // the main form's again, and input reaches every form.
    EXPECT_EQ(previewTransientInLoop, d.Form->Widget()->windowHandle());
    EXPECT_EQ(preview->Widget()->windowHandle()->transientParent(), main->Widget()->windowHandle());
    ClickAt(main, TPoint(5, 5));
    EXPECT_EQ(mainClicks, 1);
    preview->Free();
}

TEST_F(Modal, ReleaseInTheFormsOwnHandlerFreesItAfterwards) {
    auto* form = Create<TForm>(nullptr);
    auto* button = new TTestButton(form, "B");
    bool destroyed = false;
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    button->OnClick = [&](TObject*) {
        form->Release();
        EXPECT_FALSE(destroyed);
    };
    form->Show();
    ClickAt(form, TPoint(5, 5));
    EXPECT_FALSE(destroyed);
    // The form is destroyed here, after its button's handler has returned, so the test must not
    // touch or free it afterwards.
    Application.ProcessMessages();
    EXPECT_TRUE(destroyed);
}

TEST_F(Modal, StayOnTopOnAShownFormFiresNoShowOrHide) {
    TForm* main = nullptr;
    Application.CreateForm(main);
    main->SetBounds(120, 80, 260, 180);
    auto* edit = new TTestEdit(main, "E");
    auto* other = new TTestEdit(main, "O");
    other->SetTop(40);
    Log log;
    main->OnShow = [&](TObject*) { log.push_back("show"); };
    main->OnHide = [&](TObject*) { log.push_back("hide"); };
    main->Show();
    Application.ProcessMessages();
    // The focus goes to the second edit, so that a form falling back to its first control would be
    // noticed at the end.
    other->SetFocus();
    TRect before = main->BoundsRect();
    log.clear();
    // Qt hides a visible widget when its window flags change, so the form has to be shown again
    // without OnShow or OnHide firing, and with its bounds and focus kept.
    main->SetFormStyle(fsStayOnTop);
    Application.ProcessMessages();
    EXPECT_TRUE(main->Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    main->SetFormStyle(fsNormal);
    Application.ProcessMessages();
    EXPECT_FALSE(main->Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(main->Widget()->isVisible());
    EXPECT_EQ(main->BoundsRect(), before);
    EXPECT_EQ(main->ActiveControl(), other);
    (void)edit;
}

TEST_F(Modal, CloseActionsOfAFormAndTheMainForm) {
    struct Case {
        TCloseAction Action;
        bool Main;
        bool Visible;
        TWindowState State;
        bool Terminated;
    };
    // Closing the main form with caHide ends the application and leaves the form visible, while
    // caNone stops both. For another form the action decides just what happens to that form.
    for (Case c :
         {Case{caHide, false, false, wsNormal, false},
          Case{caMinimize, false, true, wsMinimized, false},
          Case{caNone, false, true, wsNormal, false}, Case{caHide, true, true, wsNormal, true},
          Case{caNone, true, true, wsNormal, false}}) {
        SCOPED_TRACE(std::to_string(c.Action) + (c.Main ? " main" : ""));
        // An earlier case may have left a main form and a terminated application behind, which
        // would spoil the next one.
        Application.ResetForTesting();
        TForm* form = nullptr;
        if (c.Main)
            Application.CreateForm(form);
        else
            form = Create<TForm>(nullptr);
        form->OnClose = [&](TObject*, TCloseAction& a) { a = c.Action; };
        form->Show();
        form->Close();
        EXPECT_EQ(form->Visible(), c.Visible);
        EXPECT_EQ(form->WindowState(), c.State);
        EXPECT_EQ(Application.Terminated(), c.Terminated);
        if (!c.Main) form->Free();
    }
}

} // namespace
