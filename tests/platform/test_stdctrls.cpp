// Standard controls: events fired by code and by the user, the widgets
// following the controls, labels and their captions.
#include "support_controls.h"
#include "support_core.h"

#include "platform/fonts.h"
#include "platform/forms.h"
#include "platform/recordingcanvas.h"
#include "platform/stdctrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;

namespace {

// Gives each test a form that is not shown yet. Controls work without a widget at first; tests
// that need the Qt side call Form->Show() and then fetch it with WidgetIfMade(), whose
// dynamic_cast gives null if the widget is absent or of another type.
class StdCtrls : public test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Form = Create<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override {
        // The controls were created with Form as their owner, so the tests free the form and not
        // each control. It goes before the base fixture is torn down.
        Form->Free();
        CoreFixture::TearDown();
    }
    // The constructor argument makes Form the owner, while SetParent puts the control on it. Tests
    // that need another parent, such as a group box, create the control by hand.
    template <class T> T* Make() {
        auto* c = new T(Form);
        c->SetParent(Form);
        return c;
    }
    TForm* Form = nullptr;
};

// ------------------------------------------------------------- code changes

TEST_F(StdCtrls, CheckBoxFiresOneClickPerChangeOfState) {
    auto* box = Make<TCheckBox>();
    int clicks = 0;
    box->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, box);
        ++clicks;
    };
    box->SetChecked(true);
    // Setting the state it already has fires nothing, so the count stays at 1.
    box->SetChecked(true);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(box->Checked());
    // Checked to grayed is a change of state and fires, although Checked() reports a grayed box as
    // not checked.
    box->SetState(cbGrayed);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(box->Checked());
    // Checked() is false before and after, but the state goes from grayed to unchecked, so this
    // counts as the third click.
    box->SetChecked(false);
    EXPECT_EQ(clicks, 3);
}

