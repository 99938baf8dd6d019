// The voltmeter's display layout: slots, widths, rows and button places.
#include "voltmeter/subvolt.h"

#include <algorithm>
#include <vector>

namespace kardeno {

namespace {

// Channels of a measure mode as bits (bit c - 1 for channel c).
unsigned ModeChannels(TMeasureMode mode) {
    // mXY stands for the full set of four channels here, whatever its own value is.
    if (mode == mXY) return 0xF;
    return static_cast<unsigned>(mode) & 0xF;
}

// A read-out height for a read-out width: width / 6.2 truncated, in whole
// numbers so that exact multiples do not fall one short.
int ReadoutHeight(int width) {
    // 6.2 is 31 / 5, hence the factor 5 / 31: a width of 310 gives exactly 50, and 316 gives 1580
    // / 31, truncated to 50.
    return width * 5 / 31;
}

// The channel whose caption and LED a slot shows: the slot's channel, but in
// mCh2 on a two-channel instrument the top slots keep channels 1 and 2.
int CaptionChannel(const TVoltLayoutInput& in, const std::array<int, 4>& slots, int slot) {
    // In mCh2 the slots are 2, 1, 3, 4, so slot 0 holds the read-outs of channel 2 while its
    // caption stays that of channel 1.
    if (in.Mode == mCh2 && in.ChannelCount == 2 && slot < 2) return slot + 1;
    return slots[slot];
}

// A row counts as showing when either its read-out or its bar indicator does.
bool RowShows(const TVoltLayoutGroup& g) {
    return g.Display.Visible || g.Indicator.Visible;
}

// Lays a channel's four buttons out from the left edge (left to right:
// range, coupling, reset, probe) or from the right edge.
void PlaceButtonGroup(TVoltLayout& l, int n, bool rightAligned) {
    // The boxes are chained by their widths whether visible or not, so the widths must be set
    // before, and Panel.Width too for the right-hand case. The probe button comes last in the
    // chain, so hiding it leaves no gap between the others.
    TLayoutBox* chain[4] = {&l.RangeButtons[n], &l.CouplingButtons[n], &l.ResetButtons[n],
                            &l.ProbeButtons[n]};
    if (!rightAligned) {
        chain[0]->Left = 2;
        for (int i = 1; i < 4; ++i)
            chain[i]->Left = chain[i - 1]->Left + chain[i - 1]->Width;
    } else {
        // Mirrored order: range is outermost at the right edge, with coupling, reset and probe
        // following to its left.
        chain[0]->Left = l.Panel.Width - chain[0]->Width - 2;
        for (int i = 1; i < 4; ++i)
            chain[i]->Left = chain[i - 1]->Left - chain[i]->Width;
    }
}

} // namespace

// Returns channel numbers 1 to 4 by slot, the measured ones first and the rest after them, both in
// ascending order. Channels 2 and 4 measured give 2, 4, 1, 3. Each channel appears exactly once,
// so a slot can be used to index the groups without a check.
std::array<int, 4> VoltSlotChannels(TMeasureMode mode) {
    unsigned bits = ModeChannels(mode);
    std::array<int, 4> slots{};
    int next = 0;
    for (int c = 1; c <= 4; ++c)
        if (bits & (1u << (c - 1))) slots[next++] = c;
    for (int c = 1; c <= 4; ++c)
        if (!(bits & (1u << (c - 1)))) slots[next++] = c;
    return slots;
}

// The result is indexed by channel - 1, not by slot. With channels 1, 2 and 3 measured, channel 3
// falls into slot 2 and is marked; with one or two measured channels none is, as they fit into the
// top slots.
std::array<bool, 4> VoltSecondRowChannels(TMeasureMode mode) {
    // A measured channel that lands in a bottom slot has its buttons on the
    // second row.
    unsigned bits = ModeChannels(mode);
    std::array<int, 4> slots = VoltSlotChannels(mode);
    std::array<bool, 4> second{};
    for (int s = 2; s < 4; ++s)
        if (bits & (1u << (slots[s] - 1))) second[slots[s] - 1] = true;
    return second;
}

// Besides returning which channels show anything, this writes the Visible flags into the layout's
// groups. VoltPlaceControls stacks its rows by those flags, so it needs this call first, with the
// same input.
std::array<bool, 4> VoltLayoutVisibility(const TVoltLayoutInput& in, TVoltLayout& layout) {
    std::array<bool, 4> shows{};
    for (int c = 0; c < 4; ++c) {
        bool any = false;
        for (int d = 0; d < 3; ++d) {
            TVoltLayoutGroup& g = layout.Groups[c][d];
            g.Display.Visible = in.ShowDisplay[c][d] && in.ChannelInMode[c];
            g.Indicator.Visible = in.ShowIndicator[c][d] && in.ChannelInMode[c];
            // The loop runs on after a first hit because the flags of the remaining displays must
            // still be written.
            any = any || RowShows(g);
        }
        shows[c] = any && in.ChannelInMode[c];
    }
    return shows;
}

// Adds up the widths of the buttons that share the tool bar, for channels 1 and 2 only. Their
// Visible flags are not looked at: the two switches alone choose the list.
int VoltToolbarMin(const TVoltLayout& l, bool simpleMode, bool inputKindButtons) {
    std::vector<const TLayoutBox*> counted;
    if (!simpleMode) {
        counted = {&l.RangeButtons[0], &l.CouplingButtons[0], &l.ResetButtons[0],
                   &l.HoldRunBtn,      &l.OneShotBtn,         &l.PrintBtn,
                   &l.SaveBtn,         &l.ResetButtons[1],    &l.CouplingButtons[1],
                   &l.RangeButtons[1]};
        if (inputKindButtons)
            counted.insert(counted.end(), {&l.VoltBtn, &l.AmpBtn, &l.OhmBtn, &l.Ch2Btn});
    } else if (!inputKindButtons) {
        counted = {
            &l.RangeButtons[0], &l.CouplingButtons[0], &l.ProbeButtons[0],    &l.ResetButtons[0],
            &l.HoldRunBtn,      &l.OneShotBtn,         &l.PrintBtn,           &l.SaveBtn,
            &l.ResetButtons[1], &l.ProbeButtons[1],    &l.CouplingButtons[1], &l.RangeButtons[1]};
    } else {
        // With both switches on, reset, print and save are left out of the sum.
        counted = {&l.RangeButtons[0],
                   &l.CouplingButtons[0],
                   &l.ProbeButtons[0],
                   &l.HoldRunBtn,
                   &l.OneShotBtn,
                   &l.VoltBtn,
                   &l.AmpBtn,
                   &l.OhmBtn,
                   &l.Ch2Btn,
                   &l.ProbeButtons[1],
                   &l.CouplingButtons[1],
                   &l.RangeButtons[1]};
    }
    // One pixel between neighbours and one at either end: ten buttons of 24 pixels need 240 + 11 =
    // 251.
    int sum = static_cast<int>(counted.size()) + 1;
    for (const TLayoutBox* b : counted)
        sum += b->Width;
    return sum;
}

// The tool bar's need is the floor, and the read-outs can only raise it; with no channel shown it
// stands as it is. nc is added to the widths needed for read-outs, but not to the tool bar's sum.
TVoltWidthDecision VoltDecideWidth(const TVoltLayoutInput& in, const TVoltLayout& layout,
                                   int shownCount, TMeasureMode laidOutMode,
                                   int laidOutChannelCount, bool maximized, int nc) {
    TVoltWidthDecision r;
    int minW = VoltToolbarMin(layout, in.SimpleMode, in.InputKindButtons);
    // The mode is already laid out, so fixed least widths apply: with nc = 8, one channel needs
    // 252 and two or more need 498.
    if (in.Mode == laidOutMode) {
        if (shownCount == 1) {
            r.MinWidthAtOnce = nc + 244;
            minW = std::max(minW, nc + 244);
        } else if (shownCount >= 2) {
            minW = std::max(minW, nc + 490);
        }
    } else {
        // On a mode change the width follows the present size of channel 1's first read-out: 240
        // pixels and nc = 8 give 252 for one channel and 2 * 240 + 8 + 8 = 496 for two. The layout
        // must therefore still hold the old sizes here.
        int w1 = layout.Groups[0][0].Display.Width;
        if (shownCount == 1) {
            minW = std::max(minW, w1 + 4 + nc);
            // The client width is to be set only when the number of shown channels differs from
            // the laid-out count; a maximized window keeps its size.
            r.SetClientWidth = laidOutChannelCount != shownCount && !maximized;
        } else if (shownCount >= 2) {
            minW = std::max(minW, 2 * w1 + 8 + nc);
        }
        r.ModeChanged = true;
    }
    r.MinWidth = minW;
    return r;
}

// Places the controls for client width cw and returns the least height. Display and indicator
// visibility must already be in l, as must the tool bar's top and height and the sizes of the
// buttons, captions, labels, LEDs and indicators. The steps build on each other: captions, rows,
// least height, LEDs, then channel buttons, which look at the read-outs' places.
int VoltPlaceControls(const TVoltLayoutInput& in, const std::array<bool, 4>& shows, int cw,
                      TVoltLayout& l) {
    l.Panel.Width = cw;
    const std::array<int, 4> slots = VoltSlotChannels(in.Mode);
    const std::array<bool, 4> second = VoltSecondRowChannels(in.Mode);
    int shownCount = static_cast<int>(std::count(shows.begin(), shows.end(), true));

    // Acquisition and input-kind buttons about the centre; the channel 2
    // buttons are still where the previous layout put them.
    int centre = cw / 2;
    // The centre moves left to make room for the input-kind buttons, by an amount that depends on
    // the mode and on simple mode.
    if (in.InputKindButtons) {
        if (!in.SimpleMode)
            centre -= in.Mode == mCh12 ? 24 : 48;
        else if (in.Mode != mCh12)
            centre -= 45;
    }
    // The input-kind buttons are chained leftwards from channel 2's innermost button, which is the
    // probe button in simple mode and the reset button otherwise. The + 1 lets neighbours overlap
    // by one pixel.
    l.OhmBtn.Left =
        (in.SimpleMode ? l.ProbeButtons[1].Left : l.ResetButtons[1].Left) - l.OhmBtn.Width + 1;
    l.AmpBtn.Left = l.OhmBtn.Left - l.AmpBtn.Width + 1;
    l.VoltBtn.Left = l.AmpBtn.Left - l.VoltBtn.Width + 1;
    l.Ch2Btn.Left = l.VoltBtn.Left - l.Ch2Btn.Width + 1;
    if (!in.SimpleMode) {
        // With centre 300 and buttons 24 wide, one-shot lands at 275, hold/run at 252, print at
        // 301 and save at 324.
        l.OneShotBtn.Left = centre - l.OneShotBtn.Width - 1;
        l.HoldRunBtn.Left = l.OneShotBtn.Left - l.HoldRunBtn.Width + 1;
        l.PrintBtn.Left = centre + 1;
        l.SaveBtn.Left = l.PrintBtn.Left + l.PrintBtn.Width - 1;
    } else {
        // In simple mode just these two meet at the centre; print and save keep their old places.
        l.HoldRunBtn.Left = centre - l.HoldRunBtn.Width + 1;
        l.OneShotBtn.Left = l.HoldRunBtn.Left + l.HoldRunBtn.Width - 1;
    }

    // Captions: visible for the channels that show something; the top ones
    // just under the tool bar.
    for (int c = 0; c < 4; ++c)
        l.Captions[c].Visible = shows[c];
    // The bottom slots' captions wait for row 4, since their height depends on the rows above.
    for (int s = 0; s < 2; ++s)
        l.Captions[CaptionChannel(in, slots, s) - 1].Top = l.Panel.Top + l.Panel.Height + 2;

    // Display rows: rows 1-3 are the top slots, 4-6 the bottom ones.
    const int rowCount = in.ChannelCount == 4 ? 6 : 3;
    // Maps a row and column to a channel's display: row 5, column 1 is slot 3 and display (5 - 1)
    // % 3 = 1, the second one of that channel.
    auto group = [&](int row, int col) -> TVoltLayoutGroup& {
        int slot = (row <= 3 ? 0 : 2) + col;
        return l.Groups[slots[slot] - 1][(row - 1) % 3];
    };
    // Rows must be laid out from the top down, as each takes its top from the finished boxes of
    // the row above.
    for (int r = 1; r <= rowCount; ++r) {
        for (int col = 0; col < 2; ++col) {
            TVoltLayoutGroup& g = group(r, col);
            if (r == 1) {
                const TLayoutBox& cap = l.Captions[CaptionChannel(in, slots, col) - 1];
                g.Display.Top = cap.Top + cap.Height + 2;
                continue;
            }
            const TVoltLayoutGroup& above = group(r - 1, col);
            // The other column counts too, so that a row shown in one column also makes room in
            // the other.
            const TVoltLayoutGroup& aboveOther = group(r - 1, 1 - col);
            int anchor;
            int gap = 2;
            // A row hidden in both columns takes no height: the next row starts at the same top,
            // without the gap.
            if (!RowShows(above) && !RowShows(aboveOther)) {
                anchor = above.Display.Top;
                gap = 0;
            } else if (above.Indicator.Visible || aboveOther.Indicator.Visible) {
                // The indicator lies under the read-out and so ends lower. A read-out at top 60
                // with height 50 has its indicator at 111; if that is 12 high, the next row starts
                // at 123 + 2 = 125.
                anchor = above.Indicator.Top + above.Indicator.Height;
            } else {
                anchor = above.Display.Top + above.Display.Height;
            }
            // Row 4 opens the bottom slots, so their caption goes in between, 10 pixels below the
            // top slots' last visible part.
            if (r == 4) {
                TLayoutBox& cap = l.Captions[CaptionChannel(in, slots, 2 + col) - 1];
                cap.Top = anchor + 10;
                g.Display.Top = cap.Top + cap.Height + 2;
            } else {
                g.Display.Top = anchor + gap;
            }
        }
        TVoltLayoutGroup& left = group(r, 0);
        TVoltLayoutGroup& right = group(r, 1);
        left.Display.Left = 2;
        // With fewer than two channels shown the left read-out takes the full width. On a
        // two-channel instrument the right column still needs its left edge, because the LED and
        // caption of slot 1 are aligned to it.
        if (shownCount < 2) {
            left.Display.Width = cw - 4;
            left.Display.Height = ReadoutHeight(cw - 4);
            if (in.ChannelCount == 2) right.Display.Left = cw / 2 + 2;
        } else {
            // For cw = 500 both are 246 wide and 1230 / 31 = 39 high, at 2 and 252.
            for (TVoltLayoutGroup* g : {&left, &right}) {
                g->Display.Width = cw / 2 - 4;
                g->Display.Height = ReadoutHeight(cw / 2 - 4);
            }
            right.Display.Left = cw / 2 + 2;
        }
        // When neither read-out of the row shows, labels and indicators move up to the read-outs'
        // place instead of leaving a blank above them.
        const bool bothHidden = !left.Display.Visible && !right.Display.Visible;
        for (TVoltLayoutGroup* g : {&left, &right}) {
            g->LowLabel.Left = g->Display.Left;
            g->LowLabel.Top = bothHidden ? g->Display.Top : g->Display.Top + g->Display.Height - 2;
            g->HighLabel.Left = g->Display.Left + g->Display.Width - g->HighLabel.Width;
            g->HighLabel.Top = g->LowLabel.Top;
            g->Indicator.Left = g->LowLabel.Left + g->LowLabel.Width + 1;
            // The indicator fills the space between the two labels, one pixel clear of both, so
            // the labels must be placed first.
            g->Indicator.Width = g->HighLabel.Left - g->Indicator.Left - 1;
            g->Indicator.Top = g->LowLabel.Top + 3;
        }
    }

    // Least height: below the lowest row that shows something.
    int bottom = 0;
    // Searches upwards and stops at the first row with something visible. If there is none, bottom
    // stays 0 and the least height comes from the tool bar and hint bar.
    for (int r = rowCount; r >= 1; --r) {
        const TVoltLayoutGroup& left = group(r, 0);
        const TVoltLayoutGroup& right = group(r, 1);
        if (!RowShows(left) && !RowShows(right)) continue;
        if (left.Indicator.Visible || right.Indicator.Visible)
            bottom = left.Indicator.Top + left.Indicator.Height;
        else
            bottom = left.Display.Top + left.Display.Height;
        break;
    }
    // With bottom = 123 and a hint bar of 20 the rows need 152; a tool bar ending at 48 would need
    // just 74, so 152 wins.
    int minH = std::max(bottom + l.HintBar.Height + 9,
                        l.Panel.Top + l.Panel.Height + l.HintBar.Height + 6);

    // The notice over channel 1's first read-out.
    const TLayoutBox& first = l.Groups[0][0].Display;
    l.Notice.Width = cw - 10;
    l.Notice.Top = first.Top + first.Height / 2;
    // Comes out at 5 pixels from either side.
    l.Notice.Left = (cw - l.Notice.Width) / 2;

    // LEDs before the slots' captions.
    for (int s = 0; s < 4; ++s) {
        int c = CaptionChannel(in, slots, s) - 1;
        TLayoutBox& led = l.Leds[c];
        TLayoutBox& cap = l.Captions[c];
        led.Visible = cap.Visible;
        // The left edge comes from the slot's channel, the LED and caption from CaptionChannel. In
        // mCh2 on two channels, channel 2's caption thus sits at the right half although its
        // read-outs are in the left column.
        led.Left = l.Groups[slots[s] - 1][0].Display.Left;
        cap.Left = led.Left + led.Width + 4;
        led.Top = cap.Top - 1;
    }

    // Channel buttons.
    for (int n = 0; n < std::min(in.ChannelCount, 4); ++n) {
        TLayoutBox* four[4] = {&l.RangeButtons[n], &l.CouplingButtons[n], &l.ResetButtons[n],
                               &l.ProbeButtons[n]};
        for (TLayoutBox* b : four)
            b->Top = second[n] ? 24 : 2;
        // Two-channel instruments put channel 2 at the right edge. Otherwise the side follows the
        // channel's first read-out: for cw = 500 one starting at 252 lies beyond the middle 250,
        // so its buttons go right.
        bool rightAligned = in.ChannelCount == 2 ? n == 1 : cw / 2 < l.Groups[n][0].Display.Left;
        PlaceButtonGroup(l, n, rightAligned);
        if (in.ChannelCount < 3) {
            for (TLayoutBox* b : {&l.RangeButtons[n + 2], &l.CouplingButtons[n + 2],
                                  &l.ResetButtons[n + 2], &l.ProbeButtons[n + 2]})
                b->Visible = false;
            for (TLayoutBox* b : four) {
                b->Visible = true;
                // A channel that shows nothing keeps its buttons here, disabled; with three or
                // more channels they are hidden instead.
                b->Enabled = shows[n];
            }
            // Overrides the loop above: the probe button belongs to simple mode.
            four[3]->Visible = in.SimpleMode;
        } else {
            for (int i = 0; i < 3; ++i)
                four[i]->Visible = shows[n];
            four[3]->Visible = in.SimpleMode && shows[n];
        }
    }
    return minH;
}

} // namespace kardeno

