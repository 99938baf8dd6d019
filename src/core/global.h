// The program's shared vocabulary and small tools: the enumerations that the
// settings, the driver, the displays and the instrument windows share, the
// program-wide tables and values, and helper routines for number and date
// texts, dialog placement, font names, powers and logarithms, logarithmic
// grids, line and parabola interpolation and the channel mark "#".
//
// The tables that depend on the screen are filled by InitGlobal, which the
// program entry calls once after the application object exists and before the
// first form. Until then they hold the values of a 96 dpi, 24-bit screen.
#pragma once

#include "platform/drives.h"
#include "platform/graphics.h"
#include "platform/sysutils.h"
#include "platform/types.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

class TControl;
class TForm;

// ------------------------------------------------------------ enumerations

enum TCh2MeasureMode : uint8_t { VoltMeasure, OhmMeasure, AmpMeasure, ScopeMeasure };

enum TOhmRanges : uint8_t {
    OhmRange0R,
    OhmRange200R,
    OhmRange1K,
    OhmRange2K,
    OhmRange10K,
    OhmRange20K,
    OhmRange100K,
    OhmRange200K,
    OhmRange1M,
    OhmRange2M
};

enum TAmpRanges : uint8_t { AmpRange0m, AmpRange20m, AmpRange200m, AmpRange400m };

enum TOnOff : uint8_t { bOff, bOn };

enum TInvertType : uint8_t { itInvertOff, itInvertOn };

enum TTrigKind : uint8_t {
    tkRising,
    tkFalling,
    tkInWindow,
    tkOutWindow,
    tkTVLine,
    tkTVFieldOdd,
    tkTVFieldEven,
    tkNet,
    tkNthPulse,
    tkPulseLargerM,
    tkPulseSmallerM,
    tkGlitch
};

enum TTrigSource : uint8_t {
    tsCh1,
    tsCh2,
    tsCh3,
    tsCh4,
    tsExternal,
    tsAnaExt,
    tsAnd,
    tsOr,
    tsXor,
    tsNoTrig,
    tsNeverTrig,
    tsPxiExt,
    tsGenStart,
    tsGenStop,
    tsGenNew,
    tsUnknown
};

enum TPreTrigKind : uint8_t { ptTime, ptPercentage, ptSamples };

// Ordinals 0 to 15 are channel sets: bit n-1 stands for channel n. mXY shows
// channel 2 against channel 1.
enum TMeasureMode : uint8_t {
    mNone,
    mCh1,
    mCh2,
    mCh12,
    mCh3,
    mCh13,
    mCh23,
    mCh123,
    mCh4,
    mCh14,
    mCh24,
    mCh124,
    mCh34,
    mCh134,
    mCh234,
    mCh1234,
    mXY
};

// Bit n-1 of the ordinal stands for reference n.
enum TReferenceMode : uint8_t {
    rmNone,
    rmRef1,
    rmRef2,
    rmRef12,
    rmRef3,
    rmRef13,
    rmRef23,
    rmRef123,
    rmRef4,
    rmRef14,
    rmRef24,
    rmRef124,
    rmRef34,
    rmRef134,
    rmRef234,
    rmRef1234
};

enum TDisplayMode : uint8_t { dmYt, dmXY };

enum TAcquisitionMode : uint8_t { amContinuous, amHold, amOneShot };

enum TTransferMode : uint8_t { tmBlock, tmStream };

// Sums, differences (first minus second), the product and the quotients.
enum TMathMode : uint8_t {
    mmNone,
    mmCh1plusCh2,
    mmCh1plusCh3,
    mmCh1plusCh4,
    mmCh2plusCh3,
    mmCh2plusCh4,
    mmCh3plusCh4,
    mmCh1MinCh2,
    mmCh1MinCh3,
    mmCh1MinCh4,
    mmCh2MinCh1,
    mmCh2MinCh3,
    mmCh2MinCh4,
    mmCh3MinCh1,
    mmCh3MinCh2,
    mmCh3MinCh4,
    mmCh4MinCh1,
    mmCh4MinCh2,
    mmCh4MinCh3,
    mmCh1MulCh2,
    mmCh1DivCh2,
    mmCh2DivCh1
};

