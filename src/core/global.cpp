/*
 * Keeps the program-wide display values and a set of helpers for formatting, dates, drives, window
 * placement, logarithmic grids, fonts and simple geometry. InitGlobal fills the display values
 * from a TGlobalScreen, which PlatformScreen can read from the running system. Some helpers depend
 * on them: FormatSIValue uses MicroPrefix, CenterFormOverControl uses ScreenClipRect and the
 * Japanese font choice uses byWindowsVersion, so InitGlobal belongs before the first placement.
 * The formatters build on each other, from bare value to value with unit and from date and time to
 * labelled moment. DateTimeToFixedStr and FixedStrToDateTime are a pair that must keep the same
 * character positions.
 */
#include "core/global.h"

#include "platform/forms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kardeno {

namespace {

// Entry n = n: the sizes of a 96 dpi screen.
constexpr TBoundedArray<uint16_t, 1, 72> UnscaledFontSizes() {
    TBoundedArray<uint16_t, 1, 72> sizes;
    for (int n = 1; n <= 72; ++n)
        sizes[n] = static_cast<uint16_t>(n);
    return sizes;
}

// Used both as the starting values of the panel colours and for screens with more than 256
// colours, so the two cannot drift apart.
constexpr TColor kDeepPanelText = 0x22332B;
constexpr TColor kDeepPanelBack = 0x77A48E;
constexpr TColor kDeepPanelAltText = 0x598871;

// Puts the whole number in place of each '#', so "A#" with 12 becomes "A12" and the text may grow.
std::string ReplaceMark(std::string_view text, int number) {
    const std::string digits = IntToStr(number);
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c == '#')
            result += digits;
        else
            result += c;
    }
    return result;
}

// Rejects the empty string, signs and spaces, so that FixedStrToDateTime accepts plain digits
// only.
bool IsDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value with leading zeros to at least width digits.
std::string Padded(int value, size_t width) {
    std::string s = IntToStr(value);
    // The size is compared first because width - s.size() is unsigned and would wrap for a longer
    // value, which is returned uncut.
    return s.size() < width ? std::string(width - s.size(), '0') + s : s;
}

} // namespace

// ------------------------------------------------------------ program-wide values

TRect ScreenClipRect;
// Holds the 96 dpi sizes until InitGlobal replaces them, so a lookup before that still gives a
// usable size.
TBoundedArray<uint16_t, 1, 72> ScaledFontSizes = UnscaledFontSizes();
bool bStandardDpi = true;
TColor PanelTextColor = kDeepPanelText;
TColor PanelBackColor = kDeepPanelBack;
TColor PanelAltTextColor = kDeepPanelAltText;
std::string MicroPrefix = "\u00B5";
uint8_t byWindowsVersion = 0;
Extended MaxDisplayGain = 4.0L;
Extended MinDisplayGain = 0.25L;
uint16_t wInstrumentChannels = 0;

// Overwrites each value it sets without reading the old one, so it can run again after the screen
// has changed. The two display gains and wInstrumentChannels are left alone.
void InitGlobal(const TGlobalScreen& screen) {
    ScreenClipRect = screen.ClipRect;

    // A resolution of zero or less counts as 96 dpi, which also keeps the division below valid.
    const int dpi = screen.PixelsPerInch > 0 ? screen.PixelsPerInch : 96;
    // Sizes shrink as the resolution grows: at 120 dpi the factor is 0.8 and size 10 becomes 8.
    const Extended scale = 96.0L / dpi;
    for (int n = 1; n <= 72; ++n) {
        const int64_t size = Round(scale * n);
        // Small sizes could round to 0, as size 1 does at 288 dpi (0.33), so 1 is the least.
        ScaledFontSizes[n] = static_cast<uint16_t>(size < 1 ? 1 : size);
    }
    bStandardDpi = dpi == 96;

    // Colours of the screen: 2^bits with bits capped at 24.
    const int bits = std::clamp(screen.ColorDepth, 0, 24);
    const int64_t colours = int64_t{1} << bits;
    // Up to 4 bits land here, including a reported depth of 0, which counts as one colour; 5 to 8
    // bits take the next branch.
    if (colours <= 16) {
        PanelTextColor = 0x000000;
        PanelBackColor = 0x008080;
        PanelAltTextColor = 0x808080;
    } else if (colours <= 256) {
        PanelTextColor = 0x000000;
        PanelBackColor = 0x408080;
        PanelAltTextColor = 0x808080;
    } else {
        PanelTextColor = kDeepPanelText;
        PanelBackColor = kDeepPanelBack;
        PanelAltTextColor = kDeepPanelAltText;
    }

    MicroPrefix = "\u00B5";
    byWindowsVersion = WindowsVersionCode();
}

