// The voltmeter's display layout: slots, widths, rows and button places.
#include "instruments/voltmeter/subvolt.h"

#include "components/numedit.h"
#include "core/iniconst.h"
#include "core/services.h"
#include "driver/adkx520.h"
#include "instruments/menus/hndlmenu.h"
#include "instruments/menus/voltmenus.h"
#include "instruments/scope/scope.h"
#include "instruments/spectrum/spectrum.h"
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
    if (mode == mXY) return 0xF;
    return static_cast<unsigned>(mode) & 0xF;
}

// A read-out height for a read-out width: width / 6.2 truncated, in whole
// numbers so that exact multiples do not fall one short.
int ReadoutHeight(int width) {
    return width * 5 / 31;
}

// The channel whose caption and LED a slot shows: the slot's channel, but in
// mCh2 on a two-channel instrument the top slots keep channels 1 and 2.
int CaptionChannel(const TVoltLayoutInput& in, const std::array<int, 4>& slots, int slot) {
    if (in.Mode == mCh2 && in.ChannelCount == 2 && slot < 2) return slot + 1;
    return slots[slot];
}

bool RowShows(const TVoltLayoutGroup& g) {
    return g.Display.Visible || g.Indicator.Visible;
}

// Lays a channel's four buttons out from the left edge (left to right:
// range, coupling, reset, probe) or from the right edge.
void PlaceButtonGroup(TVoltLayout& l, int n, bool rightAligned) {
    TLayoutBox* chain[4] = {&l.RangeButtons[n], &l.CouplingButtons[n], &l.ResetButtons[n],
                            &l.ProbeButtons[n]};
    if (!rightAligned) {
        chain[0]->Left = 2;
        for (int i = 1; i < 4; ++i)
            chain[i]->Left = chain[i - 1]->Left + chain[i - 1]->Width;
    } else {
        chain[0]->Left = l.Panel.Width - chain[0]->Width - 2;
        for (int i = 1; i < 4; ++i)
            chain[i]->Left = chain[i - 1]->Left - chain[i]->Width;
    }
}

} // namespace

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
    int sum = static_cast<int>(counted.size()) + 1;
    for (const TLayoutBox* b : counted)
        sum += b->Width;
    return sum;
}

TVoltWidthDecision VoltDecideWidth(const TVoltLayoutInput& in, const TVoltLayout& layout,
                                   int shownCount, TMeasureMode laidOutMode,
                                   int laidOutChannelCount, bool maximized, int nc) {
    TVoltWidthDecision r;
    int minW = VoltToolbarMin(layout, in.SimpleMode, in.InputKindButtons);
    if (in.Mode == laidOutMode) {
        if (shownCount == 1) {
            r.MinWidthAtOnce = nc + 244;
            minW = std::max(minW, nc + 244);
        } else if (shownCount >= 2) {
            minW = std::max(minW, nc + 490);
        }
    } else {
        int w1 = layout.Groups[0][0].Display.Width;
        if (shownCount == 1) {
            minW = std::max(minW, w1 + 4 + nc);
            r.SetClientWidth = laidOutChannelCount != shownCount && !maximized;
        } else if (shownCount >= 2) {
            minW = std::max(minW, 2 * w1 + 8 + nc);
        }
        r.ModeChanged = true;
    }
    r.MinWidth = minW;
    return r;
}

int VoltPlaceControls(const TVoltLayoutInput& in, const std::array<bool, 4>& shows, int cw,
                      TVoltLayout& l) {
    l.Panel.Width = cw;
    const std::array<int, 4> slots = VoltSlotChannels(in.Mode);
    const std::array<bool, 4> second = VoltSecondRowChannels(in.Mode);
    int shownCount = static_cast<int>(std::count(shows.begin(), shows.end(), true));

    // Acquisition and input-kind buttons about the centre; the channel 2
    // buttons are still where the previous layout put them.
    int centre = cw / 2;
    if (in.InputKindButtons) {
        if (!in.SimpleMode)
            centre -= in.Mode == mCh12 ? 24 : 48;
        else if (in.Mode != mCh12)
            centre -= 45;
    }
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
    for (int s = 0; s < 2; ++s)
        l.Captions[CaptionChannel(in, slots, s) - 1].Top = l.Panel.Top + l.Panel.Height + 2;

    // Display rows: rows 1-3 are the top slots, 4-6 the bottom ones.
    const int rowCount = in.ChannelCount == 4 ? 6 : 3;
    auto group = [&](int row, int col) -> TVoltLayoutGroup& {
        int slot = (row <= 3 ? 0 : 2) + col;
        return l.Groups[slots[slot] - 1][(row - 1) % 3];
    };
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
            if (!RowShows(above) && !RowShows(aboveOther)) {
                anchor = above.Display.Top;
                gap = 0;
            } else if (above.Indicator.Visible || aboveOther.Indicator.Visible) {
                anchor = above.Indicator.Top + above.Indicator.Height;
            } else {
                anchor = above.Display.Top + above.Display.Height;
            }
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
            left.Display.Width = cw - 4;
            left.Display.Height = std::max(ReadoutHeight(cw - 4), in.ReadoutMinHeight);
            if (in.ChannelCount == 2) right.Display.Left = cw / 2 + 2;
        } else {
            for (TVoltLayoutGroup* g : {&left, &right}) {
                g->Display.Width = cw / 2 - 4;
                g->Display.Height = std::max(ReadoutHeight(cw / 2 - 4), in.ReadoutMinHeight);
            }
            right.Display.Left = cw / 2 + 2;
        }
        const bool bothHidden = !left.Display.Visible && !right.Display.Visible;
        for (TVoltLayoutGroup* g : {&left, &right}) {
            g->LowLabel.Left = g->Display.Left;
            g->LowLabel.Top = bothHidden ? g->Display.Top : g->Display.Top + g->Display.Height - 2;
            g->HighLabel.Left = g->Display.Left + g->Display.Width - g->HighLabel.Width;
            g->HighLabel.Top = g->LowLabel.Top;
            g->Indicator.Left = g->LowLabel.Left + g->LowLabel.Width + 1;
            g->Indicator.Width = g->HighLabel.Left - g->Indicator.Left - 1;
            g->Indicator.Top = g->LowLabel.Top + 3;
        }
    }

    // Least height: below the lowest row that shows something.
    int bottom = 0;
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
    int minH = std::max(bottom + l.HintBar.Height + 9,
                        l.Panel.Top + l.Panel.Height + l.HintBar.Height + 6);

    // The notice over channel 1's first read-out.
    const TLayoutBox& first = l.Groups[0][0].Display;
    l.Notice.Width = cw - 10;
    l.Notice.Top = first.Top + first.Height / 2;
    l.Notice.Left = (cw - l.Notice.Width) / 2;

    // LEDs before the slots' captions.
    for (int s = 0; s < 4; ++s) {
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
        bool rightAligned = in.ChannelCount == 2 ? n == 1 : cw / 2 < l.Groups[n][0].Display.Left;
        PlaceButtonGroup(l, n, rightAligned);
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

} // namespace kardeno

namespace kardeno {

namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte offset of the code point after the one starting at pos.
size_t NextCodePoint(std::string_view s, size_t pos) {
    if (pos < s.size()) ++pos;
    while (pos < s.size() && IsContinuationByte(s[pos]))
        ++pos;
    return pos;
}

} // namespace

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
    if (hint[1] >= 'a' && hint[1] <= 'z') hint[1] = static_cast<char>(hint[1] - 32);
    return hint;
}

std::string VoltChannelCaption(std::string_view channel, std::string_view range) {
    std::string caption(channel);
    if (!caption.empty() && !range.empty() &&
        !std::isspace(static_cast<unsigned char>(caption.back())))
        caption += ' ';
    caption += range;
    return caption;
}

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

std::string VoltLimitText(std::string_view text, size_t max) {
    size_t pos = 0;
    for (size_t n = 0; n < max && pos < text.size(); ++n)
        pos = NextCodePoint(text, pos);
    return std::string(text.substr(0, pos));
}

std::string VoltJoinedCaption(std::string_view label, std::string_view suffix) {
    std::string joined(label);
    joined += suffix;
    return VoltLimitText(joined, 114);
}

