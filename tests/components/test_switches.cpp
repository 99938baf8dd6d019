// The two-state switch, the DIP-switch bank and the sweep settings holder.
#include "support_components.h"

#include "components/dipswits.h"
#include "components/sweep.h"
#include "components/twostate.h"
#include "platform/recordingcanvas.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

using Log = std::vector<std::string>;

// ------------------------------------------------------------ switch arithmetic

TEST(SwitchCaption, AccelMarksAreDroppedAndSecondAmpersandsKept) {
    // A single mark is dropped where it first occurs; a later one is doubled so that the label
    // shows it literally. "a&b&c" becomes "ab&&c", which displays as "ab&c".
    struct Case {
        const char* Caption;
        const char* Label; // the label's text
        const char* Shown; // what the label shows
    } cases[] = {
        {"&Output", "Output", "Output"}, {"R&&D", "R&&D", "R&D"},
        {"a&b&c", "ab&&c", "ab&c"},      {"&&&", "&&", "&"},
        {"plain", "plain", "plain"},     {"", "", ""},
    };
    for (const Case& c : cases) {
        const std::string label = SwitchCaptionText(c.Caption);
        EXPECT_EQ(label, c.Label) << c.Caption;
        const auto lines = SplitCaption(label, true);
        // An empty caption may split into no lines at all, so the first line is read only when
        // there is one.
        EXPECT_EQ(lines.empty() ? "" : LineText(lines[0]), c.Shown) << c.Caption;
    }
}

TEST(SwitchParts, PlacedByCaptionPosition) {
    // Centring rounds the spare space up: a 30 wide label in 47 starts at (47 - 30 + 1) / 2 = 9.
    // Along the other axis label and body are 3 apart, so with cpTop and a 15 high label the body
    // starts at 1 + 15 + 3 = 19 and is 65 - 19 - 3 = 43 high. In the other positions the body
    // keeps its 29 x 44. Bounds takes left, top, width and height.
    struct Case {
        CaptionPos Pos;
        int W, H;
        TSize Label;
        TRect WantLabel, WantBody;
    } cases[] = {
        // Body below the caption, stretched to the bottom less 3.
        {cpTop, 47, 65, {30, 15}, Bounds(9, 1, 30, 15), Bounds(9, 19, 29, 43)},
        {cpTop, 48, 62, {31, 13}, Bounds(9, 1, 31, 13), Bounds(10, 17, 29, 42)},
        {cpRight, 100, 62, {40, 13}, Bounds(33, 25, 40, 13), Bounds(1, 9, 29, 44)},
        {cpBottom, 47, 70, {30, 13}, Bounds(9, 50, 30, 13), Bounds(9, 3, 29, 44)},
        {cpLeft, 100, 63, {40, 14}, Bounds(1, 25, 40, 14), Bounds(44, 10, 29, 44)},
    };
    for (const Case& c : cases) {
        const TSwitchParts p = ArrangeSwitchParts(c.Pos, c.W, c.H, c.Label, {29, 44});
        EXPECT_EQ(p.Label, c.WantLabel) << int(c.Pos);
        EXPECT_EQ(p.Body, c.WantBody) << int(c.Pos);
    }
}

