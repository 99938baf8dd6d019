// Speed buttons and bitmap buttons.
#include "platform/support_later.h"
#include "support_controls.h"
#include "support_core.h"

#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QStyle>

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

using namespace kardeno;
using kardeno::test::Later;

namespace {

// Tests speed buttons, the glyph cells they draw, bitmap buttons and the focus frame of push
// buttons on a form that is shown before each test. The speed buttons are clicked through their
// parent: the helpers turn button positions into positions in the parent and send press, move and
// release there. Clicks collects the buttons whose OnClick ran, in order, so a test can tell a
// change of state from a click. The bitmap button tests go on to modal results, default and cancel
// keys and closing the form.
class Buttons : public test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Made without an owner, so TearDown has to free it.
        Form = Create<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Form->Show();
    }
    void TearDown() override {
        // The form goes before the base fixture takes down what it set up.
        Form->Free();
        CoreFixture::TearDown();
    }
    // Speed buttons side by side, 25 x 25 each.
    TSpeedButton* Speed(int group, TWinControl* parent = nullptr) {
        parent = parent ? parent : Form;
        auto* b = new TSpeedButton(Form);
        b->SetParent(parent);
        // SetParent has already counted the new button, hence the - 1: the first lands at 0, the
        // second at 30, which leaves a gap of 5.
        b->SetLeft(30 * (parent->ControlCount() - 1));
        b->SetGroupIndex(group);
        b->OnClick = [this, b](TObject*) { Clicks.push_back(b); };
        return b;
    }
    // A press at (5, 5) in the button, a move to (x, y) and the release there,
    // through the form's input.
    static void ClickOn(TSpeedButton* b, int x = 5, int y = 5) {
        TWinControl* parent = b->Parent();
        // The press stays at (5, 5) whatever x and y are, so a caller can release elsewhere than
        // it pressed.
        test::MouseAt(parent, QEvent::MouseButtonPress, TPoint(b->Left() + 5, b->Top() + 5));
        test::MoveTo(parent, TPoint(b->Left() + x, b->Top() + y), Qt::LeftButton);
        test::MouseAt(parent, QEvent::MouseButtonRelease, TPoint(b->Left() + x, b->Top() + y));
    }
    TForm* Form = nullptr;
    // Pointers only; entries for buttons that a test frees must not be followed.
    std::vector<TSpeedButton*> Clicks;
};

TEST_F(Buttons, DownFromCodeFiresNothingAndAClickTogglesWithinTheGroup) {
    auto* a = Speed(1);
    // Without this the second click below would leave the button down, as the only one down in its
    // group.
    a->SetAllowAllUp(true);
    a->SetDown(true);
    EXPECT_TRUE(a->Down());
    EXPECT_TRUE(Clicks.empty());
    a->SetDown(false);

    ClickOn(a); // up → down, one click
    EXPECT_TRUE(a->Down());
    EXPECT_EQ(Clicks, (std::vector<TSpeedButton*>{a}));
    ClickOn(a); // all-up allowed: comes up
    EXPECT_FALSE(a->Down());
    EXPECT_EQ(Clicks.size(), 2u);
}

TEST_F(Buttons, SpeedButtonGroupRules) {
    struct Case {
        const char* What;
        bool AllowAllUp;
        int GroupOfB;
        bool ADownFirst;
        int ClickOn; // 0 = a, 1 = b
        bool WantA, WantB;
    } cases[] = {
        {"a down stays down without all-up", false, 1, true, 0, true, false},
        {"b goes down and raises a", false, 1, true, 1, false, true},
        {"another group leaves a down", false, 2, true, 1, true, true},
        {"group 0 never stays down", false, 0, false, 1, false, false},
        {"all-up lets a come up", true, 1, true, 0, false, false},
    };
    for (const Case& c : cases) {
        auto* panel = new TPanel(Form);
        panel->SetParent(Form);
        panel->SetBounds(0, 100, 200, 40);
        // Positions start again at 0 in the new panel, so a and b lie at 0 and 30 there.
        auto* a = Speed(1, panel);
        auto* b = Speed(c.GroupOfB, panel);
        auto* elsewhere = Speed(1); // same group, other parent
        elsewhere->SetDown(true);
        a->SetAllowAllUp(c.AllowAllUp);
        // The setting was made on a alone; b must report it only when it shares a's group.
        EXPECT_EQ(b->AllowAllUp(), c.GroupOfB == 1 && c.AllowAllUp) << c.What;
        if (c.ADownFirst) a->SetDown(true);
        // Drops what earlier rounds recorded, including pointers to buttons already freed.
        Clicks.clear();
        ClickOn(c.ClickOn == 0 ? a : b);
        EXPECT_EQ(a->Down(), c.WantA) << c.What;
        EXPECT_EQ(b->Down(), c.WantB) << c.What;
        EXPECT_TRUE(elsewhere->Down()) << c.What;
        // OnClick runs once even when the click changes nothing, as when a stays down without
        // all-up.
        EXPECT_EQ(Clicks.size(), 1u) << c.What;
        // The next round needs a form without these controls, since positions follow from the
        // control count and groups from the parent.
        panel->Free();
        elsewhere->Free();
    }
}