std::string VoltUnitsCaption(const TVoltDisplaySettings& record,
                             const TBoundedArray<TUnitMenuItemContent, 0, 12>& units) {
    if (record.nUnitsOfMeasure == kUserDefinedUnit) return record.sUnitsOfMeasure;
    if (record.nUnitsOfMeasure < units.LowIndex || record.nUnitsOfMeasure > units.HighIndex)
        return {};
    return units[record.nUnitsOfMeasure].Units;
}

std::string VoltDisplayTabCaption(std::string_view displayText, int s) {
    std::string caption(displayText);
    caption += ' ';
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

void WriteBox(TControl* c, const TLayoutBox& b) {
    if (c->Left() != b.Left || c->Top() != b.Top || c->Width() != b.Width ||
        c->Height() != b.Height)
        c->SetBounds(b.Left, b.Top, b.Width, b.Height);
    c->SetVisible(b.Visible);
    c->SetEnabled(b.Enabled);
}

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
    in.ChannelCount = driver ? driver->nChannels : 2;
    in.ReadoutMinHeight = kVoltDisplayMinHeight;
    const int nc = v->Width() - v->ClientWidth();
    const int nch = v->Height() - v->ClientHeight();

    TVoltLayout l = ReadLayout(v);
    std::array<bool, 4> shows = VoltLayoutVisibility(in, l);
    const int shown = static_cast<int>(std::count(shows.begin(), shows.end(), true));
    const TVoltWidthDecision w =
        VoltDecideWidth(in, l, shown, v->LaidOutMeasureMode, v->LaidOutChannelCount,
                        v->WindowState() == wsMaximized, nc);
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
    // Never wider than the screen's work area: read-outs stretched over a
    // wide window would otherwise ask for twice that width on the next mode
    // change, and the window's close button would end up off screen.
    const int screenWidth = Screen.WorkAreaWidth();
    const int minWidth = screenWidth > 0 ? std::min(w.MinWidth, screenWidth) : w.MinWidth;
    limits = v->Constraints();
    limits.MinWidth = minWidth;
    v->SetConstraints(limits);
    // The minimum counts the frame: the client gets the rest, so that the
    // read-out keeps its former width and the window does not grow by its
    // frame at every change of channels.
    if (w.SetClientWidth) v->SetClientWidth(minWidth - nc);
    if (screenWidth > 0 && v->Width() > screenWidth && v->WindowState() != wsMaximized)
        v->SetWidth(screenWidth);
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
    limits = v->Constraints();
    limits.MinHeight = minH + nch;
    v->SetConstraints(limits);

    // The sample-count notice in the colours of channel 1's first read-out.
    if (TVoltDisplay* first = v->DisplayGroups[1][1].Display) {
        TPanel* notice = v->NumberOfSamplesToSmallPanel;
        notice->SetColor(first->DigitSettings()->EnabledColor());
        notice->Font()->SetColor(first->DigitSettings()->BackgroundColor());
        notice->BringToFront();
    }
}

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
    if (i < list->Count())
        list->Put(i, text);
    else
        list->Add(text);
}

} // namespace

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
    SetVoltMeterMenuCaptions();

    // 3. The display popup.
    TMenuItem* popup = v->DisplaySettingsPopup->Items();
    const TNotifyEvent settingsClick = [v](TObject* s) { v->DisplaySettingsClick(s); };
    const std::string dots = t.MenuText<5>();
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
    while (n <= 12 && !units[n].Units.empty())
        ++n;
    const TNotifyEvent unitClick = [v](TObject* s) { v->UnitsOfMeasureChangeClick(s); };
    TMenuItem* unitMenu = popup->Items(2);
    for (int k = 0; k < n; ++k) {
        ItemAt(unitMenu, k, unitClick)->SetCaption(units[k].Caption);
        if (dd) PutLine(dd->cbUnitsOfMeasure->Items(), k, units[k].Caption);
    }
    ItemAt(unitMenu, n, unitClick)->SetCaption(t.AppText<11389>());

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
            if (!g.Display) continue;
            for (TControl* control : std::initializer_list<TControl*>{g.Display, g.Indicator,
                                                                      g.LowLabel, g.HighLabel}) {
                control->SetHint(hint);
                control->SetShowHint(true);
            }
            const TVoltDisplaySettings& r = v->DisplaySettings()[c][d];
            std::string measurement = t.MenuTextAt(8353 + 21 * std::min<int>(r.byMeasurement, 10));
            if (dd && r.byMeasurement < dd->cbMeasurement->Items()->Count())
                measurement = dd->cbMeasurement->Items()->Strings(r.byMeasurement);
            if (g.Display->MeasurementCaption() != measurement)
                g.Display->SetMeasurementCaption(measurement);
            const std::string calculation =
                t.MenuTextAt(8584 + 21 * std::min<int>(r.byDisplayValue, 17));
            if (g.Display->CalculationCaption() != calculation)
                g.Display->SetCalculationCaption(calculation);
            const std::string unit = VoltUnitsCaption(r, units);
            if (g.Display->UnitsCaption() != unit) g.Display->SetUnitsCaption(unit);
        }

    // 10. The input-range popup and the channel dialog's lists.
    const int ranges = std::min(driver ? driver->NumberOfRanges : 0, 16);
    const TNotifyEvent rangeClick = [v](TObject* s) { v->InputRangePopupClicked(s); };
    TMenuItem* rangeItems = v->InputRangePopup->Items();
    const auto& sensitivities = services->MenuTables.SensitivityMenuValues;
    for (int k = 0; k <= ranges; ++k) {
        const std::string text =
            k < ranges && k <= 15 ? sensitivities[k].Caption : t.MenuText<2519>();
        ItemAt(rangeItems, k, rangeClick)->SetCaption(text);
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
        cd->ResetMinMaxButton->SetCaption(t.AppText<34588>());
        cd->DCLevelLabel->SetCaption(t.AppText<37652>());
    }
}

} // namespace kardeno

// ---------------------------------------------------------------------------
// Settings files.

