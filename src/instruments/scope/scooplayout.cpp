/*
 * Works out the oscilloscope window's layout, menu visibility, caption and hint texts as plain
 * values. LayoutScope turns the client size, bar heights and button widths into positions, asking
 * the geometry callback once where graph and axes lie inside the display. The menu functions
 * describe items as index paths below a root menu; FindScopeMenuItem resolves a path against the
 * real window, and only HideScopeMenuItems and SetScopeMenuVisibility change anything there. No
 * state is kept between calls: earlier positions that still matter come in as input.
 */
#include "instruments/scope/scooplayout.h"

#include "core/langdef.h"
#include "instruments/scope/scope.h"
#include "menucore/menucore.h"
#include "platform/sysutils.h"

namespace kardeno {

// The result is the Top of the channel's button group: 2 in the first row, 24 in the second. A
// channel outside the mode's set gets the first row as well, for example 4 in mCh123.
int ScopeGroupRow(TMeasureMode mode, int ch) {
    constexpr int first = 2, second = 24;
    switch (mode) {
    case mCh123:
    case mCh124:
        return ch == 2 ? second : first;
    case mCh134:
    case mCh234:
        return ch == 3 ? second : first;
    case mCh1234:
        return ch == 2 || ch == 4 ? second : first;
    case mXY:
        return ch == 3 || ch == 4 ? second : first;
    default: // the other channel sets and no channel: one row
        return first;
    }
}

namespace {

// The buttons of one tool-bar row with their gaps.
int ToolBarSum(const TScopeLayoutInput& in) {
    // Counts the channel buttons at both ends and, in the full row, four Ref buttons whatever the
    // channel count. ScopeMinClientSize needs this sum only for counts without a fixed width.
    const TScopeButtonWidths& b = in.Buttons;
    if (in.bSimpleMode)
        return b.Auto + 1 + b.Invert + 1 + b.Coupling + 1 + b.FullView + 1 + b.ProbeGain + 1 +
               b.Comment + 2 + b.HoldRun + 1 + b.OneShot + 2 + b.Math + 2 + b.AutoSetup + 1 +
               b.ProbeGain + 1 + b.FullView + 1 + b.Coupling + 1 + b.Invert + 1 + b.Auto;
    return b.Auto + 1 + b.Invert + 1 + b.Coupling + 1 + b.FullView + 1 + b.Comment + 2 + b.HoldRun +
           1 + b.OneShot + 2 + b.TimebaseFullView + 2 + b.Trigger + 2 + b.CopyToRef + 1 +
           4 * (b.Ref + 1) + b.ReadWav + 1 + b.SaveWav + 2 + b.Math + 2 + b.Zoom + 2 + b.Print + 2 +
           b.Envelope + 1 + b.Interpolation + 1 + b.Average + 2 + b.AutoSetup + 1 + b.FullView + 1 +
           b.Coupling + 1 + b.Invert + 1 + b.Auto;
}

int MiddleWidth(const TScopeLayoutInput& in) {
    const TScopeButtonWidths& b = in.Buttons;
    int w;
    if (in.bSimpleMode)
        w = b.Comment + 2 + b.HoldRun + 1 + b.OneShot + 2 + b.Math + 2 + b.AutoSetup;
    else
        w = b.Comment + 2 + b.HoldRun + 1 + b.OneShot + 2 + b.TimebaseFullView + 2 + b.Trigger + 2 +
            b.CopyToRef + 1 + 4 * (b.Ref + 1) + b.ReadWav + 1 + b.SaveWav + 2 + b.Math + 2 +
            b.Zoom + 2 + b.Print + 2 + b.Envelope + 1 + b.Interpolation + 1 + b.Average + 1 +
            b.AutoSetup;
    // In the full row, one channel has no Math button and a single Ref, and two channels have two
    // Refs; the absent buttons come off together with their gaps.
    if (in.ChannelCount == 1)
        w -= (b.Math + 2) + 3 * (b.Ref + 1);
    else if (in.ChannelCount == 2)
        w -= 2 * (b.Ref + 1);
    return w;
}

// Integer division truncating toward zero (C++ does), named for the reader.
constexpr int Div(int a, int b) {
    return a / b;
}

} // namespace

TSize ScopeMinClientSize(const TScopeLayoutInput& in) {
    // The order of the tests matters: MRV mode wins over the DPI, and the channel count decides
    // only at standard DPI outside MRV mode.
    if (in.bMRVSimpleMode) return {in.bStandardDpi ? 913 : 868, 300};
    if (!in.bStandardDpi) return {724, 300};
    switch (in.ChannelCount) {
    case 1:
        return {452, 247};
    case 2:
        return {641, 247};
    case 4:
        return {666, 247};
    default:
        return {ToolBarSum(in), 247};
    }
}

bool ScopeLayoutRedraws(bool terminating, bool recordReceived, bool instrumentInUse) {
    // Apart from termination, the one case without a redraw is an instrument in use that has no
    // record yet.
    return !terminating && (recordReceived || !instrumentInUse);
}

bool ScopeLayoutRestartsPolling(bool startupDone, bool recorderRunning) {
    return startupDone && !recorderRunning;
}

TScopeLayout LayoutScope(const TScopeLayoutInput& in,
                         const std::function<TScopeDisplayGeometry(const TRect&)>& geometry) {
    // The steps build on each other: the display rectangle first, the geometry from it, then
    // everything aligned to graph or axes. Optional fields that a mode does not decide stay empty,
    // such as the tool-bar positions in MRV mode.
    TScopeLayout out;
    const bool mrv = in.bMRVSimpleMode;
    const int cw = in.ClientWidth, chh = in.ClientHeight;
    const int count = in.ChannelCount;

    // Menu bar and bars.
    if (mrv) {
        out.MenuVisible.fill(false);
        out.ButtonBarVisible = false;
        out.MRVBtnBarVisible = true;
    } else {
        for (int i = 0; i <= 12; ++i)
            out.MenuVisible[i] = true;
        // These three depend on the channel count. They are emptied first, so a count other than
        // 1, 2 or 4 leaves them undecided instead of shown.
        for (int i = 3; i <= 5; ++i)
            out.MenuVisible[i] = std::nullopt;
        if (count == 1)
            out.MenuVisible[3] = out.MenuVisible[4] = out.MenuVisible[5] = false;
        else if (count == 2) {
            out.MenuVisible[3] = true;
            out.MenuVisible[4] = out.MenuVisible[5] = false;
        } else if (count == 4)
            out.MenuVisible[3] = out.MenuVisible[4] = out.MenuVisible[5] = true;
        out.ButtonBarVisible = true;
        out.MRVBtnBarVisible = false;
    }

    const TSize minimum = ScopeMinClientSize(in);
    out.MinClientWidth = minimum.cx;
    out.MinClientHeight = minimum.cy;

    // Bottom bars and display.
    out.HintBar = Bounds(0, chh - in.HintBarHeight, cw, in.HintBarHeight);
    out.ScrollBarPanel =
        Bounds(0, chh - in.HintBarHeight - in.ScrollBarPanelHeight, cw, in.ScrollBarPanelHeight);
    int h;
    // Simple mode leaves the scroll-bar panel out of the sum, so the display gains its height.
    // With a client height of 600 and 20 for the hint bar, 40 for the panel, 20 for the read-out
    // and 46 for the button bar, h is 474, or 514 in simple mode. Nothing clamps h, so the client
    // has to be taller than its bars.
    if (in.bSimpleMode)
        h = chh - (in.HintBarHeight + in.ReadoutHeight + in.ButtonBarHeight);
    else if (mrv)
        h = chh -
            (in.HintBarHeight + in.ScrollBarPanelHeight + in.ReadoutHeight + in.MRVBtnBarHeight);
    else
        h = chh -
            (in.HintBarHeight + in.ScrollBarPanelHeight + in.ReadoutHeight + in.ButtonBarHeight);
    out.Display = Bounds(0, in.ReadoutTop + in.ReadoutHeight, cw, h);
    const TScopeDisplayGeometry g = geometry(out.Display);

    // Tool bar and read-out bar over the graph.
    out.ReadoutAfter = Bounds(g.GraphLeft, in.ReadoutTop, g.GraphWidth, in.ReadoutHeight);
    if (!mrv) {
        out.ButtonBar = Bounds(0, 0, cw, in.ButtonBarHeight);
        out.Readout = Bounds(g.GraphLeft, in.ButtonBarHeight, g.GraphWidth, in.ReadoutHeight);
        // Outside MRV mode the read-out moves to just below the button bar; in MRV mode Readout
        // stays empty and ReadoutAfter keeps the given top. The unit labels further down take
        // their Top from it, so it must be settled before them.
        out.ReadoutAfter = *out.Readout;
    }
    out.ReadoutDisplayWidth = g.GraphWidth - 4;

    // The square end buttons just outside the graph; an even width.
    out.ScrollBarLeft = g.GraphLeft - in.ScrollBarHeight + 1;
    out.ScrollBarWidth = g.GraphWidth + 2 * in.ScrollBarHeight - 1;
    // An odd width grows by one pixel to the right. For a graph at 50, 500 wide, and a bar height
    // of 16, the left is 35 and the width 531 becomes 532; the trigger-position bar then starts at
    // 33 and is 535 wide.
    if (out.ScrollBarWidth % 2 != 0) ++out.ScrollBarWidth;
    out.TrigPosBarLeft = out.ScrollBarLeft - 2;
    out.TrigPosBarWidth = out.ScrollBarWidth + 3;

    for (int n = 1; n <= 4; ++n)
        out.UnitLabels[n] =
            Bounds(g.VertAxis[n].Left, out.ReadoutAfter.Top, g.VertAxis[n].Width, in.ReadoutHeight);

    if (!mrv) {
        out.ToolBarArranged = true;
        const TScopeButtonWidths& b = in.Buttons;
        int leftLimit = 0, rightLimit = 0;
        // Without a channel 2 group the previous position remains the anchor for the buttons
        // chained from it below.
        int fullView2Left = in.FullView2LeftBefore;
        for (int n = 1; n <= count && n <= 4; ++n) {
            TScopeChannelGroup& gr = out.Groups[n];
            gr.Placed = true;
            gr.Top = ScopeGroupRow(in.Mode, n);
            // An axis right of the graph's left edge puts the group at the right, mirrored.
            // Neighbours overlap by one pixel so that their borders coincide. With all widths 20
            // and a client width of 800, a left group stands at 2, 21, 40, 59 with limit 82, a
            // right one at 777, 758, 739, 720 with limit 717. Groups on the same side get equal
            // positions, so it does not matter which channel sets the limit last.
            if (g.VertAxis[n].Left > g.GraphLeft) {
                gr.RightAligned = true;
                gr.AutoLeft = cw - b.Auto - 3;
                gr.InvertLeft = gr.AutoLeft - b.Invert + 1;
                gr.CouplingLeft = gr.InvertLeft - b.Coupling + 1;
                gr.FullViewLeft = gr.CouplingLeft - b.FullView + 1;
                rightLimit = gr.FullViewLeft - 3;
            } else {
                gr.AutoLeft = 2;
                gr.InvertLeft = gr.AutoLeft + b.Auto - 1;
                gr.CouplingLeft = gr.InvertLeft + b.Invert - 1;
                gr.FullViewLeft = gr.CouplingLeft + b.Coupling - 1;
                leftLimit = gr.FullViewLeft + b.FullView + 3;
            }
            gr.Visible = g.VertAxis[n].Visible;
            if (count <= 2) gr.Enabled = g.VertAxis[n].Visible;
            if (n == 2) fullView2Left = gr.FullViewLeft;
        }
        // XY mode shows both groups even where an axis is hidden; their Enabled value is not
        // touched.
        if (in.Mode == mXY) out.Groups[1].Visible = out.Groups[2].Visible = true;

        int chainFrom;
        if (in.bSimpleMode) {
            // The probe-gain buttons continue the groups of channels 1 and 2 towards the middle,
            // so both limits move inwards. With the widths above they stand at 78 and 701, and the
            // limits become 101 and 698.
            const int fullView1Left = out.Groups[1].Placed ? out.Groups[1].FullViewLeft : 0;
            out.ProbeGain1Left = fullView1Left + b.FullView - 1;
            out.ProbeGain2Left = fullView2Left - b.ProbeGain + 1;
            chainFrom = *out.ProbeGain2Left;
            leftLimit = *out.ProbeGain1Left + b.ProbeGain + 3;
            rightLimit = *out.ProbeGain2Left - 3;
        } else
            chainFrom = fullView2Left;
        // These four are chained leftwards from channel 2's innermost button, so they read Ch2,
        // Volt, Amp, Ohm from left to right. Each position needs the one computed just before it.
        out.OhmLeft = chainFrom - b.Ohm + 1;
        out.AmpLeft = *out.OhmLeft - b.Amp + 1;
        out.VoltLeft = *out.AmpLeft - b.Volt + 1;
        out.Ch2Left = *out.VoltLeft - b.Ch2 + 1;
        out.LeftLimit = leftLimit;
        out.RightLimit = rightLimit;

        out.MiddleWidth = MiddleWidth(in);
        auto& m = out.MiddleLeft;
        // With several channels the row is centred between the limits, otherwise it starts just
        // right of the left group. Limits 82 and 717 and a width of 301 give 399 - 150 = 249. Each
        // half is truncated on its own, so merging the two divisions can shift the row by a pixel.
        m[smbComment] =
            count > 1 ? Div(leftLimit + rightLimit, 2) - Div(out.MiddleWidth, 2) : leftLimit + 6;
        // Places button `which` after `prev` (its width w) with the gap.
        auto after = [&](TScopeMiddleButton which, int prevLeft, int prevWidth, int gap) {
            // The width has to be that of the previous button, not of the one being placed. Gap 3
            // separates two groups of buttons and -1 makes neighbours share a border: after a 20
            // wide Comment at 249, HoldRun goes to 272, and with the same width OneShot to 291.
            m[which] = prevLeft + prevWidth + gap;
            return *m[which];
        };
        int x = *m[smbComment];
        if (in.bSimpleMode) {
            x = after(smbHoldRun, x, b.Comment, 3);
            x = after(smbOneShot, x, b.HoldRun, -1);
            if (count > 1) {
                x = after(smbMath, x, b.OneShot, 3);
                after(smbAutoSetup, x, b.Math, 3);
            } else
                after(smbAutoSetup, x, b.OneShot, 3);
        } else {
            x = after(smbHoldRun, x, b.Comment, 3);
            x = after(smbOneShot, x, b.HoldRun, -1);
            x = after(smbTimebaseFullView, x, b.OneShot, 3);
            x = after(smbTrigger, x, b.TimebaseFullView, 3);
            x = after(smbCopyToRef, x, b.Trigger, 3);
            x = after(smbRef1, x, b.CopyToRef, -1);
            // For a count other than 1, 2 or 4, ReadWav and Ref2 to Ref4 get no new position, and
            // the rest of the row is chained from where ReadWav stood before.
            int readWav = in.ReadWavLeftBefore;
            if (count == 1)
                readWav = after(smbReadWav, x, b.Ref, -1);
            else if (count == 2) {
                x = after(smbRef2, x, b.Ref, -1);
                readWav = after(smbReadWav, x, b.Ref, -1);
            } else if (count == 4) {
                x = after(smbRef2, x, b.Ref, -1);
                x = after(smbRef3, x, b.Ref, -1);
                x = after(smbRef4, x, b.Ref, -1);
                readWav = after(smbReadWav, x, b.Ref, -1);
            }
            x = after(smbSaveWav, readWav, b.ReadWav, -1);
            if (count > 1) {
                x = after(smbMath, x, b.SaveWav, 3);
                x = after(smbZoom, x, b.Math, 3);
            } else
                x = after(smbZoom, x, b.SaveWav, 3);
            x = after(smbPrint, x, b.Zoom, 3);
            x = after(smbEnvelope, x, b.Print, 3);
            x = after(smbInterpolation, x, b.Envelope, -1);
            x = after(smbAverage, x, b.Interpolation, -1);
            after(smbAutoSetup, x, b.Average, 3);
        }
    }

    // Show buttons on the scroll-bar panel, under their axes.
    const int trigBottom = in.TrigPosBarTop + in.TrigPosBarHeight;
    const int showTop = trigBottom - in.ShowButtonHeight;
    // Multiplying before dividing keeps the truncation below one pixel: a span of 35 gives 70 / 3
    // = 23, while 35 / 3 * 2 would give 22.
    const int showHeight = Div((trigBottom - in.ScrollBarTop) * 2, 3);
    for (int n = 1; n <= 4; ++n) {
        int left = g.VertAxis[n].Left;
        const bool right = left > g.GraphLeft;
        // Under a right-hand axis the button lines up with the axis's right edge, under a
        // left-hand one with its left edge.
        if (right) left += g.VertAxis[n].Width - in.ShowButtonWidth;
        if (n == 1) out.UnitLabel1RightJustified = right;
        out.ShowButtons[n] = Bounds(left, showTop, in.ShowButtonWidth, showHeight);
        if (in.ChannelActive[n]) out.ShowButtonsToFront.push_back(n);
    }

    out.ExtTrigLeft = cw - in.DigOutWidth - 5;
    out.DigOutLeft = out.ExtTrigLeft - in.DigOutWidth - 5;
    return out;
}

// ------------------------------------------------------------ menu paths

std::vector<TScopeMenuPath> ScopeMenuItemsHiddenByChannels(int channelCount) {
    std::vector<TScopeMenuPath> v;
    auto bar = [&](std::vector<int> p) { v.push_back({smrBar, std::move(p)}); };
    auto trig = [&](std::vector<int> p) {
        // The trigger items exist both below the menu bar and in a separate menu, so each path is
        // recorded twice: {0, 2} becomes {smTrigger, 0, 2} for the bar and stays {0, 2} for the
        // trigger menu. The copy into q has to come before p is moved from.
        std::vector<int> q{smTrigger};
        q.insert(q.end(), p.begin(), p.end());
        bar(std::move(q));
        v.push_back({smrTriggerMenu, std::move(p)});
    };
    auto ref = [&](int i) {
        bar({smReference, i});
        v.push_back({smrReferenceMenu, {i}});
    };
    // Counts other than 1, 2 and 4 give an empty list, so nothing is hidden for them.
    switch (channelCount) {
    case 1:
        bar({smFile, 4});
        for (int i = 0; i <= 6; ++i)
            bar({smMeasure, i});
        for (int t = 3; t <= 5; ++t)
            bar({t});
        for (int i : {0, 3, 4, 5})
            trig({i});
        for (int i : {3, 4, 5})
            ref(i);
        bar({smMath});
        break;
    case 2:
        bar({smMeasure, 2});
        bar({smMeasure, 3});
        bar({4});
        bar({5});
        trig({0, 2});
        trig({0, 3});
        trig({4});
        trig({5});
        ref(4);
        ref(5);
        break;
    case 4:
        bar({smMeasure, 4});
        break;
    default:
        break;
    }
    return v;
}

TMenuItem* FindScopeMenuItem(const TScope& window, const TScopeMenuPath& item) {
    const TMenu* menu = nullptr;
    switch (item.Root) {
    case smrBar:
        menu = window.MainMenu;
        break;
    case smrHorizontalMenu:
        menu = window.HorizontalMenu;
        break;
    case smrTriggerMenu:
        menu = window.TriggerMenu;
        break;
    case smrReferenceMenu:
        menu = window.ReferenceMenu;
        break;
    }
    // An empty path names no item below the root, so it gives nullptr, as a null menu does. The
    // two functions below skip such entries silently.
    if (!menu || item.Path.empty()) return nullptr;
    return MenuItemAt(menu->Items(), std::span<const int>(item.Path));
}

// This only hides. Items hidden for one list stay hidden when a later list lacks them, unless
// something else shows them again.
void HideScopeMenuItems(const TScope& window, const std::vector<TScopeMenuPath>& items) {
    for (const TScopeMenuPath& path : items)
        if (TMenuItem* item = FindScopeMenuItem(window, path)) item->SetVisible(false);
}

void SetScopeMenuVisibility(const TScope& window, const std::vector<TScopeMenuVisibility>& items) {
    for (const TScopeMenuVisibility& v : items)
        if (TMenuItem* item = FindScopeMenuItem(window, v.Item)) item->SetVisible(v.Visible);
}

// ------------------------------------------------------------ simple mode

TScopeSimpleMode ScopeSimpleModeRules(bool simpleMode, bool mrvSimpleMode, int channelCount,
                                      bool scrollBarPanelVisible) {
    TScopeSimpleMode r;
    // The panel is visible exactly when simple mode is off, so its visibility tells the mode now
    // in effect: visible with simpleMode true means a switch, visible with false means none. The
    // other fields are filled in either way.
    r.Changed = scrollBarPanelVisible == simpleMode;
    r.ProbeGainVisible[1] = simpleMode && channelCount >= 1;
    r.ProbeGainVisible[2] = simpleMode && channelCount >= 2;
    r.ProbeGainVisible[3] = r.ProbeGainVisible[4] = simpleMode && channelCount >= 4;
    const bool shown = !simpleMode;
    switch (channelCount) {
    case 1:
        r.RefVisible = {{shown, false, false, false}};
        break;
    case 2:
        r.RefVisible = {{shown, shown, false, false}};
        break;
    case 4:
        r.RefVisible = {{shown, shown, shown, shown}};
        break;
    default:
        break;
    }
    r.ExtrasVisible = shown;
    auto item = [&](TScopeMenuRoot root, std::vector<int> path, bool visible) {
        r.Menus.push_back({{root, std::move(path)}, visible});
    };
    for (int i = 10; i <= 13; ++i)
        item(smrBar, {smMeasure, i}, shown);
    for (int i : {1, 2, 3, 4, 5, 9})
        item(smrBar, {smTimebase, i}, shown);
    item(smrBar, {smSettings, 2}, shown);
    for (int i : {1, 2, 3, 4, 5, 9})
        item(smrHorizontalMenu, {i}, shown);
    // MRV mode hides the Reference menu even when simpleMode is false.
    item(smrBar, {smReference}, mrvSimpleMode ? false : shown);
    return r;
}

// ------------------------------------------------------------ caption

std::string ScopeCaption(const TScopeCaptionInput& in) {
    // Title and its spacing live in short strings of fixed size; what
    // follows them is added without a limit.
    auto cut = [](const std::string& s, size_t n) { return JoinCut(s, "", n); };
    // Each limit grows by the length of the literal added, 42 to 47 for "[SN# " and 42 to 43 for
    // "(", so only an overlong title is cut and the literal survives. Title "Scope", serial number
    // 123 and file a.dat give "Scope  [SN# 123]  (a.dat)" with bUsb and "Scope  (a.dat)" without.
    const std::string spaced = cut(in.Title + "  ", 42);
    const std::string serial = cut(spaced + "[SN# ", 47) + std::to_string(in.SerialNumber) + "]";
    if (in.bWithFile) {
        if (in.FileName.empty()) return in.bUsb ? serial : cut(in.Title, 42);
        const std::string file = "(" + in.FileName + ")";
        if (in.bUsb) return serial + "  " + file;
        return cut(spaced + "(", 43) + file.substr(1);
    }
    // Without a new file name the part from the first parenthesis of the current caption is
    // carried over, so "Scope  (a.dat)" yields "(a.dat)". The serial number stands in square
    // brackets and therefore does not disturb this search.
    const size_t open = in.Current.find('(');
    const std::string rest = open == std::string::npos ? std::string() : in.Current.substr(open);
    if (in.bUsb) return serial + "  " + rest;
    if (open != std::string::npos) return cut(in.Title + " ", 41) + rest;
    return cut(in.Title, 42);
}

// ------------------------------------------------------------ hints

TScopeHints ScopeHintTexts(const TLanguageTexts& t) {
    TScopeHints h;
    h.ScrollBarTotal = t.AppText<23044>();
    h.ScrollBarSlider = t.AppText<23155>();
    h.ScrollBarSliderEdge = t.AppText<23266>();
    h.ScrollBarButton = t.AppText<23377>();
    // Every channel gets the same texts with its own number put in place of the mark. Entry 0 is
    // not written, since channels count from 1.
    for (int n = 1; n <= 4; ++n) {
        h.TrigLevel[n] = ReplaceChannelMark(t.AppText<20269>(), n);
        h.TrigHyst[n] = ReplaceChannelMark(t.AppText<20380>(), n);
        h.AxisOffsetAdjust[n] = ReplaceChannelMark(t.AppText<20824>(), n);
        h.AxisGainAdjust[n] = ReplaceChannelMark(t.AppText<20713>(), n);
        h.Coupling[n] = ReplaceChannelMark(t.AppText<20602>(), n);
        h.Auto[n] = ReplaceChannelMark(t.AppText<20935>(), n);
        h.Invert[n] = ReplaceChannelMark(t.AppText<21046>(), n);
        h.FullView[n] = ReplaceChannelMark(t.AppText<21268>(), n);
        h.ProbeGain[n] = ReplaceChannelMark(t.AppText<21712>(), n);
        // References count from 5 in the mark's numbering.
        h.Ref[n] = ReplaceRefMark(t.AppText<24376>(), n + 4);
    }
    h.HorAxis = t.AppText<23488>();
    h.Graph = t.AppText<23599>();
    h.DblClick = t.AppText<23710>();
    h.Memos = t.AppText<26152>();
    h.ReadoutFrequency = t.AppText<22822>();
    h.ReadoutLength = t.AppText<22933>();
    h.TriggerLed = t.AppText<24154>();
    h.Ch2 = t.AppText<21823>();
    h.Volt = t.AppText<21934>();
    h.Ohm = t.AppText<22045>();
    h.Amp = t.AppText<22156>();
    h.TimebaseFullView = t.AppText<22267>();
    h.HoldRun = t.AppText<24487>();
    h.OneShot = t.AppText<24709>();
    h.CopyToRef = t.AppText<24820>();
    h.SaveWav = t.AppText<24931>();
    h.ReadWav = t.AppText<25042>();
    h.Print = t.AppText<25153>();
    h.Math = t.AppText<25264>();
    h.Zoom = t.AppText<25375>();
    h.Interpolation = t.AppText<25708>();
    h.Envelope = t.AppText<25819>();
    h.Average = JoinCut(t.AppText<27151>(), t.AppText<20158>(), 220);
    h.AutoSetup = t.AppText<25930>();
    h.TrigPosTotal = t.AppText<23821>();
    h.TrigPosSlider = t.AppText<23932>();
    h.TrigPosButton = t.AppText<24043>();
    h.ZoomFirstCorner = t.AppText<25486>();
    h.ZoomSecondCorner = t.AppText<25597>();
    h.Trigger = t.AppText<24265>();
    h.Comment = t.AppText<26263>();
    return h;
}

} // namespace kardeno
