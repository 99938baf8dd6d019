// Mouse and key routing through the application's input router.
#include "support_controls.h"
#include "support_core.h"

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/buttons.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QToolTip>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class Input : public CoreFixture {};

using Log = std::vector<std::string>;

std::string Pos(int x, int y) {
    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

// Logs the mouse events of control as "Name Event ...".
void LogMouse(TControl* c, Log& log) {
    std::string n = c->Name();
    c->OnMouseDown = [&log, n](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        log.push_back(n + " Down" + std::to_string(b) + ShiftText(s) + Pos(x, y));
    };
    c->OnMouseUp = [&log, n](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        log.push_back(n + " Up" + std::to_string(b) + ShiftText(s) + Pos(x, y));
    };
    c->OnMouseMove = [&log, n](TObject*, TShiftState, int x, int y) {
        log.push_back(n + " Move" + Pos(x, y));
    };
    c->OnClick = [&log, n](TObject*) { log.push_back(n + " Click"); };
    c->OnDblClick = [&log, n](TObject*) { log.push_back(n + " DblClick"); };
}

TForm* ShownForm(int w = 200, int h = 150) {
    auto* form = Create<TForm>(nullptr);
    form->SetBounds(100, 100, w, h);
    form->Show();
    return form;
}

// ------------------------------------------------------------------ mouse

TEST_F(Input, ADoubleClickOnAWindowlessControlGivesTheFullSequence) {
    TForm* form = ShownForm();
    auto* shape = new TTestShape(form, "S");
    shape->SetBounds(50, 40, 30, 20);
    Log log;
    LogMouse(shape, log);
    TPoint p(60, 45);
    MouseAt(form, QEvent::MouseButtonPress, p);
    MouseAt(form, QEvent::MouseButtonRelease, p);
    MouseAt(form, QEvent::MouseButtonDblClick, p);
    MouseAt(form, QEvent::MouseButtonRelease, p);
    EXPECT_EQ(log, (Log{"S Down0[Left](10,5)", "S Click", "S Up0[](10,5)", "S DblClick",
                        "S Down0[Left,Double](10,5)", "S Up0[](10,5)"}));
    form->Free();
}

TEST_F(Input, ThePressedControlGetsTheMovesAndTheReleaseOutsideIt) {
    TForm* form = ShownForm();
    auto* shape = new TTestShape(form, "S");
    shape->SetBounds(50, 40, 30, 20);
    auto* other = new TTestShape(form, "O");
    other->SetBounds(10, 40, 30, 20);
    Log log;
    LogMouse(shape, log);
    LogMouse(other, log);
    MouseAt(form, QEvent::MouseButtonPress, TPoint(55, 45));
    MoveTo(form, TPoint(20, 45), Qt::LeftButton); // (-30, 5) for S, over O
    MouseAt(form, QEvent::MouseButtonRelease, TPoint(20, 45));
    EXPECT_EQ(log, (Log{"S Down0[Left](5,5)", "S Move(-30,5)", "S Up0[](-30,5)"}));
    EXPECT_EQ(detail::CaptureControl(), nullptr);
    // Without a press, moves go to the control under the pointer.
    log.clear();
    MoveTo(form, TPoint(20, 50));
    EXPECT_EQ(log, Log{"O Move(10,10)"});
    form->Free();
}

TEST_F(Input, HitTestingTakesTheTopmostVisibleEnabledControl) {
    struct Case {
        const char* What;
        bool TopVisible;
        bool TopEnabled;
        bool RaiseBottom;
        const char* Expect;
    };
    for (Case c : {Case{"both shown", true, true, false, "Top Click"},
                   Case{"top hidden", false, true, false, "Bottom Click"},
                   Case{"top disabled", true, false, false, "Bottom Click"},
                   Case{"bottom raised", true, true, true, "Bottom Click"}}) {
        SCOPED_TRACE(c.What);
        TForm* form = ShownForm();
        Log log;
        auto* bottom = new TTestShape(form, "Bottom");
        bottom->SetBounds(10, 10, 50, 50);
        auto* top = new TTestShape(form, "Top");
        top->SetBounds(20, 20, 50, 50);
        top->SetVisible(c.TopVisible);
        top->SetEnabled(c.TopEnabled);
        if (c.RaiseBottom) bottom->BringToFront();
        bottom->OnClick = [&](TObject*) { log.push_back("Bottom Click"); };
        top->OnClick = [&](TObject*) { log.push_back("Top Click"); };
        form->OnClick = [&](TObject*) { log.push_back("Form Click"); };
        ClickAt(form, TPoint(30, 30));
        EXPECT_EQ(log, Log{c.Expect});
        log.clear();
        ClickAt(form, TPoint(150, 100)); // nothing there: the form itself
        EXPECT_EQ(log, Log{"Form Click"});
        form->Free();
    }
}

TEST_F(Input, AWindowedChildGetsItsOwnInputInItsCoordinates) {
    TForm* form = ShownForm();
    auto* panel = new TTestPanel(form, "P");
    panel->SetBounds(40, 30, 100, 80);
    auto* inner = new TTestShape(panel, "I");
    inner->SetBounds(10, 10, 20, 20);
    Log log;
    LogMouse(panel, log);
    LogMouse(inner, log);
    ClickAt(form, TPoint(45, 35));
    ClickAt(form, TPoint(55, 45));
    EXPECT_EQ(log, (Log{"P Down0[Left](5,5)", "P Click", "P Up0[](5,5)", "I Down0[Left](5,5)",
                        "I Click", "I Up0[](5,5)"}));
    form->Free();
}

TEST_F(Input, AReleaseOutsideMakesNoClick) {
    TForm* form = ShownForm();
    auto* shape = new TTestShape(form, "S");
    shape->SetBounds(50, 40, 30, 20);
    Log log;
    LogMouse(shape, log);
    shape->OnMouseMove = nullptr;
    MouseAt(form, QEvent::MouseButtonPress, TPoint(55, 45));
    MouseAt(form, QEvent::MouseButtonRelease, TPoint(5, 5));
    EXPECT_EQ(log, (Log{"S Down0[Left](5,5)", "S Up0[](-45,-35)"}));
    form->Free();
}

TEST_F(Input, EnterAndLeaveFollowThePointerAlsoForWindowlessControls) {
    TForm* form = ShownForm();
    auto* a = new TTestShape(form, "A");
    a->SetBounds(10, 10, 20, 20);
    auto* b = new TTestShape(form, "B");
    b->SetBounds(50, 10, 20, 20);
    Log log;
    for (TControl* c :
         {static_cast<TControl*>(form), static_cast<TControl*>(a), static_cast<TControl*>(b)}) {
        std::string n = c == form ? "F" : c->Name();
        c->OnMouseEnter = [&log, n](TObject*) { log.push_back("enter " + n); };
        c->OnMouseLeave = [&log, n](TObject*) { log.push_back("leave " + n); };
    }
    MoveTo(form, TPoint(5, 5));
    MoveTo(form, TPoint(15, 15));
    MoveTo(form, TPoint(16, 15));
    MoveTo(form, TPoint(55, 15));
    b->Hide();
    EXPECT_EQ(log, (Log{"enter F", "leave F", "enter A", "leave A", "enter B", "leave B"}));
    form->Free();
}

TEST_F(Input, TheWheelGoesToTheFocusedControlThenItsParentsUntilHandled) {
    TForm* form = ShownForm();
    auto* panel = new TTestPanel(form, "P");
    panel->SetBounds(0, 0, 150, 100);
    auto* edit = new TTestEdit(panel, "E");
    edit->SetFocus();
    Log log;
    bool panelTakes = false;
    edit->OnMouseWheel = [&](TObject*, TShiftState s, int delta, TPoint, bool&) {
        log.push_back("E " + std::to_string(delta) + ShiftText(s));
    };
    panel->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint, bool& handled) {
        log.push_back("P " + std::to_string(delta));
        handled = panelTakes;
    };
    form->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint pos, bool&) {
        log.push_back("F " + std::to_string(delta) + Pos(pos.X, pos.Y));
    };
    QWidget* w = form->Widget();
    QPoint at(190, 140); // far from the focused control
    QPoint global = w->mapToGlobal(at);
    SendWheel(w, at, QPoint(0, -120));
    panelTakes = true;
    SendWheel(w, at, QPoint(240, 0), Qt::ShiftModifier); // the other axis
    EXPECT_EQ(log, (Log{"E -120[]", "P -120", "F -120" + Pos(global.x(), global.y()),
                        "E 240[Shift]", "P 240"}));
    form->Free();
}