namespace kardeno {

namespace {

constexpr std::string_view kVoltSection = "Voltmeter";

template <size_t N>
constexpr std::array<std::string_view, N> Words(const std::array<TVoltWord, N>& t) {
    std::array<std::string_view, N> words{};
    for (size_t i = 0; i < N; ++i)
        words[i] = t[i].Word;
    return words;
}

constexpr auto kMeasurementWords = Words(MeasurementNames);
constexpr auto kDisplayValueWords = Words(DisplayValueNames);
constexpr auto kSoundDeviceWords = Words(SoundDeviceNames);
constexpr auto kUnitWords = Words(UnitNames);

// Index of the first word equal to text without regard to case; -1 for none.
template <size_t N>
int WordIndex(const std::array<std::string_view, N>& words, std::string_view text) {
    return IndexOfName(std::span<const std::string_view>(words), 0, text);
}

template <size_t N>
std::string_view WordOf(const std::array<std::string_view, N>& words, int index) {
    return index >= 0 && index < static_cast<int>(N) ? words[static_cast<size_t>(index)] : words[0];
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A value outside [low, high] (or not a number) reads as fallback.
Extended Within(Extended value, Extended low, Extended high, Extended fallback) {
    return value >= low && value <= high ? value : fallback;
}

uint16_t ToneFrequency(int32_t value) {
    for (int32_t f : {0, 100, 200, 500, 1000, 2000, 5000, 10000})
        if (value == f) return static_cast<uint16_t>(f);
    return 0;
}

} // namespace

void WriteFloatKey(TCustomIniFile& ini, std::string_view section, std::string_view key,
                   Extended value) {
    ini.WriteString(section, key, FloatToStr(value));
}

void WriteBooleanWord(TCustomIniFile& ini, std::string_view section, std::string_view key,
                      bool flag) {
    ini.WriteString(section, key, flag ? "True" : "False");
}

Extended ReadFloatKey(const TCustomIniFile& ini, std::string_view section, std::string_view key,
                      Extended defaultValue) {
    Extended value = 0;
    const std::string text = ini.ReadString(section, key, FloatToStr(defaultValue));
    return TextToFloat(text, value) ? value : defaultValue;
}

bool ReadBooleanWord(const TCustomIniFile& ini, std::string_view section, std::string_view key,
                     bool defaultValue) {
    return !EqualsNoCase(ini.ReadString(section, key, defaultValue ? "True" : "False"), "False");
}

std::string VoltDisplaySection(int d, int c) {
    return "Voltmeter display " + std::to_string(d) + "," + std::to_string(c);
}

void WriteVoltmeterSections(const std::string& fileName, const TVoltFileState& s,
                            int channelCount) {
    TMemIniFile ini(fileName);
    WriteVoltmeterSections(ini, s, channelCount);
    ini.UpdateFile();
}

void WriteVoltmeterSections(TCustomIniFile& ini, const TVoltFileState& s, int channelCount) {
    const std::string_view v = kVoltSection;
    WriteFloatKey(ini, v, "Time", s.rMeasuringTime);
    ini.WriteString(v, "Frequency range",
                    s.bAutoFrequencyRange    ? std::string("Auto")
                    : s.bScopeFrequencyRange ? std::string("Scope")
                                             : FloatToStr(s.rSampleFrequency));
    WriteBooleanWord(ini, v, "Normal dutycycle", s.bNormalDutyCycle);
    WriteBooleanWord(ini, v, "Mean values", s.bMeanValues);
    WriteBooleanWord(ini, v, "Fast measuring", s.bFastMeasuring);
    ini.WriteInteger(v, "Low sound", s.wLowSound);
    ini.WriteInteger(v, "High sound", s.wHighSound);
    ini.WriteInteger(v, "Pass sound", s.wPassSound);
    ini.WriteInteger(v, "Fail sound", s.wFailSound);
    ini.WriteString(v, "Sound device", WordOf(kSoundDeviceWords, s.bySoundDevice));

    for (int c = 1; c <= std::min(channelCount, 4); ++c)
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplaySettings& r = s.Displays[c][d];
            const std::string section = VoltDisplaySection(d, c);
            ini.WriteString(section, "Measurement", WordOf(kMeasurementWords, r.byMeasurement));
            WriteFloatKey(ini, section, "Units gain", r.rUnitsGain);
            ini.WriteString(section, "Units of measure",
                            WordOf(kUnitWords, r.nUnitsOfMeasure == kUserDefinedUnit
                                                   ? 12
                                                   : std::min(r.nUnitsOfMeasure, 11)));
            // An empty text has no key; one left from an earlier save would
            // read back as the text.
            if (!r.sUnitsOfMeasure.empty())
                ini.WriteString(section, "Units of measure string", r.sUnitsOfMeasure);
            else if (ini.ValueExists(section, "Units of measure string"))
                ini.DeleteKey(section, "Units of measure string");
            WriteFloatKey(ini, section, "Impedance", r.rImpedance);
            WriteBooleanWord(ini, section, "Relative measuring", r.bRelativeMeasuring);
            WriteFloatKey(ini, section, "Relative value", r.rRelativeValue);
            WriteFloatKey(ini, section, "Low value", r.rLowValue);
            WriteFloatKey(ini, section, "High value", r.rHighValue);
            ini.WriteString(section, "Display measure value",
                            WordOf(kDisplayValueWords, r.byDisplayValue));
            ini.WriteInteger(section, "Numbers precision", r.nNumbersPrecision);
            WriteBooleanWord(ini, section, "Show display", r.bShowDisplay);
            WriteBooleanWord(ini, section, "Show indicator", r.bShowIndicator);
            WriteFloatKey(ini, section, "Min value", r.rMinValue);
            WriteFloatKey(ini, section, "Max value", r.rMaxValue);
            WriteFloatKey(ini, section, "Hysteresis", r.rHysteresis);
        }
}

TVoltFileRequest ReadVoltmeterSections(const std::string& fileName, TVoltFileState& s,
                                       int channelCount, bool wavAvailable, bool midiOpen) {
    // The file read once, so that every key comes from the same content; a
    // missing or unreadable file reads as empty.
    TMemIniFile ini("");
    try {
        ini.LoadFromBytes(ReadFileBytes(fileName));
    } catch (const EInOutError&) {
    }
    for (int c = 1; c <= std::min(channelCount, 4); ++c)
        for (int d = 1; d <= 3; ++d) {
            TVoltDisplaySettings& r = s.Displays[c][d];
            const std::string section = VoltDisplaySection(d, c);
            const int m =
                WordIndex(kMeasurementWords, ini.ReadString(section, "Measurement", "True RMS"));
            if (m >= 0) r.byMeasurement = static_cast<uint8_t>(m);
            r.rUnitsGain = Within(ReadFloatKey(ini, section, "Units gain", 1), -10000, 10000, 1);
            const int u =
                WordIndex(kUnitWords, ini.ReadString(section, "Units of measure", "Volt"));
            if (u == 12)
                r.nUnitsOfMeasure = kUserDefinedUnit;
            else if (u >= 0)
                r.nUnitsOfMeasure = u;
            r.sUnitsOfMeasure =
                VoltLimitText(ini.ReadString(section, "Units of measure string", ""), 20);
            r.rImpedance =
                Within(ReadFloatKey(ini, section, "Impedance", 600), 0.00001L, 20000, 600);
            r.bRelativeMeasuring = ReadBooleanWord(ini, section, "Relative measuring", false);
            r.rRelativeValue = ReadFloatKey(ini, section, "Relative value", 0);
            r.rLowValue = ReadFloatKey(ini, section, "Low value", -20);
            r.rHighValue = ReadFloatKey(ini, section, "High value", 20);
            const int k = WordIndex(kDisplayValueWords,
                                    ini.ReadString(section, "Display measure value", "Ch1"));
            if (k >= 0) r.byDisplayValue = static_cast<uint8_t>(k);
            const int32_t precision = ini.ReadInteger(section, "Numbers precision", 6);
            r.nNumbersPrecision = precision >= 0 && precision <= 6 ? precision : 6;
            r.bShowDisplay = ReadBooleanWord(ini, section, "Show display", true);
            r.bShowIndicator = ReadBooleanWord(ini, section, "Show indicator", true);
            r.rMinValue = ReadFloatKey(ini, section, "Min value", kHeldMinReset);
            r.rMaxValue = ReadFloatKey(ini, section, "Max value", kHeldMaxReset);
            r.rHysteresis = Within(ReadFloatKey(ini, section, "Hysteresis", 3), 1, 1000, 3);
        }

    const std::string_view v = kVoltSection;
    s.wLowSound = ToneFrequency(ini.ReadInteger(v, "Low sound", 0));
    s.wHighSound = ToneFrequency(ini.ReadInteger(v, "High sound", 0));
    s.wPassSound = ToneFrequency(ini.ReadInteger(v, "Pass sound", 0));
    s.wFailSound = ToneFrequency(ini.ReadInteger(v, "Fail sound", 0));
    switch (WordIndex(kSoundDeviceWords, ini.ReadString(v, "Sound device", "PC Speaker"))) {
    case 0:
        s.bySoundDevice = 0;
        break;
    case 1:
        s.bySoundDevice = wavAvailable ? 1 : 0;
        break;
    case 2:
        s.bySoundDevice = midiOpen ? 2 : 0;
        break;
    default:
        break;
    }

    TVoltFileRequest q;
    q.rMeasuringTime = ReadFloatKey(ini, v, "Time", 1);
    const std::string range = ini.ReadString(v, "Frequency range", "Auto");
    if (EqualsNoCase(range, "Scope")) {
        q.Range = TVoltFrequencyRange::Scope;
    } else if (!EqualsNoCase(range, "Auto") && TextToFloat(range, q.rFrequency)) {
        q.Range = TVoltFrequencyRange::Fixed;
    } else {
        q.Range = TVoltFrequencyRange::Auto; // also a text that is no number
        q.rFrequency = 0;
    }
    q.bNormalDutyCycle = ReadBooleanWord(ini, v, "Normal dutycycle", true);
    q.bMeanValues = EqualsNoCase(ini.ReadString(v, "Mean values", "True"), "True");
    q.bFastMeasuring = EqualsNoCase(ini.ReadString(v, "Fast measuring", "False"), "True");
    return q;
}

int VoltFrequencyItem(Extended f, const Extended* frequencies, int count) {
    if (count <= 0) return -1;
    for (int k = 0; k <= count - 2; ++k)
        if (frequencies[k] - 1e-6L <= f && f < frequencies[k + 1] - 1e-6L) return k;
    return count - 1;
}

// ---------------------------------------------------------------------------
// Indicator scales.

Extended MinOfFour(const std::array<Extended, 4>& v) {
    Extended m = v[0];
    for (size_t i = 1; i < 4; ++i)
        if (v[i] < m) m = v[i];
    return m;
}

Extended MaxOfFour(const std::array<Extended, 4>& v) {
    Extended m = v[0];
    for (size_t i = 1; i < 4; ++i)
        if (v[i] > m) m = v[i];
    return m;
}

TVoltRange VoltBaseRange(uint8_t measurement, Extended r, Extended gain, Extended z, Extended fs,
                         int bits) {
    TVoltRange b{0, 1};
    switch (measurement) {
    case mkTrueRms:
        b = {0, r};
        break;
    case mkPeakPeak:
        b = {0, 2 * r};
        break;
    case mkMean:
    case mkMax:
    case mkMin:
    case mkMoment:
        b = {-r, r};
        break;
    case mkDbm: {
        const Extended step = r / std::pow(2.0L, std::clamp(bits, 1, 32) - 1);
        b = {10 * std::log10(1000 * step * step / z), 10 * std::log10(1000 * r * r / z)};
        break;
    }
    case mkPower:
        b = {0, r * r / z};
        break;
    case mkCrest:
        b = {0, 2};
        break;
    case mkFrequency:
        b = {0, fs / 2};
        break;
    case mkDutyCycle:
        b = {0, 100};
        break;
    default:
        break;
    }
    return {b.Low * gain, b.High * gain};
}

namespace {

// Corners of a ratio a / b over a's and b's ranges. A divisor bound within
// 1e-6 of zero is left out: its two corners take the value of a corner of
// the other bound.
bool RatioCorners(TVoltRange a, TVoltRange b, std::array<Extended, 4>& c) {
    const bool lowSmall = std::fabs(b.Low) <= 1e-6L, highSmall = std::fabs(b.High) <= 1e-6L;
    if (lowSmall && highSmall) return false;
    if (lowSmall) {
        const Extended first = a.Low / b.High;
        c = {first, a.Low / b.High, first, a.High / b.High};
    } else if (highSmall) {
        const Extended first = a.Low / b.Low;
        c = {first, first, a.High / b.Low, first};
    } else {
        c = {a.Low / b.Low, a.Low / b.High, a.High / b.Low, a.High / b.High};
    }
    return true;
}

Extended LogSpan(TVoltRange m, TVoltRange step, int bits) {
    const Extended top = std::fabs(m.Low) > std::fabs(m.High) ? m.Low : m.High;
    const Extended s = (step.High - step.Low) / std::pow(2.0L, bits - 1);
    return 20 * std::log10(std::fabs(top / s));
}

} // namespace

TVoltRange VoltDisplayRange(const TVoltDisplaySettings& r, TVoltRange own, TVoltRange ch1,
                            TVoltRange ch2, int bits) {
    std::array<Extended, 4> c{own.Low, own.High, own.Low, own.High};
    switch (r.byDisplayValue) {
    case dvProduct:
        c = {ch1.Low * ch2.Low, ch1.Low * ch2.High, ch1.High * ch2.Low, ch1.High * ch2.High};
        break;
    case dvRatio12:
        if (!RatioCorners(ch1, ch2, c)) c = {0, 1, 0, 1};
        break;
    case dvRatio21:
        if (!RatioCorners(ch2, ch1, c)) c = {0, 1, 0, 1};
        break;
    case dvDifference12:
        c = {ch1.Low - ch2.Low, ch1.Low - ch2.High, ch1.High - ch2.Low, ch1.High - ch2.High};
        break;
    case dvDifference21:
        c = {ch2.Low - ch1.Low, ch2.High - ch1.Low, ch2.Low - ch1.High, ch2.High - ch1.High};
        break;
    case dvSum:
        c = {ch1.Low + ch2.Low, ch1.Low + ch2.High, ch1.High + ch2.Low, ch1.High + ch2.High};
        break;
    case dvLog12: {
        const Extended t = LogSpan(ch1, ch2, bits);
        c = {t, t, -t, -t};
        break;
    }
    case dvLog21: {
        const Extended t = LogSpan(ch2, ch1, bits);
        c = {t, t, -t, -t};
        break;
    }
    default:
        break;
    }
    TVoltRange range{MinOfFour(c), MaxOfFour(c)};
    if (r.bRelativeMeasuring) {
        range.Low -= r.rRelativeValue;
        range.High -= r.rRelativeValue;
    }
    return range;
}

std::string VoltRangeText(Extended v, int f, const std::string& unit) {
    int e = 0;
    FormatSIValue(f, v, e);
    return FormatSIValue(std::max(0, f + e), v) + unit;
}

} // namespace kardeno