TEST_F(StdCtrls, RadioButtonUnchecksItsSiblingsOnlyAndClicksOnlyWhenChecked) {
    auto* a = Make<TRadioButton>();
    auto* b = Make<TRadioButton>();
    auto* panel = Make<TGroupBox>();
    auto* other = new TRadioButton(Form);
    other->SetParent(panel); // another parent: another group
    std::vector<std::string> log;
    a->OnClick = [&](TObject*) { log.push_back("a"); };
    b->OnClick = [&](TObject*) { log.push_back("b"); };
    other->OnClick = [&](TObject*) { log.push_back("other"); };

    a->SetChecked(true);
    other->SetChecked(true);
    // Unchecks a, its sibling on the form, without a click for a, and leaves the button in the
    // group box alone.
    b->SetChecked(true);
    b->SetChecked(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "other", "b"}));
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(other->Checked());
    b->SetChecked(false); // unchecking fires nothing
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(StdCtrls, EditTextFiresOnChangeOnlyWhenItChanges) {
    auto* edit = Make<TEdit>();
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetText("abc");
    edit->SetText("abc");
    EXPECT_EQ(changes, 1);
    // Clearing counts as a change because there was text to remove.
    edit->Clear();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(StdCtrls, ScrollBarPositionIsClampedAndChangesFireOnlyOnAMove) {
    auto* bar = Make<TScrollBar>();
    int changes = 0;
    bar->OnChange = [&](TObject*) { ++changes; };
    // The upper end is 100 by default, so 200 is stored as 100.
    bar->SetPosition(200);
    EXPECT_EQ(bar->Position(), 100);
    EXPECT_EQ(changes, 1);
    // Compared after clamping: 200 becomes 100, which is the position already held, so nothing
    // fires.
    bar->SetPosition(200);
    EXPECT_EQ(changes, 1);
    // The arguments are position, minimum and maximum. 50 lies below the new minimum, so the
    // position goes from 100 to 60 with a single change.
    bar->SetParams(50, 60, 80); // the range moves past the position
    EXPECT_EQ(bar->Position(), 60);
    EXPECT_EQ(changes, 2);
    // Raising the minimum above the position pushes the position along, and that fires as well.
    bar->SetMin(70);
    EXPECT_EQ(bar->Position(), 70);
    EXPECT_EQ(changes, 3);
    // A maximum of 10 would lie below the minimum of 70. The call throws before anything is
    // changed, so the old maximum stays and no event fires.
    EXPECT_THROW(bar->SetMax(10), EInvalidOperation);
    EXPECT_EQ(bar->Max(), 80);
    EXPECT_EQ(changes, 3);
}

TEST_F(StdCtrls, ScrollBarScrollGoesThroughOnScrollThenPosition) {
    auto* bar = Make<TScrollBar>();
    bar->SetSmallChange(5);
    std::vector<std::string> log;
    // The handler gets the proposed position by reference and runs before it is stored, so what it
    // leaves in pos is what the bar takes.
    bar->OnScroll = [&](TObject*, TScrollCode code, int& pos) {
        log.push_back("scroll " + std::to_string(code) + " " + std::to_string(pos));
        if (code == scTrack) pos = 42; // the handler decides
    };
    bar->OnChange = [&](TObject*) { log.push_back("change " + std::to_string(bar->Position())); };
    bar->Scroll(scLineDown, 5);
    bar->Scroll(scTrack, 90);
    // The bar already stands at 42, so the scroll event is logged but no change follows.
    bar->Scroll(scEndScroll, 42);
    EXPECT_EQ(log, (std::vector<std::string>{"scroll 1 5", "change 5", "scroll 5 90", "change 42",
                                             "scroll 8 42"}));

    Form->Show();
    auto* sb = dynamic_cast<QScrollBar*>(bar->WidgetIfMade());
    ASSERT_NE(sb, nullptr);
    // The widget made by Show takes over the position set while there was none.
    EXPECT_EQ(sb->value(), 42);
    log.clear();
    // Acts as a click on the arrow would: the small change of 5 is added to 42, and the result
    // passes through OnScroll and OnChange like a scroll by code.
    sb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(log, (std::vector<std::string>{"scroll 1 47", "change 47"}));
    EXPECT_EQ(sb->value(), 47);
    bar->SetKind(sbVertical);
    EXPECT_EQ(sb->orientation(), Qt::Vertical);
    // Turned upright, the bar is 16 pixels wide.
    EXPECT_EQ(bar->Width(), 16);
}

TEST_F(StdCtrls, ComboBoxIndexAndTextRules) {
    auto* combo = Make<TComboBox>();
    // Both handlers raise the same counter, so the zero at the end rules out either event.
    int events = 0;
    combo->OnChange = [&](TObject*) { ++events; };
    combo->OnClick = [&](TObject*) { ++events; };
    for (const char* s : {"alpha", "beta", "gamma"})
        combo->Items()->Add(s);
    // In this style the text can only be that of an item; any other text leaves nothing chosen.
    combo->SetStyle(csDropDownList);

    struct Case {
        const char* Step;
        int Index; // SetItemIndex when Text is null
        const char* Text;
        int WantIndex;
        const char* WantText;
    } cases[] = {
        {"index", 1, nullptr, 1, "beta"},
        {"index past the end", 3, nullptr, -1, ""},
        {"index below -1", -7, nullptr, -1, ""},
        {"text of an item, other case", 0, "GAMMA", 2, "gamma"},
        {"text of no item", 0, "x", -1, ""},
    };
    // The cases run on one combo box, each from the state the last one left. Index 1 comes first
    // so that the index past the end has a choice to clear, and "GAMMA" chooses item 2 before the
    // text of no item clears it.
    for (const Case& c : cases) {
        if (c.Text)
            combo->SetText(c.Text);
        else
            combo->SetItemIndex(c.Index);
        EXPECT_EQ(combo->ItemIndex(), c.WantIndex) << c.Step;
        EXPECT_EQ(combo->Text(), c.WantText) << c.Step;
    }
    // This style accepts free text: "x" stays although no item has it. Text that matches an item
    // still chooses that item, whatever its case, so "Beta" gives index 1.
    combo->SetStyle(csDropDown);
    combo->SetText("x");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "x");
    combo->SetText("Beta");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(events, 0); // code fires nothing
}