TEST(SwitchBody, PolygonsOffAndOn) {
    using P = TPoint;
    using enum TSwitchInk;
    // The default body: k = (44 - 5) div 2 = 19.
    const auto off = SwitchPolygons(29, 44, false, true);
    // The count is asserted first because the checks below index up to 7. Each polygon is its
    // points, then the fill ink, then the outline ink.
    ASSERT_EQ(off.size(), 8u);
    EXPECT_EQ(off[0], (TSwitchPolygon{{P(3, 3), P(26, 3), P(26, 41), P(3, 41)}, Window, Text}));
    EXPECT_EQ(off[1], (TSwitchPolygon{{P(5, 5), P(24, 5), P(24, 39), P(5, 39)}, Text, Text}));
    EXPECT_EQ(off[4], (TSwitchPolygon{{P(1, 32), P(17, 32), P(21, 21), P(5, 21)}, Face, Text}));
    // This is the LED's polygon while the switch is off. It is filled with the face ink, so the
    // unlit lamp shows as an outline.
    EXPECT_EQ(off[5], (TSwitchPolygon{{P(8, 24), P(17, 24), P(14, 29), P(5, 29)}, Face, Text}));
    EXPECT_EQ(off[7], (TSwitchPolygon{
                          {P(24, 5), P(21, 8), P(21, 21), P(17, 32), P(24, 39)}, Shadow, Text}));
    const auto on = SwitchPolygons(29, 44, true, true);
    ASSERT_EQ(on.size(), 8u);
    EXPECT_EQ(on[2], (TSwitchPolygon{{P(7, 6), P(23, 6), P(17, 12), P(1, 12)}, Face, Text}));
    EXPECT_EQ(on[6], (TSwitchPolygon{
                         {P(6, 37), P(21, 37), P(22, 38), P(7, 38), P(6, 37)}, Shadow, Shadow}));
    EXPECT_EQ(on[7], (TSwitchPolygon{{P(8, 26), P(18, 26), P(18, 33), P(8, 33)}, Led, Text}));
    // Without the LED neither state has an LED polygon; the rest stays.
    for (bool state : {false, true}) {
        auto all = SwitchPolygons(29, 44, state, true);
        auto dark = SwitchPolygons(29, 44, state, false);
        ASSERT_EQ(dark.size(), 7u);
        // The LED polygon sits at a different index in each state: last, at 7, when on, and at 5
        // when off. Removing it from the full list must give exactly the list drawn without a LED,
        // in the same order.
        all.erase(all.begin() + (state ? 7 : 5));
        EXPECT_EQ(dark, all);
        for (const TSwitchPolygon& p : dark)
            EXPECT_NE(p.Fill, Led);
    }
}

TEST(SwitchBody, InksFollowTheEnabledState) {
    using enum TSwitchInk;
    EXPECT_EQ(SwitchInkColor(Face, true, clRed), clWindow);
    EXPECT_EQ(SwitchInkColor(Face, false, clRed), clBtnFace);
    EXPECT_EQ(SwitchInkColor(Led, true, clLime), clLime);
    // A locked switch's lit LED stays lit in its colour.
    EXPECT_EQ(SwitchInkColor(Led, false, clLime), clLime);
    EXPECT_EQ(SwitchInkColor(Led, false, clRed), clRed);

    TRecordingCanvas c;
    // The flags after the size are on, LED shown and enabled. The canvas gets one Polygon line per
    // polygon in list order, so index 7 is the lit LED and index 2 the top face.
    DrawSwitchBody(&c, 29, 44, true, true, false, clRed);
    ASSERT_EQ(c.Lines().size(), 8u);
    EXPECT_EQ(c.Lines()[7],
              "Polygon((8,26),(18,26),(18,33),(8,33)) pen=clWindowText/1/psSolid/pmCopy "
              "brush=" +
                  ColorToString(clRed) + "/bsSolid");
    EXPECT_EQ(c.Lines()[2],
              "Polygon((7,6),(23,6),(17,12),(1,12)) pen=clWindowText/1/psSolid/pmCopy "
              "brush=clBtnFace/bsSolid");
}

// ------------------------------------------------------------ the switch

class TwoStateSwitch : public ComponentFixture {
protected:
    TTwoStateSwitch* Place() {
        // The switch gets the smallest size it accepts, 47 x 62. The mouse-down entry records the
        // sender's class and the coordinates it was given, which shows whose event it is and what
        // the point is measured from.
        auto* s = new TTwoStateSwitch(Host);
        s->SetParent(Host);
        s->SetBounds(100, 50, 47, 62);
        s->OnOn = [this](TObject*) { Events.push_back("on"); };
        s->OnOff = [this](TObject*) { Events.push_back("off"); };
        s->OnMouseDown = [this](TObject* sender, TMouseButton, TShiftState, int x, int y) {
            Events.push_back("down " + std::string(sender->ClassName()) + " " + std::to_string(x) +
                             "," + std::to_string(y));
        };
        return s;
    }
    // A press and release at (x, y) of the switch.
    void Click(TTwoStateSwitch* s, int x, int y) {
        // The point is in the switch's own coordinates; settling afterwards lets pending work
        // finish before the log is read.
        ClickAt(s, TPoint(x, y));
        Settle();
    }
    // Handlers append in the order they fire, so a comparison with this log also checks the order
    // of events. Each test starts with it empty, as the test framework builds a new fixture for
    // each one.
    Log Events;
};

TEST_F(TwoStateSwitch, NeverSmallerThan47By62) {
    TTwoStateSwitch* s = Place();
    // The minimum holds on each way in: the single width and height setters as well as SetBounds.
    s->SetWidth(40);
    s->SetHeight(61);
    EXPECT_EQ(s->Width(), 47);
    EXPECT_EQ(s->Height(), 62);
    s->SetBounds(100, 50, 40, 50);
    EXPECT_EQ(s->Width(), 47);
    EXPECT_EQ(s->Height(), 62);
    s->SetBounds(100, 50, 60, 80);
    EXPECT_EQ(s->Width(), 60);
    EXPECT_EQ(s->Height(), 80);
}