// ---------------------------------------------------------------------------
// The window side of the settings files, the indicators and the display
// settings.

namespace kardeno {

TSettings* VoltLiveSettings() {
    TLauncherServices* s = LauncherServices();
    return s ? s->Setting : nullptr;
}

TKX520* VoltInstrument() {
    TLauncherServices* s = LauncherServices();
    return s ? s->Hardware : nullptr;
}

std::string VoltAppText(int32_t offset) {
    TLauncherServices* s = LauncherServices();
    return s && s->Texts ? s->Texts->AppTextAt(offset) : std::string();
}

namespace {

int Channels() {
    const TKX520* driver = VoltInstrument();
    return std::clamp<int>(driver ? driver->nChannels : 2, 0, 4);
}

const TLanguageTexts* Texts() {
    TLauncherServices* s = LauncherServices();
    return s && s->Texts ? s->Texts.get() : nullptr;
}

TMenuItem* MenuItem(TVoltMeter* v, int top, int item) {
    TMenuItem* bar = v->MainMenu->Items();
    if (top >= bar->Count()) return nullptr;
    TMenuItem* menu = bar->Items(top);
    return item < menu->Count() ? menu->Items(item) : nullptr;
}

} // namespace

TVoltFileState VoltFileState(TVoltMeter* v) {
    TVoltFileState s;
    const TVoltAnalysis& a = v->Analysis;
    s.Displays = a.DisplaySettings;
    s.rMeasuringTime = v->rMeasuringTime;
    s.bAutoFrequencyRange = v->bAutoFrequencyRange();
    s.bScopeFrequencyRange = v->bScopeFrequencyRange();
    if (const TSettings* live = VoltLiveSettings()) s.rSampleFrequency = live->rSampleFrequency();
    s.bNormalDutyCycle = v->bNormalDutyCycle;
    s.bMeanValues = a.bMeanValues;
    s.bFastMeasuring = a.bFastMeasuring;
    s.wLowSound = a.wLowSound;
    s.wHighSound = a.wHighSound;
    s.wPassSound = a.wPassSound;
    s.wFailSound = a.wFailSound;
    s.bySoundDevice = a.bySoundDevice;
    return s;
}

void SaveVoltmeterSettings(TVoltMeter* v, const std::string& fileName) {
    if (!v) return;
    WriteVoltmeterSections(fileName, VoltFileState(v), Channels());
}

void SaveVoltmeterSettings(TVoltMeter* v, TCustomIniFile& ini) {
    if (!v) return;
    WriteVoltmeterSections(ini, VoltFileState(v), Channels());
}

void LoadVoltmeterSettings(TVoltMeter* v, const std::string& fileName) {
    if (!v) return;
    TVoltFileState s = VoltFileState(v);
    const int channels = Channels();
    const TVoltFileRequest q =
        ReadVoltmeterSections(fileName, s, channels, v->nWavDevice >= 0, v->hMidiOut != 0);
    TVoltAnalysis& a = v->Analysis;
    a.DisplaySettings = s.Displays;
    for (int c = 1; c <= channels; ++c)
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplaySettings& r = a.DisplaySettings[c][d];
            if (TVoltDisplay* display = v->DisplayGroups[c][d].Display)
                display->SetRelMeasCaption(r.bRelativeMeasuring ? "R" : "");
            if (r.byDisplayValue == dvMin) a.DisplayResult[c][d].Value = r.rMinValue;
            if (r.byDisplayValue == dvMax) a.DisplayResult[c][d].Value = r.rMaxValue;
        }
    a.wLowSound = s.wLowSound;
    a.wHighSound = s.wHighSound;
    a.wPassSound = s.wPassSound;
    a.wFailSound = s.wFailSound;
    a.bySoundDevice = s.bySoundDevice;