TEST_F(Buttons, PressReleasedOutsideOrOnADisabledButtonDoesNothing) {
    auto* b = Speed(1);
    std::vector<std::string> log;
    b->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("down"); };
    b->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("up"); };
    test::MouseAt(Form, QEvent::MouseButtonPress, TPoint(5, 5));
    EXPECT_EQ(b->State(), bsDown);
    // The button is 25 wide, so x = 40 is outside. The press is still held, and the state follows
    // the pointer out and back in.
    test::MoveTo(Form, TPoint(40, 5), Qt::LeftButton);
    EXPECT_EQ(b->State(), bsUp);
    test::MoveTo(Form, TPoint(6, 5), Qt::LeftButton);
    EXPECT_EQ(b->State(), bsDown);
    test::MoveTo(Form, TPoint(40, 5), Qt::LeftButton);
    test::MouseAt(Form, QEvent::MouseButtonRelease, TPoint(40, 5));
    EXPECT_FALSE(b->Down());
    // The release outside still reaches the button that was pressed, but it makes no click.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
    test::ClickAt(Form, TPoint(5, 5), Qt::RightButton);
    EXPECT_FALSE(b->Down());
    b->SetEnabled(false);
    ClickOn(b);
    EXPECT_FALSE(b->Down());
    EXPECT_TRUE(Clicks.empty());
    EXPECT_EQ(b->State(), bsDisabled);
    // Down set while disabled is kept and shows as bsExclusive once the button is enabled.
    b->SetDown(true);
    b->SetEnabled(true);
    EXPECT_EQ(b->State(), bsExclusive);
}

// A two-cell glyph: red up cell, blue disabled cell, olive transparent
// colour in the bottom-left pixel and in one more pixel of the up cell.
void MakeTwoCellGlyph(TBitmap& g) {
    // Two cells of 4 x 4 side by side.
    g.SetSize(8, 4);
    g.Canvas->Brush->Color = clRed;
    g.Canvas->FillRect(Rect(0, 0, 4, 4));
    g.Canvas->Brush->Color = clBlue;
    g.Canvas->FillRect(Rect(4, 0, 8, 4));
    g.Canvas->SetPixels(0, 3, clOlive);
    // A second olive pixel away from the corner shows that the colour is matched throughout the
    // cell.
    g.Canvas->SetPixels(2, 1, clOlive);
}