namespace kardeno {

namespace {

bool IsContinuationByte(char c) {
    // In UTF-8 the bytes after the first one of a character have the top bits 10.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte offset of the code point after the one starting at pos.
size_t NextCodePoint(std::string_view s, size_t pos) {
    // At the end of the text the offset stays there, so repeated calls cannot run past it.
    if (pos < s.size()) ++pos;
    while (pos < s.size() && IsContinuationByte(s[pos]))
        ++pos;
    return pos;
}

} // namespace

// Replaces the first two characters by "|" and capitalises what follows: "x range" becomes
// "|Range". Japanese texts and those under three characters come back unchanged.
std::string VoltLongHint(std::string_view text, TLanguage language) {
    if (language == lJapanese) return std::string(text);
    size_t second = NextCodePoint(text, 0);
    size_t third = NextCodePoint(text, second);
    if (third >= text.size()) // fewer than three characters
        return std::string(text);
    std::string hint = "|";
    hint += text.substr(third);
    // hint[1] exists because text was left after the second character. Only ASCII a to z are
    // raised; the first byte of a longer character falls outside that range.
    if (hint[1] >= 'a' && hint[1] <= 'z') hint[1] = static_cast<char>(hint[1] - 32);
    return hint;
}

// The loops rely on the order of the dv constants, so a value inserted between two bounds becomes
// selectable. Channel counts other than 1, 2 and 4 give an empty list.
std::vector<int> VoltSelectableDisplayValues(int channelCount) {
    std::vector<int> kinds;
    switch (channelCount) {
    case 1:
        kinds = {dvCh1};
        for (int k = dvAboveHigh; k <= dvMin; ++k)
            kinds.push_back(k);
        break;
    case 2:
        kinds = {dvCh1, dvCh2};
        for (int k = dvProduct; k <= dvLog21; ++k)
            kinds.push_back(k);
        break;
    case 4:
        for (int k = dvCh1; k <= dvLog21; ++k)
            kinds.push_back(k);
        break;
    default:
        break;
    }
    return kinds;
}

// max counts code points, not bytes, so a character is not cut in half: "éab" limited to 2 keeps
// "éa", which is 3 bytes.
std::string VoltLimitText(std::string_view text, size_t max) {
    size_t pos = 0;
    for (size_t n = 0; n < max && pos < text.size(); ++n)
        pos = NextCodePoint(text, pos);
    return std::string(text.substr(0, pos));
}

std::string VoltJoinedCaption(std::string_view label, std::string_view suffix) {
    std::string joined(label);
    joined += suffix;
    // The cut comes after joining, so a long label can cost part or all of the suffix.
    return VoltLimitText(joined, 114);
}

std::string VoltUnitsCaption(const TVoltDisplaySettings& record,
                             const TBoundedArray<TUnitMenuItemContent, 0, 12>& units) {
    // The user-defined unit is tested before the range check, since its text comes from the record
    // and not from the table.
    if (record.nUnitsOfMeasure == kUserDefinedUnit) return record.sUnitsOfMeasure;
    if (record.nUnitsOfMeasure < units.LowIndex || record.nUnitsOfMeasure > units.HighIndex)
        return {};
    return units[record.nUnitsOfMeasure].Units;
}

std::string VoltDisplayTabCaption(std::string_view displayText, int s) {
    std::string caption(displayText);
    caption += ' ';
    // The number is added after the cut, so it survives a long text; s counts from 0, and s = 0
    // gives "1".
    return VoltLimitText(caption, 111) + std::to_string(s + 1);
}

std::vector<std::string> VoltChannelTabCaptions(std::string_view channelText, int channelCount) {
    std::vector<std::string> tabs;
    // Even a count of 0 gets one tab, so the list is not empty.
    if (channelCount < 2) {
        tabs.push_back(std::string(channelText) + " 1");
        return tabs;
    }
    for (int c = 1; c <= channelCount; ++c)
        tabs.push_back(std::string(channelText) + " " + std::to_string(c));
    return tabs;
}

} // namespace kardeno