TEST_F(StdCtrls, ComboBoxIndexFollowsItemChanges) {
    auto* combo = Make<TComboBox>();
    combo->SetStyle(csDropDownList);
    for (const char* s : {"a", "b", "c"})
        combo->Items()->Add(s);
    Form->Show();
    auto* cb = dynamic_cast<QComboBox*>(combo->WidgetIfMade());
    ASSERT_NE(cb, nullptr);
    combo->SetItemIndex(1);
    EXPECT_EQ(cb->currentIndex(), 1);
    // The choice follows the item, not the number: "b" moves from 1 to 2, and deleting the new
    // first item brings it back to 1.
    combo->Items()->Insert(0, "z");
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(cb->currentText(), "b");
    combo->Items()->Delete(0);
    EXPECT_EQ(combo->ItemIndex(), 1);
    // Replacing the text of the chosen item keeps it chosen and renews the text shown.
    combo->Items()->Put(1, "bb");
    EXPECT_EQ(combo->Text(), "bb");
    EXPECT_EQ(cb->currentText(), "bb");
    // Deleting the chosen item leaves nothing chosen instead of moving on to a neighbour.
    combo->Items()->Delete(1);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    EXPECT_EQ(cb->currentIndex(), -1);
    EXPECT_EQ(cb->count(), 2);
    // Sorting ignores case: "B" goes between "a" and "c", where a comparison by bytes would put it
    // first.
    combo->SetSorted(true);
    combo->Items()->Add("B");
    EXPECT_EQ(combo->Items()->Text(), "a\r\nB\r\nc\r\n");
    combo->Clear();
    EXPECT_EQ(cb->count(), 0);
}