TEST_F(Buttons, GlyphCellsByStateWithTheBottomLeftColourTransparent) {
    TBitmap g;
    MakeTwoCellGlyph(g);
    QImage up = GlyphCell(g, 2, bsUp);
    ASSERT_EQ(up.size(), QSize(4, 4));
    EXPECT_EQ(qAlpha(up.pixel(0, 3)), 0);
    EXPECT_EQ(qAlpha(up.pixel(2, 1)), 0);
    EXPECT_EQ(up.pixel(1, 1), 0xFFFF0000u);
    // Cell positions start at the cell's own left edge: (1, 1) here is (5, 1) in the whole
    // picture, which is blue.
    EXPECT_EQ(GlyphCell(g, 2, bsDisabled).pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(GlyphCell(g, 2, bsExclusive).pixel(1, 1), 0xFFFF0000u); // no own cell
    // With a count of 1 the whole 8 x 4 picture is the up cell, and the disabled look has to be
    // derived from it.
    QImage embossed = GlyphCell(g, 1, bsDisabled);                    // made from up
    ASSERT_EQ(embossed.size(), QSize(8, 4));
    EXPECT_EQ(embossed.pixel(1, 1), 0xFFA0A0A0u); // dark: shadow
    EXPECT_EQ(qAlpha(embossed.pixel(0, 3)), 0);
    EXPECT_TRUE(GlyphCell(TBitmap(), 1, bsUp).isNull());
}

TEST_F(Buttons, SpeedButtonPaintsItsFaceAndGlyph) {
    auto* b = Speed(1);
    b->SetBounds(10, 10, 24, 24);
    TBitmap g;
    MakeTwoCellGlyph(g);
    b->SetGlyph(&g);
    b->SetNumGlyphs(2);
    Form->Show();
    Form->Repaint();
    const QImage* store = Form->Store();
    // Takes positions within the button, which lies at (10, 10) on the form, and drops the alpha.
    // It reads through the pointer at each call, so it also sees the second repaint.
    auto at = [&](int x, int y) { return store->pixel(10 + x, 10 + y) & 0xFFFFFF; };
    EXPECT_EQ(at(0, 0), 0xFFFFFFu);   // raised: light edge
    EXPECT_EQ(at(23, 23), 0x696969u); // dark edge
    // The 4 x 4 glyph sits centred at (10, 10).
    EXPECT_EQ(at(11, 11), 0xFF0000u);
    // (12, 11) is pixel (2, 1) of the cell, since the glyph starts at (24 - 4) / 2 = 10; it is one
    // of the two olive ones.
    EXPECT_EQ(at(12, 11), 0xF0F0F0u); // transparent pixel: the face shows
    EXPECT_EQ(at(10, 13), 0xF0F0F0u);

    b->SetDown(true);
    Form->Repaint();
    EXPECT_EQ(at(0, 0), 0x696969u);   // sunken
    EXPECT_EQ(at(12, 12), 0xFF0000u); // moved one pixel down and right
    // The down face is dithered with the highlight colour.
    EXPECT_NE(at(3, 3), at(4, 3));
}

TEST_F(Buttons, BitBtnKindSetsCaptionResultAndGlyph) {
    auto* ok = new TBitBtn(Form);
    ok->SetParent(Form);
    ok->SetKind(bkOK);
    EXPECT_EQ(ok->Caption(), "OK");
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_TRUE(ok->Default());
    EXPECT_EQ(ok->Kind(), bkOK);
    EXPECT_FALSE(ok->Glyph()->Empty());
    EXPECT_EQ(ok->NumGlyphs(), 2);
    // The click hands the button's modal result to the form, even though the form is not shown
    // modally.
    ok->Click();
    EXPECT_EQ(Form->ModalResult(), mrOk);
    ok->SetModalResult(mrNone);
    // Changing a property that the kind had set makes the button custom; the glyph does the same
    // below.
    EXPECT_EQ(ok->Kind(), bkCustom);

    auto* cancel = new TBitBtn(Form);
    cancel->SetParent(Form);
    cancel->SetKind(bkCancel);
    EXPECT_TRUE(cancel->Cancel());
    EXPECT_EQ(cancel->ModalResult(), mrCancel);
    TBitmap g;
    MakeTwoCellGlyph(g);
    cancel->SetGlyph(&g);
    EXPECT_EQ(cancel->Kind(), bkCustom);
    Form->Show();
    auto* w = dynamic_cast<QAbstractButton*>(cancel->WidgetIfMade());
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->icon().isNull());
    // The count was not set here, yet the icon must be one cell and not the whole 8 x 4 picture.
    EXPECT_EQ(w->iconSize(), QSize(4, 4));
}