TEST_F(TwoStateSwitch, BodyBelowTheCaptionFillsTheHeight) {
    TTwoStateSwitch* s = Place();
    s->SetCaption("&Output");
    EXPECT_EQ(s->Caption(), "Output");
    s->SetHeight(65);
    TLabel* l = s->CaptionLabel;
    EXPECT_EQ(l->Top(), 1);
    // The expected places are computed from the label's measured size rather than fixed numbers,
    // since that depends on the font in use.
    EXPECT_EQ(l->Left(), (47 - l->Width() + 1) / 2);
    EXPECT_EQ(s->SwitchBox->Top(), 1 + l->Height() + 3);
    EXPECT_EQ(s->SwitchBox->Height(), 65 - s->SwitchBox->Top() - 3);
    EXPECT_EQ(s->SwitchBox->Width(), 29);
    // A caption change keeps a side caption beside the body.
    s->SetWidth(120);
    s->SetCaptionPosition(cpLeft);
    // The caption is changed after moving to the side, so the body has to follow the new label
    // width: its left edge is 1 plus that width plus the gap of 3.
    s->SetCaption("Out");
    EXPECT_EQ(l->Left(), 1);
    EXPECT_EQ(s->SwitchBox->Left(), 1 + l->Width() + 3);
    s->SetCaption("R&&D");
    EXPECT_EQ(s->Caption(), "R&&D");
}

TEST_F(TwoStateSwitch, AClickOnTheBodyTogglesAndOnTheCaptionOnlyFocuses) {
    TTwoStateSwitch* s = Place();
    s->SetCaption("Output");
    TLabel* l = s->CaptionLabel;
    TPaintBox* body = s->SwitchBox;
    Click(s, l->Left() + 2, l->Top() + 2);
    // The switch itself is the sender although the label was hit, and the coordinates count from
    // the label's corner, not the switch's.
    EXPECT_EQ(Events, Log{"down TTwoStateSwitch 2,2"});
    EXPECT_FALSE(s->pOn());
    EXPECT_TRUE(s->Focused());
    Events.clear();
    Click(s, body->Left() + 5, body->Top() + 6);
    // The toggle comes before the mouse-down event, so a mouse-down handler already sees the new
    // state.
    EXPECT_EQ(Events, (Log{"on", "down TTwoStateSwitch 5,6"}));
    EXPECT_TRUE(s->pOn());
    Events.clear();
    Click(s, body->Left() + 5, body->Top() + 6);
    EXPECT_EQ(Events, (Log{"off", "down TTwoStateSwitch 5,6"}));
}

TEST_F(TwoStateSwitch, EveryChangeFiresOneEventAndSpaceToggles) {
    TTwoStateSwitch* s = Place();
    s->SetpOn(true);
    // Setting the state it already has fires nothing, which is why three calls log two events.
    s->SetpOn(true);
    s->SetpOn(false);
    EXPECT_EQ(Events, (Log{"on", "off"}));
    Events.clear();
    s->SetFocus();
    PressKey(Host->Widget(), Qt::Key_Space, {}, " ");
    // Another key in between shows that the space alone toggles; had "a" toggled too, the log
    // would hold three entries.
    PressKey(Host->Widget(), Qt::Key_A, {}, "a");
    PressKey(Host->Widget(), Qt::Key_Space, {}, " ");
    EXPECT_EQ(Events, (Log{"on", "off"}));
    // A key-press handler that takes the space leaves the switch alone.
    s->OnKeyPress = [](TObject*, char& key) { key = 0; };
    // The switch is off again by now, so a space that got through would turn it on and fail the
    // check below.
    PressKey(Host->Widget(), Qt::Key_Space, {}, " ");
    EXPECT_FALSE(s->pOn());
}