TEST_F(StdCtrls, ComboBoxChoiceOfTheUserFiresClickThenChange) {
    auto* combo = Make<TComboBox>();
    combo->Items()->Add("one");
    combo->Items()->Add("two");
    std::vector<std::string> log;
    combo->OnClick = [&](TObject*) { log.push_back("click " + combo->Text()); };
    combo->OnChange = [&](TObject*) { log.push_back("change " + combo->Text()); };
    Form->Show();
    auto* cb = dynamic_cast<QComboBox*>(combo->WidgetIfMade());
    ASSERT_NE(cb, nullptr);
    // Moving the index is not enough to look like a user's choice; Qt announces that with
    // activated, so the test emits it by hand.
    cb->setCurrentIndex(1);
    Q_EMIT cb->activated(1);
    EXPECT_EQ(combo->ItemIndex(), 1);
    ASSERT_NE(cb->lineEdit(), nullptr);
    // Qt sends textEdited for typing only, not for text set by code. Typing fires OnChange without
    // OnClick, and "On" is not the text of an item, so the index drops to -1.
    Q_EMIT cb->lineEdit()->textEdited("On");
    EXPECT_EQ(log, (std::vector<std::string>{"click two", "change two", "change On"}));
    EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(StdCtrls, ComboBoxMaxLengthLimitsTypingOnly) {
    auto* combo = Make<TComboBox>();
    combo->Items()->Add("Kilogram");
    combo->SetMaxLength(5);
    Form->Show();
    auto* cb = dynamic_cast<QComboBox*>(combo->WidgetIfMade());
    ASSERT_NE(cb, nullptr);
    ASSERT_NE(cb->lineEdit(), nullptr);
    // The item has eight characters and the limit is five; choosing it must not cut it.
    combo->SetItemIndex(0);
    EXPECT_EQ(cb->lineEdit()->text(), "Kilogram") << "a chosen item shows whole";
    // Empties the field so that the typed characters are counted from zero. The keys are sent to
    // the form's widget, so the combo box needs the focus to receive them.
    combo->SetText("");
    combo->SetFocus();
    ASSERT_TRUE(combo->Focused());
    auto type = [&](const std::string& keys) {
        // Turns a letter into its key code by its distance from 'a', so it works for small letters
        // only.
        for (char c : keys)
            kardeno::test::PressKey(Form->Widget(), Qt::Key_A + (c - 'a'), {}, QString(QChar(c)));
    };
    // Seven keys against a limit of five: "f" and "g" are dropped.
    type("abcdefg");
    EXPECT_EQ(cb->lineEdit()->text(), "abcde");
    EXPECT_EQ(combo->Text(), "abcde");
    // Zero means no limit, so the same two letters now go in.
    combo->SetMaxLength(0);
    type("fg");
    EXPECT_EQ(combo->Text(), "abcdefg");
}

// ---------------------------------------------------------- user and widget

TEST_F(StdCtrls, WidgetsFollowCodeAndUserClicksComeBack) {
    auto* box = Make<TCheckBox>();
    auto* r1 = Make<TRadioButton>();
    auto* r2 = Make<TRadioButton>();
    // Checked before the widget exists, so the widget has to pick up the state when it is made.
    box->SetChecked(true);
    Form->Show();
    auto* qbox = dynamic_cast<QCheckBox*>(box->WidgetIfMade());
    auto* q1 = dynamic_cast<QRadioButton*>(r1->WidgetIfMade());
    auto* q2 = dynamic_cast<QRadioButton*>(r2->WidgetIfMade());
    ASSERT_TRUE(qbox && q1 && q2);
    EXPECT_TRUE(qbox->isChecked());

    int boxClicks = 0, r1Clicks = 0;
    box->OnClick = [&](TObject*) { ++boxClicks; };
    r1->OnClick = [&](TObject*) { ++r1Clicks; };
    qbox->click();
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(boxClicks, 1);
    box->SetAllowGrayed(true);
    qbox->click(); // unchecked → grayed
    EXPECT_EQ(box->State(), cbGrayed);

    // Done by code, so that the user's click on the other button has something to uncheck in both
    // the control and its widget.
    r2->SetChecked(true);
    q1->click();
    EXPECT_TRUE(r1->Checked());
    EXPECT_FALSE(r2->Checked());
    EXPECT_FALSE(q2->isChecked());
    q1->click(); // a click on the checked button keeps it checked
    EXPECT_TRUE(q1->isChecked());
    EXPECT_TRUE(r1->Checked());
    // r1 was clicked twice, but only the click that checked it fires.
    EXPECT_EQ(r1Clicks, 1);
}

TEST_F(StdCtrls, EditSelectionWithAndWithoutWidget) {
    // The first pass runs without a widget and the second with one. Both have to give the same
    // answers, so code may use the selection before the form is shown.
    for (bool shown : {false, true}) {
        auto* edit = Make<TEdit>();
        if (shown) Form->Show();
        int changes = 0;
        edit->OnChange = [&](TObject*) { ++changes; };
        edit->SetText("hello world");
        edit->SetSelStart(6);
        // Cut at the end of the text: 11 characters less the start at 6 leave 5.
        edit->SetSelLength(99);
        EXPECT_EQ(edit->SelLength(), 5) << shown;
        EXPECT_EQ(edit->SelText(), "world") << shown;
        // Replaces the selected "world" and leaves the caret behind the new text, at 6 + 5 = 11,
        // with nothing selected.
        edit->SetSelText("there");
        EXPECT_EQ(edit->Text(), "hello there") << shown;
        EXPECT_EQ(edit->SelStart(), 11) << shown;
        EXPECT_EQ(edit->SelLength(), 0) << shown;
        edit->SelectAll();
        EXPECT_EQ(edit->SelText(), "hello there") << shown;
        // One change for SetText and one for SetSelText; moving the selection fires nothing.
        EXPECT_EQ(changes, 2) << shown;
        if (shown) {
            auto* e = dynamic_cast<QLineEdit*>(edit->WidgetIfMade());
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->text(), "hello there");
            // A selection made in the widget has to be visible through the control.
            e->setSelection(0, 5);
            EXPECT_EQ(edit->SelText(), "hello");
            // The signal is emitted without altering the widget's own text, so the control has to
            // take the new text from the signal.
            Q_EMIT e->textEdited("typed");
            EXPECT_EQ(edit->Text(), "typed");
            EXPECT_EQ(changes, 3);
            EXPECT_TRUE(edit->Modified());
        }
        // Removes this pass's edit so that the next pass starts with a new one on the form.
        edit->Free();
    }
}

TEST_F(StdCtrls, EditAnswersTheDialogCodeForArrows) {
    struct Case {
        TWinControl* Control;
        LRESULT Wanted;
    } cases[] = {
        {Make<TEdit>(), DLGC_WANTARROWS},
        {Make<TMemo>(), DLGC_WANTARROWS | DLGC_WANTALLKEYS},
        {Make<TComboBox>(), DLGC_WANTARROWS},
        {Make<TListBox>(), DLGC_WANTARROWS},
        {Make<TScrollBar>(), DLGC_WANTARROWS},
        {Make<TButton>(), 0},
        {Make<TCheckBox>(), 0},
    };
    // Only the two masked bits are compared, so a control may answer with further flags without
    // failing here. Buttons and check boxes ask for neither, which leaves the arrow keys to the
    // form.
    for (const Case& c : cases)
        EXPECT_EQ(c.Control->Perform(WM_GETDLGCODE) & (DLGC_WANTARROWS | DLGC_WANTALLKEYS),
                  c.Wanted)
            << c.Control->ClassName();
}