// ------------------------------------------------------------ colours

int ProgramColorIndex(TColor color) {
    // The first entry with the colour wins. The result 0 means "not in the table", which works
    // only while the table's LowIndex is above 0; ProgramColorWord relies on it.
    for (int i = ProgramColors.LowIndex; i <= ProgramColors.HighIndex; ++i)
        if (ProgramColors[i].Color == color) return i;
    return 0;
}

// SameText ignores case, so the word may be written in either case; an unknown word gives nullopt
// rather than a default colour.
std::optional<TColor> ProgramColorOfWord(std::string_view word) {
    for (const TProgramColor& c : ProgramColors)
        if (SameText(c.Word, word)) return c.Color;
    return std::nullopt;
}

std::string_view ProgramColorWord(TColor color) {
    const int i = ProgramColorIndex(color);
    return i == 0 ? std::string_view() : ProgramColors[i].Word;
}

// ------------------------------------------------------------ numbers and texts

std::string FloatToFixed(uint8_t decimals, Extended value) {
    // 18 is the number of significant digits asked for, and more decimals than that are cut to 18.
    return FloatToStrF(value, ffFixed, 18, std::min<int>(decimals, 18));
}

// Scales the value by steps of 1000 into 1..1000, rounds it as an integer with the decimals
// shifted in, then sets the point and the prefix as text. 0.0047 with 2 decimals becomes 4.7 with
// exponent -3, then 470, then "4.70m". An infinite value or NaN gives "0" with power 0.
std::string FormatSIValue(int decimals, Extended value, int& power) {
    power = 0;
    if (!std::isfinite(value)) return "0";
    if (decimals < 0) decimals = 0;
    const bool negative = value < 0;
    Extended v = std::fabs(value);
    int exponent = 0;

    // Zero would never reach 1 by multiplying, so it skips the loop and keeps exponent 0.
    if (v != 0) {
        // A finite non-zero value reaches 1..1000 in at most a few thousand steps.
        do {
            // The loop's exit test accepts a value within 1e-9 of 1. Without that, a product of
            // 0.9999999999 from inexact arithmetic would be scaled once more and shown as about
            // 1000 of the next smaller prefix.
            if (v >= 1000) {
                v /= 1000;
                exponent += 3;
            } else if (v < 1) {
                v *= 1000;
                exponent -= 3;
            }
        } while (!((v > 1 && v < 1000) || std::fabs(v - 1) < 1e-9L));
    }
    // Set before the early return below, so power is valid even when the text comes back empty.
    power = exponent;

    // The scaled value must stay within the rounding's 64-bit range; more
    // decimals than fit give up with the text still empty.
    constexpr Extended kLimit = 9.0e18L;
    // 4.7 takes 18 decimals (4.7e18), while a 19th would pass the limit and return the empty text.
    for (int i = 0; v != 0 && i < decimals; ++i) {
        v *= 10;
        if (v >= kLimit) return "";
    }
    const int64_t n = Round(v);

    std::string text;
    // Zero is written bare, without decimals: "0", not "0.00".
    if (n == 0) {
        text = "0";
    } else {
        std::string s = IntToStr(n);
        if (decimals > 0) {
            const size_t d = static_cast<size_t>(decimals);
            // Guarantees a digit before the point. A scaled value accepted just under 1 can have
            // only as many digits as decimals, such as twelve nines for 12 decimals, and becomes
            // "0." and the nines.
            if (s.size() <= d) s.insert(0, d + 1 - s.size(), '0');
            text = s.substr(0, s.size() - d) + "." + s.substr(s.size() - d);
        } else {
            text = s;
        }
        if (negative) text.insert(0, "-");
    }

    switch (exponent) {
    case -18:
        return text + "a";
    case -15:
        return text + "f";
    case -12:
        return text + "p";
    case -9:
        return text + "n";
    case -6:
        return text + MicroPrefix;
    case -3:
        return text + "m";
    case 0:
        return text;
    case 3:
        return text + "k";
    case 6:
        return text + "M";
    case 9:
        return text + "G";
    case 12:
        return text + "T";
    // Outside 1e-18 to 1e12 there is no prefix and the text is "0", yet power keeps the exponent:
    // 1e15 leaves 15.
    default:
        return "0";
    }
}