    v->rMeasuringTime = q.rMeasuringTime;
    if (TMenuItem* hysteresis = MenuItem(v, 6, 1)) hysteresis->SetEnabled(v->rMeasuringTime < 0.5);

    TMenuItem* range = v->FrequencyRangeMenu();
    for (int i = 0; i < range->Count(); ++i)
        range->Items(i)->SetChecked(false);
    int item = -1;
    if (q.Range == TVoltFrequencyRange::Fixed) {
        const int n = std::clamp(range->Count() - 2, 0, 12);
        std::array<Extended, 12> frequencies{};
        for (int k = 0; k < n; ++k)
            frequencies[static_cast<size_t>(k)] = v->SampleFrequencies[k];
        item = VoltFrequencyItem(q.rFrequency, frequencies.data(), n);
    }
    if (item >= 0) {
        v->SampleFrequencyClick(range->Items(item));
    } else if (q.Range == TVoltFrequencyRange::Scope) {
        v->SetAutoFrequencyRange(false);
        v->SetScopeFrequencyRange(true);
    } else {
        v->SetAutoFrequencyRange(true);
        v->SetScopeFrequencyRange(false);
    }

    v->bNormalDutyCycle = q.bNormalDutyCycle;
    if (q.bMeanValues != a.bMeanValues) v->SettingsMenuItemClick(MenuItem(v, 7, 5));
    const bool fast = q.bFastMeasuring && !v->bAutoFrequencyRange() && !v->bScopeFrequencyRange();
    if (fast != a.bFastMeasuring) v->SettingsMenuItemClick(MenuItem(v, 7, 4));

    v->BuildRangeMenu(3);
    v->ApplyDisplaySettingsFor(v);
    v->ApplyLanguage();
    v->ArrangeDisplays();
    // The read-outs now measure what the file asks for, and the record in
    // hand was taken with the settings before it: they show the no-value
    // text until the next record, so that no value stands under a caption
    // it does not belong to.
    v->Analysis.bAwaitingRecord = true;
    v->RefreshDisplays();
}

void VoltUpdateIndicators(TVoltMeter* v) {
    TSettings* live = VoltLiveSettings();
    if (!v || !live) return;
    const TKX520* driver = VoltInstrument();
    const int channels = Channels();
    const int bits = driver ? driver->nResolution : 8;
    TVoltAnalysis& a = v->Analysis;
    for (int d = 1; d <= 3; ++d) {
        TBoundedArray<TVoltRange, 1, 4> base{};
        for (int c = 1; c <= channels; ++c) {
            const TVoltDisplaySettings& r = a.DisplaySettings[c][d];
            base[c] = VoltBaseRange(r.byMeasurement, live->GetSensitivity(c), r.rUnitsGain,
                                    r.rImpedance, live->rSampleFrequency(), bits);
        }
        for (int c = 1; c <= channels; ++c) {
            TVoltDisplaySettings& r = a.DisplaySettings[c][d];
            const TVoltRange range = VoltDisplayRange(r, base[c], base[1], base[2], bits);
            const int n = driver ? driver->GetNrSignificantFigures(c) : 2;
            const auto figures = static_cast<uint8_t>(std::clamp(n, 0, 18));
            // A chosen precision holds; the automatic one follows the range.
            if (r.nNumbersPrecision != kAutoPrecision)
                a.DisplayDecimals[c][d] = static_cast<uint16_t>(std::max(r.nNumbersPrecision, 0));
            auto decimals = [&] {
                if (r.nNumbersPrecision == kAutoPrecision)
                    a.DisplayDecimals[c][d] = static_cast<uint16_t>(figures);
            };
            const TVoltDisplayGroup& g = v->DisplayGroups[c][d];
            if (!g.Indicator || !g.LowLabel || !g.HighLabel) continue;
            if ((r.byDisplayValue == dvMax || r.byDisplayValue == dvMin) &&
                !r.bResetIndicatorRange) {
                if (range.Low < g.Indicator->MinValue()) {
                    decimals();
                    g.Indicator->SetMinValue(range.Low);
                    g.LowLabel->SetCaption(FloatToFixed(figures, range.Low));
                }
                if (range.High > g.Indicator->MaxValue()) {
                    decimals();
                    g.Indicator->SetMaxValue(range.High);
                    g.HighLabel->SetCaption(FloatToFixed(figures, range.High));
                }
            } else {
                decimals();
                r.bResetIndicatorRange = false;
                g.Indicator->SetMinValue(range.Low);
                g.Indicator->SetMaxValue(range.High);
                g.LowLabel->SetCaption(FloatToFixed(figures, range.Low));
                g.HighLabel->SetCaption(FloatToFixed(figures, range.High));
            }
            const bool shown = r.bShowIndicator && ChannelMeasureFlag(live->mMeasureMode(), c);
            g.Indicator->SetVisible(shown);
            g.LowLabel->SetVisible(shown);
            g.HighLabel->SetVisible(shown);
        }
    }
    for (int c = 1; c <= channels; ++c)
        for (int d = 1; d <= 3; ++d)
            if (TVoltDisplay* display = v->DisplayGroups[c][d].Display)
                display->DigitSettings()->SetNumberOfDigitsAfterSeparator(a.DisplayDecimals[c][d]);
}

std::string VoltChannelRangeText(int c) {
    const TSettings* live = VoltLiveSettings();
    const TLanguageTexts* t = Texts();
    if (!live || !t) return "";
    const TKX520* driver = VoltInstrument();
    return VoltRangeText(live->GetSensitivity(c), driver ? driver->GetNrSignificantFigures(c) : 2,
                         t->AppText<6469>());
}

void VoltUpdateChannelCaptions(TVoltMeter* v) {
    const TLanguageTexts* t = Texts();
    if (!v || !t || !VoltLiveSettings()) return;
    for (int c = 1; c <= 4; ++c) {
        const std::string text =
            VoltChannelCaption(ReplaceChannelMark(t->AppText<28261>(), c), VoltChannelRangeText(c));
        TLabel* label = v->InputRangeLabels[c];
        if (!label || label->Caption() == text) continue;
        label->SetCaption(text);
        v->Analysis.bRestartMean = true;
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplaySettings& r = v->DisplaySettings()[c][d];
            if (TBitmapProgressBar* bar = v->DisplayGroups[c][d].Indicator)
                bar->SetValue(r.bRelativeMeasuring ? r.rRelativeValue : Extended(0));
        }
    }
}

