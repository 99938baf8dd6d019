// The voltmeter's display layout: slots, widths, rows and button places.
#include "instruments/voltmeter/subvolt.h"

#include "components/numedit.h"
#include "core/iniconst.h"
#include "core/services.h"
#include "driver/adkx520.h"
#include "instruments/voltmeter/displset.h"
#include "instruments/voltmeter/hystdial.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"
#include "platform/inifiles.h"
#include "platform/scopeexit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>
#include <vector>

namespace kardeno {

namespace {

// Channels of a measure mode as bits (bit c - 1 for channel c).
unsigned ModeChannels(TMeasureMode mode) {
    // mXY counts as all four channels whatever its own bits are. Any other mode carries its
    // channels in its low four bits, and the mask drops whatever lies above them.
    if (mode == mXY) return 0xF;
    return static_cast<unsigned>(mode) & 0xF;
}

// A read-out height for a read-out width: width / 6.2 truncated, in whole
// numbers so that exact multiples do not fall one short.
int ReadoutHeight(int width) {
    // 5 / 31 is 1 / 6.2 in whole numbers: a width of 310 gives 1550 / 31 = 50 exactly, 309 gives
    // 1545 / 31 = 49. The division truncates, so the product must come first.
    return width * 5 / 31;
}

// The channel whose caption and LED a slot shows: the slot's channel, but in
// mCh2 on a two-channel instrument the top slots keep channels 1 and 2.
int CaptionChannel(const TVoltLayoutInput& in, const std::array<int, 4>& slots, int slot) {
    // In mCh2 the slots start with channel 2, so its read-outs stand in the left column. The
    // captions keep their fixed places all the same: slot 0 captions channel 1 and slot 1 captions
    // channel 2.
    if (in.Mode == mCh2 && in.ChannelCount == 2 && slot < 2) return slot + 1;
    return slots[slot];
}

// A row counts as shown when either its digits or its bar is visible, so a row with only a bar
// still takes up height.
bool RowShows(const TVoltLayoutGroup& g) {
    return g.Display.Visible || g.Indicator.Visible;
}

// Lays a channel's four buttons out from the left edge (left to right:
// range, coupling, reset, probe) or from the right edge.
void PlaceButtonGroup(TVoltLayout& l, int n, bool rightAligned) {
    // The order of this chain is the order of the buttons from the window's edge inwards. The
    // probe button comes last, so hiding it outside simple mode leaves no gap in the row.
    TLayoutBox* chain[4] = {&l.RangeButtons[n], &l.CouplingButtons[n], &l.ResetButtons[n],
                            &l.ProbeButtons[n]};
    if (!rightAligned) {
        chain[0]->Left = 2;
        for (int i = 1; i < 4; ++i)
            chain[i]->Left = chain[i - 1]->Left + chain[i - 1]->Width;
    } else {
        // Mirrored: the range button sits outermost and the others follow to its left. This
        // measures from Panel.Width, which must already hold the new client width. With a width of
        // 500 and buttons 25 wide the lefts are 473, 448, 423 and 398.
        chain[0]->Left = l.Panel.Width - chain[0]->Width - 2;
        for (int i = 1; i < 4; ++i)
            chain[i]->Left = chain[i - 1]->Left - chain[i]->Width;
    }
}

} // namespace

// Returns a permutation of 1 to 4: the measured channels in ascending order, then the rest, also
// ascending. Channels 2 and 4 give {2, 4, 1, 3}. Since each channel occurs exactly once, callers
// can index a channel array with slots[s] - 1 without a range check.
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

// The result is indexed by channel - 1, not by slot. With all four channels measured, slots 2 and
// 3 hold channels 3 and 4, giving {false, false, true, true}. With only 1 and 4 measured, channel
// 4 moves up to slot 1 and no channel is on the second row.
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

// Writes the Visible flags of each read-out and bar into the layout and returns, per channel,
// whether it shows anything at all. It has to run before VoltPlaceControls, which reads those
// flags to skip hidden rows and takes the returned array as its shows argument.
std::array<bool, 4> VoltLayoutVisibility(const TVoltLayoutInput& in, TVoltLayout& layout) {
    std::array<bool, 4> shows{};
    for (int c = 0; c < 4; ++c) {
        bool any = false;
        for (int d = 0; d < 3; ++d) {
            TVoltLayoutGroup& g = layout.Groups[c][d];
            g.Display.Visible = in.ShowDisplay[c][d] && in.ChannelInMode[c];
            g.Indicator.Visible = in.ShowIndicator[c][d] && in.ChannelInMode[c];
            any = any || RowShows(g);
        }
        shows[c] = any && in.ChannelInMode[c];
    }
    return shows;
}

// The least width at which the tool bar's buttons fit side by side. Only the buttons of channels 1
// and 2 are counted beside the shared ones. Which shared ones count depends on the mode: simple
// mode adds the probe buttons, and together with the input-kind buttons it leaves out reset, print
// and save.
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
    // One pixel is added per button and one more at the end: ten buttons of 25 pixels need 250 +
    // 11 = 261.
    int sum = static_cast<int>(counted.size()) + 1;
    for (const TLayoutBox* b : counted)
        sum += b->Width;
    return sum;
}

// Works out the window's minimum width, frame included (nc is the frame's share), without touching
// the window. The result differs between a plain resize, where the mode is the one last laid out,
// and a mode change, where the read-outs should keep the width they have now.
TVoltWidthDecision VoltDecideWidth(const TVoltLayoutInput& in, const TVoltLayout& layout,
                                   int shownCount, TMeasureMode laidOutMode,
                                   int laidOutChannelCount, bool maximized, int nc) {
    TVoltWidthDecision r;
    int minW = VoltToolbarMin(layout, in.SimpleMode, in.InputKindButtons);
    // Same mode: the floor is fixed at 244 client pixels for one column of read-outs and 490 for
    // two, unless the tool bar needs more. MinWidthAtOnce carries the single-column floor
    // separately, without the tool bar's share, for the caller to apply first.
    if (in.Mode == laidOutMode) {
        if (shownCount == 1) {
            r.MinWidthAtOnce = nc + 244;
            minW = std::max(minW, nc + 244);
        } else if (shownCount >= 2) {
            minW = std::max(minW, nc + 490);
        }
    } else {
        // Mode change: the new minimum is built from the present width of channel 1's first
        // read-out. With 300 pixels and a frame of 16, one column needs 300 + 4 + 16 = 320 and two
        // need 600 + 8 + 16 = 624. VoltPlaceControls takes the same 4 pixels per column off again,
        // so each read-out comes out 300 wide.
        int w1 = layout.Groups[0][0].Display.Width;
        if (shownCount == 1) {
            minW = std::max(minW, w1 + 4 + nc);
            // A higher minimum can push a window wider but can't make it narrower, so going down
            // to a single channel asks for the client width to be set outright. A maximized window
            // keeps its size.
            r.SetClientWidth = laidOutChannelCount != shownCount && !maximized;
        } else if (shownCount >= 2) {
            minW = std::max(minW, 2 * w1 + 8 + nc);
        }
        r.ModeChanged = true;
    }
    r.MinWidth = minW;
    return r;
}