enum TTransMode : uint8_t { tmScan, tmRoll };

enum TCursor2Type : uint8_t { ctNoCursors, ctLargeCursors, ctSmallCursors };

enum TFileType : uint8_t { ftASCII, ftBinary };

enum TAxisType : uint8_t { atLin, atLog };

enum TSpectrumAxisType : uint8_t { atLinear, atLogarithmic, atOctaves, atThirdOctaves };

enum TTHDPresentationType : uint8_t { tpdB, tpPercentage };

enum THorAxisFormat : uint8_t { afSampleTime, afRealTime };

enum TWindowType : uint8_t {
    wtRectangle,
    wtBlackmanHarris,
    wtBlackman,
    wtHanning,
    wtHamming,
    wtBartlett,
    wtParzen,
    wtWelch,
    wtCosineTaper
};

// lFirstLanguage and lLastLanguage only bound the real languages (1 to 14).
enum TLanguage : uint8_t {
    lFirstLanguage,
    lEnglish,
    lNederlands,
    lDeutsch,
    lFrancais,
    lItaliano,
    lEspanol,
    lRussian,
    lChinese,
    lJapanese,
    lYugoslavian,
    lCzech,
    lDanish,
    lNorwegian,
    lBahasa,
    lLastLanguage
};

// The instrument code: the ordinal names an instrument window wherever one
// routine serves several (1 oscilloscope, 2 voltmeter, 3 transient recorder,
// 4 spectrum analyzer, 5 function generator).
enum TDeviceType : uint8_t { dtNone, dtScope, dtVolt, dtTrans, dtSpectrum, dtGenerator };

enum TInterpolationType : uint8_t { itNone, itStep, itLinear, itQuadratic };

enum TSweepMode : uint8_t { smSpectrum, smManual };

// ------------------------------------------------------------ menu records

// One entry of the launcher window's value menus.
struct TMenuItemContent {
    Extended Value = 0;
    std::string Caption;
};

// One entry of the channel unit menu; Units holds at most 5 characters.
struct TUnitMenuItemContent {
    std::string Units;
    std::string Caption;
};

// ------------------------------------------------------------ tables

// An array indexed Low..High; an index outside raises ERangeError.
template <typename T, int Low, int High> struct TBoundedArray {
    static_assert(High >= Low);
    static constexpr int LowIndex = Low;
    static constexpr int HighIndex = High;
    static constexpr int Count = High - Low + 1;

    std::array<T, Count> Items{};

    constexpr T& operator[](int index) { return Items[Offset(index)]; }
    constexpr const T& operator[](int index) const { return Items[Offset(index)]; }
    constexpr auto begin() { return Items.begin(); }
    constexpr auto end() { return Items.end(); }
    constexpr auto begin() const { return Items.begin(); }
    constexpr auto end() const { return Items.end(); }
    constexpr void Fill(const T& value) { Items.fill(value); }
    friend constexpr bool operator==(const TBoundedArray&, const TBoundedArray&) = default;

private:
    static constexpr size_t Offset(int index) {
        if (index < Low || index > High) throw ERangeError("Range check error");
        return static_cast<size_t>(index - Low);
    }
};

// A set of byte values, as the instrument-type groups are tested.
class TByteSet {
public:
    constexpr TByteSet() = default;
    constexpr TByteSet(std::initializer_list<uint8_t> members) {
        for (uint8_t m : members)
            bits_[m / 64] |= uint64_t{1} << (m % 64);
    }
    constexpr bool Contains(int value) const {
        return value >= 0 && value <= 255 && (bits_[value / 64] >> (value % 64) & 1) != 0;
    }
    constexpr bool Empty() const {
        return bits_[0] == 0 && bits_[1] == 0 && bits_[2] == 0 && bits_[3] == 0;
    }

private:
    uint64_t bits_[4] = {0, 0, 0, 0};
};