TEST_F(Input, ARightPressPopsUpTheMenuOfTheControlOrItsParentAfterMouseDown) {
    TForm* form = ShownForm();
    auto* shape = new TTestShape(form, "S");
    shape->SetBounds(50, 40, 30, 20);
    auto* menu = new TComponent(nullptr); // stands for a popup menu
    auto* popup = reinterpret_cast<TPopupMenu*>(menu);
    Log log;
    LogMouse(shape, log);
    TPoint shownAt;
    PopupMenuHook = [&](TPopupMenu* m, TPoint screen, TControl* sender) {
        log.push_back(std::string(m == popup ? "popup" : "other") + " for " + sender->Name());
        shownAt = screen;
    };
    form->SetName("F");
    ClickAt(form, TPoint(55, 45), Qt::RightButton); // no menu anywhere
    EXPECT_EQ(log, (Log{"S Down1[Right](5,5)", "S Up1[](5,5)"}));
    // The form's menu serves its window-less child.
    form->SetPopupMenu(popup, menu);
    log.clear();
    ClickAt(form, TPoint(55, 45), Qt::RightButton);
    EXPECT_EQ(log, (Log{"S Down1[Right](5,5)", "popup for F", "S Up1[](5,5)"}));
    QPoint expected = form->Widget()->mapToGlobal(QPoint(55, 45));
    EXPECT_EQ(shownAt, TPoint(expected.x(), expected.y()));
    // A freed menu is forgotten.
    menu->Free();
    EXPECT_EQ(form->PopupMenu(), nullptr);
    log.clear();
    ClickAt(form, TPoint(55, 45), Qt::RightButton);
    EXPECT_EQ(log, (Log{"S Down1[Right](5,5)", "S Up1[](5,5)"}));
    form->Free();
}