TEST_F(TwoStateSwitch, DrawsItsStateAndGreysWhenDisabledWithTheLampLit) {
    TTwoStateSwitch* s = Place();
    s->SetLedColor(clLime);
    TPaintBox* body = s->SwitchBox;
    // Each reading repaints the switch first, so a property change made just before it is visible.
    // The coordinates count from the body's corner.
    auto pixel = [&](int x, int y) {
        s->Repaint();
        return Snapshot(s).At(body->Left() + x, body->Top() + y);
    };
    const int k = (body->Height() - 5) / 2;
    // With the default 44 high body k is 19, so this is row 28, within the lit LED's rows 26 to
    // 33. It is derived from the real height because the body stretches with the switch. The same
    // point lies inside the unlit LED when the switch is off.
    const int ledY = k + 9;                           // inside the lit LED
    EXPECT_EQ(pixel(12, ledY), ColorToRGB(clWindow)); // off: the unlit front
    s->SetpOn(true);
    EXPECT_EQ(pixel(12, ledY), ColorToRGB(clLime));
    // Disabled, the face greys and the lit LED stays lit.
    s->SetEnabled(false);
    EXPECT_EQ(pixel(12, ledY), ColorToRGB(clLime));
    EXPECT_EQ(pixel(12, 8), ColorToRGB(clBtnFace)); // the top face
    EXPECT_EQ(s->CaptionLabel->Font()->Color(), clGrayText);
    s->SetDisplayLed(false);
    // The switch is still on and disabled; with the LED hidden, the point that showed lime now
    // shows the greyed front behind it.
    EXPECT_EQ(pixel(12, ledY), ColorToRGB(clBtnFace)); // the lower front
    s->SetEnabled(true);
    EXPECT_EQ(s->CaptionLabel->Font()->Color(), clBtnText);
    EXPECT_EQ(pixel(12, ledY), ColorToRGB(clWindow));
}

// ------------------------------------------------------------ DIP arithmetic