void VoltApplyDisplaySettings(TVoltMeter* v, TForm* callerForm) {
    TLauncherServices* services = LauncherServices();
    TSettings* live = VoltLiveSettings();
    const TLanguageTexts* t = Texts();
    if (!v || !live || !t) return;
    const TKX520* driver = VoltInstrument();
    const TMeasureMode mode = live->mMeasureMode();
    const TAcquisitionMode acquisition = live->amAcquisitionMode();
    const bool held = acquisition == amHold || acquisition == amOneShot;
    TVoltAnalysis& a = v->Analysis;

    if ((v->ComponentState() & (csLoading | csDestroying)) == 0) {
        // A1, A3, A4, A5: the tool bar by channel.
        for (int c = 1; c <= 4; ++c) {
            const bool measured = ChannelMeasureFlag(mode, c);
            for (TControl* b :
                 std::initializer_list<TControl*>{v->InputRangeButtons[c], v->CouplingButtons[c],
                                                  v->ResetMinMaxButtons[c], v->ProbeGainButtons[c]})
                b->SetEnabled(measured);
            if (c + 1 < v->MainMenu->Items()->Count())
                v->MainMenu->Items()->Items(c + 1)->SetEnabled(measured);
            TOwnSpeedButton* range = v->InputRangeButtons[c];
            range->SetDown(live->GetAutoRanging(c));
            v->CouplingButtons[c]->SetDown(live->GetCoupling(c) == 0);
            if (live->GetAutoRanging(c)) {
                const std::string automatic = t->AppText<6703>();
                if (range->Caption() != automatic) {
                    if (c == 2) range->SetGlyph(nullptr);
                    range->SetCaption(automatic);
                }
            } else if (c == 2) {
                v->VoltUpdateRange2Caption();
            } else {
                const std::string text = VoltChannelRangeText(c);
                if (range->Caption() != text) range->SetCaption(text);
            }
            TOwnSpeedButton* probe = v->ProbeGainButtons[c];
            probe->SetDown(live->GetProbeX10(c));
            probe->SetCaption(probe->Down() ? t->AppText<7509>() : t->AppText<7478>());
        }
        // A2.
        v->HoldRunBtn->SetDown(held);
        v->OneShotBtn->SetEnabled(v->HoldRunBtn->Down());
        // A6, A7.
        const bool interleaved = driver && driver->bDoubleRateActive;
        const TApplicationSettings* colours = services ? services->asApplicationSetting : nullptr;
        if (colours) {
            v->NumberOfSamplesToSmallPanel->SetColor(colours->GetclChColor(1));
            v->NumberOfSamplesToSmallPanel->Font()->SetColor(colours->clBackGroundColor());
        }
        for (int c = 1; c <= 4; ++c) {
            const bool measured = ChannelMeasureFlag(mode, c);
            for (int d = 1; d <= 3; ++d) {
                const TVoltDisplaySettings& r = a.DisplaySettings[c][d];
                const TVoltDisplayGroup& g = v->DisplayGroups[c][d];
                if (!g.Display) continue;
                g.Display->SetVisible(r.bShowDisplay && measured && !(c == 2 && interleaved));
                const bool bar = r.bShowIndicator && measured;
                g.Indicator->SetVisible(bar);
                g.LowLabel->SetVisible(bar);
                g.HighLabel->SetVisible(bar);
                if (colours) {
                    TDigitSettings* digits = g.Display->DigitSettings();
                    digits->SetEnabledColor(colours->GetclChColor(c));
                    digits->SetBackgroundColor(colours->clBackGroundColor());
                    digits->SetDisabledColor(colours->clBackGroundColor());
                    g.Indicator->SetFillColor(digits->EnabledColor());
                    g.Indicator->SetNoFillColor(digits->BackgroundColor());
                    g.Indicator->SetBorderColor(clWindowText);
                }
            }
        }
    }

    // B1. The frequency range, while the window is (about to be) visible.
    TMenuItem* range = v->FrequencyRangeMenu();
    const int count = range->Count();
    int s = count - 2;
    for (int i = 0; i < count; ++i)
        if (range->Items(i)->Checked()) {
            s = i;
            break;
        }
    if ((v->Visible() || v->bShowing) && count >= 2) {
        if (s == count - 1) {
            v->SetAutoFrequencyRange(true);
            v->SetScopeFrequencyRange(false);
        } else if (s == count - 2) {
            v->SetAutoFrequencyRange(false);
            v->SetScopeFrequencyRange(true);
        } else if (s >= 0 && s <= 11) {
            v->SetAutoFrequencyRange(false);
            v->SetScopeFrequencyRange(false);
            const Extended f = v->SampleFrequencies[s];
            if (std::fabs(live->rSampleFrequency() - f) > 1e-6L) live->SetrSampleFrequency(f);
        }
    }

    // B2.
    VoltUpdateChannelCaptions(v);

    // B3.
    bool anyShown = false;
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplayGroup& g = v->DisplayGroups[c][d];
            if ((g.Display && g.Display->Visible()) || (g.Indicator && g.Indicator->Visible()))
                anyShown = true;
        }
    TMenuItem* writeData = MenuItem(v, 6, 2);
    for (TControl* b :
         std::initializer_list<TControl*>{v->PrintAquisitionBtn, v->SaveAquisitionBtn})
        b->SetEnabled(anyShown);
    if (writeData) writeData->SetEnabled(anyShown);

    // B4.
    v->VoltUpdateIndicators();

    // B5.
    if (mode == mXY || (callerForm != v && mode != v->LaidOutMeasureMode)) v->ArrangeDisplays();

    // B6. Single-channel modes show the measured channel itself.
    int single = 0;
    switch (mode) {
    case mCh1:
        single = 1;
        break;
    case mCh2:
        single = 2;
        break;
    case mCh3:
        single = 3;
        break;
    case mCh4:
        single = 4;
        break;
    default:
        break;
    }
    if (single) {
        bool changed = false;
        for (int d = 1; d <= 3; ++d) {
            uint8_t& kind = a.DisplaySettings[single][d].byDisplayValue;
            const bool combines = kind <= dvSum || kind == dvLog12 || kind == dvLog21;
            const bool own = kind == dvCh3 || kind == dvCh4;
            if (combines && !own && kind != single - 1) {
                kind = static_cast<uint8_t>(single - 1);
                changed = true;
            }
        }
        if (changed) v->ApplyLanguage();
    }

    // B7, B8.
    if (acquisition != amHold) a.bHoldMode = false;
    if (TMenuItem* oneShot = MenuItem(v, 1, 7)) oneShot->SetEnabled(held);
    if (TMenuItem* stopStart = MenuItem(v, 1, 6))
        stopStart->SetCaption(held ? t->MenuText<2108>() : t->MenuText<2144>());
}

} // namespace kardeno

// ---------------------------------------------------------------------------
// Menu commands.

namespace kardeno {

TMeasureMode VoltMeasureModeAfter(TMeasureMode mode, int item, int channelCount) {
    if (item == 4) return mCh12;
    if (item < 0 || item > 3) return mode;
    if (channelCount < 3 && item <= 1) return item == 0 ? mCh1 : mCh2;
    const unsigned bit = 1u << item;
    if (mode == mNone) return mode;
    if (mode == mXY) return static_cast<TMeasureMode>(bit);
    if (static_cast<unsigned>(mode) == bit) return mode;
    return static_cast<TMeasureMode>(static_cast<unsigned>(mode) ^ bit);
}

TAcquisitionMode VoltAcquisitionAfter(TAcquisitionMode mode, int item) {
    if (item == 7) return amOneShot;
    if (item != 6) return mode;
    if (mode == amContinuous) return amHold;
    if (mode == amHold || mode == amOneShot) return amContinuous;
    return mode;
}

int VoltMatchingRange(Extended sensitivity, const Extended* ranges, int count) {
    for (int i = 0; i < count; ++i)
        if (sensitivity >= ranges[i] - 1e-6L && sensitivity <= ranges[i] + 1e-6L) return i;
    return -1;
}

TVoltFrequencyChoice VoltFrequencyChoice(int item, int count) {
    if (item == count - 1) return TVoltFrequencyChoice::Auto;
    if (item == count - 2) return TVoltFrequencyChoice::Scope;
    return TVoltFrequencyChoice::Fixed;
}

Extended VoltAutoSampleFrequency(TMeasureMode mode,
                                 const TBoundedArray<TMenuItemContent, 0, 25>& table) {
    return table[mode == mCh1 ? 0 : 1].Value;
}

namespace {

TMenuItem* Child(TMenuItem* menu, int i) {
    return menu && i >= 0 && i < menu->Count() ? menu->Items(i) : nullptr;
}

TMenuItem* Bar(TVoltMeter* v) {
    return v->MainMenu->Items();
}

TForm* LauncherWindow() {
    TLauncherServices* s = LauncherServices();
    return s ? s->LauncherForm() : nullptr;
}

void CheckIf(TMenuItem* item, bool checked) {
    if (item) item->SetChecked(checked);
}

// Unchecks items 0..n-1 of both lists, checks clicked and returns the first
// index checked in either list; -1 when none is.
int CheckOnly(TMenuItem* clicked, TMenuItem* first, TMenuItem* second, int n) {
    for (TMenuItem* list : {first, second})
        for (int i = 0; i < n; ++i)
            CheckIf(Child(list, i), false);
    clicked->SetChecked(true);
    for (int i = 0; i < n; ++i) {
        const TMenuItem* a = Child(first, i);
        const TMenuItem* b = Child(second, i);
        if ((a && a->Checked()) || (b && b->Checked())) return i;
    }
    return -1;
}

bool ValidDisplay(const TVoltMeter* v) {
    return v->PopupChannel >= 1 && v->PopupChannel <= 4 && v->PopupDisplay >= 1 &&
           v->PopupDisplay <= 3;
}

// Submenu item of the open display column of the open channel menu.
TMenuItem* ColumnSubmenu(TVoltMeter* v, int item) {
    return Child(Child(Child(Bar(v), v->RangeMenuIndex), v->MenuColumnItem), item);
}

// The highest range index the driver looks up.
constexpr int kHighestRangeIndex = 10;

} // namespace

int VoltRangeControlChannel(TVoltMeter* v, const TComponent* c) {
    if (!v || !c) return 0;
    TSpectrum* spectrum = MenuContext.Spectrum;
    const TSpeedButton* spectrumButtons[4] = {};
    if (spectrum) {
        spectrumButtons[0] = spectrum->AutoBtn1;
        spectrumButtons[1] = spectrum->AutoBtn2;
        spectrumButtons[2] = spectrum->AutoBtn3;
        spectrumButtons[3] = spectrum->AutoBtn4;
    }
    for (int ch = 1; ch <= 4; ++ch) {
        if (c == v->InputRangeButtons[ch] || c == v->InputRangeLabels[ch]) return ch;
        if (MenuContext.Scope && c == MenuContext.Scope->AutoBtns[ch]) return ch;
        if (spectrum && c == spectrumButtons[ch - 1]) return ch;
    }
    return 0;
}

void VoltMeasureMenu(TVoltMeter* v, TObject* Sender) {
    TSettings* live = VoltLiveSettings();
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!v || !live || !item) return;
    const int index = item->MenuIndex();
    if (index >= 0 && index <= 4)
        live->SetmMeasureMode(VoltMeasureModeAfter(live->mMeasureMode(), index, Channels()));
    else
        live->SetamAcquisitionMode(VoltAcquisitionAfter(live->amAcquisitionMode(), index));
}