TEST_F(Input, ApplicationHintFollowsThePointerAndChangesWhileHovering) {
    TForm* form = ShownForm();
    form->SetHint("Form|The form");
    auto* panel = new TTestPanel(form, "P");
    panel->SetBounds(100, 0, 100, 100);
    auto* inner = new TTestShape(panel, "I"); // no hint of its own
    inner->SetBounds(0, 0, 50, 50);
    auto* shape = new TTestShape(form, "S");
    shape->SetBounds(10, 10, 30, 30);
    shape->SetHint("Short|Long text");
    Log hints;
    Application.OnHint = [&](TObject*) { hints.push_back(Application.Hint()); };
    MoveTo(form, TPoint(20, 20));
    MoveTo(form, TPoint(21, 20));  // no change, no event
    MoveTo(form, TPoint(110, 10)); // the panel's child: the form's
    panel->SetHint("all of it");
    // Idle: a hint changed under the pointer shows at once.
    QCoreApplication::postEvent(form->Widget(), new QEvent(QEvent::User));
    Application.HandleMessage();
    MoveTo(form, TPoint(20, 20));
    shape->SetHint("Short|Changed");
    QCoreApplication::postEvent(form->Widget(), new QEvent(QEvent::User));
    Application.HandleMessage();
    EXPECT_EQ(hints, (Log{"Long text", "The form", "all of it", "Long text", "Changed"}));
    // The tooltip shows the short part.
    shape->SetShowHint(true);
    QHelpEvent help(QEvent::ToolTip, QPoint(20, 20), form->Widget()->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(form->Widget(), &help);
    EXPECT_EQ(QToolTip::text(), "Short");
    QToolTip::hideText();
    form->Free();
}

// ------------------------------------------------------------------- keys

// A form with key preview: an edit, a plain focusable control, an OK
// (Default) and a Cancel button, logging every key event.
struct KeyForm {
    TForm* Form;
    TTestEdit* Edit;
    TTestButton* Plain; // a push button without Default
    TTestButton* Ok;
    TTestButton* Cancel;
    Log log;

    KeyForm() {
        Form = Create<TForm>(nullptr);
        Form->SetName("F");
        Form->SetBounds(0, 0, 300, 200);
        Form->SetKeyPreview(true);
        Edit = new TTestEdit(Form, "E");
        Edit->SetBounds(10, 10, 100, 21);
        Plain = new TTestButton(Form, "B");
        Plain->SetBounds(10, 40, 75, 25);
        Ok = new TTestButton(Form, "OK");
        Ok->SetBounds(10, 70, 75, 25);
        Ok->Default = true;
        Ok->Result = mrOk;
        Cancel = new TTestButton(Form, "Cancel");
        Cancel->SetBounds(100, 70, 75, 25);
        Cancel->Cancel = true;
        Cancel->Result = mrCancel;
        for (TWinControl* c : {static_cast<TWinControl*>(Form), static_cast<TWinControl*>(Edit),
                               static_cast<TWinControl*>(Plain), static_cast<TWinControl*>(Ok),
                               static_cast<TWinControl*>(Cancel)}) {
            std::string n = c->Name();
            c->OnKeyDown = [this, n](TObject*, uint16_t& k, TShiftState s) {
                log.push_back(n + " down " + std::to_string(k) + ShiftText(s));
            };
            c->OnKeyUp = [this, n](TObject*, uint16_t& k, TShiftState s) {
                log.push_back(n + " up " + std::to_string(k) + ShiftText(s));
            };
            c->OnKeyPress = [this, n](TObject*, char& k) {
                log.push_back(n + " press " + std::to_string(static_cast<unsigned char>(k)));
            };
            c->OnClick = [this, n](TObject*) { log.push_back(n + " click"); };
            c->OnEnter = [this, n](TObject*) { log.push_back(n + " enter"); };
            c->OnExit = [this, n](TObject*) { log.push_back(n + " exit"); };
        }
        Form->Show();
    }
    ~KeyForm() { Form->Free(); }
    QWidget* W() { return Form->Widget(); }
    std::string FocusName() {
        return Form->ActiveControl() ? Form->ActiveControl()->Name() : "none";
    }
};

TEST_F(Input, KeysReachTheFormFirstThenTheFocusedControl) {
    struct Case {
        const char* What;
        const char* Focus;
        int Key;
        Qt::KeyboardModifiers Mods;
        QString Text;
        Log Expect;
        const char* FocusAfter;
    };
    const Case cases[] = {
        {"Shift+F3 on a button",
         "B",
         Qt::Key_F3,
         Qt::ShiftModifier,
         {},
         {"F down 114[Shift]", "B down 114[Shift]", "F up 114[Shift]", "B up 114[Shift]"},
         "B"},
        {"Left on a button moves the focus",
         "B",
         Qt::Key_Left,
         {},
         {},
         {"B exit", "E enter", "F up 37[]", "E up 37[]"},
         "E"},
        {"Down moves it forward among siblings",
         "B",
         Qt::Key_Down,
         {},
         {},
         {"B exit", "OK enter", "F up 40[]", "OK up 40[]"},
         "OK"},
        {"Left in an edit is a key",
         "E",
         Qt::Key_Left,
         {},
         {},
         {"F down 37[]", "E down 37[]", "F up 37[]", "E up 37[]"},
         "E"},
        {"Enter in an edit clicks Default",
         "E",
         Qt::Key_Return,
         {},
         "\r",
         {"OK click", "F up 13[]", "E up 13[]"},
         "E"},
        {"Enter on a button clicks it",
         "B",
         Qt::Key_Return,
         {},
         "\r",
         {"B click", "F up 13[]", "B up 13[]"},
         "B"},
        {"Escape clicks Cancel",
         "E",
         Qt::Key_Escape,
         {},
         "\x1b",
         {"Cancel click", "F up 27[]", "E up 27[]"},
         "E"},
        {"Tab moves in tab order",
         "B",
         Qt::Key_Tab,
         {},
         "\t",
         {"B exit", "OK enter", "F up 9[]", "OK up 9[]"},
         "OK"},
        {"Shift+Tab moves back",
         "E",
         Qt::Key_Backtab,
         Qt::ShiftModifier,
         {},
         {"E exit", "Cancel enter", "F up 9[Shift]", "Cancel up 9[Shift]"},
         "Cancel"},
        {"Ctrl+Tab is a key",
         "E",
         Qt::Key_Tab,
         Qt::ControlModifier,
         "\t",
         {"F down 9[Ctrl]", "E down 9[Ctrl]", "F press 9", "E press 9", "F up 9[Ctrl]",
          "E up 9[Ctrl]"},
         "E"},
        {"keypad 5",
         "E",
         Qt::Key_5,
         Qt::KeypadModifier,
         "5",
         {"F down 101[]", "E down 101[]", "F press 53", "E press 53", "F up 101[]", "E up 101[]"},
         "E"},
        {"main-row 5",
         "E",
         Qt::Key_5,
         {},
         "5",
         {"F down 53[]", "E down 53[]", "F press 53", "E press 53", "F up 53[]", "E up 53[]"},
         "E"},
        {"Backspace types 8",
         "E",
         Qt::Key_Backspace,
         {},
         "\b",
         {"F down 8[]", "E down 8[]", "F press 8", "E press 8", "F up 8[]", "E up 8[]"},
         "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        KeyForm f;
        TWinControl* focus =
            c.Focus == std::string("B") ? static_cast<TWinControl*>(f.Plain) : f.Edit;
        focus->SetFocus();
        f.log.clear();
        PressKey(f.W(), c.Key, c.Mods, c.Text);
        EXPECT_EQ(f.log, c.Expect);
        EXPECT_EQ(f.FocusName(), c.FocusAfter);
    }
}

TEST_F(Input, AControlWantingAllKeysGetsEnterAndEscape) {
    KeyForm f;
    f.Edit->WantAll = true; // a memo
    f.Edit->SetFocus();
    f.log.clear();
    PressKey(f.W(), Qt::Key_Return, {}, "\r");
    EXPECT_EQ(f.log, (Log{"F down 13[]", "E down 13[]", "F press 13", "E press 13", "F up 13[]",
                          "E up 13[]"}));
}

TEST_F(Input, EnterAndEscapeWithoutTheirButtonsAreKeys) {
    KeyForm f;
    f.Ok->Default = false;
    f.Cancel->Cancel = false;
    f.Form->SetKeyPreview(false);
    f.Edit->SetFocus();
    f.log.clear();
    PressKey(f.W(), Qt::Key_Return, {}, "\r");
    PressKey(f.W(), Qt::Key_Escape, {}, "\x1b");
    EXPECT_EQ(f.log, (Log{"E down 13[]", "E press 13", "E up 13[]", "E down 27[]", "E press 27",
                          "E up 27[]"}));
}

TEST_F(Input, KeyZeroInThePreviewStopsTheControlsHandler) {
    KeyForm f;
    f.Edit->SetFocus();
    f.Form->OnKeyDown = [&](TObject*, uint16_t& k, TShiftState) {
        f.log.push_back("F down " + std::to_string(k));
        k = 0;
    };
    f.Form->OnKeyPress = [&](TObject*, char& k) {
        f.log.push_back("F press " + std::string(1, k));
        if (k == 'a') k = 0;
    };
    f.log.clear();
    PressKey(f.W(), Qt::Key_A, {}, "a");
    PressKey(f.W(), Qt::Key_B, {}, "b");
    EXPECT_EQ(f.log, (Log{"F down 65", "F press a", "F up 65[]", "E up 65[]", "F down 66",
                          "F press b", "E press 98", "F up 66[]", "E up 66[]"}));
    // Without KeyPreview the form hears nothing.
    f.Form->SetKeyPreview(false);
    f.log.clear();
    PressKey(f.W(), Qt::Key_A, {}, "a");
    EXPECT_EQ(f.log, (Log{"E down 65[]", "E press 97", "E up 65[]"}));
}

TEST_F(Input, AFormWithoutAFocusedControlGetsItsKeysOnce) {
    KeyForm f;
    f.Form->FocusControl(nullptr);
    f.log.clear();
    PressKey(f.W(), Qt::Key_F5);
    EXPECT_EQ(f.log, (Log{"F down 116[]", "F up 116[]"}));
}

// The keyboard's way to a control's popup menu: the menu key and Shift+F10
// pop up the menu a right press would, placed at the focused control (not at
// the pointer); other keys, and a key a handler took, open nothing.
TEST_F(Input, TheMenuKeyAndShiftF10PopUpTheFocusedControlsMenuAtIt) {
    KeyForm f;
    auto* menu = new TComponent(nullptr); // stands for a popup menu
    auto* popup = reinterpret_cast<TPopupMenu*>(menu);
    Log opened;
    PopupMenuHook = [&](TPopupMenu* m, TPoint screen, TControl* sender) {
        opened.push_back(std::string(m == popup ? "popup" : "other") + " for " + sender->Name() +
                         " at " + Pos(screen.X, screen.Y));
    };
    f.Form->SetPopupMenu(popup, menu);
    f.Edit->SetFocus();
    // A small control's menu drops from its lower left corner.
    const TPoint below = f.Edit->ClientToScreen(TPoint(0, f.Edit->Height()));
    const std::string atEdit = "popup for F at " + Pos(below.X, below.Y);
    struct Case {
        const char* What;
        int Key;
        Qt::KeyboardModifiers Mods;
        Log Expect;
    };
    const Case cases[] = {
        {"the menu key", Qt::Key_Menu, {}, {atEdit}},
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, {atEdit}},
        {"F10", Qt::Key_F10, {}, {}},
        {"Ctrl+F10", Qt::Key_F10, Qt::ControlModifier, {}},
        {"Ctrl+menu key", Qt::Key_Menu, Qt::ControlModifier, {}},
    };
    for (const Case& c : cases) {
        opened.clear();
        PressKey(f.W(), c.Key, c.Mods);
        EXPECT_EQ(opened, c.Expect) << c.What;
    }
    // A handler that takes the key keeps the menu shut.
    f.Form->OnKeyDown = [](TObject*, uint16_t& k, TShiftState) {
        if (k == VK_APPS) k = 0;
    };
    opened.clear();
    PressKey(f.W(), Qt::Key_Menu);
    EXPECT_EQ(opened, Log{});
    f.Form->OnKeyDown = nullptr;
    // Without a focused control the form's own menu opens a little inside
    // its upper left corner.
    f.Form->FocusControl(nullptr);
    opened.clear();
    PressKey(f.W(), Qt::Key_Menu);
    const TPoint inside = f.Form->ClientToScreen(TPoint(16, 16));
    EXPECT_EQ(opened, Log{"popup for F at " + Pos(inside.X, inside.Y)});
    // No menu anywhere: nothing.
    menu->Free();
    opened.clear();
    PressKey(f.W(), Qt::Key_Menu);
    EXPECT_EQ(opened, Log{});
}

// A form of speed buttons alone: the key-marked button's menu, at that button.
TEST_F(Input, TheMenuKeyOpensTheMenuOfTheKeyMarkedSpeedButton) {
    TForm* form = ShownForm(300, 100);
    auto* marked = NewChild<TSpeedButton>(form, form, "A");
    marked->SetBounds(10, 10, 50, 22);
    marked->SetTabStop(true);
    auto* menu = new TComponent(nullptr);
    marked->SetPopupMenu(reinterpret_cast<TPopupMenu*>(menu), menu);
    Log opened;
    PopupMenuHook = [&](TPopupMenu*, TPoint screen, TControl* sender) {
        opened.push_back(sender->Name() + " at " + Pos(screen.X, screen.Y));
    };
    PressKey(form->Widget(), Qt::Key_Tab);
    ASSERT_EQ(form->KeyMarkedButton(), marked);
    PressKey(form->Widget(), Qt::Key_F10, Qt::ShiftModifier);
    const TPoint below = marked->ClientToScreen(TPoint(0, 22));
    EXPECT_EQ(opened, Log{"A at " + Pos(below.X, below.Y)});
    menu->Free();
    form->Free();
}

TEST_F(Input, AWindowedButtonTakesTheFocusBeforeItsClick) {
    KeyForm f;
    f.Edit->SetFocus();
    f.log.clear();
    ClickAt(f.Form, TPoint(20, 45)); // the plain button
    EXPECT_EQ(f.log, (Log{"E exit", "B enter", "B click"}));
    EXPECT_EQ(f.FocusName(), "B");
}

TEST_F(Input, FocusCanOnlyGoWhereItIsPossible) {
    KeyForm f;
    f.Edit->SetFocus();
    f.Plain->SetEnabled(false);
    f.Plain->SetFocus();
    EXPECT_EQ(f.FocusName(), "E");
    f.Ok->Hide();
    f.Ok->SetFocus();
    EXPECT_EQ(f.FocusName(), "E");
    auto* loose = new TTestEdit(nullptr, "Loose"); // on no form
    loose->SetFocus();
    EXPECT_FALSE(loose->Focused());
    delete loose;
    // Tab skips what cannot have the focus.
    f.log.clear();
    PressKey(f.W(), Qt::Key_Tab, {}, "\t");
    EXPECT_EQ(f.FocusName(), "Cancel");
    // Hiding the focused control takes the focus away.
    f.Cancel->Hide();
    EXPECT_EQ(f.FocusName(), "none");
    EXPECT_EQ(f.log, (Log{"E exit", "Cancel enter", "F up 9[]", "Cancel up 9[]", "Cancel exit"}));
}

TEST_F(Input, AnExitHandlerMovingTheFocusBackWins) {
    KeyForm f;
    f.Edit->SetFocus();
    f.Edit->OnExit = [&](TObject*) {
        f.log.push_back("E exit");
        f.Edit->SetFocus(); // the value is wrong: stay
    };
    f.log.clear();
    f.Plain->SetFocus();
    EXPECT_EQ(f.FocusName(), "E");
    EXPECT_EQ(f.log, (Log{"E exit", "E enter"}));
}

// An edit on Qt's own line edit: the keys the handlers leave reach it.
class TLineEdit : public TWinControl {
public:
    explicit TLineEdit(TWinControl* parent) : TWinControl(parent) {
        SetParent(parent);
        SetTabStop(true);
        SetBounds(10, 10, 120, 22);
    }
    QLineEdit* Line() { return static_cast<QLineEdit*>(Widget()); }
    bool WidgetTakesInput() const override { return true; }

protected:
    QWidget* CreateWidget() override { return new TControlWidget<QLineEdit>(); }
    LRESULT DefaultDialogCode() const override { return DLGC_WANTARROWS; }
};

TEST_F(Input, NativeWidgetsGetTheKeysTheHandlersLeave) {
    TForm* form = ShownForm();
    auto* edit = new TLineEdit(form);
    edit->SetFocus();
    QWidget* w = form->Widget();
    edit->OnKeyPress = [](TObject*, char& k) {
        if (k == 'x') k = 0;   // refused
        if (k == 'a') k = 'A'; // changed
    };
    PressKey(w, Qt::Key_A, {}, "a");
    PressKey(w, Qt::Key_X, {}, "x");
    PressKey(w, Qt::Key_B, {}, "b");
    EXPECT_EQ(edit->Line()->text(), "Ab");
    PressKey(w, Qt::Key_Left); // wanted: it moves the text cursor
    EXPECT_EQ(edit->Line()->cursorPosition(), 1);
    edit->OnKeyDown = [](TObject*, uint16_t& k, TShiftState) {
        if (k == VK_HOME) k = 0;
    };
    PressKey(w, Qt::Key_Home); // taken by the handler: the cursor stays
    EXPECT_EQ(edit->Line()->cursorPosition(), 1);
    PressKey(w, Qt::Key_End);
    EXPECT_EQ(edit->Line()->cursorPosition(), 2);
    // A click on it reaches Qt's widget after the control's handlers.
    int downs = 0;
    edit->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    ClickAt(form, TPoint(12, 15));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(edit->Line()->cursorPosition(), 0);
    form->Free();
}

TEST_F(Input, TabOrderDecidesTheTabSequence) {
    KeyForm f;
    f.Cancel->SetTabOrder(0);
    EXPECT_EQ(f.Cancel->TabOrder(), 0);
    EXPECT_EQ(f.Edit->TabOrder(), 1);
    f.Ok->SetTabStop(false);
    f.Cancel->SetFocus();
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        PressKey(f.W(), Qt::Key_Tab, {}, "\t");
        order.push_back(f.FocusName());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"E", "B", "Cancel", "E"}));
}