std::string FormatSIValue(int decimals, Extended value) {
    int power = 0;
    return FormatSIValue(decimals, value, power);
}

// Moves the prefix from the number to the unit by cutting after the last digit: "4.70m" and " V"
// give "4.70 mV". The empty text of a failed format is passed on without a unit.
std::string FormatSIQuantity(int decimals, Extended value, std::string_view unit) {
    const std::string text = FormatSIValue(decimals, value);
    if (text.empty()) return text;
    const size_t digits = text.find_last_of("0123456789") + 1;
    // A unit of spaces only finds nothing, and the minimum turns npos into the unit's length so
    // that substr stays in range.
    const size_t start = std::min(unit.find_first_not_of(' '), unit.size());
    return text.substr(0, digits) + " " + text.substr(digits) + std::string(unit.substr(start));
}

// Style 0 is plain, 1 pads with spaces, 2 pads with zeros and 3 writes binary. An unknown style
// gives an empty text, and width is a minimum that never cuts digits.
std::string FormatInteger(int32_t value, uint8_t style, int32_t width) {
    switch (style) {
    case 0:
        return IntToStr(value);
    case 1: {
        std::string s = IntToStr(value);
        if (width > 0 && s.size() < static_cast<size_t>(width))
            s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
        return s;
    }
    case 2: {
        // Widened to 64 bits first because the lowest int32_t has no positive counterpart in 32
        // bits.
        std::string digits = IntToStr(std::llabs(int64_t{value}));
        const size_t sign = value < 0 ? 1 : 0;
        // The sign counts towards the width: -5 at width 4 gets two zeros and becomes "-005".
        if (width > 0 && digits.size() + sign < static_cast<size_t>(width))
            digits.insert(0, static_cast<size_t>(width) - digits.size() - sign, '0');
        return sign ? "-" + digits : digits;
    }
    case 3: {
        // Unsigned, so the right shift brings in zeros and the loop ends; a negative value shows
        // its 32 two's complement bits.
        uint32_t v = static_cast<uint32_t>(value);
        std::string s;
        int count = 0;
        for (;;) {
            s.insert(s.begin(), (v & 1) ? '1' : '0');
            ++count;
            // Each full group of four gets a space in front, the leftmost included: 5 at width 8
            // gives " 0000 0101", and at width 0 "101".
            if (count % 4 == 0) s.insert(s.begin(), ' ');
            if (v < 2 && count >= width) break;
            v >>= 1;
        }
        return s;
    }
    default:
        return "";
    }
}

std::string StripAmpersands(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != '&') result += c;
    return result;
}

std::string ReplaceChannelMark(std::string_view text, int number) {
    return ReplaceMark(text, number);
}

// Reference numbers start after 4, so number 5 is shown as 1.
std::string ReplaceRefMark(std::string_view text, int number) {
    return ReplaceMark(text, number - 4);
}

// ------------------------------------------------------------ dates

std::string FormatDateStyled(uint16_t style, TDateTime moment) {
    // One style word carries both choices, the date in the high byte and the time in the low byte:
    // 0x0102 is date style 1 and time style 2. An index past the table falls back to style 0, here
    // and in FormatTimeStyled.
    size_t dateStyle = style >> 8;
    if (dateStyle >= DateStyles.size()) dateStyle = 0;
    return FormatDateTime(DateStyles[dateStyle], moment, FormatSettings());
}