// The sample code of a buffer position that holds no sample: not yet filled
// by the instrument (the pre-trigger part right after arming), not recorded
// (a slow record's rest after its stop) or empty. It is no measurement and
// never stands for 0 V.
inline constexpr uint16_t kNoSample = 0x8000;
inline constexpr bool IsNoSample(uint16_t code) {
    return code == kNoSample;
}

// The averaging counts selectable for records and spectra. There is no 2, and
// entry 15 is 65535.
inline constexpr TBoundedArray<int32_t, 0, 19> AveragingNumbers{
    {1,    4,    8,    16,    32,    64,    128,    256,    512,    1024,
     2048, 4096, 8192, 16384, 32768, 65535, 131072, 262144, 524288, 1048576}};

// Instrument-type codes of the supported instruments, and the model groups
// by which windows switch features.
inline constexpr TByteSet KnownInstrumentTypes{9, 10, 11, 12, 17};
inline constexpr TByteSet InstrumentGroupB{5, 13, 14};
inline constexpr TByteSet InstrumentGroupC{18, 19, 20, 21};
inline constexpr TByteSet InstrumentGroupD{22, 23};
inline constexpr TByteSet InstrumentGroupE{};

// Date and time patterns for FormatDateTimeStyled ("yyy" is a four-digit
// year; the "mmm" of time style 1 follows the hour and is minutes).
inline constexpr std::array<std::string_view, 13> DateStyles{
    "d/m/yy",     "d/m/yyyy", "dd/mm/yy",   "dd/mm/yyyy", "m/d/yy",    "m/d/yyyy",  "mm/dd/yy",
    "mm/dd/yyyy", "d mmm yy", "d mmm yyyy", "mmm d yy",   "mmm d yyy", "yyyy/mm/dd"};
inline constexpr std::array<std::string_view, 4> TimeStyles{"h:mm:ss", "hh:mmm:ss", "h:mm:ss ampm",
                                                            "hh:mm:ss ampm"};

// ------------------------------------------------------------ colours

// The program's 20 colours: the words of the settings files, the colour
// dialog's palette and the graph's XOR palette. ProgramColors[i] is palette
// entry i. Maroon is red 176, and Brown, Orange, DarkPink and Pink are the
// program's own mixtures.
struct TProgramColor {
    std::string_view Word;
    TColor Color; // 0x00BBGGRR
};

inline constexpr TBoundedArray<TProgramColor, 1, 20> ProgramColors{{{
    {"Black", 0x000000},  {"Maroon", 0x0000B0},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
    {"Orange", 0x0080FF}, {"Brown", 0x004080},   {"Pink", 0x8000FF},  {"DarkPink", 0x400098},
}}};

// The palette entry (1..20) of a colour, 0 when it is none of the 20.
int ProgramColorIndex(TColor color);
// The colour of a word, compared without regard to case; nothing when the
// word is none of the 20.
std::optional<TColor> ProgramColorOfWord(std::string_view word);
// The word of a colour; "" when it is none of the 20.
std::string_view ProgramColorWord(TColor color);

// ------------------------------------------------------------ program-wide values

// What InitGlobal needs from the screen.
struct TGlobalScreen {
    int PixelsPerInch = 96;
    int ColorDepth = 24; // bits per pixel
    TRect ClipRect;      // the available virtual desktop
};

// The desktop rectangle that dialogs are kept inside.
extern TRect ScreenClipRect;
// Entry n: the font size whose pixel height on this screen matches size n
// designed for 96 pixels per inch (at least 1).
extern TBoundedArray<uint16_t, 1, 72> ScaledFontSizes;
extern bool bStandardDpi; // the screen has 96 pixels per inch
// The function generator's read-out colours, by the screen's colour depth.
extern TColor PanelTextColor;
extern TColor PanelBackColor;
extern TColor PanelAltTextColor;
// The SI prefix for 1e-6 (UTF-8, at most 2 characters); the micro sign until a
// language replaces it.
extern std::string MicroPrefix;
extern uint8_t byWindowsVersion;
// The display gain limits of the axes; the launcher sets the upper one by the
// converter resolution.
extern Extended MaxDisplayGain;
extern Extended MinDisplayGain;
// The connected instrument's channel count.
extern uint16_t wInstrumentChannels;