// The focus on a push button shows as a dotted frame inside the face, which
// the default button's frame (shown by the button Enter would press) lacks.
TEST_F(Buttons, AFocusedPushButtonShowsADottedFrameTheDefaultOneLacks) {
    auto* ok = new TButton(Form);
    ok->SetParent(Form);
    ok->SetCaption("OK");
    ok->SetDefault(true);
    auto* other = new TButton(Form);
    other->SetParent(Form);
    other->SetBounds(100, 0, 75, 25);
    other->SetCaption("Other");
    // Somewhere for the focus to go, so that a button can be looked at without it.
    auto* edit = new test::TTestEdit(Form, "edit");
    edit->SetTop(50);
    // Changes between neighbouring pixels along the top of where the frame
    // lies.
    auto dotsOf = [](QWidget* button) {
        const QImage image = button->grab().toImage();
        const QRect frame = FocusFrameRect(button->rect());
        int changes = 0;
        // Stops one short of the right edge because each step also reads x + 1. Alternating dots
        // change at nearly every step, a solid line at none.
        for (int x = frame.left(); x < frame.right(); ++x)
            changes += image.pixel(x, frame.top()) != image.pixel(x + 1, frame.top());
        return std::make_pair(changes, frame.width());
    };
    auto dots = [&dotsOf](TButton* b) { return dotsOf(b->Widget()); };
    // Qt gives keyboard focus only within the active window, so the window is activated and the
    // events are handled before hasFocus is checked.
    Form->Widget()->activateWindow();
    QApplication::processEvents();
    other->SetFocus();
    ASSERT_TRUE(other->Widget()->hasFocus());
    auto [focused, width] = dots(other);
    EXPECT_GT(focused, width * 3 / 4) << "the focus is dotted";
    edit->SetFocus();
    // Makes sure the button really is the default one now; otherwise the missing dots would prove
    // nothing.
    ASSERT_TRUE(static_cast<QPushButton*>(ok->Widget())->isDefault());
    EXPECT_LT(dots(ok).first, 3) << "the default button has no dotted frame";
    EXPECT_LT(dots(other).first, 3) << "the frame goes with the focus";
    // A push button of the window system's dialogs (font, colour, files,
    // messages) shows it alike.
    const std::unique_ptr<QStyle> style(NewProgramStyle());
    // The parent would delete this button only with the form, after the test's style has gone.
    // QWidget::setStyle does not take ownership, so the button is deleted by hand at the end.
    auto* stock = new QPushButton("Stock", Form->Widget());
    stock->setStyle(style.get());
    stock->setGeometry(200, 0, 75, 25);
    stock->show();
    stock->setFocus();
    ASSERT_TRUE(stock->hasFocus());
    std::tie(focused, width) = dotsOf(stock);
    EXPECT_GT(focused, width * 3 / 4) << "a stock button's focus is dotted";
    edit->SetFocus();
    EXPECT_LT(dotsOf(stock).first, 3) << "and goes with the focus";
    delete stock; // before its style
}

TEST_F(Buttons, KindButtonsEndAModalDialog) {
    struct Case {
        const char* What;
        // Runs inside the modal loop. The click at (20, 110) falls on the OK button, which covers
        // 10 to 85 across and 100 to 125 down.
        std::function<void(TForm*)> Act;
        TModalResult Want;
    } cases[] = {
        {"a click on OK", [](TForm* f) { test::ClickAt(f, TPoint(20, 110)); }, mrOk},
        {"Enter", [](TForm* f) { test::PressKey(f->Widget(), Qt::Key_Return); }, mrOk},
        {"Escape", [](TForm* f) { test::PressKey(f->Widget(), Qt::Key_Escape); }, mrCancel},
    };
    for (const Case& c : cases) {
        TForm* dialog = Create<TForm>(nullptr);
        dialog->SetBounds(0, 0, 300, 150);
        auto* edit = new TEdit(dialog);
        edit->SetParent(dialog);
        for (auto [kind, left] : {std::pair{bkOK, 10}, {bkCancel, 100}}) {
            auto* b = new TBitBtn(dialog);
            b->SetParent(dialog);
            b->SetBounds(left, 100, 75, 25);
            b->SetKind(kind);
        }
        // With the focus in the edit, Enter and Escape have to find their buttons through Default
        // and Cancel, not through a focused button.
        dialog->OnShow = [edit](TObject*) { edit->SetFocus(); };
        // Queued beforehand, because ShowModal does not return until the action has ended the
        // dialog.
        Later([&] { c.Act(dialog); });
        EXPECT_EQ(dialog->ShowModal(), c.Want) << c.What;
        dialog->Free();
    }
}

TEST_F(Buttons, CloseKindClosesTheFormInsteadOfClicking) {
    auto* close = new TBitBtn(Form);
    close->SetParent(Form);
    close->SetKind(bkClose);
    EXPECT_EQ(close->Caption(), "&Close");
    int clicks = 0, closes = 0;
    close->OnClick = [&](TObject*) { ++clicks; };
    Form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    Form->Show();
    close->Click();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(clicks, 0);
    // Closing hides the form and does not free it, so TearDown can still do that.
    EXPECT_FALSE(Form->Visible());
}

} // namespace