// --------------------------------------------------------------------- memo

TEST_F(StdCtrls, MemoLinesAndTextStayInStepWithTheWidget) {
    auto* memo = Make<TMemo>();
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    Form->Show();
    auto* e = dynamic_cast<QPlainTextEdit*>(memo->WidgetIfMade());
    ASSERT_NE(e, nullptr);
    // The widget separates lines with a line feed and the control with CR LF, so the widget's text
    // is converted before the two are compared.
    auto widgetText = [&] {
        std::string s = e->toPlainText().toStdString(), out;
        for (char c : s)
            out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    TStrings* lines = memo->Lines();
    // The steps work on one memo, each on the text the last one left, so their order matters.
    // Inserting "x\ny" shows that a line feed inside an added string makes two lines.
    struct Step {
        const char* What;
        std::function<void()> Do;
        // The break at the end is part of the check. Added to text that ends in a break, a line
        // gets its own break: "a\r\n". Added to "p\r\nq", which has none, "r" gets a break before
        // it and none after: "p\r\nq\r\nr".
        const char* Text;
    } steps[] = {
        {"add", [&] { lines->Add("a"); }, "a\r\n"},
        {"add empty", [&] { lines->Add(""); }, "a\r\n\r\n"},
        {"insert first", [&] { lines->Insert(0, "x\ny"); }, "x\r\ny\r\na\r\n\r\n"},
        {"put", [&] { lines->Put(1, "Y"); }, "x\r\nY\r\na\r\n\r\n"},
        {"delete last", [&] { lines->Delete(3); }, "x\r\nY\r\na\r\n"},
        {"delete middle", [&] { lines->Delete(1); }, "x\r\na\r\n"},
        {"set text", [&] { memo->SetText("p\r\nq"); }, "p\r\nq"},
        {"append without break", [&] { lines->Add("r"); }, "p\r\nq\r\nr"},
        {"append with break", [&] { lines->Add("s\r\n"); }, "p\r\nq\r\nr\r\ns\r\n"},
        {"delete last without break", [&] { memo->SetText("p\r\nq"), lines->Delete(1); }, "p\r\n"},
        {"clear", [&] { lines->Clear(); }, ""},
    };
    for (const Step& s : steps) {
        s.Do();
        EXPECT_EQ(memo->Text(), s.Text) << s.What;
        EXPECT_EQ(widgetText(), s.Text) << s.What;
    }
    // There are eleven steps, and the one that sets the text and then deletes a line fires twice.
    EXPECT_EQ(changes, 12);
    memo->SetText("one\r\ntwo\r\n");
    // A break at the end does not start another line that counts, so this is 2 and not 3.
    EXPECT_EQ(lines->Count(), 2);
    // The end lies behind the last break, so the typed text becomes a third line. The SetText
    // above was change 13 and the typing is change 14.
    e->moveCursor(QTextCursor::End);
    e->insertPlainText("three"); // the user types
    EXPECT_EQ(lines->Count(), 3);
    EXPECT_EQ(lines->Get(2), "three");
    EXPECT_EQ(changes, 14);
    EXPECT_THROW(lines->Get(3), EListError);
}

// ---------------------------------------------------------------- list box

TEST_F(StdCtrls, ListBoxSelection) {
    auto* list = Make<TListBox>();
    for (const char* s : {"a", "b", "c", "d"})
        list->Items()->Add(s);
    // An index past the last item chooses nothing; it is not clamped to the last one.
    list->SetItemIndex(9);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetItemIndex(2);
    EXPECT_TRUE(list->Selected(2));
    // With single selection this moves the choice from item 2 to item 1 instead of adding to it.
    list->SetSelected(1, true);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_FALSE(list->Selected(2));
    // The count has a meaning only with multiple selection; otherwise it is -1.
    EXPECT_EQ(list->SelCount(), -1);
    // The chosen "b" moves up from 1 to 0 and stays chosen.
    list->Items()->Delete(0);
    EXPECT_EQ(list->ItemIndex(), 0);
    // Three items are left, so 2 is the last valid index.
    EXPECT_THROW(list->Selected(3), EListError);

    // The item chosen before the switch stays selected, which is why adding item 2 gives a count
    // of 2.
    list->SetMultiSelect(true);
    list->SetSelected(2, true);
    EXPECT_EQ(list->SelCount(), 2);
    int clicks = 0;
    // Set before the form is shown, to prove that carrying the selection over into the new widget
    // does not fire a click.
    list->OnClick = [&](TObject*) { ++clicks; };
    Form->Show();
    auto* w = dynamic_cast<QListWidget*>(list->WidgetIfMade());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->item(0)->isSelected());
    EXPECT_TRUE(w->item(2)->isSelected());
    EXPECT_EQ(clicks, 0);
    // Back to single selection, so picking row 1 also has to deselect the rows selected before.
    list->SetMultiSelect(false);
    w->setCurrentRow(1); // the user picks b
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_TRUE(list->Selected(1));
    EXPECT_FALSE(list->Selected(0));
}