// Places everything for a client width of cw and returns the least client height. It changes only
// the layout l, so it can also be run on a copy as a trial. The Visible flags of the groups and
// the present sizes of buttons, captions, labels and bars must be filled in beforehand. The steps
// build on each other: captions, rows from top to bottom, then LEDs and channel buttons.
int VoltPlaceControls(const TVoltLayoutInput& in, const std::array<bool, 4>& shows, int cw,
                      TVoltLayout& l) {
    l.Panel.Width = cw;
    const std::array<int, 4> slots = VoltSlotChannels(in.Mode);
    const std::array<bool, 4> second = VoltSecondRowChannels(in.Mode);
    int shownCount = static_cast<int>(std::count(shows.begin(), shows.end(), true));

    // Acquisition and input-kind buttons about the centre; the channel 2
    // buttons are still where the previous layout put them.
    int centre = cw / 2;
    // The input-kind buttons stand to the left of channel 2's buttons, so the acquisition group
    // moves left to make room. With cw = 500 outside simple mode the centre goes from 250 to 226
    // in mCh12 and to 202 in the other modes; in simple mode it stays at 250 in mCh12 and goes to
    // 205 otherwise.
    if (in.InputKindButtons) {
        if (!in.SimpleMode)
            centre -= in.Mode == mCh12 ? 24 : 48;
        else if (in.Mode != mCh12)
            centre -= 45;
    }
    // This chain runs from right to left, so each button needs the final Left of the one before
    // it. The + 1 makes neighbours overlap by one pixel: next to a button at 400, a 25 pixel wide
    // one goes to 376 and ends on pixel 400.
    l.OhmBtn.Left =
        (in.SimpleMode ? l.ProbeButtons[1].Left : l.ResetButtons[1].Left) - l.OhmBtn.Width + 1;
    l.AmpBtn.Left = l.OhmBtn.Left - l.AmpBtn.Width + 1;
    l.VoltBtn.Left = l.AmpBtn.Left - l.VoltBtn.Width + 1;
    l.Ch2Btn.Left = l.VoltBtn.Left - l.Ch2Btn.Width + 1;
    if (!in.SimpleMode) {
        l.OneShotBtn.Left = centre - l.OneShotBtn.Width - 1;
        l.HoldRunBtn.Left = l.OneShotBtn.Left - l.HoldRunBtn.Width + 1;
        l.PrintBtn.Left = centre + 1;
        l.SaveBtn.Left = l.PrintBtn.Left + l.PrintBtn.Width - 1;
    } else {
        l.HoldRunBtn.Left = centre - l.HoldRunBtn.Width + 1;
        l.OneShotBtn.Left = l.HoldRunBtn.Left + l.HoldRunBtn.Width - 1;
    }

    // Captions: visible for the channels that show something; the top ones
    // just under the tool bar.
    for (int c = 0; c < 4; ++c)
        l.Captions[c].Visible = shows[c];
    // Only the two top slots get their caption height here. The captions of the bottom slots
    // depend on how tall the rows above turn out and are set when row 4 is reached.
    for (int s = 0; s < 2; ++s)
        l.Captions[CaptionChannel(in, slots, s) - 1].Top = l.Panel.Top + l.Panel.Height + 2;

    // Display rows: rows 1-3 are the top slots, 4-6 the bottom ones.
    const int rowCount = in.ChannelCount == 4 ? 6 : 3;
    // Maps a display row and column to a channel's group. With slots {2, 4, 1, 3}, row 5 in column
    // 0 is slot 2, thus channel 1, and (5 - 1) % 3 = 1 picks its second read-out.
    auto group = [&](int row, int col) -> TVoltLayoutGroup& {
        int slot = (row <= 3 ? 0 : 2) + col;
        return l.Groups[slots[slot] - 1][(row - 1) % 3];
    };
    // Rows must be placed from the top down, because each one takes its position from the finished
    // read-out and bar of the row above.
    for (int r = 1; r <= rowCount; ++r) {
        for (int col = 0; col < 2; ++col) {
            TVoltLayoutGroup& g = group(r, col);
            if (r == 1) {
                const TLayoutBox& cap = l.Captions[CaptionChannel(in, slots, col) - 1];
                g.Display.Top = cap.Top + cap.Height + 2;
                continue;
            }
            const TVoltLayoutGroup& above = group(r - 1, col);
            const TVoltLayoutGroup& aboveOther = group(r - 1, 1 - col);
            int anchor;
            int gap = 2;
            // A row hidden in both columns takes no height: the next row starts at the same Top.
            // If row 1 lies at 60 and shows nothing, row 2 lies at 60 too. One visible control in
            // either column is enough to keep the row for both.
            if (!RowShows(above) && !RowShows(aboveOther)) {
                anchor = above.Display.Top;
                gap = 0;
            } else if (above.Indicator.Visible || aboveOther.Indicator.Visible) {
                // This column's own bar is measured even if only the other column shows one.
                // Hidden bars are positioned as well, so with two columns of read-outs both stay
                // level.
                anchor = above.Indicator.Top + above.Indicator.Height;
            } else {
                anchor = above.Display.Top + above.Display.Height;
            }
            // Row 4 opens the bottom block, so its caption is fitted in between, 10 pixels below
            // what row 3 left. With an anchor of 200 and a caption 16 high, the caption goes to
            // 210 and the read-out to 228. The gap variable plays no part in this row.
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
        if (shownCount < 2) {
            // A single column takes the whole width less 4. The height follows from the width but
            // never drops below ReadoutMinHeight: cw = 504 gives 500 by 80, while cw = 314 gives
            // 310 by 50, which a minimum of 54 raises to 54.
            left.Display.Width = cw - 4;
            left.Display.Height = std::max(ReadoutHeight(cw - 4), in.ReadoutMinHeight);
            // The right column has no read-out here, but on a two-channel instrument it still
            // needs its position: in mCh2 the caption and LED of channel 2 take their Left from it
            // further down.
            if (in.ChannelCount == 2) right.Display.Left = cw / 2 + 2;
        } else {
            for (TVoltLayoutGroup* g : {&left, &right}) {
                // Each column gets half the client width less 4. With cw = 504 that is 248, for
                // which the height rule asks 40, so a minimum of 54 decides the height.
                g->Display.Width = cw / 2 - 4;
                g->Display.Height = std::max(ReadoutHeight(cw / 2 - 4), in.ReadoutMinHeight);
            }
            right.Display.Left = cw / 2 + 2;
        }
        // When neither column shows digits, the bar and its labels move up to the row's top, so a
        // row with only bars has no blank above them. If one column does show digits, both bars
        // stay below the read-out, overlapping its lower edge by 2 pixels.
        const bool bothHidden = !left.Display.Visible && !right.Display.Visible;
        for (TVoltLayoutGroup* g : {&left, &right}) {
            g->LowLabel.Left = g->Display.Left;
            g->LowLabel.Top = bothHidden ? g->Display.Top : g->Display.Top + g->Display.Height - 2;
            g->HighLabel.Left = g->Display.Left + g->Display.Width - g->HighLabel.Width;
            g->HighLabel.Top = g->LowLabel.Top;
            // The bar fills the room between the two scale labels with one pixel free on each
            // side, so it depends on both labels being placed first. For a read-out at 2, 500
            // wide, with labels 30 wide, the high label lies at 472 and the bar starts at 33 with
            // a width of 438.
            g->Indicator.Left = g->LowLabel.Left + g->LowLabel.Width + 1;
            g->Indicator.Width = g->HighLabel.Left - g->Indicator.Left - 1;
            g->Indicator.Top = g->LowLabel.Top + 3;
        }
    }

    // Least height: below the lowest row that shows something.
    int bottom = 0;
    // Searches upwards and stops at the first row that shows anything; hidden rows below it add no
    // height. The left column's geometry stands for the whole row, even if only the right one is
    // visible. If nothing shows at all, bottom stays 0.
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
    // The second term keeps the tool bar and hint bar in view when no read-out is shown.
    int minH = std::max(bottom + l.HintBar.Height + 9,
                        l.Panel.Top + l.Panel.Height + l.HintBar.Height + 6);

    // The notice over channel 1's first read-out.
    const TLayoutBox& first = l.Groups[0][0].Display;
    l.Notice.Width = cw - 10;
    l.Notice.Top = first.Top + first.Height / 2;
    l.Notice.Left = (cw - l.Notice.Width) / 2;

    // LEDs before the slots' captions.
    for (int s = 0; s < 4; ++s) {
        // This has to follow the row placement, which settles both the captions' Top and the
        // read-outs' Left. The LED takes its column from the slot's own channel but its height
        // from the captioned channel, and in mCh2 on a two-channel instrument those two differ.
        int c = CaptionChannel(in, slots, s) - 1;
        TLayoutBox& led = l.Leds[c];
        TLayoutBox& cap = l.Captions[c];
        led.Visible = cap.Visible;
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
        // On a two-channel instrument channel 2 has its buttons on the right in every mode.
        // Otherwise they follow the channel's read-outs: a right column starts at cw / 2 + 2 and
        // so lies past the middle, a left one starts at 2.
        bool rightAligned = in.ChannelCount == 2 ? n == 1 : cw / 2 < l.Groups[n][0].Display.Left;
        PlaceButtonGroup(l, n, rightAligned);
        // With fewer than three channels n is at most 1, so n + 2 stays within the four entries.
        // Here a channel that shows nothing keeps its buttons visible but disabled, whereas on
        // instruments with more channels they disappear.
        if (in.ChannelCount < 3) {
            for (TLayoutBox* b : {&l.RangeButtons[n + 2], &l.CouplingButtons[n + 2],
                                  &l.ResetButtons[n + 2], &l.ProbeButtons[n + 2]})
                b->Visible = false;
            for (TLayoutBox* b : four) {
                b->Visible = true;
                b->Enabled = shows[n];
            }
            four[3]->Visible = in.SimpleMode;
        } else {
            for (int i = 0; i < 3; ++i)
                four[i]->Visible = shows[n];
            four[3]->Visible = in.SimpleMode && shows[n];
        }
    }
    return minH;
}

// Finds by bisection the largest client width whose content height, plus the frame's nch, fits in
// the room that goes with that outer width. Each trial places the controls on a copy, so the
// caller's layout is untouched. If even minCw doesn't fit, or the range is empty, minCw comes
// back, so the result isn't guaranteed to fit.
int VoltWidestFitting(const TVoltLayoutInput& in, const std::array<bool, 4>& shows,
                      const TVoltLayout& layout, int minCw, int maxCw, int nc, int nch,
                      const std::function<int(int outerWidth)>& room) {
    const auto fits = [&](int cw) {
        TVoltLayout probe = layout;
        return VoltPlaceControls(in, shows, cw, probe) + nch <= room(cw + nc);
    };
    // The height grows with the width and the room shrinks with it: the
    // widths that fit come first.
    int lo = minCw, hi = maxCw;
    if (hi <= lo || !fits(lo)) return minCw;
    while (lo < hi) {
        // The middle is rounded up so that the loop ends. With lo = 7 and hi = 8, mid is 8 and
        // either bound moves; rounded down, mid would be 7 and a fitting 7 would leave lo where it
        // was for good.
        const int mid = lo + (hi - lo + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// The width is kept per column, so that it can be applied again to a layout with another number of
// columns. Halving drops an odd pixel: 801 in two columns is kept as 400 and comes back as 800.
int VoltKeptWidth(int width, int columns) {
    if (columns < 2) return width;
    return width / 2;
}

int VoltWidthFromKept(int kept, int columns) {
    if (columns < 2) return kept;
    // Beyond any screen stays beyond it: the placement brings it inside.
    return static_cast<int>(std::min<int64_t>(int64_t{kept} * 2, 1 << 24));
}

} // namespace kardeno

namespace kardeno {

namespace {

// In UTF-8 the bytes after the first one of a character have 10 as their top two bits. Of E2 82 AC
// the first byte fails this test and the other two pass.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte offset of the code point after the one starting at pos.
size_t NextCodePoint(std::string_view s, size_t pos) {
    // At least one byte is stepped over, so a caller's loop makes progress even on a stray
    // continuation byte. At the end of the text pos stays put.
    if (pos < s.size()) ++pos;
    while (pos < s.size() && IsContinuationByte(s[pos]))
        ++pos;
    return pos;
}

} // namespace

// Turns a menu-style text into a hint: leading blanks and punctuation go, a bar is put in front
// and a first letter a to z becomes a capital. ", - right click" becomes "|Right click". Japanese
// text, and text with nothing but separators in it, comes back unchanged and without the bar.
std::string VoltLongHint(std::string_view text, TLanguage language) {
    if (language == lJapanese) return std::string(text);
    size_t first = 0;
    while (first < text.size() &&
           (std::isspace(static_cast<unsigned char>(text[first])) ||
            std::string_view(",;:.-").find(text[first]) != std::string_view::npos))
        ++first;
    if (first >= text.size()) return std::string(text);
    std::string hint = "|";
    hint += text.substr(first);
    // hint[1] exists because an empty remainder has already returned. Only ASCII letters are
    // changed; the first byte of a longer UTF-8 character is outside a to z.
    if (hint[1] >= 'a' && hint[1] <= 'z') hint[1] = static_cast<char>(hint[1] - 32);
    return hint;
}

// Puts one space between the two parts, but none if either part is empty or the channel text
// already ends in white space.
std::string VoltChannelCaption(std::string_view channel, std::string_view range) {
    std::string caption(channel);
    if (!caption.empty() && !range.empty() &&
        !std::isspace(static_cast<unsigned char>(caption.back())))
        caption += ' ';
    caption += range;
    return caption;
}

// The display values an instrument with this many channels can choose from. The loops rely on the
// order of the dv constants, so inserting one changes what is offered. A position in the result
// isn't the value itself: with two channels, position 2 holds dvProduct. Other channel counts give
// an empty list.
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

// max counts UTF-8 code points, not bytes, so a cut never falls inside a character. "µVolt" cut to
// 2 gives "µV", which is three bytes long.
std::string VoltLimitText(std::string_view text, size_t max) {
    size_t pos = 0;
    for (size_t n = 0; n < max && pos < text.size(); ++n)
        pos = NextCodePoint(text, pos);
    return std::string(text.substr(0, pos));
}

std::string VoltJoinedCaption(std::string_view label, std::string_view suffix) {
    std::string joined(label);
    joined += suffix;
    // The limit applies to the joined text, so the suffix is lost first: after a label of 113
    // characters only one character of it remains.
    return VoltLimitText(joined, 114);
}

std::string VoltUnitsCaption(const TVoltDisplaySettings& record,
                             const TBoundedArray<TUnitMenuItemContent, 0, 12>& units) {
    // The user-defined number is tested before the table's bounds, since its text comes from the
    // record and not from the table. Any other number outside the table gives an empty caption.
    if (record.nUnitsOfMeasure == kUserDefinedUnit) return record.sUnitsOfMeasure;
    if (record.nUnitsOfMeasure < units.LowIndex || record.nUnitsOfMeasure > units.HighIndex)
        return {};
    return units[record.nUnitsOfMeasure].Units;
}

std::string VoltDisplayTabCaption(std::string_view displayText, int s) {
    std::string caption(displayText);
    caption += ' ';
    // The text is cut before the number is added, so the number survives however long the text is.
    // s counts from 0, so the first tab ends in 1.
    return VoltLimitText(caption, 111) + std::to_string(s + 1);
}

std::vector<std::string> VoltChannelTabCaptions(std::string_view channelText, int channelCount) {
    std::vector<std::string> tabs;
    if (channelCount < 2) {
        tabs.push_back(std::string(channelText) + " 1");
        return tabs;
    }
    for (int c = 1; c <= channelCount; ++c)
        tabs.push_back(std::string(channelText) + " " + std::to_string(c));
    return tabs;
}

} // namespace kardeno

// ---------------------------------------------------------------------------
// The window side.

namespace kardeno {

namespace {

// A read-out panel of custom size is never lower than this (TVoltDisplay);
// a lower one would cover its bar and scale labels. Where the layout's
// height rule (the read-out's width / 6.2) asks for less, this floor of the
// read-out component holds.
constexpr int kVoltDisplayMinHeight = 54;

void ReadBox(const TControl* c, TLayoutBox& b) {
    b.Left = c->Left();
    b.Top = c->Top();
    b.Width = c->Width();
    b.Height = c->Height();
    b.Visible = c->Visible();
    b.Enabled = c->Enabled();
}

// Bounds are set in one call and only if one of them differs, so an unchanged control isn't
// resized. Visibility and enabling are passed on every time.
void WriteBox(TControl* c, const TLayoutBox& b) {
    if (c->Left() != b.Left || c->Top() != b.Top || c->Width() != b.Width ||
        c->Height() != b.Height)
        c->SetBounds(b.Left, b.Top, b.Width, b.Height);
    c->SetVisible(b.Visible);
    c->SetEnabled(b.Enabled);
}

// The single table that pairs the window's controls with the boxes of the layout. Reading and
// writing both go through it, so a new control has to be added here to take part in either. The
// window's arrays count channels and displays from 1, the layout's from 0. Pointers are handed
// over unchecked, so f has to cope with null.
template <class F> void EachBox(TVoltMeter* v, TVoltLayout& l, F f) {
    for (int c = 1; c <= 4; ++c) {
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplayGroup& g = v->DisplayGroups[c][d];
            TVoltLayoutGroup& lg = l.Groups[c - 1][d - 1];
            f(g.Display, lg.Display);
            f(g.Indicator, lg.Indicator);
            f(g.LowLabel, lg.LowLabel);
            f(g.HighLabel, lg.HighLabel);
        }
        f(v->InputRangeLabels[c], l.Captions[c - 1]);
        f(v->ChannelLeds[c], l.Leds[c - 1]);
        f(v->InputRangeButtons[c], l.RangeButtons[c - 1]);
        f(v->CouplingButtons[c], l.CouplingButtons[c - 1]);
        f(v->ResetMinMaxButtons[c], l.ResetButtons[c - 1]);
        f(v->ProbeGainButtons[c], l.ProbeButtons[c - 1]);
    }
    f(v->HoldRunBtn, l.HoldRunBtn);
    f(v->OneShotBtn, l.OneShotBtn);
    f(v->PrintAquisitionBtn, l.PrintBtn);
    f(v->SaveAquisitionBtn, l.SaveBtn);
    f(v->VoltBtn, l.VoltBtn);
    f(v->AmpBtn, l.AmpBtn);
    f(v->OhmBtn, l.OhmBtn);
    f(v->Ch2Btn, l.Ch2Btn);
    f(v->SpeedButtonPanel, l.Panel);
    f(v->HintBar, l.HintBar);
    f(v->NumberOfSamplesToSmallPanel, l.Notice);
}

TVoltLayout ReadLayout(TVoltMeter* v) {
    TVoltLayout l;
    EachBox(v, l, [](TControl* c, TLayoutBox& b) {
        if (c) ReadBox(c, b);
    });
    return l;
}

} // namespace

// Lays out the live window: it gathers the settings, fixes the width limits, then reads the
// controls again, places them and fixes the height. It does nothing while the window is hidden,
// being destroyed or without settings, or when no measure mode is set. Changing the limits can
// resize the window and re-enter this function, which is why the state is re-read between steps.
void VoltArrangeDisplays(TVoltMeter* v) {
    if (!v || !(v->Visible() || v->bShowing) || v->Destroying()) return;
    TLauncherServices* services = LauncherServices();
    if (!services || !services->Setting || services->bExiting) return;
    TSettings& live = *services->Setting;
    if (live.mMeasureMode() == mNone) return;
    const TKX520* driver = services->Hardware;

    TVoltLayoutInput in;
    in.Mode = live.mMeasureMode();
    for (int c = 1; c <= 4; ++c) {
        in.ChannelInMode[c - 1] = ChannelMeasureFlag(in.Mode, c);
        for (int d = 1; d <= 3; ++d) {
            in.ShowDisplay[c - 1][d - 1] = v->DisplaySettings()[c][d].bShowDisplay;
            in.ShowIndicator[c - 1][d - 1] = v->DisplaySettings()[c][d].bShowIndicator;
        }
    }
    in.SimpleMode = services->asApplicationSetting && services->asApplicationSetting->bSimpleMode();
    in.InputKindButtons = driver && IsAVOInstrumentType(driver->byInstrumentType);
    // Without a driver the window is laid out as a two-channel instrument with no input-kind
    // buttons.
    in.ChannelCount = driver ? driver->nChannels : 2;
    in.ReadoutMinHeight = kVoltDisplayMinHeight;
    // The frame's share of width and height. The placement works in client pixels while the
    // window's limits are outer sizes, so these two convert between them.
    const int nc = v->Width() - v->ClientWidth();
    const int nch = v->Height() - v->ClientHeight();
    const TRect boundsBefore = v->BoundsRect();
    const bool maximized = v->WindowState() == wsMaximized;

    TVoltLayout l = ReadLayout(v);
    std::array<bool, 4> shows = VoltLayoutVisibility(in, l);
    const int shown = static_cast<int>(std::count(shows.begin(), shows.end(), true));
    v->LaidOutColumns = shown >= 2 ? 2 : 1;
    const TVoltWidthDecision w =
        VoltDecideWidth(in, l, shown, v->LaidOutMeasureMode, v->LaidOutChannelCount, maximized, nc);
    // The mode is recorded before any size changes: the resize they cause
    // runs this layout once more, which then sees no mode change.
    if (w.ModeChanged) {
        v->LaidOutChannelCount = shown;
        v->LaidOutMeasureMode = in.Mode;
    }
    TSizeConstraints limits = v->Constraints();
    if (w.MinWidthAtOnce > 0) {
        limits.MinWidth = w.MinWidthAtOnce;
        v->SetConstraints(limits);
    }
    // Never wider than the screen's work area, nor so wide that the
    // read-outs, which grow taller with the width, make the window taller
    // than the screen has room for beside the launcher. Read-outs stretched
    // over a wide window would otherwise also ask for twice that width on
    // the next mode change.
    const TVoltWidthDecision resizing =
        VoltDecideWidth(in, l, shown, in.Mode, shown, maximized, nc);
    // Passing in.Mode as the mode already laid out gives the minimum for ordinary resizing, not
    // the one that follows the present read-out width. The search for the widest window starts
    // from it, so widest is never below least.
    const int least = std::max(resizing.MinWidth, v->MenuBarMinWidth());
    const int widest =
        nc + VoltWidestFitting(in, shows, l, std::max(least - nc, 1), FormWorkArea(v).Width() - nc,
                               nc, nch, [v](int outerWidth) { return RoomHeight(v, outerWidth); });
    // A mode change may ask for more than fits: with a wanted minimum of 1400 and a widest of
    // 1100, the minimum becomes 1100.
    const int minWidth = std::min(w.MinWidth, widest);
    // The limits are fetched again before they are written back, so that height limits set by a
    // nested run aren't overwritten with older ones.
    limits = v->Constraints();
    limits.MinWidth = minWidth;
    limits.MaxWidth = maximized ? 0 : std::max(widest, minWidth);
    v->SetConstraints(limits);
    // The minimum counts the frame: the client gets the rest, so that the
    // read-out keeps its former width and the window does not grow by its
    // frame at every change of channels.
    if (w.SetClientWidth) v->SetClientWidth(minWidth - nc);
    // The resizing above can run other handlers, so the window may have been hidden or begun to
    // close in the meantime.
    if (!(v->Visible() || v->bShowing) || v->Destroying()) return;

    // Placed from the controls as they are now (a nested run may have moved
    // them) at the client width now.
    l = ReadLayout(v);
    shows = VoltLayoutVisibility(in, l);
    const int cw = v->ClientWidth();
    const int minH = VoltPlaceControls(in, shows, cw, l);
    // The tool bar and the hint bar are aligned: the window sizes them.
    EachBox(v, l, [v](TControl* c, TLayoutBox& b) {
        if (c && c != v->SpeedButtonPanel && c != v->HintBar) WriteBox(c, b);
    });
    // The window is as high as its content: no blank band below the
    // read-outs (a maximized window takes the screen's height).
    limits = v->Constraints();
    // Equal least and greatest heights pin the window to its content, leaving only its width to be
    // dragged. When maximized, the greatest height is 0, meaning no limit.
    limits.MinHeight = minH + nch;
    limits.MaxHeight = maximized ? 0 : minH + nch;
    v->SetConstraints(limits);
    // Grown (or moved) by its layout, it grows into the screen.
    if (v->BoundsRect() != boundsBefore) KeepOnScreen(v);

    // The sample-count notice in the colours of channel 1's first read-out.
    if (TVoltDisplay* first = v->DisplayGroups[1][1].Display) {
        TPanel* notice = v->NumberOfSamplesToSmallPanel;
        notice->SetColor(first->DigitSettings()->EnabledColor());
        notice->Font()->SetColor(first->DigitSettings()->BackgroundColor());
        notice->BringToFront();
    }
    // The notes go last because they line up with the captions as just placed and read the column
    // count recorded above.
    VoltPlaceChannelNotes(v);
}

// Shows or hides the sample-count notice without running a whole layout. It repeats the placement
// from VoltPlaceControls on the live controls: 10 narrower than the client, centred, starting half
// way down channel 1's first read-out. The read-outs are sent to the back so that none covers it.
void VoltShowSampleCountNotice(TVoltMeter* v, bool show) {
    if (!v) return;
    TPanel* notice = v->NumberOfSamplesToSmallPanel;
    notice->SetVisible(show);
    notice->SetEnabled(show);
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d)
            if (TVoltDisplay* display = v->DisplayGroups[c][d].Display) display->SendToBack();
    const int cw = v->ClientWidth();
    notice->SetWidth(cw - 10);
    if (TVoltDisplay* first = v->DisplayGroups[1][1].Display) {
        notice->SetColor(first->DigitSettings()->EnabledColor());
        notice->Font()->SetColor(first->DigitSettings()->BackgroundColor());
        notice->SetTop(first->Top() + first->Height() / 2);
    }
    notice->SetLeft((cw - notice->Width()) / 2);
    notice->BringToFront();
}

namespace {

// Note c after its caption on the caption's line, its text cut to the room
// left before the column's end.
void PlaceChannelNote(TVoltMeter* v, int c) {
    TLabel* note = v->ChannelNotes[c];
    const TLabel* caption = v->InputRangeLabels[c];
    if (!note || !caption) return;
    // The hint holds the note's full text and the caption only what fits. Each placement starts
    // from the full text, so a note that was cut grows back when the window gets wider.
    const std::string text = note->Hint();
    if (text.empty() || !caption->Visible()) {
        note->SetVisible(false);
        return;
    }
    const int cw = v->ClientWidth();
    const int left = caption->Left() + caption->Width() + 8;
    // Two columns of read-outs: the caption's column ends at the middle.
    const int right = v->LaidOutColumns == 2 && caption->Left() < cw / 2 ? cw / 2 - 4 : cw - 4;
    // Auto-size makes the label's Width follow its caption, which the shortening loop below
    // depends on to measure each attempt.
    note->SetAutoSize(true);
    note->SetCaption(text);
    const int room = std::max(right - left, 0);
    // Drops one character per turn and adds an ellipsis: ten characters become nine plus the
    // ellipsis, and so on down to the ellipsis alone. If that is still too wide, the note is
    // hidden below.
    for (size_t n = CharLength(text); n > 0 && note->Width() > room; --n)
        note->SetCaption(CutChars(text, n - 1) + "\u2026");
    note->SetLeft(left);
    note->SetTop(caption->Top() + (caption->Height() - note->Height()) / 2);
    note->SetVisible(note->Width() <= room);
    note->BringToFront();
}

} // namespace

void VoltShowChannelNote(TVoltMeter* v, int ch, const std::string& text) {
    if (!v || ch < 1 || ch > 4 || !v->ChannelNotes[ch]) return;
    TLabel* note = v->ChannelNotes[ch];
    // Nothing to do if the text is the same and its visibility matches. A note that has text but
    // was hidden for lack of room doesn't match, so it is tried again.
    if (note->Hint() == text && note->Visible() == !text.empty()) return;
    note->SetHint(text);
    PlaceChannelNote(v, ch);
}

void VoltPlaceChannelNotes(TVoltMeter* v) {
    if (!v) return;
    for (int c = 1; c <= 4; ++c)
        PlaceChannelNote(v, c);
}

void VoltRefreshOnShow(TVoltMeter* v) {
    if (!v || v->Destroying()) return;
    v->ApplyDisplaySettings();
    VoltArrangeDisplays(v);
    VoltApplyLanguage(v);
    v->UpdateAlarmTones();
}

namespace {

// Caption of item i of menu, made (appended) when missing.
TMenuItem* ItemAt(TMenuItem* menu, int i, const TNotifyEvent& click) {
    // Missing items are appended until index i exists, while items already there are reused, so
    // repeated language changes don't lengthen the menu. The click handler is set again on reused
    // items too.
    while (menu->Count() <= i) {
        auto* item = new TMenuItem(menu);
        item->OnClick = click;
        menu->Add(item);
    }
    TMenuItem* item = menu->Items(i);
    item->OnClick = click;
    return item;
}

void PutLine(TStrings* list, int i, const std::string& text) {
    // Replaces line i or appends a single line at the end, so lists must be filled in ascending
    // order without gaps. Lines beyond those written stay as they are.
    if (i < list->Count())
        list->Put(i, text);
    else
        list->Add(text);
}

} // namespace

// Puts all texts of the window and its two dialogs into the current language. It can be run again
// at any time, since menus and lists are overwritten in place. Either dialog may not exist yet;
// its parts are then skipped. The popup's main items have to be made first, because the later
// steps fill submenus under items 0 to 3.
void VoltApplyLanguage(TVoltMeter* v) {
    if (!v) return;
    TLauncherServices* services = LauncherServices();
    if (!services || !services->Texts) return;
    const TLanguageTexts& t = *services->Texts;
    const TLanguage language = services->asApplicationSetting
                                   ? services->asApplicationSetting->lAppLanguage()
                                   : TLanguage{};
    const TKX520* driver = services->Hardware;
    const int channels = driver ? driver->nChannels : 2;
    TDisplaySettingsDialog* dd = DisplaySettingsDialog;
    TChannelSettingsDialog* cd = ChannelSettingsDialog;

    // 1. Fonts.
    {
        std::string name = v->Font()->Name();
        ProportionalFontName(language, name);
        v->Font()->SetName(name);
        v->HintBar->Font()->SetName(name);
        for (int c = 1; c <= 4; ++c)
            for (int d = 1; d <= 3; ++d)
                if (TVoltDisplay* display = v->DisplayGroups[c][d].Display)
                    display->SetFontName(name);
    }
    // 2. Notice, caption, menu bar; the analysis's status and unit texts.
    v->Analysis.Texts = VoltTextsFrom(t, VoltLimitText(t.AppText<6513>(), 5));
    v->NumberOfSamplesToSmallPanel->SetCaption(t.AppText<39390>());
    v->VoltUpdateCaption();
    v->ApplyLanguageMenus();

    // 3. The display popup.
    TMenuItem* popup = v->DisplaySettingsPopup->Items();
    const TNotifyEvent settingsClick = [v](TObject* s) { v->DisplaySettingsClick(s); };
    const std::string dots = t.MenuText<5>();
    // The position in this array is the item's position in the popup. Items 0 to 3 get the
    // submenus for measurement, display value, unit and precision below, which fetch them by these
    // numbers, so a new order here must be followed there.
    const std::string captions[13] = {t.AppText<31591>(),
                                      t.AppText<32590>(),
                                      t.AppText<31924>(),
                                      t.AppText<32701>(),
                                      VoltJoinedCaption(t.AppText<31813>(), dots),
                                      VoltJoinedCaption(t.AppText<32368>(), dots),
                                      VoltJoinedCaption(t.AppText<32479>(), dots),
                                      VoltJoinedCaption(t.AppText<32035>(), dots),
                                      VoltJoinedCaption(t.AppText<32146>(), dots),
                                      t.AppText<32257>(),
                                      t.MenuText<0>(),
                                      t.AppText<32812>(),
                                      t.AppText<32923>()};
    for (int i = 0; i < 13; ++i)
        ItemAt(popup, i, settingsClick)->SetCaption(captions[i]);

    // 4, 5. Display values, and which an instrument of this many channels offers.
    const TNotifyEvent valueClick = [v](TObject* s) { v->DisplayValueChangeClicked(s); };
    TMenuItem* values = popup->Items(1);
    for (int k = 0; k < 18; ++k)
        ItemAt(values, k, valueClick)->SetCaption(t.MenuTextAt(8584 + 21 * k));
    const std::vector<int> offered = VoltSelectableDisplayValues(channels);
    if (!offered.empty()) {
        // Values that aren't offered are hidden, not removed, so that item k of the menu still
        // stands for display value k. The dialog's list below holds only the offered ones, so
        // there line i stands for offered[i].
        for (int k = 0; k < 18; ++k)
            values->Items(k)->SetVisible(std::find(offered.begin(), offered.end(), k) !=
                                         offered.end());
        if (dd)
            for (size_t i = 0; i < offered.size(); ++i)
                PutLine(dd->cbDisplayMeasuredValue->Items(), static_cast<int>(i),
                        t.MenuTextAt(8584 + 21 * offered[i]));
    }

    // 6. Measurements.
    const TNotifyEvent measurementClick = [v](TObject* s) { v->MeasurementChangeClick(s); };
    TMenuItem* measurements = popup->Items(0);
    for (int k = 0; k <= 10; ++k) {
        const std::string text = t.MenuTextAt(8353 + 21 * k);
        ItemAt(measurements, k, measurementClick)->SetCaption(text);
        if (dd) PutLine(dd->cbMeasurement->Items(), k, text);
    }

    // 7. Units.
    const auto& units = services->MenuTables.UnitsMenuTexts;
    int n = 0;
    // Counts the units up to the first empty one, 13 at most. The index test comes first so that
    // entry 13 is never read. n then also serves as the menu position of the user-defined unit,
    // right after the last table entry.
    while (n <= 12 && !units[n].Units.empty())
        ++n;
    const TNotifyEvent unitClick = [v](TObject* s) { v->UnitsOfMeasureChangeClick(s); };
    TMenuItem* unitMenu = popup->Items(2);
    for (int k = 0; k < n; ++k) {
        ItemAt(unitMenu, k, unitClick)->SetCaption(units[k].Caption);
        if (dd) PutLine(dd->cbUnitsOfMeasure->Items(), k, units[k].Caption);
    }
    // The user-defined unit asks for its text in a dialog.
    ItemAt(unitMenu, n, unitClick)->SetCaption(t.AppText<11389>() + t.MenuText<5>());

    // 8. Precision.
    const TNotifyEvent precisionClick = [v](TObject* s) { v->NumbersPrecisionChangedClick(s); };
    TMenuItem* precision = popup->Items(3);
    for (int k = 0; k <= 6; ++k) {
        const std::string text = t.MenuTextAt(9396 + 16 * k);
        ItemAt(precision, k, precisionClick)->SetCaption(text);
        if (dd) PutLine(dd->cbSignDigits->Items(), k, text);
    }

    // 9. Each display's hint and captions.
    const std::string hint = VoltLongHint(t.AppText<20158>(), language);
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplayGroup& g = v->DisplayGroups[c][d];
            // A group without a read-out is skipped whole; one with a read-out is taken to have
            // its bar and both scale labels as well.
            if (!g.Display) continue;
            for (TControl* control : std::initializer_list<TControl*>{g.Display, g.Indicator,
                                                                      g.LowLabel, g.HighLabel}) {
                control->SetHint(hint);
                control->SetShowHint(true);
            }
            const TVoltDisplaySettings& r = v->DisplaySettings()[c][d];
            // A measurement number above 10 takes the text of entry 10, which keeps the text index
            // inside the block. If the dialog has a line for that number, its text is used
            // instead.
            std::string measurement = t.MenuTextAt(8353 + 21 * std::min<int>(r.byMeasurement, 10));
            if (dd && r.byMeasurement < dd->cbMeasurement->Items()->Count())
                measurement = dd->cbMeasurement->Items()->Strings(r.byMeasurement);
            if (g.Display->MeasurementCaption() != measurement)
                g.Display->SetMeasurementCaption(measurement);
            const std::string calculation =
                t.MenuTextAt(8584 + 21 * std::min<int>(r.byDisplayValue, 17));
            if (g.Display->CalculationCaption() != calculation)
                g.Display->SetCalculationCaption(calculation);
            // The unit goes up with the digits of the value it belongs to
            // (the record may name "Hz" while a kilohertz reading shows).
            const std::string unit = VoltUnitsCaption(r, units);
            if (g.Display->DigitText().empty()) {
                const TVoltReadout shown = v->Analysis.ReadoutFor(c, d, unit);
                g.Display->SetReading(shown.Digits, shown.Unit, shown.Decimals);
            } else if (g.Display->UnitsCaption() != unit) {
                g.Display->SetUnitsCaption(unit);
            }
            // The bar's labels in the unit now shown, also under a read-out
            // that shows no number (the unit of another kind stood there).
            VoltLabelIndicator(v, c, d);
        }

    // 10. The input-range popup and the channel dialog's lists.
    const int ranges = std::min(driver ? driver->NumberOfRanges : 0, 16);
    const TNotifyEvent rangeClick = [v](TObject* s) { v->InputRangePopupClicked(s); };
    TMenuItem* rangeItems = v->InputRangePopup->Items();
    const auto& sensitivities = services->MenuTables.SensitivityMenuValues;
    for (int k = 0; k <= ranges; ++k) {
        // The loop runs one step past the ranges, and that last item gets a text of its own: with
        // 12 ranges, items 0 to 11 are sensitivities and item 12 is the extra one.
        const std::string text =
            k < ranges && k <= 15 ? sensitivities[k].Caption : t.MenuText<2519>();
        ItemAt(rangeItems, k, rangeClick)->SetCaption(text);
        // An ampersand marks the shortcut letter in a menu, but a list would show it as a plain
        // character, so it is taken out for the dialog.
        if (cd) PutLine(cd->InputRangeComboBox->Items(), k, StripAmpersands(text));
    }
    if (cd) {
        PutLine(cd->CouplingComboBox->Items(), 0, StripAmpersands(t.MenuText<2591>()));
        PutLine(cd->CouplingComboBox->Items(), 1, StripAmpersands(t.MenuText<2627>()));
    }

    // 11. Channel captions.
    VoltUpdateChannelCaptions(v);

    // 12, 13. Tool-bar hints.
    for (int c = 1; c <= 4; ++c) {
        v->InputRangeButtons[c]->SetHint(ReplaceChannelMark(t.AppText<20935>(), c));
        v->CouplingButtons[c]->SetHint(ReplaceChannelMark(t.AppText<20602>(), c));
        v->ProbeGainButtons[c]->SetHint(ReplaceChannelMark(t.AppText<21712>(), c));
        v->ResetMinMaxButtons[c]->SetHint(ReplaceChannelMark(t.AppText<33145>(), c));
    }
    // The hint of the hold/run button depends on the acquisition mode, so it is only right for the
    // mode in force when this runs. Missing settings count as not continuous.
    const bool continuous =
        services->Setting && services->Setting->amAcquisitionMode() == amContinuous;
    v->HoldRunBtn->SetHint(continuous ? t.AppText<24487>() : t.AppText<24598>());
    v->OneShotBtn->SetHint(t.AppText<24709>());
    v->PrintAquisitionBtn->SetHint(t.AppText<27817>());
    v->SaveAquisitionBtn->SetHint(t.AppText<27928>());
    v->Ch2Btn->SetHint(t.AppText<21823>());
    v->VoltBtn->SetHint(t.AppText<21934>());
    v->AmpBtn->SetHint(t.AppText<22156>());
    v->OhmBtn->SetHint(t.AppText<22045>());

    // 14. The display settings dialog.
    if (dd) {
        dd->SetCaption(t.AppText<33256>());
        dd->OKBtn->SetCaption(t.AppText<6765>());
        dd->CancelBtn->SetCaption(t.AppText<6796>());
        // These are the same texts as in the display popup, but without the suffix that some of
        // its items get, so both places name a setting alike.
        const std::pair<TLabel*, std::string> labels[] = {
            {dd->MeasurementLbl, t.AppText<31591>()},
            {dd->UnitsGainLbl, t.AppText<31813>()},
            {dd->UnitsOfMeasureLbl, t.AppText<31924>()},
            {dd->ImpendanceLbl, t.AppText<32035>()},
            {dd->RelativeValueLbl, t.AppText<32146>()},
            {dd->RelativeMeasuringLbl, t.AppText<32257>()},
            {dd->LowValueLbl, t.AppText<32368>()},
            {dd->HighValueLbl, t.AppText<32479>()},
            {dd->DisplayMeasuredValLbl, t.AppText<32590>()},
            {dd->SignDigitsLbl, t.AppText<32701>()}};
        for (const auto& [label, text] : labels)
            label->SetCaption(text);
        dd->chkShowDisplay->SetCaption(t.AppText<32812>());
        dd->chkShowIndicator->SetCaption(t.AppText<32923>());
        TStrings* tabs = dd->DisplayTabSet->Tabs();
        // Only the tabs that already exist are renamed. The channel dialog below differs: its tabs
        // are added as the channel count requires.
        for (int s = 0; s < tabs->Count(); ++s)
            tabs->Put(s, VoltDisplayTabCaption(t.AppText<30037>(), s));
    }

    // 15. The channel settings dialog.
    if (cd) {
        cd->SetCaption(t.AppText<34033>());
        cd->OKBtn->SetCaption(t.AppText<6765>());
        cd->CancelBtn->SetCaption(t.AppText<6796>());
        cd->InputRangeLabel->SetCaption(t.AppText<34144>());
        cd->CouplingLabel->SetCaption(t.AppText<34255>());
        const std::vector<std::string> tabs = VoltChannelTabCaptions(t.AppText<33922>(), channels);
        for (size_t i = 0; i < tabs.size(); ++i)
            PutLine(cd->TabSet->Tabs(), static_cast<int>(i), tabs[i]);
        cd->EnableChMeasure->SetCaption(t.AppText<34366>());
        cd->ResetMinMaxButton->SetCaption(t.AppText<57705>());
        cd->DCLevelLabel->SetCaption(t.AppText<37652>());
    }
}

} // namespace kardeno
