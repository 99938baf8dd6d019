// The colour selection dialog: page tables, the blocked-colour rule, the
// miniature screen and the dialog's handling of choices.
#include "dialogs/colsel.h"

#include "dialog_fixture.h"

#include "core/appset.h"
#include "platform/bitmap.h"
#include "platform/keys.h"
#include "platform/recordingcanvas.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <map>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// The lookup is dereferenced without a check, so word must be one of the palette's colour words.
TColor C(std::string_view word) {
    return *ProgramColorOfWord(word);
}

// The palette index of a word, the same index that ColorPanels and the blocked-colour tags use.
int Entry(std::string_view word) {
    return ProgramColorIndex(C(word));
}

TEST(ColorPages, TabOrderAndItemNumbersPerChannelCount) {
    using P = TColorPage;
    // The tabs do not follow the item numbers: Trigger (5) stands before the time base (4), and
    // Background (1) comes fifth. Code that has a tab position must go through this table to get
    // the item.
    EXPECT_EQ(ColorPages(1), (std::vector<P>{{ciCh1, 2},
                                             {ciRef1, 3},
                                             {ciTrigger, 5},
                                             {ciTimeBase, 4},
                                             {ciBackground, 1},
                                             {ciGrid, 6},
                                             {ciCursors, 7}}));
    EXPECT_EQ(ColorPages(2).size(), 10u);
    EXPECT_EQ(ColorPages(4).size(), 14u);
    struct Case {
        TColorItem Item;
        int One, Two, Four;
    };
    // 0 means the item has no page at that channel count. The numbers run without gaps in the
    // order background, channels, references, maths, time base, trigger, grid, cursors. With two
    // channels that is 1 + 2 + 2 + 1 + 4 = 10 items, so Cursors is 10.
    const Case cases[] = {
        {ciBackground, 1, 1, 1}, {ciCh1, 2, 2, 2},      {ciCh2, 0, 3, 3},   {ciCh4, 0, 0, 5},
        {ciRef1, 3, 4, 6},       {ciRef2, 0, 5, 7},     {ciRef4, 0, 0, 9},  {ciMath, 0, 6, 10},
        {ciTimeBase, 4, 7, 11},  {ciTrigger, 5, 8, 12}, {ciGrid, 6, 9, 13}, {ciCursors, 7, 10, 14},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorItemNumber(c.Item, 1), c.One) << int(c.Item);
        EXPECT_EQ(ColorItemNumber(c.Item, 2), c.Two) << int(c.Item);
        EXPECT_EQ(ColorItemNumber(c.Item, 4), c.Four) << int(c.Item);
    }
}

TEST(BlockedColors, BackgroundBlocksOtherPagesAndOtherItemsBlockTheBackgroundPage) {
    TItemColors colors = FactoryItemColors(); // background Black
    colors[ciCh2] = C("Red");                 // shares Red with Ref1 (4) and Ref3 (no page)
    colors[ciGrid] = 0x123456;                // outside the palette
    struct Case {
        TColorItem Page;
        int Channels;
        std::map<std::string_view, int> Tags; // every other entry 0
    };
    // Tags hold the item number of the user of a colour. On a page other than Background only the
    // background's colour is tagged, with 1; two channels may share a colour. The grid, moved
    // outside the palette, tags no entry, not even its factory Silver.
    const Case cases[] = {
        {ciCh1, 2, {{"Black", 1}}},
        {ciCursors, 2, {{"Black", 1}}},
        {ciGrid, 1, {{"Black", 1}}},
        // Ch1 2, Ch2 3 and Ref1 4 on Red: the later number stays; Trigger 8
        // and Cursors 10 share White.
        {ciBackground,
         2,
         {{"Lime", 2}, {"Red", 4}, {"Blue", 5}, {"Fuchsia", 6}, {"Yellow", 7}, {"White", 10}}},
        // One channel: Ch2, Ref2 and Math have no page and mark nothing.
        {ciBackground, 1, {{"Lime", 2}, {"Red", 3}, {"Yellow", 4}, {"White", 7}}},
    };
    for (const Case& c : cases) {
        auto tags = BlockedColorTags(colors, c.Page, c.Channels);
        // All 20 entries are compared, so a tag too many fails just as a missing one does.
        for (int e = 1; e <= 20; ++e) {
            auto it = c.Tags.find(ProgramColors[e].Word);
            EXPECT_EQ(tags[e], it == c.Tags.end() ? 0 : it->second)
                << ProgramColors[e].Word << " page " << int(c.Page) << " channels " << c.Channels;
        }
    }
}