// ------------------------------------------------------------------ buttons

TEST_F(StdCtrls, ButtonSetsTheModalResultBeforeItsOnClickWhichMayResetIt) {
    auto* ok = Make<TButton>();
    ok->SetModalResult(mrOk);
    // A start value that differs from the expected result, so a handler that does not run cannot
    // pass for one that saw mrOk.
    TModalResult seen = -1;
    ok->OnClick = [&](TObject*) {
        seen = Form->ModalResult();
        Form->SetModalResult(mrNone);
    };
    ok->Click();
    EXPECT_EQ(seen, mrOk);
    EXPECT_EQ(Form->ModalResult(), mrNone);
    // With no handler to reset it, the result the button sets has to remain.
    ok->OnClick = nullptr;
    ok->Click();
    EXPECT_EQ(Form->ModalResult(), mrOk);
}

TEST_F(StdCtrls, AClickedButtonTakesTheFocusBeforeItsOnClick) {
    auto* edit = Make<TEdit>();
    auto* button = Make<TButton>();
    // Placed so that the click at (120, 110) lands inside; the button covers 100 to 174 across and
    // 100 to 124 down.
    button->SetBounds(100, 100, 75, 25);
    std::vector<std::string> log;
    edit->OnExit = [&](TObject*) { log.push_back("edit exit"); };
    button->OnClick = [&](TObject*) {
        log.push_back(button->Focused() ? "click, focused" : "click, not focused");
    };
    Form->Show();
    // The edit needs the focus first, otherwise there would be no exit to log before the click.
    edit->SetFocus();
    test::ClickAt(Form, TPoint(120, 110));
    EXPECT_EQ(log, (std::vector<std::string>{"edit exit", "click, focused"}));
}

TEST_F(StdCtrls, EnterClicksTheDefaultButtonAndEscapeTheCancelButton) {
    auto* edit = Make<TEdit>();
    auto* ok = Make<TButton>();
    auto* cancel = Make<TButton>();
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    std::vector<std::string> log;
    ok->OnClick = [&](TObject*) { log.push_back("ok"); };
    cancel->OnClick = [&](TObject*) { log.push_back("cancel"); };
    Form->Show();
    // The focus is on the edit, so neither button has it and Enter has to find the default one.
    edit->SetFocus();
    test::PressKey(Form->Widget(), Qt::Key_Return);
    EXPECT_EQ(Form->ModalResult(), mrOk);
    test::PressKey(Form->Widget(), Qt::Key_Escape);
    EXPECT_EQ(Form->ModalResult(), mrCancel);
    EXPECT_EQ(log, (std::vector<std::string>{"ok", "cancel"}));
}

// The push button that has the focus is the one Enter clicks, and the only
// one shown as the default; without a push button focused, the Default one
// shows so.
TEST_F(StdCtrls, TheFocusedPushButtonShowsAsTheDefaultOne) {
    auto* edit = Make<TEdit>();
    auto* ok = Make<TButton>();
    auto* other = Make<TButton>();
    ok->SetDefault(true);
    std::vector<std::string> log;
    ok->OnClick = [&](TObject*) { log.push_back("ok"); };
    other->OnClick = [&](TObject*) { log.push_back("other"); };
    Form->Show();
    // isDefault() is what Qt draws from. Widget() is used here and the cast is unchecked, so this
    // takes push buttons only.
    auto shown = [](TButton* b) { return static_cast<QPushButton*>(b->Widget())->isDefault(); };
    edit->SetFocus();
    EXPECT_TRUE(shown(ok));
    EXPECT_FALSE(shown(other));
    other->SetFocus();
    EXPECT_FALSE(shown(ok));
    EXPECT_TRUE(shown(other));
    // Goes to the focused button, although ok is the one marked as the default.
    test::PressKey(Form->Widget(), Qt::Key_Return);
    // Once no push button has the focus, the mark returns to ok.
    edit->SetFocus();
    EXPECT_TRUE(shown(ok));
    EXPECT_FALSE(shown(other));
    EXPECT_EQ(log, (std::vector<std::string>{"other"}));
}