std::string FormatTimeStyled(uint16_t style, TDateTime moment, int fractionDigits) {
    size_t timeStyle = style & 0xFF;
    if (timeStyle >= TimeStyles.size()) timeStyle = 0;
    const TFormatSettings& fs = FormatSettings();
    std::string time = FormatDateTime(TimeStyles[timeStyle], moment, fs);
    // Other digit counts mean no fraction at all.
    if (fractionDigits != 2 && fractionDigits != 3) return time;

    std::string fraction = ".";
    if (fractionDigits == 2) {
        // Hundredths of the second within the time of day; 0.995 s and more
        // give 00 without carrying into the seconds.
        int64_t hundredths = 0;
        // Keeps NaN and infinity away from Round; they show ".00".
        if (std::isfinite(moment)) {
            const Extended seconds = std::fabs(Frac(moment)) * 86400.0L;
            hundredths = Round(Frac(seconds) * 100) % 100;
        }
        if (hundredths < 10) fraction += "0";
        fraction += IntToStr(hundredths);
    } else {
        // The milliseconds of the moment the time above was written from.
        int hour, minute, second, msec;
        DecodeTime(moment, hour, minute, second, msec);
        fraction += Padded(msec, 3);
    }
    // The fraction belongs to the seconds, so it goes before an AM or PM mark and the space ahead
    // of it: in "3:04:05 PM" the mark is at 8, the insertion at 7, giving "3:04:05.25 PM".
    size_t at = std::string::npos;
    if (!fs.TimeAMString.empty()) at = time.find(fs.TimeAMString);
    if (at == std::string::npos && !fs.TimePMString.empty()) at = time.find(fs.TimePMString);
    if (at == std::string::npos)
        time += fraction;
    else
        time.insert(at > 0 ? at - 1 : 0, fraction);
    return time;
}

std::string FormatDateTimeStyled(uint16_t style, TDateTime moment) {
    return FormatDateStyled(style, moment) + " " + FormatTimeStyled(style, moment, 2);
}

// Drops the first character whatever it is, then cuts at the next quote: "Start" in quotes
// followed by other text gives Start. Without a closing quote the rest is kept whole.
std::string MomentLabel(std::string_view text) {
    if (text.empty()) return std::string();
    std::string label(text.substr(1));
    const size_t quote = label.find('"');
    if (quote != std::string::npos) label.resize(quote);
    return label;
}

std::string MomentText(std::string_view text, uint16_t style, TDateTime moment) {
    const std::string label = MomentLabel(text);
    // The space is added only after a label, so an unlabelled moment starts directly with its
    // date.
    return (label.empty() ? label : label + " ") + FormatDateTimeStyled(style, moment);
}

std::string DateTimeToFixedStr(TDateTime moment) {
    int year, month, day, hour, minute, second, msec;
    DecodeDate(moment, year, month, day);
    DecodeTime(moment, hour, minute, second, msec);
    // Four digits for the year: the reader takes it by position.
    return Padded(day, 2) + "-" + Padded(month, 2) + "-" + Padded(year, 4) + " " + Padded(hour, 2) +
           ":" + Padded(minute, 2) + ":" + Padded(second, 2);
}

// Reads the layout of DateTimeToFixedStr, such as "05-03-2021 14:07:09", by position. The
// separators and anything after the seconds are not looked at; a short text or a non-digit in a
// field throws EConvertError.
TDateTime FixedStrToDateTime(std::string_view text) {
    auto field = [&](size_t first, size_t length) {
        // substr throws for a start past the end, so such a field is taken as empty and ends in
        // the same EConvertError as the others.
        const std::string_view part = first < text.size() ? text.substr(first, length) : "";
        if (part.size() != length || !IsDigits(part))
            throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
        return StrToInt(part);
    };
    const int day = field(0, 2);
    const int month = field(3, 2);
    const int year = field(6, 4);
    const int hour = field(11, 2);
    const int minute = field(14, 2);
    const int second = field(17, 2);
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, minute, second, 0);
    // In a TDateTime before day 0 the time still counts away from zero: day -2 at 06:00 is -2.25,
    // so the time is subtracted.
    return date < 0 ? date - time : date + time;
}

// ------------------------------------------------------------ time and drives

void DelayMs(int32_t ms) {
    // The test also keeps a negative time from turning into an enormous unsigned wait.
    if (ms > 0) TimeSource().Wait(static_cast<uint64_t>(ms));
}

// A letter with no drive is not ready, and neither is a drive whose free space reads -1; a full
// drive with 0 bytes free is ready.
bool DriveReady(char letter, const std::vector<TDrive>& drives) {
    const TDrive* drive = DriveOfLetter(drives, letter);
    return drive != nullptr && DiskFree(drive->MountPoint) != -1;
}

bool DriveReady(char letter) {
    return DriveReady(letter, MountedDrives());
}

bool IsCDRomDrive(char letter, const std::vector<TDrive>& drives) {
    const TDrive* drive = DriveOfLetter(drives, letter);
    return drive != nullptr && drive->Optical;
}

bool IsCDRomDrive(char letter) {
    return IsCDRomDrive(letter, MountedDrives());
}