TEST(ColorPreview, PixelsOfTheMiniatureScreen) {
    TBitmap bitmap(161, 161);
    TItemColors colors = FactoryItemColors();
    // The factory colours of cursors and trigger are both White; two different ones let the
    // samples tell which item was drawn where.
    colors[ciCursors] = C("Teal");
    colors[ciTrigger] = C("Olive");
    DrawColorPreview(bitmap.Canvas, 161, 161, colors, 2);
    EXPECT_EQ(bitmap.Canvas->Pixels(0, 0), C("Black"));
    EXPECT_EQ(bitmap.Canvas->Pixels(21, 66), C("Teal"));
    EXPECT_EQ(bitmap.Canvas->Pixels(14, 108), C("Olive"));
    // These two points lie outside the miniature screen and show the button face. That is a system
    // colour, so it has to be turned into RGB before it can equal a pixel.
    EXPECT_EQ(bitmap.Canvas->Pixels(80, 0), ColorToRGB(clBtnFace));
    EXPECT_EQ(bitmap.Canvas->Pixels(80, 39), ColorToRGB(clBtnFace));
}

TEST(ColorPreview, DigitsAreDrawnFromTheSegmentTable) {
    const std::map<char, std::string> lit{{'0', "abcdef"}, {'2', "abdeg"},  {'3', "abcdg"},
                                          {'4', "bcfg"},   {'6', "acdefg"}, {'7', "abc"}};
    for (const auto& [digit, segments] : lit)
        EXPECT_EQ(DigitSegments(digit), segments) << digit;
    // A segment is made of several lines to give it thickness: three for a, four for the decimal
    // point. An unknown letter gives no lines instead of failing.
    EXPECT_EQ(SegmentLines('a').size(), 3u);
    EXPECT_EQ(SegmentLines('.').size(), 4u);
    EXPECT_TRUE(SegmentLines('x').empty());

    // The read-out "0.24" in channel 1's colour starts at (20, 7): its first
    // line is segment a of the 0, the decimal point follows at x + 14.
    TRecordingCanvas canvas(161, 161);
    DrawColorPreview(&canvas, 161, 161, FactoryItemColors(), 1);
    const std::string text = canvas.Text();
    // Segment a runs from x + 1 to x + 12 of its digit: 21 to 32 for the 0 at x = 20.
    EXPECT_NE(text.find("MoveTo(21,7)\nLineTo(32,7) pen=clLime/1/psSolid/pmCopy"),
              std::string::npos);
    EXPECT_NE(text.find("MoveTo(34,26)\nLineTo(38,26)"), std::string::npos);
    // The 4 (x = 55) lights b but not a.
    EXPECT_NE(text.find("MoveTo(67,8)\nLineTo(67,17)"), std::string::npos);
    // By the same offsets, segment a of the 4 would run from 55 + 1 = 56 to 55 + 12 = 67, so this
    // exact stroke must be missing.
    EXPECT_EQ(text.find("MoveTo(56,7)\nLineTo(67,7)"), std::string::npos);
}