void VoltSelectInputRange(TVoltMeter* v, TObject* Sender) {
    TSettings* live = VoltLiveSettings();
    auto* clicked = dynamic_cast<TMenuItem*>(Sender);
    if (!v || !live || !clicked) return;
    const int ch = v->RangeMenuIndex - 1;
    if (ch < 1 || ch > 4) return;
    v->RangeChannel = ch;
    TAtExit done{[v] { v->RangeChannel = 0; }};

    // Both lists are walked over the submenu's items; an item a list lacks
    // is skipped.
    TMenuItem* submenu = Child(Child(Bar(v), v->RangeMenuIndex), 0);
    const int count = submenu ? submenu->Count() : 0;
    const int q = CheckOnly(clicked, submenu, v->InputRangePopup->Items(), count);
    if (q < 0) return;

    TOwnSpeedButton* button = v->InputRangeButtons[ch];
    if (q == count - 1) {
        live->SetAutoRanging(ch, true);
        button->SetDown(true);
        const std::string automatic = VoltAppText(6703);
        if (button->Caption() != automatic) {
            if (ch == 2) button->SetGlyph(nullptr);
            button->SetCaption(automatic);
        }
        return;
    }
    const TKX520* driver = VoltInstrument();
    if (!driver || q + 1 > kHighestRangeIndex) return;
    live->SetAutoRanging(ch, false);
    button->SetDown(false);
    live->SetSensitivity(ch, driver->GetRangeByIndex(q + 1));
    if (ch == 2) {
        v->VoltUpdateRange2Caption();
    } else {
        const std::string text = VoltChannelRangeText(ch);
        if (button->Caption() != text) button->SetCaption(text);
    }
}

void VoltInputRangePopup(TVoltMeter* v) {
    TSettings* live = VoltLiveSettings();
    if (!v || !live) return;
    const int opener = VoltRangeControlChannel(v, v->InputRangePopup->PopupComponent());
    const TCh2MeasureMode kind = opener == 2 ? live->AVOMeasureMode() : ScopeMeasure;
    if (kind != v->RangePopupKind) {
        v->RangePopupKind = kind;
        v->ApplyLanguage();
    }
    TMenuItem* items = v->InputRangePopup->Items();
    UncheckAll(items);
    if (opener) v->RangeChannel = opener;
    const int ch = v->RangeChannel;
    if (ch < 1 || ch > 4) return;
    v->RangeMenuIndex = ch + 1;
    const int count = items->Count();
    if (count == 0) return;
    if (live->GetAutoRanging(ch)) {
        items->Items(count - 1)->SetChecked(true);
        return;
    }
    const TKX520* driver = VoltInstrument();
    if (!driver) return;
    std::vector<Extended> ranges;
    for (int i = 0; i <= count - 2 && i + 1 <= kHighestRangeIndex; ++i)
        ranges.push_back(driver->GetRangeByIndex(i + 1));
    const int match =
        VoltMatchingRange(live->GetSensitivity(ch), ranges.data(), static_cast<int>(ranges.size()));
    if (match >= 0) items->Items(match)->SetChecked(true);
}

void VoltChangeUnits(TVoltMeter* v, TObject* Sender) {
    auto* clicked = dynamic_cast<TMenuItem*>(Sender);
    if (!v || !clicked || !ValidDisplay(v)) return;
    constexpr int kUserUnitItem = 12;
    if (clicked->MenuIndex() == kUserUnitItem && v->bDialogBusy) return;
    TVoltDisplaySettings& r = v->DisplaySettings()[v->PopupChannel][v->PopupDisplay];
    const int32_t old = r.nUnitsOfMeasure;
    const int index = CheckOnly(clicked, ColumnSubmenu(v, 2),
                                Child(v->DisplaySettingsPopup->Items(), 2), kUserUnitItem + 1);
    if (index < 0) return;
    r.nUnitsOfMeasure = index;
    if (index == kUserUnitItem) {
        r.nUnitsOfMeasure = kUserDefinedUnit;
        TVoltModalBracket bracket(v, false);
        if (!bracket.Entered()) {
            r.nUnitsOfMeasure = old;
            return;
        }
        TMenuDialogRequest request;
        request.Kind = TMenuDialogKind::StringInput;
        request.Prompt = VoltAppText(8836);
        request.MaxLength = 5;
        request.Text = r.sUnitsOfMeasure;
        request.CenteredOver = v;
        if (RunMenuDialog(request))
            r.sUnitsOfMeasure = VoltLimitText(request.Text, 20);
        else
            r.nUnitsOfMeasure = old;
    }
    v->ApplyDisplaySettingsFor(v);
    v->ApplyLanguage();
    v->RefreshDisplays();
}

void VoltSetPrecision(TVoltMeter* v, TObject* Sender) {
    auto* clicked = dynamic_cast<TMenuItem*>(Sender);
    if (!v || !clicked || !ValidDisplay(v)) return;
    const int p = CheckOnly(clicked, ColumnSubmenu(v, 3),
                            Child(v->DisplaySettingsPopup->Items(), 3), kAutoPrecision + 1);
    if (p < 0) return;
    v->DisplaySettings()[v->PopupChannel][v->PopupDisplay].nNumbersPrecision = p;
    if (p == kAutoPrecision) {
        v->UpdateIndicators();
    } else {
        v->Analysis.DisplayDecimals[v->PopupChannel][v->PopupDisplay] = static_cast<uint16_t>(p);
        if (TVoltDisplay* display = v->DisplayGroups[v->PopupChannel][v->PopupDisplay].Display)
            display->DigitSettings()->SetNumberOfDigitsAfterSeparator(p);
    }
}

void VoltSetMeasuringTime(TVoltMeter* v) {
    if (!v) return;
    TVoltModalBracket bracket(v, true);
    if (!bracket.Entered()) return;
    TMenuDialogRequest request;
    request.Kind = TMenuDialogKind::NumberInput;
    request.Caption = VoltAppText(709);
    request.Prompt = VoltAppText(30814);
    request.MinValue = 0;
    request.MaxValue = 300;
    request.Value = v->rMeasuringTime;
    request.CenteredOver = v;
    if (!RunMenuDialog(request)) return;
    v->rMeasuringTime = std::clamp<Extended>(request.Value, 0, 300);
    if (TMenuItem* hysteresis = MenuItem(v, 6, 1)) hysteresis->SetEnabled(v->rMeasuringTime < 0.5);
}

void VoltSetHysteresis(TVoltMeter* v) {
    if (!v) return;
    TVoltModalBracket bracket(v, true);
    if (!bracket.Entered()) return;
    if (!v->HysteresisDialog) {
        v->HysteresisDialog = Create<THysteresisDialog>(v);
    }
    auto* dlg = dynamic_cast<THysteresisDialog*>(v->HysteresisDialog);
    if (!dlg) return;
    dlg->SetCaption(VoltAppText(30703));
    dlg->HelpButton->SetVisible(false);
    dlg->HysteresisRangeLabel->SetCaption(VoltAppText(8725) + "1" + VoltAppText(7354) + "1000");
    dlg->OKButton->SetCaption(VoltAppText(6765));
    dlg->CancelButton->SetCaption(VoltAppText(6796));
    dlg->EnsureGrid();
    for (int c = 1; c <= dlg->BuiltChannels(); ++c)
        for (int d = 1; d <= 3; ++d) {
            dlg->HysteresisEdits[c][d]->SetMaxValue(1000);
            dlg->HysteresisEdits[c][d]->SetMinValue(1);
        }
    FillHysteresisDialog(*dlg, v->DisplaySettings(), VoltAppText(30037));
    CenterFormOverControl(v, dlg);
    if (dlg->ShowModal() == mrOk) StoreHysteresis(*dlg, v->DisplaySettings());
}