// From a radio button the arrows go round the radio buttons of its parent
// (past the other controls there), checking the one they reach; the radio
// buttons of another parent are another group.
TEST_F(Input, ArrowsGoRoundTheRadioButtonsOfTheirParentAndCheckThem) {
    auto* form = ShownForm(300, 200);
    Log log;
    std::vector<TRadioButton*> radios;
    for (int i = 0; i < 3; ++i) {
        auto* r = NewChild<TRadioButton>(form, form, ("R" + std::to_string(i)).c_str());
        r->SetBounds(10, 10 + 20 * i, 100, 17);
        r->OnClick = [&log, i](TObject*) { log.push_back("click " + std::to_string(i)); };
        radios.push_back(r);
        if (i == 0) NewChild<TButton>(form, form, "Between")->SetBounds(120, 10, 75, 25);
    }
    auto* box = NewChild<TGroupBox>(form, form, "Box");
    box->SetBounds(10, 80, 200, 60);
    auto* other = NewChild<TRadioButton>(form, box, "Other");
    other->SetBounds(10, 20, 100, 17);
    other->SetChecked(true);
    radios[0]->SetChecked(true);
    radios[0]->SetFocus();
    log.clear();
    std::vector<std::string> path;
    for (int key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up}) {
        PressKey(form->Widget(), key);
        path.push_back(form->ActiveControl()->Name());
    }
    EXPECT_EQ(path, (std::vector<std::string>{"R1", "R2", "R0", "R2"}));
    EXPECT_TRUE(radios[2]->Checked());
    EXPECT_FALSE(radios[0]->Checked());
    EXPECT_TRUE(other->Checked()) << "another group";
    EXPECT_EQ(log, (Log{"click 1", "click 2", "click 0", "click 2"}));
    // A lone radio button keeps the focus.
    other->SetFocus();
    PressKey(form->Widget(), Qt::Key_Down);
    EXPECT_EQ(form->ActiveControl(), other);
    form->Free();
}