// Gives the dialog its texts and a settings object that differs from the factory colours in
// channel 1 only. The dialog itself is made by each test, as the channel count varies.
class ColorDialog : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        PutText(Texts, true, 791, "Colours");
        PutText(Texts, true, 11500, "Colour of ");
        // The # is a place for the number: "Channel #" becomes "Channel 1", and "Ch#" becomes the
        // tab "Ch1".
        PutText(Texts, true, 11611, "Channel #");
        PutText(Texts, true, 11833, "Reference #");
        PutText(Texts, true, 12166, "Background");
        PutText(Texts, true, 12499, "Used by ");
        PutText(Texts, true, 12610, ".");
        PutText(Texts, false, 6088, "Ch#");
        PutText(Texts, false, 6232, "Backgr.");
        const TItemColors f = FactoryItemColors();
        for (int ch = 1; ch <= 4; ++ch)
            Settings.SetclChColor(ch, f[ciCh1 + ch - 1]);
        // The settings count references on from the channels, 5 to 8, so reference 5 is ciRef1.
        for (int ref = 5; ref <= 8; ++ref)
            Settings.SetclRefColor(ref, f[ciRef1 + ref - 5]);
        Settings.SetclMathColor(f[ciMath]);
        Settings.SetclBackGroundColor(f[ciBackground]);
        Settings.SetclGridColor(f[ciGrid]);
        Settings.SetclTimeBaseColor(f[ciTimeBase]);
        Settings.SetclTriggerColor(f[ciTrigger]);
        Settings.SetclCursorColor(f[ciCursors]);
        // Factory is Lime. With Green stored, a test can tell a colour read from the settings from
        // one that came with the factory set.
        Settings.SetclChColor(1, C("Green"));
    }
    void TearDown() override {
        // A test that frees the dialog itself must set Dlg to nullptr, or it would be freed twice
        // here.
        if (Dlg) Dlg->Free();
        DialogFixture::TearDown();
    }
    // Creates without showing, for tests that call ShowModal themselves.
    void Make(int channels) { Dlg = Create<TSelectColorDlg>(nullptr, &Settings, channels); }
    void ShowDlg(int channels) {
        Make(channels);
        Dlg->Show();
        // Activation is called directly, so it does not hang on whether the window system
        // activates the window.
        Dlg->FormActivate(Dlg);
    }
    TPanel* Panel(std::string_view word) { return Dlg->ColorPanels[Entry(word)]; }
    // The tab position of an item, from 0, for the dialog's channel count; -1 when the item has no
    // page there.
    int PageOf(TColorItem item) {
        auto pages = ColorPages(Dlg->Channels());
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i].Item == item) return static_cast<int>(i);
        return -1;
    }

    TApplicationSettings Settings;
    TSelectColorDlg* Dlg = nullptr;
};

TEST_F(ColorDialog, TabsPerChannelCount) {
    for (auto [channels, tabs] : {std::pair{1, 7}, {2, 10}, {4, 14}}) {
        ShowDlg(channels);
        EXPECT_EQ(Dlg->TabSet1->Tabs()->Count(), tabs);
        EXPECT_EQ(Dlg->TabSet1->Tabs()->Get(0), "Ch1");
        EXPECT_EQ(Dlg->ItemNames[1], "Background");
        EXPECT_EQ(Dlg->ItemNames[2], "Channel 1");
        // ItemNames goes by item number, not by tab. The highest number, equal to the tab count,
        // is Cursors, for which the fixture installs no text.
        EXPECT_EQ(Dlg->ItemNames[tabs], "");
        Dlg->Free();
        Dlg = nullptr;
    }
}

TEST_F(ColorDialog, ABlockedColourBeepsNamesTheBackgroundAndKeepsTheChoices) {
    ShowDlg(2);
    // 1 is the item number of the background, which the message below turns into its name.
    EXPECT_EQ(Panel("Black")->Tag(), 1);
    Panel("Red")->Click(); // an unconfirmed choice for channel 1
    EXPECT_EQ(Dlg->ItemColors[ciCh1], C("Red"));
    Panel("Black")->Click();
    ASSERT_EQ(Dialogs.Beeps.size(), 1u);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "Used by Background.");
    // Only the icon bits are compared; the button flags are left open.
    EXPECT_EQ(Dialogs.Boxes[0].Flags & MB_ICONMASK, unsigned(MB_ICONINFORMATION));
    // The dialog is activated again after the box: the choice stays.
    Dlg->FormActivate(Dlg);
    EXPECT_EQ(Dlg->ItemColors[ciCh1], C("Red"));
    EXPECT_EQ(Dlg->CurrentColor, C("Red"));
    EXPECT_EQ(Panel("Red")->BevelInner(), bvLowered);
}