void VoltProbeAttenuation(TVoltMeter* v, int channel) {
    TSettings* live = VoltLiveSettings();
    if (!v || !live || channel < 1 || channel > 4) return;
    live->SetProbeX10(channel, !live->GetProbeX10(channel));
    if (TLauncherServices* services = LauncherServices()) services->ApplyProbeGain(channel);
    if (channel <= 2) v->ProbeGainButtons[channel]->SetDown(live->GetProbeX10(channel));
}

void VoltSetSimpleMode(TVoltMeter* v, bool simpleMode) {
    if (!v) return;
    auto showChannel1 = [v](bool show) {
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplayGroup& g = v->DisplayGroups[1][d];
            if (g.Display) g.Display->SetVisible(show);
            if (g.Indicator) g.Indicator->SetVisible(show);
        }
    };
    TMenuItem* bar = Bar(v);
    for (int c = 1; c <= 2; ++c) {
        v->ProbeGainButtons[c]->SetVisible(simpleMode);
        v->ResetMinMaxButtons[c]->SetVisible(!simpleMode);
    }
    v->PrintAquisitionBtn->SetVisible(!simpleMode);
    v->SaveAquisitionBtn->SetVisible(!simpleMode);
    if (TMenuItem* acquisition = Child(bar, 6)) acquisition->SetVisible(!simpleMode);
    for (int i : {0, 1, 4})
        if (TMenuItem* item = Child(Child(bar, 7), i)) item->SetVisible(!simpleMode);
    if (simpleMode) {
        showChannel1(false);
    } else {
        v->Ch1_InputRangeLbl->SetVisible(true);
        v->ChannelLed1->SetVisible(true);
        for (int i : {0, 1, 4, 5})
            if (TMenuItem* item = Child(Child(bar, 1), i)) item->SetVisible(true);
        const TSettings* live = VoltLiveSettings();
        if (live && live->mMeasureMode() == mCh12) showChannel1(false);
    }
    v->ArrangeDisplays();
}

void VoltInitMenuPopup(TVoltMeter* v, HMENU menu) {
    const TSettings* live = VoltLiveSettings();
    if (!v || !live) return;
    TMenuItem* bar = Bar(v);
    if (TMenuItem* measure = Child(bar, 1); measure && measure->Handle() == menu) {
        // With two channels or fewer the item for channels 1 and 2 stands
        // for mCh12 alone, so that the menu ticks one item whatever set the
        // mode (a settings file, say).
        const bool pairItem = Channels() <= 2 && live->mMeasureMode() == mCh12;
        for (int n = 1; n <= 4; ++n)
            CheckIf(Child(measure, n - 1),
                    !pairItem && ChannelMeasureFlag(live->mMeasureMode(), n));
        if (Channels() <= 2) CheckIf(Child(measure, 4), pairItem);
    }

    TLauncherServices* services = LauncherServices();
    for (int c = 1; c <= 4; ++c) {
        TMenuItem* channelMenu = Child(bar, c + 1);
        if (!channelMenu) continue;
        if (channelMenu->Handle() == menu) {
            // Input range: automatic, else the range that equals the
            // sensitivity exactly (channel 2 by its input kind).
            TMenuItem* ranges = Child(channelMenu, 0);
            const int count = ranges ? ranges->Count() : 0;
            UncheckAll(ranges);
            if (count > 0 && live->GetAutoRanging(c)) {
                ranges->Items(count - 1)->SetChecked(true);
            } else if (c == 2 && live->AVOMeasureMode() == OhmMeasure) {
                CheckIf(Child(ranges, static_cast<int>(live->OhmMeterSens()) - 1), true);
            } else if (c == 2 && live->AVOMeasureMode() == AmpMeasure) {
                CheckIf(Child(ranges, static_cast<int>(live->AmpMeterSens()) - 1), true);
            } else if (services) {
                const auto& table = services->MenuTables.SensitivityMenuValues;
                for (int i = 0; i < count - 1 && i <= table.HighIndex; ++i)
                    ranges->Items(i)->SetChecked(live->GetSensitivity(c) == table[i].Value);
            }
            // Coupling.
            TMenuItem* coupling = Child(channelMenu, 1);
            const uint8_t k = live->GetCoupling(c);
            if (k <= 1) {
                CheckIf(Child(coupling, 0), k == 0);
                CheckIf(Child(coupling, 1), k == 1);
            }
            // Input connector (channel 2).
            if (c == 2) {
                TMenuItem* connector = Child(channelMenu, 3);
                for (int i = 0; i < 4; ++i)
                    CheckIf(Child(connector, i), false);
                const int byKind[4] = {1, 3, 2, 0}; // Volt, Ohm, Amp, Scope
                const auto kind = static_cast<size_t>(live->AVOMeasureMode());
                if (kind < 4) CheckIf(Child(connector, byKind[kind]), true);
            }
            // The three display columns.
            for (int d = 1; d <= 3; ++d) {
                TMenuItem* column = Child(channelMenu, 6 + d);
                if (!column) continue;
                const TVoltDisplaySettings& r = v->DisplaySettings()[c][d];
                const int unit = r.nUnitsOfMeasure == kUserDefinedUnit
                                     ? Child(column, 2) ? Child(column, 2)->Count() - 1 : -1
                                     : r.nUnitsOfMeasure;
                const int marks[4] = {r.byMeasurement, r.byDisplayValue, unit, r.nNumbersPrecision};
                for (int i = 0; i < 4; ++i) {
                    UncheckAll(Child(column, i));
                    CheckIf(Child(Child(column, i), marks[i]), true);
                }
                CheckIf(Child(column, 9), r.bRelativeMeasuring);
                CheckIf(Child(column, 11), r.bShowDisplay);
                CheckIf(Child(column, 12), r.bShowIndicator);
            }
            v->PopupChannel = c;
            v->RangeMenuIndex = c + 1;
        }
        for (int d = 1; d <= 3; ++d)
            if (TMenuItem* column = Child(channelMenu, 6 + d); column && column->Handle() == menu) {
                v->PopupDisplay = d;
                v->MenuColumnItem = 6 + d;
            }
    }
}

TVoltModalBracket::TVoltModalBracket(TVoltMeter* v, bool hold, bool modeFirst)
    : FVolt(v), FHold(hold), FModeFirst(modeFirst) {
    if (!v || v->bDialogBusy) return;
    v->bDialogBusy = true;
    FEntered = true;
    try {
        TSettings* live = VoltLiveSettings();
        FHold = hold && live;
        if (FHold) {
            FMode = live->amAcquisitionMode();
            live->SetamAcquisitionMode(amHold);
        }
        FMain = LauncherWindow();
        if (FMain) {
            FStyle = FMain->FormStyle();
            FMain->SetFormStyle(fsNormal);
        }
    } catch (...) {
        RestoreStyle();
        RestoreMode();
        v->bDialogBusy = false;
        throw;
    }
}

TVoltModalBracket::~TVoltModalBracket() {
    if (!FEntered) return;
    try {
        if (FModeFirst) RestoreMode();
        RestoreStyle();
        if (!FModeFirst) RestoreMode();
    } catch (...) {
        // Restoring is all that is left to do here; the dialog is closed.
    }
    FVolt->bDialogBusy = false;
}

void TVoltModalBracket::RestoreMode() {
    if (!FHold) return;
    FHold = false;
    if (TSettings* live = VoltLiveSettings()) live->SetamAcquisitionMode(FMode);
}

void TVoltModalBracket::RestoreStyle() {
    if (!FMain) return;
    TForm* main = FMain;
    FMain = nullptr;
    main->SetFormStyle(static_cast<TFormStyle>(FStyle));
}

} // namespace kardeno