// On a form without a windowed control to focus, Tab, Shift+Tab and the
// arrows move a mark among its speed buttons that have TabStop (visible and
// enabled ones, in rows from the top and from the left), and Space and Enter
// press the marked one as a click does.
TEST_F(Input, TheKeyboardReachesTheSpeedButtonsOfAFormWithoutWindowedControls) {
    auto* form = ShownForm(400, 100);
    Log log;
    auto button = [&](const char* name, int left, int group) {
        auto* b = NewChild<TSpeedButton>(form, form, name);
        b->SetBounds(left, 10, 50, 40);
        b->SetTabStop(true);
        b->SetGroupIndex(group);
        b->SetAllowAllUp(true);
        b->OnClick = [&log, b](TObject*) {
            log.push_back(b->Name() + (b->Down() ? " down" : " click"));
        };
        return b;
    };
    // Made in another order than they stand.
    button("C", 210, 0);
    TSpeedButton* a = button("A", 10, 1);
    TSpeedButton* b = button("B", 110, 0);
    TSpeedButton* off = button("Off", 310, 0);
    off->SetEnabled(false);
    button("NoStop", 160, 0)->SetTabStop(false);
    EXPECT_EQ(form->KeyMarkedButton(), nullptr) << "nothing marked before the first key";
    std::vector<std::string> marks;
    for (auto [key, mods] : std::initializer_list<std::pair<int, Qt::KeyboardModifiers>>{
             {Qt::Key_Tab, {}},
             {Qt::Key_Tab, {}},
             {Qt::Key_Right, {}},
             {Qt::Key_Down, {}},
             {Qt::Key_Backtab, Qt::ShiftModifier},
             {Qt::Key_Left, {}}}) {
        PressKey(form->Widget(), key, mods);
        marks.push_back(form->KeyMarkedButton() ? form->KeyMarkedButton()->Name() : "none");
    }
    EXPECT_EQ(marks, (std::vector<std::string>{"A", "B", "C", "A", "C", "B"}));
    // The mark: a dotted frame inside the marked button only.
    TBitmap shot;
    PaintTo(form, &shot);
    auto frameDots = [&](TSpeedButton* x) {
        int n = 0;
        for (int i = 3; i < x->Width() - 3; i += 2)
            n += shot.Canvas->Pixels(x->Left() + i, x->Top() + 3) == ColorToRGB(clBtnText);
        return n;
    };
    EXPECT_GT(frameDots(b), 10);
    EXPECT_EQ(frameDots(a), 0);
    log.clear();
    PressKey(form->Widget(), Qt::Key_Space, {}, " ");
    PressKey(form->Widget(), Qt::Key_Left);
    PressKey(form->Widget(), Qt::Key_Return, {}, "\r");
    PressKey(form->Widget(), Qt::Key_Space, {}, " ");
    EXPECT_EQ(log, (Log{"B click", "A down", "A click"}));
    EXPECT_FALSE(a->Down());
    // A freed button leaves no mark behind.
    a->Free();
    EXPECT_EQ(form->KeyMarkedButton(), nullptr);
    // With a windowed control to focus, Tab goes to it instead.
    auto* edit = NewChild<TEdit>(form, form, "Edit");
    edit->SetBounds(10, 60, 100, 21);
    edit->SetTabStop(true);
    PressKey(form->Widget(), Qt::Key_Tab, {}, "\t");
    EXPECT_EQ(form->ActiveControl(), edit);
    EXPECT_EQ(form->KeyMarkedButton(), nullptr);
    form->Free();
}