TEST_F(ColorDialog, TheBackgroundPageBlocksTheColoursInUse) {
    ShowDlg(2);
    Dlg->TabSet1->SetTabIndex(PageOf(ciBackground));
    EXPECT_EQ(Dlg->Label1->Caption(), "Colour of Background");
    // Green is blocked by item 2, channel 1. Black is the page's own colour and stays free to
    // choose.
    EXPECT_EQ(Panel("Green")->Tag(), 2);
    EXPECT_EQ(Panel("Black")->Tag(), 0);
    Panel("Navy")->Click();
    EXPECT_EQ(Dlg->ItemColors[ciBackground], C("Navy"));
    EXPECT_EQ(Panel("Black")->Tag(), 0);
    // Back on channel 1 the tags are worked out anew from the unconfirmed choices: Navy, now the
    // background, is blocked, and Green is free because channels do not block one another.
    Dlg->TabSet1->SetTabIndex(0);
    EXPECT_EQ(Panel("Navy")->Tag(), 1);
    EXPECT_EQ(Panel("Green")->Tag(), 0);
}

TEST_F(ColorDialog, FactoryColoursThenCancelLeaveTheSettings) {
    Make(4);
    Later([&] {
        // Leaves the first tab, so that the return to it by the factory button can be seen.
        Dlg->TabSet1->SetTabIndex(3);
        Dlg->DefaultBtn->Click();
        EXPECT_EQ(Dlg->TabSet1->TabIndex(), 0);
        EXPECT_EQ(Dlg->CurrentColor, C("Lime"));
        const TItemColors factory = Dlg->ItemColors;
        const std::pair<TColorItem, std::string_view> expected[] = {
            {ciCh1, "Lime"},         {ciCh2, "Aqua"},     {ciCh3, "Orange"},
            {ciCh4, "Pink"},         {ciRef1, "Red"},     {ciRef2, "Blue"},
            {ciRef3, "Red"},         {ciRef4, "Blue"},    {ciMath, "Fuchsia"},
            {ciBackground, "Black"}, {ciGrid, "Silver"},  {ciTimeBase, "Yellow"},
            {ciTrigger, "White"},    {ciCursors, "White"}};
        for (auto [item, word] : expected)
            EXPECT_EQ(factory[item], C(word)) << word;
        Dlg->CancelBtn->Click();
    });
    EXPECT_EQ(Dlg->ShowModal(), mrCancel);
    // The factory colours reached only the dialog's own copy; had they been written through, this
    // would be Lime.
    EXPECT_EQ(Settings.GetclChColor(1), C("Green"));
}

TEST_F(ColorDialog, CtrlTabWrapsAroundTheTabs) {
    ShowDlg(2);
    uint16_t key = VK_TAB;
    // Ten pages with two channels, so one step back from tab 0 lands on 9.
    Dlg->FormKeyDown(Dlg, key, TShiftState{ssCtrl, ssShift});
    EXPECT_EQ(Dlg->TabSet1->TabIndex(), 9);
    // A key that was used is set to 0, which keeps it from being handled further. Plain Tab must
    // keep its value below, so that it still moves the focus.
    EXPECT_EQ(key, 0);
    key = VK_TAB;
    Dlg->FormKeyDown(Dlg, key, TShiftState{ssCtrl});
    EXPECT_EQ(Dlg->TabSet1->TabIndex(), 0);
    key = VK_TAB;
    Dlg->FormKeyDown(Dlg, key, TShiftState{});
    EXPECT_EQ(Dlg->TabSet1->TabIndex(), 0);
    EXPECT_EQ(key, VK_TAB);
}

// The keys as the keyboard sends them: Ctrl+Tab one page on, Ctrl+Shift+Tab
// one back, both wrapping.
TEST_F(ColorDialog, CtrlTabFromTheKeyboardMovesOnePage) {
    ShowDlg(2);
    // The keys go where the window system sends them: to the control with
    // the focus, a button.
    Dlg->SetActiveControl(Dlg->OKBtn);
    ASSERT_EQ(Dlg->ActiveControl(), Dlg->OKBtn);
    QWidget* w = Dlg->OKBtn->WidgetIfMade();
    const struct {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        int Page;
    } keys[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Tab, Qt::ControlModifier, 2},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 9},
        {Qt::Key_Tab, Qt::ControlModifier, 0},
    };
    for (const auto& k : keys) {
        PressKey(w, k.Key, k.Modifiers, k.Key == Qt::Key_Tab ? "\t" : "");
        EXPECT_EQ(Dlg->TabSet1->TabIndex(), k.Page);
    }
}