// ------------------------------------------------------------ placement

TRect CenterRectOverControl(TSize form, const std::optional<TRect>& control, const TRect& clip) {
    int x, y;
    if (!control) {
        x = clip.Left + (clip.Width() - form.cx) / 2;
        y = clip.Top + (clip.Height() - form.cy) / 2;
    } else {
        x = control->Left + (control->Width() - form.cx) / 2;
        y = control->Top + (control->Height() - form.cy) / 2;
        if (x < clip.Left)
            x = clip.Left;
        else if (x + form.cx > clip.Right)
            x = clip.Right - form.cx;
        if (y < clip.Top)
            y = clip.Top;
        else if (y + form.cy > clip.Bottom)
            y = clip.Bottom - form.cy;
    }
    return Bounds(x, y, form.cx, form.cy);
}

void CenterFormOverControl(TControl* control, TForm* form) {
    if (!form) return;
    std::optional<TRect> area;
    TRect clip = ScreenClipRect;
    if (control) {
        TPoint p(control->Left(), control->Top());
        // A control's position is relative to its parent; without a parent it is used as a screen
        // position already.
        if (control->Parent()) p = control->Parent()->ClientToScreen(p);
        area = Bounds(p.X, p.Y, control->Width(), control->Height());
    } else {
        // With no control to follow, the form is centred on the whole desktop instead of in
        // ScreenClipRect.
        clip = Screen.DesktopRect();
    }
    form->SetPosition(poDesigned);
    TRect r = CenterRectOverControl(TSize{form->Width(), form->Height()}, area, clip);
    form->SetBounds(r.Left, r.Top, form->Width(), form->Height());
}

// Tries the places below, above, right and left of near in that order, then searches clip for the
// free place closest to centred on near. Gives nullopt when the form does not fit clip or no tried
// place is free.
std::optional<TRect> RectClearOf(TSize form, const TRect& near, const std::vector<TRect>& keepClear,
                                 const TRect& clip) {
    // Also needed by the clamps below, which require that the upper bound is not under the lower
    // one.
    if (form.cx > clip.Width() || form.cy > clip.Height()) return std::nullopt;
    auto clear = [&](const TRect& r) {
        // Strict comparisons let rectangles touch edge to edge without counting as overlapping.
        for (const TRect& k : keepClear)
            if (r.Left < k.Right && k.Left < r.Right && r.Top < k.Bottom && k.Top < r.Bottom)
                return false;
        return true;
    };
    auto inside = [&](int x, int y) {
        x = std::clamp(x, clip.Left, clip.Right - form.cx);
        y = std::clamp(y, clip.Top, clip.Bottom - form.cy);
        return Bounds(x, y, form.cx, form.cy);
    };
    const int cx = near.Left + (near.Width() - form.cx) / 2;
    const int cy = near.Top + (near.Height() - form.cy) / 2;
    // Clamping into clip can push a place back over near, so near must itself be in keepClear if
    // it may not be covered.
    const TRect beside[] = {inside(cx, near.Bottom), inside(cx, near.Top - form.cy),
                            inside(near.Right, cy), inside(near.Left - form.cx, cy)};
    for (const TRect& r : beside)
        if (clear(r)) return r;
    std::optional<TRect> best;
    int64_t bestDistance = 0;
    // Steps of 8 pixels keep the search short but can miss a narrower gap. On equal distance the
    // first place found stays, the upper one and then the left one.
    for (int y = clip.Top; y + form.cy <= clip.Bottom; y += 8)
        for (int x = clip.Left; x + form.cx <= clip.Right; x += 8) {
            const TRect r = Bounds(x, y, form.cx, form.cy);
            if (!clear(r)) continue;
            const int64_t dx = x - cx, dy = y - cy, distance = dx * dx + dy * dy;
            if (!best || distance < bestDistance) {
                best = r;
                bestDistance = distance;
            }
        }
    return best;
}

TGlobalScreen PlatformScreen() {
    return TGlobalScreen{Screen.PixelsPerInch(), Screen.ColorDepth(), GetClipCursor()};
}

// ------------------------------------------------------------ maths

int32_t RoundClamped(Extended value) {
    // NaN fails every comparison below and would reach Round, so it is answered first; infinities
    // are caught by the two limits.
    if (std::isnan(value)) return 0;
    constexpr Extended lo = std::numeric_limits<int32_t>::min();
    constexpr Extended hi = std::numeric_limits<int32_t>::max();
    if (value <= lo) return std::numeric_limits<int32_t>::min();
    if (value >= hi) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(Round(value));
}