TEST(DipSwitchGeometry, SlotsKnobsAndHits) {
    // The width is 54 + 16 per switch, here 54 + 7 * 16 = 166. Slot n starts at 16n + 9, so slot 1
    // is at 25 and slot 10 at 169. Rect takes edges, and the two knob positions share the edge at
    // 24.
    EXPECT_EQ(DipSwitchWidth(7), 166);
    EXPECT_EQ(DipSwitchSlot(1), Rect(25, 11, 37, 36));
    EXPECT_EQ(DipSwitchSlot(10), Rect(169, 11, 181, 36));
    EXPECT_EQ(DipSwitchKnob(1, true), Rect(25, 11, 37, 24));
    EXPECT_EQ(DipSwitchKnob(1, false), Rect(25, 24, 37, 36));
    // Zero means a gap between two switches, and -1 a point outside the row of switches. Slot 7
    // spans 16 * 7 + 9 = 121 to 133, so 133 still hits it and 134 does not. The rows that count
    // run from 9 to 35, starting slightly above the drawn slot.
    struct Case {
        int X, Y, Count, Want;
    } cases[] = {
        {30, 20, 7, 1},
        {25, 20, 7, 1},
        {37, 20, 7, 1}, // both span ends count
        {38, 20, 7, 0},
        {40, 20, 7, 0}, // the gap
        {41, 20, 7, 2},
        {30, 9, 7, 1},
        {30, 35, 7, 1},
        {30, 8, 7, -1},
        {30, 36, 7, -1},
        {30, 40, 7, -1},
        {24, 20, 7, -1},
        {133, 20, 7, 7},
        {134, 20, 7, -1}, // past the last
                          // switch
        {170, 20, 10, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DipSwitchAt(c.X, c.Y, c.Count), c.Want) << c.X << "," << c.Y << " n " << c.Count;
}

TEST(DipSwitchGeometry, SettingsAreTenCharacters) {
    // Short texts are filled up with zeros on the right and long ones cut, so position n of the
    // text can be read for each switch up to ten.
    EXPECT_EQ(DipSwitchText("101"), "1010000000");
    EXPECT_EQ(DipSwitchText(""), "0000000000");
    EXPECT_EQ(DipSwitchText("111111111111"), "1111111111");
}

// ------------------------------------------------------------ the bank

class DipSwitch : public ComponentFixture {
protected:
    TDipSwitch* Place() {
        auto* d = new TDipSwitch(Host);
        d->SetParent(Host);
        // The zero size is deliberate input: the bank sets its own width and height. The change
        // handler is attached last and records the setting as it stands when the event fires.
        d->SetBounds(20, 30, 0, 0);
        d->OnChange = [this](TObject* sender) {
            auto* bank = static_cast<TDipSwitch*>(sender);
            Changes.push_back(bank->strSwitchSetting());
        };
        return d;
    }
    std::string Switches(TDipSwitch* d) {
        std::string s;
        // Switches are numbered from 1, and the loop runs to the maximum rather than the current
        // count, so the result also shows that those beyond the count are off.
        for (int k = 1; k <= MaxDipSwitches; ++k)
            s += d->SwitchOn(k) ? '1' : '0';
        return s;
    }
    Log Changes;
};

TEST_F(DipSwitch, ANewBankHasSevenSwitchesHalfOn) {
    TDipSwitch* d = Place();
    EXPECT_EQ(d->BoundsRect(), Bounds(20, 30, 166, 54));
    EXPECT_EQ(d->nNrOfSwitches(), 7);
    EXPECT_EQ(d->strSwitchSetting(), "1010101010");
    // The text made at creation covers ten positions, but just seven switches exist. Position 9 is
    // therefore '1' in the text and off as a switch.
    EXPECT_EQ(Switches(d), "1010101000");
    d->SetBounds(5, 6, 300, 300);
    EXPECT_EQ(d->BoundsRect(), Bounds(5, 6, 166, 54));
    d->SetWidth(10);
    EXPECT_EQ(d->Width(), 166);
    EXPECT_EQ(TDipSwitch::HiddenProperty("Tag"), "nvt");
}

TEST_F(DipSwitch, CountIsLimitedAndSwitchesBeyondItGoOff) {
    TDipSwitch* d = Place();
    // The rows run in order on one bank and build on each other. Reducing to 4 clears positions 5
    // to 10, and going back to 10 in the last row does not bring them back.
    struct Case {
        int Count, Want, Width;
        const char* Setting;
    } cases[] = {
        {12, 10, 214, "1010101010"}, // the text made at creation stays
        {12, 10, 214, "1010101010"}, // 12 again while 10: still a change
        {2, 4, 118, "1010000000"},
        {10, 10, 214, "1010000000"},
    };
    for (const Case& c : cases) {
        Changes.clear();
        d->SetnNrOfSwitches(c.Count);
        EXPECT_EQ(d->nNrOfSwitches(), c.Want);
        EXPECT_EQ(d->Width(), c.Width);
        EXPECT_EQ(d->Height(), 54);
        EXPECT_EQ(Changes, Log{c.Setting}) << c.Count;
    }
    Changes.clear();
    // The count is compared as requested, before limiting: 10 equals the stored count and is
    // ignored, while 12 in the table above counted as a change.
    d->SetnNrOfSwitches(10);
    EXPECT_TRUE(Changes.empty());
}

TEST_F(DipSwitch, TheSettingSetsTheSwitches) {
    TDipSwitch* d = Place();
    d->SetstrSwitchSetting("1111111111");
    // Unlike the text made at creation, a setting assigned here is cleared beyond the seventh
    // switch.
    EXPECT_EQ(d->strSwitchSetting(), "1111111000");
    EXPECT_EQ(Switches(d), "1111111000");
    d->SetstrSwitchSetting("101");
    EXPECT_EQ(d->strSwitchSetting(), "1010000000");
    EXPECT_EQ(Switches(d), "1010000000");
    d->SetstrSwitchSetting("1010000000"); // the stored text: nothing happens
    d->SetstrSwitchSetting("101");        // padded, the same
    // Any character other than '1' leaves its switch off, yet it stays in the stored text, as the
    // last logged change shows.
    d->SetstrSwitchSetting("x1");
    EXPECT_EQ(Switches(d), "0100000000");
    EXPECT_EQ(Changes, (Log{"1111111000", "1010000000", "x100000000"}));
}

TEST_F(DipSwitch, AClickFlipsTheSwitchUnderIt) {
    TDipSwitch* d = Place();
    d->SetstrSwitchSetting("101");
    Changes.clear();
    auto click = [&](int x, int y) {
        ClickAt(Host, TPoint(d->Left() + x, d->Top() + y));
        Settle();
    };
    click(30, 20);
    EXPECT_EQ(Changes, Log{"0010000000"});
    // A click in a gap flips nothing but still reports a change, so the same text is logged twice.
    // One outside the slots, as the next click shows, reports nothing.
    click(40, 20); // between switches 1 and 2
    EXPECT_EQ(Changes, (Log{"0010000000", "0010000000"}));
    click(30, 40); // below the slots
    EXPECT_EQ(Changes.size(), 2u);
    // The offset 16 * 7 + 15 = 127 is near the middle of slot 7, which spans 121 to 133.
    click(16 * 7 + 15, 12); // switch 7, near its top
    EXPECT_EQ(Changes.back(), "0010001000");
    // A short setting no longer loses a click past its end.
    d->SetstrSwitchSetting("1");
    click(16 * 5 + 15, 20);
    EXPECT_EQ(d->strSwitchSetting(), "1000100000");
    EXPECT_EQ(Switches(d), "1000100000");
}

TEST_F(DipSwitch, DrawsFrameNumbersSlotsAndKnobs) {
    TDipSwitch* d = Place();
    d->SetnNrOfSwitches(4);
    d->SetstrSwitchSetting("1000");
    TRecordingCanvas c;
    d->DrawFrame(&c);
    const Log frame = c.Lines();
    // The frame takes one rectangle, four line calls, the "ON" text and one number per switch: 1 +
    // 4 + 1 + 4 = 10.
    ASSERT_EQ(frame.size(), 10u);
    EXPECT_EQ(frame[0], "Rectangle(0,0,117,53) pen=clBlack/1/psSolid/pmCopy brush=clRed/bsSolid");
    EXPECT_EQ(frame[1], "MoveTo(0,11)");
    EXPECT_EQ(frame[4], "LineTo(0,42) pen=clBlack/1/psSolid/pmCopy");
    // Just the start of the line is compared, as the font details that follow can vary. The text's
    // left edge, 89 = 16 * 5 + 9, is where a fifth slot would begin.
    EXPECT_EQ(frame[5].substr(0, 23), "TextOut(89,9,\"ON\") font");
    EXPECT_NE(frame[5].find("Arial/"), std::string::npos);
    EXPECT_NE(frame[5].find("clWhite brush=clRed/bsSolid"), std::string::npos);
    EXPECT_EQ(frame[6].substr(0, 20), "TextOut(29,38,\"1\") f");
    EXPECT_EQ(frame[9].substr(0, 20), "TextOut(77,38,\"4\") f");
    c.Clear();
    d->DrawSwitches(&c);
    const Log sw = c.Lines();
    // The four slots are drawn first, then seven calls per switch: the knob and two bevel strokes
    // of three calls each. Switch 1 therefore starts at index 4 and switch 2 at 4 + 7 = 11.
    ASSERT_EQ(sw.size(), 4u + 4u * 7u);
    EXPECT_EQ(sw[0], "Rectangle(25,11,37,36) pen=clBlack/1/psSolid/pmCopy brush=clMaroon/bsSolid");
    EXPECT_EQ(sw[3], "Rectangle(73,11,85,36) pen=clBlack/1/psSolid/pmCopy brush=clMaroon/bsSolid");
    // Switch 1 on: knob up with its bevel; switch 2 off: knob down.
    EXPECT_EQ(sw[4], "Rectangle(25,11,37,24) pen=clBlack/1/psSolid/pmCopy brush=clSilver/bsSolid");
    EXPECT_EQ(sw[5], "MoveTo(26,22)");
    // The white stroke runs up the left side and along the top. The grey one starts at the top
    // right and ends at the bottom left, which makes the knob look raised.
    EXPECT_EQ(sw[6], "LineTo(26,12) pen=clWhite/1/psSolid/pmCopy");
    EXPECT_EQ(sw[7], "LineTo(36,12) pen=clWhite/1/psSolid/pmCopy");
    EXPECT_EQ(sw[8], "MoveTo(35,12)");
    EXPECT_EQ(sw[10], "LineTo(26,22) pen=clGray/1/psSolid/pmCopy");
    EXPECT_EQ(sw[11], "Rectangle(41,24,53,36) pen=clBlack/1/psSolid/pmCopy brush=clSilver/bsSolid");
    EXPECT_EQ(sw[12], "MoveTo(42,34)");
}

// ------------------------------------------------------------ sweep holder

TEST(SweepSettings, StartsInactiveWithZerosAndSpectrumSteps) {
    // The holder is created without an owner and lives on the stack, so it ends with the test.
    TSweepSettings s(nullptr);
    EXPECT_FALSE(s.bActive);
    EXPECT_EQ(s.smSweepMode, smSpectrum);
    // The step size starts at the same enumeration value as the mode, not at a number; the numeric
    // step is the separate frequency field, which starts at zero.
    EXPECT_EQ(s.smStepSize, smSpectrum);
    EXPECT_EQ(s.rStartFrequency, 0);
    EXPECT_EQ(s.rStopFrequency, 0);
    EXPECT_EQ(s.rFrequencyStep, 0);
    EXPECT_EQ(s.rStepTime, 0);
    EXPECT_STREQ(s.ClassName(), "TSweepSettings");
}

} // namespace