// The palette from the keyboard: Tab reaches it on the chosen colour, the
// arrows choose the next free colour with the focus frame on it, past the
// blocked ones, and Enter is still OK.
TEST_F(ColorDialog, ThePaletteIsOneTabStopWalkedByTheArrows) {
    ShowDlg(2);
    // Asks for the active control at each press, so the keys follow the focus as it moves from
    // panel to panel.
    auto key = [&](int k) { PressKey(Dlg->ActiveControl()->Widget(), k); };
    // Joins the names of all panels that are tab stops; the result equals one colour word only if
    // there is exactly one stop.
    auto stops = [&] {
        std::string words;
        for (int e = 1; e <= 20; ++e)
            if (Dlg->ColorPanels[e]->TabStop()) words += Dlg->ColorPanels[e]->Name();
        return words;
    };
    EXPECT_EQ(stops(), "Green"); // channel 1's colour
    Dlg->SetActiveControl(Dlg->CancelBtn);
    // At most four presses, so a palette that Tab cannot reach fails at the check below instead of
    // looping for ever.
    for (int i = 0; i < 4 && Dlg->ActiveControl() != Panel("Green"); ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(Dlg->ActiveControl(), Panel("Green"));

    const struct {
        int Key;
        std::string_view Chosen;
    } ch1[] = {{Qt::Key_Right, "Teal"},
               {Qt::Key_Down, "Aqua"},
               {Qt::Key_Left, "Lime"},
               {Qt::Key_Up, "Green"},
               {Qt::Key_Down, "Lime"}};
    // An arrow chooses at once: the item's colour, the focus and the single tab stop move
    // together. Lime lies below Green and Aqua below Teal, so the walk goes round a square and
    // ends on Lime.
    for (const auto& k : ch1) {
        key(k.Key);
        EXPECT_EQ(Dlg->ItemColors[ciCh1], C(k.Chosen)) << k.Chosen;
        EXPECT_EQ(Dlg->ActiveControl(), Panel(k.Chosen));
        EXPECT_EQ(stops(), k.Chosen);
    }
    // The focused panel carries a black and white frame inside its bevels.
    Panel("Lime")->Repaint();
    Panel("Teal")->Repaint();
    EXPECT_EQ(Panel("Lime")->Store()->pixel(15, 5), qRgb(0, 0, 0));
    EXPECT_EQ(Panel("Lime")->Store()->pixel(15, 6), qRgb(255, 255, 255));
    EXPECT_EQ(Panel("Teal")->Store()->pixel(15, 5), Panel("Teal")->Store()->pixel(15, 15));

    // On the Background page the colours in use are stepped over, and the
    // focus goes to the page's colour.
    Dlg->TabSet1->SetTabIndex(PageOf(ciBackground));
    EXPECT_EQ(Dlg->ActiveControl(), Panel("Black"));
    const struct {
        int Key;
        std::string_view Chosen;
    } background[] = {{Qt::Key_Down, "Gray"},
                      {Qt::Key_Right, "Pink"},   // past Blue, Fuchsia
                      {Qt::Key_Right, "Orange"}, // past Red
                      {Qt::Key_Right, "Orange"}, // Yellow to White are in use
                      {Qt::Key_Up, "Brown"}};
    // The fourth step finds no free colour to the right, so choice and focus both stay on Orange.
    for (const auto& k : background) {
        key(k.Key);
        EXPECT_EQ(Dlg->ItemColors[ciBackground], C(k.Chosen)) << k.Chosen;
        EXPECT_EQ(Dlg->ActiveControl(), Panel(k.Chosen));
    }
    // The arrows pass blocked colours silently; only a click on one brings the message.
    EXPECT_TRUE(Dialogs.Boxes.empty());

    key(Qt::Key_Return);
    EXPECT_EQ(Dlg->ModalResult(), mrOk);
}

} // namespace