// Fills the screen-dependent values. Call once after the application object
// exists and before the first form.
void InitGlobal(const TGlobalScreen& screen);
// What the platform's screen reports: its resolution and colour depth, and
// the available virtual desktop as the clip rectangle.
TGlobalScreen PlatformScreen();

// ------------------------------------------------------------ numbers and texts

// Fixed-point text with exactly that many decimals (at most 18), "." as
// separator.
std::string FloatToFixed(uint8_t decimals, Extended value);

// The value scaled into 1..1000 with an SI prefix (a f p n µ m k M G T) and
// three significant digits before the decimals: 0.0012 with 2 decimals is
// "1.20m" (power -3). A value that rounds up to 1000 keeps its prefix. Zero,
// values without a prefix (below 1e-18 or from 1e15) and NaN or infinities
// give "0"; for the last ones the power is 0. Never throws; a conversion that
// cannot be done (too many decimals) gives "".
std::string FormatSIValue(int decimals, Extended value, int& power);
std::string FormatSIValue(int decimals, Extended value);
// The same number with its prefix and unit after a space, as a quantity
// reads: 25641 Hz with 2 decimals is "25.64 kHz", 0 is "0 Hz". Blanks that
// lead the unit text are dropped; "" where FormatSIValue gives "".
std::string FormatSIQuantity(int decimals, Extended value, std::string_view unit);

// Integer text: style 0 plain, 1 padded with blanks to width, 2 padded with
// zeros to width (after a minus sign), 3 binary digits of the value taken as
// unsigned, at least width of them, with a blank before each group of four.
// Other styles give "".
std::string FormatInteger(int32_t value, uint8_t style, int32_t width);

// Removes every "&".
std::string StripAmpersands(std::string_view text);

// Every "#" replaced by the number, or for ReplaceRefMark by number - 4 (trace
// slots 5..8 are references 1..4).
std::string ReplaceChannelMark(std::string_view text, int number);
std::string ReplaceRefMark(std::string_view text, int number);

// ------------------------------------------------------------ dates

// The program's one date and time format: the date style (high byte, 0..12)
// and the time style (low byte, 0..3) of the style word the user chose in the
// program settings, with the month names of the language module. Every date
// a person reads is written by these: on screen, on pages, in logs and in
// the files that are read as text (the settings files keep the fixed form
// below, which their readers take by position). A style byte out of range
// counts as 0. Separators, month names and AM/PM texts are FormatSettings()';
// the decimal separator is ".".
//
// The date of the moment in the date style.
std::string FormatDateStyled(uint16_t style, TDateTime moment);
// The time of day in the time style; with fractionDigits 2 the hundredths of
// the second, with 3 its milliseconds, after the seconds (before the AM/PM
// text). Hundredths of 0.995 s and more give 00 without carrying into the
// seconds; milliseconds come from the moment rounded to whole milliseconds.
std::string FormatTimeStyled(uint16_t style, TDateTime moment, int fractionDigits = 0);
// The date, a blank and the time with the hundredths of the second.
std::string FormatDateTimeStyled(uint16_t style, TDateTime moment);

// The label of the measuring moment's text ("\"Measured:\" dd-mm-yyyy
// hh:nn:ss" gives "Measured:"): the text without its first character, up to
// the next double quote.
std::string MomentLabel(std::string_view text);
// The measuring moment as every page and dialog writes it: the label of
// text, a blank, and the moment in the user's date and time style.
std::string MomentText(std::string_view text, uint16_t style, TDateTime moment);

// "dd-mm-yyyy hh:nn:ss", independent of any settings: the form of files. The
// year has four digits, so every moment of the years 1 to 9999 reads back to
// its whole second.
std::string DateTimeToFixedStr(TDateTime moment);
// Reads that form by position (the separators are not checked); digits
// missing at a place or an impossible date or time (year 0 among them) raise
// EConvertError.
TDateTime FixedStrToDateTime(std::string_view text);

// ------------------------------------------------------------ time and drives

// Waits ms milliseconds on the program's time source, without processing
// messages.
void DelayMs(int32_t ms);

