/*
 * Turns the recorder window's inputs into button places, view numbers, captions, cursor places and
 * label texts, with results returned by value and no state kept between calls. Only the button bar
 * has an inner order: LayTransButtons places the channel groups from the bar's edges inwards,
 * takes the span L to R they leave, and then chains the middle group through it, each button from
 * the one before. The functions for views, caption, cursors and texts do not call one another.
 */
#include "instruments/recorder/translayout.h"

#include "platform/sysutils.h"

#include <algorithm>

namespace kardeno {

// ------------------------------------------------------------ button bar

int TransGroupRow(TMeasureMode mode, int channel) {
    int second = 0; // bit n-1: channel n on the second row
    switch (mode) {
    case mCh123:
    case mCh124:
        second = 0b0010;
        break;
    case mCh134:
    case mCh234:
        second = 0b0100;
        break;
    case mCh1234:
        // 0b1010 has bits 1 and 3 set, so channels 2 and 4 take the second row while 1 and 3 stay
        // on the first.
        second = 0b1010;
        break;
    case mXY:
        second = 0b1100;
        break;
    default:
        break;
    }
    // The range test must come before the shift: a channel below 1 would give a negative shift
    // count, which is undefined. For mCh134 and channel 3, 0b0100 & (1 << 2) is not zero, so the
    // top is 24.
    return channel >= 1 && channel <= 4 && (second & (1 << (channel - 1))) ? 24 : 2;
}

TTransLayout LayTransButtons(const TTransLayoutInput& in) {
    TTransLayout out;
    out.MinClientWidth = in.StandardDpi ? 477 : 497;
    out.MinClientHeight = 300;
    // The middle group's width: one pixel of overlap between neighbours, a
    // gap of two between groups.
    if (in.SimpleMode) {
        // With the default widths this is 21 + 2 + 21 - 1 + 21 + 2 + 21 = 87. The simple-mode
        // chain further down walks the same steps; change both together or the group is no longer
        // centred.
        out.W = in.Comment + 2 + in.Start - 1 + in.Stop + 2 + in.Erase;
    } else {
        out.W = in.Comment + 2 + in.Start - 1 + in.Stop + 2 + in.TimebaseFullView + 2 +
                in.CopyToRef - 1 + in.Ref[1] - 1 + in.Ref[2] - 1 + in.Ref[3] - 1 + in.Ref[4] - 1 +
                in.ReadWav - 1 + in.SaveWav + 2 + in.Zoom + 2 + in.Interpolation + 2 + in.Print +
                2 + in.Erase;
    }
    for (int n = 1; n <= 4; ++n)
        out.Row[n] = TransGroupRow(in.Mode, n);
    // The channel groups.
    TBoundedArray<int, 1, 4> fullView = in.FullViewLeftNow;
    // Both copies start from the present places because simple mode reads channels 1 and 2 even
    // when the loop stops before them.
    TBoundedArray<int, 1, 4> probe = in.ProbeLeftNow;
    int L = 0, R = 0;
    for (int n = 1; n <= std::min(in.Channels, 4); ++n) {
        // Groups on one side start at the same edge and differ by Row; L and R keep the values of
        // the last channel laid on their side. With default widths the left group gets 2, 22, 42
        // and 62, and L = 42 + 21 + 3 = 66.
        if (!in.AxisRight[n]) {
            out.InvertLeft[n] = 2;
            out.CouplingLeft[n] = out.InvertLeft[n] + in.InvertWidth[n] - 1;
            out.FullViewLeft[n] = out.CouplingLeft[n] + in.CouplingWidth[n] - 1;
            out.ProbeLeft[n] = out.FullViewLeft[n] + in.FullViewWidth[n] - 1;
            L = out.FullViewLeft[n] + in.FullViewWidth[n] + 3;
        } else {
            // Built from the right edge inwards: on a bar of 477 the lefts are 453, 433, 413 and
            // 391, and R = 413 - 3 = 410.
            out.InvertLeft[n] = in.ButtonBarWidth - in.InvertWidth[n] - 3;
            out.CouplingLeft[n] = out.InvertLeft[n] - in.CouplingWidth[n] + 1;
            out.FullViewLeft[n] = out.CouplingLeft[n] - in.FullViewWidth[n] + 1;
            out.ProbeLeft[n] = out.FullViewLeft[n] - in.ProbeWidth[n] + 1;
            R = out.FullViewLeft[n] - 3;
        }
        fullView[n] = out.FullViewLeft[n];
        probe[n] = out.ProbeLeft[n];
    }
    // Simple mode: the middle group sits between the two probe buttons.
    if (in.SimpleMode) {
        // Moves the bounds from the full-view to the probe buttons. With channel 1 left and
        // channel 2 right in the numbers above, L = 62 + 23 + 3 = 88 and R = 391 - 3 = 388, so
        // Comment lands at 238 - 43 = 195.
        out.ProbeLeft[2] = fullView[2] - in.ProbeWidth[2] + 1;
        probe[2] = out.ProbeLeft[2];
        L = probe[1] + in.ProbeWidth[1] + 3;
        R = probe[2] - 3;
    }
    out.L = L;
    out.R = R;
    // The middle group, left to right.
    out.Comment = in.Channels == 1 ? L + 6 : (L + R) / 2 - out.W / 2;
    int left = out.Comment, width = in.Comment;
    // Places a button behind the last one placed and makes it the new starting point, so the order
    // of the calls is the order on the bar. A skipped call leaves its button at -1 and the
    // following one closes up.
    auto next = [&](int& place, int w, int step) {
        place = left + width + step;
        left = place;
        width = w;
    };
    if (in.SimpleMode) {
        next(out.Start, in.Start, 2);
        next(out.Stop, in.Stop, -1);
        next(out.Erase, in.Erase, 2);
        return out;
    }
    next(out.Stop, in.Stop, 2);
    next(out.Start, in.Start, -1);
    next(out.TimebaseFullView, in.TimebaseFullView, 2);
    next(out.CopyToRef, in.CopyToRef, 2);
    next(out.Ref[1], in.Ref[1], -1);
    if (in.Channels >= 2) next(out.Ref[2], in.Ref[2], -1);
    if (in.Channels >= 3) {
        next(out.Ref[3], in.Ref[3], -1);
        next(out.Ref[4], in.Ref[4], -1);
    }
    next(out.ReadWav, in.ReadWav, 2);
    next(out.SaveWav, in.SaveWav, -1);
    next(out.Zoom, in.Zoom, 2);
    next(out.Interpolation, in.Interpolation, -1);
    next(out.Print, in.Print, 2);
    next(out.Erase, in.Erase, 2);
    return out;
}

// ------------------------------------------------------------ vertical views

int TransChannelView(Extended offset, Extended gain, Extended sensitivity) {
    // Exact compares work for views set from the same expressions, since halving loses nothing in
    // binary floating point. With a sensitivity of 8, offset 4 and gain 0.5 give 2, while offset
    // 3.9 gives 4.
    if (offset == 0 && gain == 1) return 1;
    if (gain == 0.5 && offset == 0.5 * sensitivity) return 2;
    if (gain == 0.5 && offset == -0.5 * sensitivity) return 3;
    return 4;
}

const char* TransViewGlyph(int view) {
    switch (view) {
    case 2:
        return "TOP_BMP";
    case 3:
        return "BOT_BMP";
    case 4:
        return "USER_BMP";
    default:
        return "FULL_BMP";
    }
}

int32_t TransViewHintSlot(int view) {
    switch (view) {
    case 2:
        return 21268;
    case 3:
        return 21379;
    case 4:
        return 21490;
    default:
        return 21157;
    }
}

// ------------------------------------------------------------ caption

std::string TransCaption(const std::string& title, const std::string& current, bool withFileName,
                         const std::string& fileName, bool usb, uint32_t serial) {
    const std::string sn = "[SN# " + std::to_string(serial) + "]";
    if (withFileName) {
        std::string caption = title;
        if (usb) caption += "  " + sn;
        if (!fileName.empty()) caption += "  (" + fileName + ")";
        return caption;
    }
    // Only the file part survives from the old caption; title and serial number are built anew.
    // Title "Rec", serial 12 and current "Rec  (a.wav)" give "Rec  [SN# 12]  (a.wav)" over USB.
    const size_t paren = current.find('(');
    const std::string rest = paren == std::string::npos ? std::string() : current.substr(paren);
    if (usb) return title + "  " + sn + "  " + rest;
    return paren == std::string::npos ? title : title + " " + rest;
}

// ------------------------------------------------------------ cursors

TTransCursorRestore TransRestoreCursors(const TCursorPositions& stored, int32_t recordLength,
                                        Extended largestRange, Extended sensitivity) {
    TTransCursorRestore r;
    // Dividing first keeps quarter * 3 within 32 bits; 1003 samples give 250 and 750.
    const int32_t quarter = recordLength / 4;
    const Extended limit = 1.5 * largestRange;
    // The left voltage decides for the whole entry: with a largest range of 10 the limit is 15,
    // and above it the stored sample numbers are not looked at either. A NaN fails the compare and
    // also takes the defaults.
    if (stored.LeftCursorVoltValue <= limit) {
        // The sample numbers are taken as a pair, so one beyond the record moves both cursors. A
        // number equal to recordLength still passes.
        if (stored.LeftCursorSampleNr <= recordLength &&
            stored.RightCursorSampleNr <= recordLength) {
            r.Cursors.LeftCursorSampleNr = stored.LeftCursorSampleNr;
            r.Cursors.RightCursorSampleNr = stored.RightCursorSampleNr;
        } else {
            r.bQuarterPlaces = true;
            r.Cursors.LeftCursorSampleNr = quarter;
            r.Cursors.RightCursorSampleNr = quarter * 3;
        }
        r.Cursors.LeftCursorVoltValue = stored.LeftCursorVoltValue;
        r.Cursors.RightCursorVoltValue = stored.RightCursorVoltValue;
    } else {
        r.bQuarterPlaces = true;
        r.Cursors.LeftCursorSampleNr = quarter;
        r.Cursors.RightCursorSampleNr = quarter * 3;
        r.Cursors.LeftCursorVoltValue = sensitivity / 2;
        r.Cursors.RightCursorVoltValue = -sensitivity / 2;
    }
    return r;
}

// ------------------------------------------------------------ texts

std::string TransSampleTimeText(Extended sampleTime, const std::string& suffix,
                                uint8_t instrumentType, int32_t bits,
                                const std::string& bitsSuffix) {
    std::string text = FormatSIValue(2, sampleTime) + suffix;
    if (InstrumentGroupC.Contains(instrumentType) || InstrumentGroupD.Contains(instrumentType))
        text += " @ " + std::to_string(bits) + bitsSuffix;
    return text;
}

std::string TransRecordLengthText(int32_t recordLength, const std::string& suffix) {
    return std::to_string(recordLength) + suffix;
}

int32_t TransMathLabelSlot(TMathMode mode) {
    switch (mode) {
    case mmNone:
        return 5228;
    case mmCh1plusCh2:
        return 5264;
    case mmCh1MinCh2:
        return 5300;
    case mmCh2MinCh1:
        return 5336;
    default:
        return 0;
    }
}

std::string TransUnitLabelText(const std::string& units) {
    // The leading space counts towards the six, so five characters of the units remain: "Ampere"
    // becomes " Amper".
    return (" " + units).substr(0, 6);
}

std::string TransChannelUnitLabelText(const std::string& title, const std::string& units) {
    return " " + title + "\n " + units + " ";
}

} // namespace kardeno