// A form that gives its key order: Tab goes round windowed controls and
// speed buttons together (a radio-like group of buttons one stop, entered at
// its down button; hidden and disabled ones passed), the arrows choose in
// the group and move among the other buttons, Space and Enter press the
// marked one, and a control taking the focus ends the mark.
TEST_F(Input, AKeyOrderMixesWindowedControlsAndSpeedButtons) {
    TForm* form = ShownForm(400, 150);
    Log log;
    auto button = [&](const char* name, int left, int top, int group) {
        auto* b = NewChild<TSpeedButton>(form, form, name);
        b->SetBounds(left, top, 40, 30);
        b->SetGroupIndex(group);
        b->OnClick = [&log, b](TObject*) {
            log.push_back(b->Name() + (b->Down() ? " down" : " click"));
        };
        return b;
    };
    TSpeedButton* g1 = button("G1", 10, 10, 1);
    TSpeedButton* g2 = button("G2", 60, 10, 1);
    TSpeedButton* g3 = button("G3", 110, 10, 1);
    g2->SetDown(true);
    auto* bar = NewChild<TScrollBar>(form, form, "Bar");
    bar->SetBounds(10, 50, 150, 17);
    TSpeedButton* p1 = button("P1", 10, 80, 0);
    TSpeedButton* hidden = button("Hidden", 60, 80, 0);
    hidden->SetVisible(false);
    TSpeedButton* off = button("Off", 110, 80, 0);
    off->SetEnabled(false);
    TSpeedButton* p2 = button("P2", 160, 80, 0);
    auto* edit = NewChild<TEdit>(form, form, "Edit");
    edit->SetBounds(220, 80, 100, 21);
    form->SetKeyOrder({g1, g2, g3, bar, p1, hidden, off, p2, edit});
    auto where = [form] {
        if (form->KeyMarkedButton()) return form->KeyMarkedButton()->Name();
        return form->ActiveControl() ? form->ActiveControl()->Name() : std::string("none");
    };
    std::vector<std::string> stops;
    for (int i = 0; i < 6; ++i) {
        PressKey(form->Widget(), Qt::Key_Tab, {}, "\t");
        stops.push_back(where());
        EXPECT_TRUE(!form->KeyMarkedButton() || !form->ActiveControl()) << stops.back();
    }
    PressKey(form->Widget(), Qt::Key_Backtab, Qt::ShiftModifier);
    stops.push_back(where());
    EXPECT_EQ(stops, (std::vector<std::string>{"G2", "Bar", "P1", "P2", "Edit", "G2", "Edit"}));
    // In the group the arrows choose, round its ends; the rest stays.
    PressKey(form->Widget(), Qt::Key_Tab, {}, "\t");
    log.clear();
    PressKey(form->Widget(), Qt::Key_Right);
    PressKey(form->Widget(), Qt::Key_Right);
    PressKey(form->Widget(), Qt::Key_Left);
    EXPECT_EQ(log, (Log{"G3 down", "G1 down", "G3 down"}));
    EXPECT_TRUE(g3->Down());
    EXPECT_EQ(form->KeyMarkedButton(), g3);
    // Tab leaves the group from where the choice is, and comes back to it.
    PressKey(form->Widget(), Qt::Key_Tab, {}, "\t");
    EXPECT_EQ(where(), "Bar");
    PressKey(form->Widget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(where(), "G3");
    // Among the other buttons the arrows move the mark only; Space and
    // Enter press the marked one.
    form->SetKeyMarkedButton(p1);
    log.clear();
    PressKey(form->Widget(), Qt::Key_Right);
    EXPECT_EQ(form->KeyMarkedButton(), p2);
    PressKey(form->Widget(), Qt::Key_Space, {}, " ");
    PressKey(form->Widget(), Qt::Key_Return, {}, "\r");
    EXPECT_EQ(log, (Log{"P2 click", "P2 click"}));
    // A windowed control taking the focus (as by a click) ends the mark,
    // and the focus shows on the scroll bar once the keyboard is in use.
    bar->SetFocus();
    EXPECT_EQ(form->KeyMarkedButton(), nullptr);
    EXPECT_TRUE(bar->FocusShown());
    const QImage focused = bar->WidgetIfMade()->grab().toImage();
    edit->SetFocus();
    EXPECT_FALSE(bar->FocusShown());
    EXPECT_NE(bar->WidgetIfMade()->grab().toImage(), focused) << "the focus frame goes";
    form->Free();
}

// On a form with windowed controls Tab passes its speed buttons with TabStop
// in their places by position (the focus with the form while one is
// marked), Enter presses the marked one, Alt and a speed button's letter
// press it, and a control taking the focus takes the mark away.
TEST_F(Input, TabPassesSpeedButtonsInTheirPlacesAmongTheControls) {
    auto* form = ShownForm(400, 200);
    Log log;
    auto* table = new TTestEdit(form, "Table");
    table->SetBounds(10, 10, 200, 100);
    auto* ok = new TTestEdit(form, "OK");
    ok->SetBounds(300, 150, 75, 25);
    auto* print = NewChild<TSpeedButton>(form, form, "Print");
    print->SetBounds(210, 150, 75, 25);
    print->SetTabStop(true);
    print->SetCaption("&Print");
    print->OnClick = [&log](TObject*) { log.push_back("Print click"); };
    table->SetFocus();
    auto stop = [form] {
        if (TWinControl* a = form->ActiveControl()) return a->Name();
        return form->KeyMarkedButton() ? "mark " + form->KeyMarkedButton()->Name() : "none";
    };
    std::vector<std::string> stops;
    for (auto [key, mods] : std::initializer_list<std::pair<int, Qt::KeyboardModifiers>>{
             {Qt::Key_Tab, {}},
             {Qt::Key_Tab, {}},
             {Qt::Key_Tab, {}},
             {Qt::Key_Backtab, Qt::ShiftModifier},
             {Qt::Key_Backtab, Qt::ShiftModifier}}) {
        PressKey(form->Widget(), key, mods, key == Qt::Key_Tab ? "\t" : "");
        stops.push_back(stop());
    }
    EXPECT_EQ(stops, (std::vector<std::string>{"mark Print", "OK", "Table", "OK", "mark Print"}));
    PressKey(form->Widget(), Qt::Key_Return, {}, "\r");
    ok->SetFocus();
    EXPECT_EQ(form->KeyMarkedButton(), nullptr);
    PressKey(form->Widget(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(log, (Log{"Print click", "Print click"}));
    EXPECT_EQ(form->ActiveControl(), ok);
    form->Free();
}

// A window shows the focus of its controls from the first key typed in it,
// and at once when it becomes active while the keyboard is in use; a mouse
// press ends that use.
TEST_F(Input, TheFocusShowsOnceTheKeyboardIsUsed) {
    KeyForm f;
    f.Edit->SetFocus();
    ClickAt(f.Form, TPoint(20, 45));
    EXPECT_FALSE(f.W()->testAttribute(Qt::WA_KeyboardFocusChange));
    PressKey(f.W(), Qt::Key_Tab, {}, "\t");
    EXPECT_TRUE(f.W()->testAttribute(Qt::WA_KeyboardFocusChange));
    // A dialog opened by a key shows its focus at once.
    auto* dialog = ShownForm();
    NewChild<TButton>(dialog, dialog, "Ok")->SetBounds(10, 10, 75, 25);
    dialog->SetActive(true);
    EXPECT_TRUE(dialog->Widget()->testAttribute(Qt::WA_KeyboardFocusChange));
    dialog->Free();
    // One opened after a click does not.
    ClickAt(f.Form, TPoint(20, 45));
    auto* clicked = ShownForm();
    NewChild<TButton>(clicked, clicked, "Ok")->SetBounds(10, 10, 75, 25);
    clicked->SetActive(true);
    EXPECT_FALSE(clicked->Widget()->testAttribute(Qt::WA_KeyboardFocusChange));
    clicked->Free();
}

} // namespace