TEST_F(StdCtrls, KeysReachTheEditThroughItsOnKeyPress) {
    auto* edit = Make<TEdit>();
    // The key comes by reference, and the edit inserts what the handler leaves in it. Of "a", "x"
    // and "b", the first becomes "A", the second is dropped and the third passes, which gives
    // "Ab".
    edit->OnKeyPress = [](TObject*, char& key) {
        if (key == 'x') key = 0;   // dropped
        if (key == 'a') key = 'A'; // changed
    };
    Form->Show();
    edit->SetFocus();
    for (auto [key, text] : {std::pair{Qt::Key_A, "a"}, {Qt::Key_X, "x"}, {Qt::Key_B, "b"}})
        test::PressKey(Form->Widget(), key, {}, QString::fromLatin1(text));
    EXPECT_EQ(edit->Text(), "Ab");
}

TEST_F(StdCtrls, ButtonUserClickRunsInsideTheExceptionBoundary) {
    auto* b = Make<TButton>();
    b->SetCaption("&Go");
    Form->Show();
    auto* w = dynamic_cast<QAbstractButton*>(b->WidgetIfMade());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->text(), "&Go");
    // The exception must not escape into Qt, which called the handler. It ends up as one message
    // box, recorded by the fixture's dialog service.
    b->OnClick = [](TObject*) { throw Exception("boom"); };
    w->click();
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_NE(Dialogs.Boxes[0].Text.find("boom"), std::string::npos);
}

// ------------------------------------------------------------------- labels