// True when the drive of that letter (either case) is listed and its size can
// be read; the first form uses MountedDrives().
bool DriveReady(char letter);
bool DriveReady(char letter, const std::vector<TDrive>& drives);
// True when the drive of that letter is an optical drive.
bool IsCDRomDrive(char letter);
bool IsCDRomDrive(char letter, const std::vector<TDrive>& drives);

// ------------------------------------------------------------ placement

// Where a form of the given size goes when it opens over a control whose
// screen rectangle is given: centred over it, moved inside clip where it would
// pass an edge. Without a control, centred in clip. Returns the form's
// rectangle.
TRect CenterRectOverControl(TSize form, const std::optional<TRect>& control, const TRect& clip);
// Places form centred over control (absent: in the screen centre), inside
// ScreenClipRect; the form's position mode becomes designed.
void CenterFormOverControl(TControl* control, TForm* form);
// Where a form of the given size goes beside a window (screen rectangle
// near) so that it covers none of the rectangles keepClear, inside clip:
// centred below the window, else above, right or left of it, else the clear
// place inside clip nearest to the window's centre (looked for on a grid of
// eight pixels); nothing when no place is clear.
std::optional<TRect> RectClearOf(TSize form, const TRect& near, const std::vector<TRect>& keepClear,
                                 const TRect& clip);

// ------------------------------------------------------------ maths

// Rounds into int32_t, held at its limits (a value from a settings file may
// be extreme); 0 for NaN.
int32_t RoundClamped(Extended value);
double Power10(double exponent);
double Power2(double exponent);
double LogBase2(double value);

// The power of ten at or below the value for 1e-5 <= value < 1e10; 1e-6 for
// every other value.
Extended DecadeOf(Extended value);

// Positions of the 70 grid lines of a logarithmic axis from low (pixel 0) to
// high (pixel length): 1..9 times each decade from the decade of low on. Lines
// below low get negative positions; unused entries are 0. Left untouched
// when |high - low| < 1e-5; all 0 when either value is not positive.
using TLogGridPositions = TBoundedArray<int32_t, 1, 70>;
void LogGridPositions(uint16_t length, TLogGridPositions& positions, Extended low, Extended high);

// ------------------------------------------------------------ fonts and keys

// The font names for a language; for Japanese on an unknown system version
// the name is left as it is.
void ProportionalFontName(TLanguage language, std::string& name);
void FixedFontName(TLanguage language, std::string& name);

// The key code of a character. With lRussian a capital Cyrillic letter (as
// Unicode or as its Windows-1251 byte 192..223) gives the Latin key code of
// the key that types it on a Russian keyboard; anything else gives the
// character's own code (0 beyond 16 bits).
uint16_t KeyCodeOfChar(char32_t c, TLanguage language);

// Always 0 here: no Windows version applies.
uint8_t WindowsVersionCode();

// ------------------------------------------------------------ lines and parabolas

// y = Slope x + Offset; a vertical line keeps its x in Slope.
struct TLineCoefficients {
    Extended Slope = 0;
    Extended Offset = 0;
    bool bVertical = false;
};

struct TLineIntersection {
    Extended X = 0;
    Extended Y = 0;
    bool bFound = false;
};

// y = A x² + B x + C.
struct TParabolaCoefficients {
    Extended A = 0;
    Extended B = 0;
    Extended C = 0;
};

TLineCoefficients LineThroughPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The line's y at x; x itself for a vertical line.
Extended LineValueAt(const TLineCoefficients& line, Extended x);
// Parallel lines (equal slopes, or vertical at different x) do not meet:
// bFound false with X = Y = 0. Two vertical lines at the same x meet at
// (x, x).
TLineIntersection IntersectLines(const TLineCoefficients& l1, const TLineCoefficients& l2);
// True when (x, y) lies exactly on the segment, ends included.
bool PointOnSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Extended x, Extended y);

// The parabola through three points; all zero when two x are equal.
TParabolaCoefficients ParabolaThroughPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                            int32_t x3, int32_t y3);
Extended ParabolaValueAt(int32_t x, const TParabolaCoefficients& p);

} // namespace kardeno