double Power10(double exponent) {
    return static_cast<double>(std::pow(10.0L, static_cast<Extended>(exponent)));
}

double Power2(double exponent) {
    return static_cast<double>(std::exp2(static_cast<Extended>(exponent)));
}

double LogBase2(double value) {
    return static_cast<double>(std::log(static_cast<Extended>(value)) / std::log(2.0L));
}

// The largest power of ten not above value, from 1e9 down to 1e-5: 350 gives 100. Smaller values,
// values from 1e10 up and NaN give 1e-6; the negated comparison is what catches NaN.
Extended DecadeOf(Extended value) {
    static constexpr Extended kDecades[] = {1e9L, 1e8L, 1e7L,  1e6L,  1e5L,  1e4L,  1e3L, 1e2L,
                                            1e1L, 1e0L, 1e-1L, 1e-2L, 1e-3L, 1e-4L, 1e-5L};
    if (!(value < 1e10L)) return 1e-6L;
    for (Extended decade : kDecades)
        if (value >= decade) return decade;
    return 1e-6L;
}

// Fills positions with the pixel offsets of the 1..9 lines of each decade, nine entries per decade
// from index 1. For length 300 and 1 to 1000, g is 100 pixels per decade, and the line at 2 lies
// at 30.1 + 0.5, rounded to 31.
void LogGridPositions(uint16_t length, TLogGridPositions& positions, Extended low, Extended high) {
    // A range this narrow leaves the old positions in place, whereas the other early returns come
    // after the clearing and leave zeros.
    if (std::fabs(high - low) < 1e-5L) return;
    positions.Fill(0);
    if (!(low > 0) || !(high > 0) || !std::isfinite(low) || !std::isfinite(high)) return;

    const Extended dLow = DecadeOf(low);
    const Extended dHigh = DecadeOf(high);
    const int64_t decades = Round(std::log10(dHigh / dLow));
    const Extended g = length / std::log10(high / low);
    // Taken when high lies in a lower decade than low, including a high of 1e10 or more, for which
    // DecadeOf gives 1e-6, when low is at least 1e-5.
    if (decades < 0) return;

    int i = 1;
    for (int64_t j = 0; j <= decades && i <= positions.HighIndex; ++j) {
        const Extended m = static_cast<Extended>(Round(Power10(static_cast<double>(j))));
        for (int k = 1; k <= 9 && i <= positions.HighIndex; ++k, ++i)
            positions[i] = RoundClamped(g * std::log10(dLow * m * k / low) + 0.5L);
    }
}

// ------------------------------------------------------------ fonts and keys

uint8_t WindowsVersionCode() {
    return 0;
}

// Japanese uses one face for both kinds, by the system version; other
// versions keep the name.
static void JapaneseFontName(std::string& name) {
    if (byWindowsVersion >= 1 && byWindowsVersion <= 9)
        name = "MS-PRGothic";
    else if (byWindowsVersion == 10)
        name = "MS Gothic";
}

// name is input as well as output: for Japanese it keeps the caller's value while byWindowsVersion
// is 0, so it needs a usable name beforehand. The same holds for FixedFontName.
void ProportionalFontName(TLanguage language, std::string& name) {
    switch (language) {
    case lRussian:
        name = "Arial Cyr";
        break;
    case lChinese:
        name = "KaiTi_GB2312";
        break;
    case lJapanese:
        JapaneseFontName(name);
        break;
    default:
        name = "Arial";
        break;
    }
}

void FixedFontName(TLanguage language, std::string& name) {
    switch (language) {
    case lRussian:
        name = "Courier New Cyr";
        break;
    case lChinese:
        name = "Courier New";
        break;
    case lJapanese:
        JapaneseFontName(name);
        break;
    default:
        name = "Courier New";
        break;
    }
}