TEST(Captions, SplitIntoLinesAndRuns) {
    using R = TTextRun;
    // With Accel set, "&&" stands for a plain "&" and a single "&" marks the next character, which
    // gets a run of its own. So "&&A&b" gives "&A" and a marked "b", and a single "&" at the end
    // vanishes. Without Accel the text stays as it is.
    struct Case {
        const char* In;
        bool Accel;
        // One entry for each line, each a list of runs; a blank line between two breaks has none.
        // A marked character is kept whole, so a two-byte UTF-8 letter is one run of two bytes.
        std::vector<TTextLine> Want;
    } cases[] = {
        {"&&A&b", true, {{R{"&A", false}, R{"b", true}}}},
        {"&&A&b", false, {{R{"&&A&b", false}}}},
        {"x&", true, {{R{"x", false}}}},
        {"&&", true, {{R{"&", false}}}},
        {"&\xC3\xA4x", true, {{R{"\xC3\xA4", true}, R{"x", false}}}},
        {"a\nb", true, {{R{"a", false}}, {R{"b", false}}}},
        {"a\r\n\r\nb", true, {{R{"a", false}}, {}, {R{"b", false}}}},
        {"", true, {{}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCaption(c.In, c.Accel), c.Want) << c.In;
    // Joins the runs back into the visible text, without the marks.
    EXPECT_EQ(LineText(SplitCaption("&&A&b", true)[0]), "&Ab");
}

TEST_F(StdCtrls, LabelDrawsTheAcceleratorUnderlined) {
    auto* label = Make<TLabel>();
    // Leaves the background alone, which is why both records show a clear brush.
    label->SetTransparent(true);
    label->Font()->SetName("Arial");
    label->Font()->SetHeight(-11);
    label->SetCaption("&&A&b");
    TRecordingCanvas canvas;
    label->DrawTo(&canvas);
    // Two characters of 6 pixels: "b" starts at 12.
    EXPECT_EQ(canvas.Text(),
              "TextOut(0,0,\"&A\") font=Arial/-11/-/clWindowText brush=clWhite/bsClear\n"
              "TextOut(12,0,\"b\") font=Arial/-11/U/clWindowText "
              "brush=clWhite/bsClear\n");
}

TEST_F(StdCtrls, LabelPaintsTheUnderlineUnderTheAcceleratorOnly) {
    auto* label = Make<TLabel>();
    label->SetCaption("&&A&b");
    label->Font()->SetHeight(-20);
    // Gives a known background, so that any pixel that is not white counts as ink.
    label->SetColor(clWhite);
    Form->Show();
    Form->Repaint();
    // Below the baseline ink appears only under "b".
    int baseline = QFontMetrics(ToQFont(*label->Font())).ascent();
    // Counts the inked pixels below the baseline from column x0 up to but not including x1. The
    // mask drops the alpha byte. The label was not moved, so its own coordinates serve for the
    // form's image.
    auto ink = [&](int x0, int x1) {
        int n = 0;
        const QImage* store = Form->Store();
        for (int y = baseline + 1; y < label->Height(); ++y)
            for (int x = x0; x < x1; ++x)
                if ((store->pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
        return n;
    };
    TCanvas* c = label->Canvas();
    // The canvas has to measure with the label's font, or the split would not match what was
    // painted.
    c->Font->Assign(*label->Font());
    // Measures the visible text, in which "&&" has already become one "&".
    int split = c->TextWidth("&A");
    EXPECT_EQ(ink(0, split), 0);
    EXPECT_GT(ink(split, label->Width()), 0);
}

TEST_F(StdCtrls, LabelSizesItselfToItsText) {
    auto* label = Make<TLabel>();
    TCanvas* c = label->Canvas();
    c->Font->Assign(*label->Font());
    int lineHeight = c->TextHeight("W");
    label->SetCaption("Hello");
    EXPECT_EQ(label->Width(), c->TextWidth("Hello"));
    EXPECT_EQ(label->Height(), lineHeight);
    // The widest line sets the width and the number of lines sets the height.
    label->SetCaption("Hi\nthere");
    EXPECT_EQ(label->Width(), c->TextWidth("there"));
    EXPECT_EQ(label->Height(), 2 * lineHeight);

    label->SetAlignment(taRightJustify);
    // With right alignment the right edge stays put, so a longer caption has to move Left instead.
    int right = label->Left() + label->Width();
    label->SetCaption("a much longer text");
    EXPECT_EQ(label->Left() + label->Width(), right);

    label->SetAlignment(taLeftJustify);
    // The width has to be fixed for wrapping, so automatic sizing goes off before it is set.
    label->SetAutoSize(false);
    // Just wide enough for the first two words, so the caption wraps into "a much", "longer" and
    // "text".
    label->SetWidth(c->TextWidth("a much"));
    label->SetWordWrap(true);
    std::vector<TTextLine> lines = label->ShownLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(LineText(lines[0]), "a much");
    EXPECT_EQ(LineText(lines[2]), "text");
    // With wrapping on, automatic sizing fits the height to the three wrapped lines.
    label->SetAutoSize(true);
    EXPECT_EQ(label->Height(), 3 * lineHeight);
}

TEST_F(StdCtrls, LabelForgetsAFreedFocusControl) {
    auto* label = Make<TLabel>();
    auto* edit = Make<TEdit>();
    label->SetFocusControl(edit);
    // The label keeps a pointer to the edit and has to drop it when the edit goes, or it would
    // point at freed memory.
    edit->Free();
    EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST_F(StdCtrls, GroupBoxShowsWindowlessChildren) {
    auto* group = Make<TGroupBox>();
    group->SetBounds(10, 10, 150, 100);
    group->SetCaption("Options");
    // The form owns the label but the group box is its parent, so its bounds count from the group
    // box and it is painted into the group's image.
    auto* label = new TLabel(Form);
    label->SetParent(group);
    label->SetAutoSize(false);
    label->SetBounds(20, 40, 30, 20);
    label->SetColor(clRed);
    Form->Show();
    group->Repaint();
    ASSERT_NE(group->Store(), nullptr);
    // The pixel (25, 45) lies inside the label, which covers 20 to 49 across and 40 to 59 down.
    // With the alpha byte masked off, QImage gives red as 0xFF0000.
    EXPECT_EQ(group->Store()->pixel(25, 45) & 0xFFFFFF, 0xFF0000u);
}

} // namespace