uint16_t KeyCodeOfChar(char32_t c, TLanguage language) {
    // Key codes of А..Я (Windows-1251 192..223) on a Russian keyboard.
    static constexpr uint8_t kRussianKeys[32] = {70, 188, 68, 85, 76,  84, 186, 80,  66,  81, 82,
                                                 75, 86,  89, 74, 71,  72, 67,  78,  69,  65, 219,
                                                 87, 88,  73, 79, 218, 83, 220, 222, 190, 90};
    // Russian capitals are accepted as Windows-1251 or Unicode: 192 and 0x0410 both give entry 0,
    // key 70. Other characters pass through as their own code, or 0 beyond 16 bits.
    if (language == lRussian) {
        if (c >= 192 && c <= 223) return kRussianKeys[c - 192];
        if (c >= 0x0410 && c <= 0x042F) return kRussianKeys[c - 0x0410];
    }
    return c <= 0xFFFF ? static_cast<uint16_t>(c) : 0;
}

// ------------------------------------------------------------ lines and parabolas

TLineCoefficients LineThroughPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    TLineCoefficients line;
    if (x1 == x2) {
        line.bVertical = true;
        line.Slope = x1;
        line.Offset = 0;
    } else {
        line.bVertical = false;
        // Widened before subtracting, since the difference of two int32_t values can overflow.
        line.Slope = (static_cast<Extended>(y2) - y1) / (static_cast<Extended>(x2) - x1);
        line.Offset = y1 - x1 * line.Slope;
    }
    return line;
}

Extended LineValueAt(const TLineCoefficients& line, Extended x) {
    return line.bVertical ? x : line.Slope * x + line.Offset;
}

// Solves for equal values: 2x + 1 and -x + 4 meet at x = (4 - 1) / (2 + 1) = 1, y = 3. If one line
// is vertical, its x is put into the other.
TLineIntersection IntersectLines(const TLineCoefficients& l1, const TLineCoefficients& l2) {
    TLineIntersection r;
    if (!l1.bVertical && !l2.bVertical) {
        // Keeps the division below from a zero divisor; lines with equal offsets also end here.
        if (l1.Slope == l2.Slope) return r; // parallel
        r.bFound = true;
        r.X = (l2.Offset - l1.Offset) / (l1.Slope - l2.Slope);
        r.Y = LineValueAt(l1, r.X);
    } else if (l1.bVertical && !l2.bVertical) {
        r.bFound = true;
        r.X = l1.Slope;
        r.Y = LineValueAt(l2, r.X);
    } else if (!l1.bVertical && l2.bVertical) {
        r.bFound = true;
        r.X = l2.Slope;
        r.Y = LineValueAt(l1, r.X);
    } else if (l1.Slope == l2.Slope) {
        r.bFound = true;
        r.X = r.Y = l1.Slope;
    }
    return r;
}

// Both ends belong to the segment, and two equal end points match just that point. The comparison
// has no tolerance, so a rounded coordinate can miss a sloped segment.
bool PointOnSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Extended x, Extended y) {
    const TLineCoefficients line = LineThroughPoints(x1, y1, x2, y2);
    if (line.bVertical) return x == x1 && y >= std::min(y1, y2) && y <= std::max(y1, y2);
    return y == LineValueAt(line, x) && x >= std::min(x1, x2) && x <= std::max(x1, x2);
}

// Subtracting the point equations pairwise removes c and then b, which leaves a. (0,1), (1,2) and
// (2,5) give a = 2 / 2 = 1, b = 0 and c = 1.
TParabolaCoefficients ParabolaThroughPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                            int32_t x3, int32_t y3) {
    TParabolaCoefficients p;
    // Two points with the same x would make a divisor zero, so the coefficients are returned as
    // constructed.
    if (x1 == x2 || x2 == x3 || x1 == x3) return p;
    // Converted to double first because the squares of int32_t coordinates can overflow.
    const double X1 = x1, X2 = x2, X3 = x3, Y1 = y1, Y2 = y2, Y3 = y3;
    const double a = ((X2 - X1) * (Y3 - Y2) - (X3 - X2) * (Y2 - Y1)) /
                     ((X2 - X1) * (X3 * X3 - X2 * X2) - (X3 - X2) * (X2 * X2 - X1 * X1));
    const double b = ((Y2 - Y1) - (X2 * X2 - X1 * X1) * a) / (X2 - X1);
    const double c = Y1 - (X1 * X1 * a + X1 * b);
    p.A = a;
    p.B = b;
    p.C = c;
    return p;
}

Extended ParabolaValueAt(int32_t x, const TParabolaCoefficients& p) {
    const Extended v = static_cast<double>(x);
    return p.A * v * v + p.B * v + p.C;
}

} // namespace kardeno
