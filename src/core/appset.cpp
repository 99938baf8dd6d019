/*
 * Keeps the program's settings and moves them between memory and an ini file. ReadProgramIni opens
 * the file and hands it to ReadFrom, which replaces missing or unusable values by defaults;
 * WriteProgramIni loads the existing file, changes the keys it knows and saves once. Both go
 * through OpenProgramIni and therefore the same section filter. The key helpers come in pairs
 * whose words must match, or a setting would not survive a restart. Window places come from live
 * windows or, for a window not placed in this run, from the stored record.
 */
#include "core/appset.h"

#include <array>
#include <cmath>
#include <memory>

namespace kardeno {

namespace {

// ---------------------------------------------------------------- scramble

// The affine step's constant and the order of the eight nibbles: nibble i of
// the stored value is nibble kNibbleOrder[i] of the affine result.
constexpr uint32_t kScrambleK = 40503;
// Must hold each of 0 to 7 once: EncodeSerialNumber reads nibbles through it and
// DecodeSerialNumber puts them back through it, so a repeated entry would lose four bits.
constexpr std::array<int, 8> kNibbleOrder{6, 3, 0, 5, 2, 7, 4, 1};
// The affine step yields 2 x serial + 3 x kScrambleK. The limit 2147422893 gives 4294967295, the
// largest value 32 bits can hold; one more would wrap.
constexpr uint32_t kLargestSerial = (UINT32_MAX - 3 * kScrambleK) / 2;

// Position 0 is the lowest nibble: Nibble(0x1DAA5, 3) is 0xD.
uint32_t Nibble(uint32_t value, int position) {
    return value >> (4 * position) & 0xFu;
}

// ---------------------------------------------------------------- words

constexpr TColor kWhite = 0xFFFFFF;

// The names are the words stored in the file, so changing one makes existing files name an unknown
// language.
struct TLanguageName {
    TLanguage Language;
    std::string_view Name;
};
constexpr TLanguageName kLanguageNames[] = {
    {lEnglish, "English"},         {lNederlands, "Nederlands"}, {lDeutsch, "Deutsch"},
    {lFrancais, "Francais"},       {lItaliano, "Italiano"},     {lEspanol, "Espanol"},
    {lRussian, "Russian"},         {lChinese, "Chinese"},       {lJapanese, "Japanese"},
    {lYugoslavian, "Yugoslavian"}, {lCzech, "Czech"},           {lDanish, "Danish"},
    {lNorwegian, "Norwegian"},     {lBahasa, "Bahasa"},
};

constexpr std::string_view kOnlyCurrentSignals = "Only current signals";
constexpr std::string_view kAllSignals = "All signals from file";

// The placeholders that earlier versions stored as the default lines of
// hard copies until the user wrote his own (the blanks are part of them): a
// line that still holds one was never set and reads as empty, so that the
// pages, logs and tables print nothing in its place.
constexpr std::string_view kPlaceholderTexts[] = {
    "Company name         employee name", "Company name         employe name",
    "Company address     company telephonenumber", "Company town          company faxnumber"};

std::string ReadDefaultText(const TCustomIniFile& ini, const std::string& key) {
    std::string text = ini.ReadString("Hardcopy", key, "");
    // The comparison is exact, blanks and case included, so a line the user edited even slightly
    // is kept.
    for (std::string_view placeholder : kPlaceholderTexts)
        if (text == placeholder) text.clear();
    return text;
}

// The placement sections of the four instrument windows that keep a start-up
// flag, in the order they are written.
struct TWindowSection {
    // The pointers to members let one loop in WriteProgramIni and one in ReadFrom serve all the
    // windows in the table.
    std::string_view Section;
    TWindowPlacementRec& (TApplicationSettings::*Record)();
    TLivePlacement TApplicationSettings::*Live;
};
const TWindowSection kInstrumentWindows[] = {
    {"ScopeWindow", &TApplicationSettings::ScopePlacement, &TApplicationSettings::ScopeWindowRef},
    {"VoltmeterWindow", &TApplicationSettings::VoltmeterPlacement,
     &TApplicationSettings::VoltmeterWindowRef},
    {"TransientRecorderWindow", &TApplicationSettings::TransPlacement,
     &TApplicationSettings::TransWindowRef},
    {"SpectrumAnalyserWindow", &TApplicationSettings::SpectrumPlacement,
     &TApplicationSettings::SpectrumWindowRef},
};

void WriteLivePlacement(TCustomIniFile& ini, const TLivePlacement& live, std::string_view section) {
    // Without a live source nothing is written, and the place already in the file stays.
    if (live) WritePlacementRecord(ini, live(), section);
}

// A directory of the user's files, section "Directories": "" unless the
// user chose one (the documents folder then stands in). An empty entry, or
// the program's hidden configuration folder that earlier versions stored
// there as the default, was not chosen.
std::string ReadUserDirectory(const TCustomIniFile& ini, std::string_view key) {
    std::string dir = ini.ReadString("Directories", key, "");
    auto bare = [](std::string d) {
        // Trailing slashes do not count in the comparison, but a lone "/" stays, so the root does
        // not become an empty name.
        while (d.size() > 1 && d.back() == '/')
            d.pop_back();
        return d;
    };
    // Both sides are stripped, so the stored folder is recognised with or without its final slash.
    // The directory itself is returned as it was stored.
    if (dir.empty() || bare(dir) == bare(UserConfigDir())) return std::string();
    return dir;
}

// The date and time style word: 0..65535, date style (high byte) 0..12,
// time style (low byte) 0..3; a part out of range becomes 0.
uint16_t DateTimeStyleWord(int32_t value) {
    // A value outside 16 bits is rejected whole; otherwise each byte is judged alone. 0x0D02 has
    // date 13 and time 2, so only the date is reset and the result is 2.
    if (value < 0 || value > 0xFFFF) return 0;
    uint32_t date = static_cast<uint32_t>(value) >> 8;
    uint32_t time = static_cast<uint32_t>(value) & 0xFFu;
    if (date > 12) date = 0;
    if (time > 3) time = 0;
    return static_cast<uint16_t>(date << 8 | time);
}

} // namespace

std::string TApplicationSettings::UserDirectory(const std::string& chosen) {
    // The substitute is worked out at each call and not stored, so an unset directory remains
    // recognisable as unset.
    return chosen.empty() ? UserDocumentsDir() : chosen;
}

// ---------------------------------------------------------------- last folders

namespace {

// The keys of section "Last folders", by kind.
constexpr std::array<std::string_view, kFileKinds> kLastFolderKeys{
    "Oscilloscope", "TransientRecorder", "SpectrumAnalyzer", "Settings", "VoltmeterLog",
    "Pdf",          "Calibration"};

} // namespace

std::string TApplicationSettings::StartFolder(TFileKind kind, const std::string& fallback) const {
    const std::string& last = LastFolder(kind);
    // A remembered folder that no longer exists is passed over but not forgotten, so it counts
    // again once it is back, for instance on a removable drive.
    if (!last.empty() && DirectoryExists(last)) return last;
    switch (kind) {
    case TFileKind::ScopeData:
        return strScopeDataDir();
    case TFileKind::TransData:
        return strTransDataDir();
    case TFileKind::SpectrumData:
        return strSpectrumDataDir();
    case TFileKind::Settings:
        return strSettingsDir();
    case TFileKind::VoltLog:
        return strVoltDataDir();
    default:
        // Kinds without a directory setting of their own end here, and the caller's fallback goes
        // before the documents folder.
        return fallback.empty() ? UserDocumentsDir() : fallback;
    }
}

void TApplicationSettings::KeepFolderOf(TFileKind kind, const std::string& fileName) {
    const std::string folder = ExtractFilePath(fileName);
    // A bare file name has no path and leaves the remembered folder as it was.
    if (!folder.empty()) FLastFolders[static_cast<size_t>(kind)] = folder;
}

void TApplicationSettings::ForgetFolder(TFileKind kind) {
    // An empty entry makes the next WriteProgramIni delete the key, so the folder does not come
    // back at the following start.
    FLastFolders[static_cast<size_t>(kind)].clear();
}

const std::string& TApplicationSettings::LastFolder(TFileKind kind) const {
    return FLastFolders[static_cast<size_t>(kind)];
}

// ---------------------------------------------------------------- scramble

uint32_t EncodeSerialNumber(uint32_t serial) {
    // A larger serial would overflow the affine step and decode to another number; it is stored as
    // 0 instead.
    if (serial > kLargestSerial) serial = 0;
    // For serial 0 this is 3 x 40503 = 121509, or 0x0001DAA5. Reordering its nibbles gives the
    // stored value 0xA10A05D0.
    const uint32_t affine = 2 * (serial + kScrambleK) + kScrambleK;
    uint32_t stored = 0;
    for (int i = 0; i < 8; ++i)
        stored |= Nibble(affine, kNibbleOrder[static_cast<size_t>(i)]) << (4 * i);
    return stored;
}

uint32_t DecodeSerialNumber(uint32_t stored) {
    // Undoes the reordering first: nibble i of the stored value returns to position
    // kNibbleOrder[i], so 0xA10A05D0 becomes 0x0001DAA5 again.
    uint32_t affine = 0;
    for (int i = 0; i < 8; ++i)
        affine |= Nibble(stored, i) << (4 * kNibbleOrder[static_cast<size_t>(i)]);
    // The tests here and below refuse patterns the encoder cannot produce, and keep the unsigned
    // subtractions from wrapping. 121509 gives 81006, half of it is 40503, and the serial is 0;
    // 121510 leaves an odd 81007 and is refused. A result of 0 thus means either serial 0 or an
    // invalid pattern.
    if (affine < kScrambleK) return 0;
    const uint32_t doubled = affine - kScrambleK;
    if (doubled % 2 != 0 || doubled / 2 < kScrambleK) return 0;
    return doubled / 2 - kScrambleK;
}

// ---------------------------------------------------------------- keys

void WriteColorKey(TCustomIniFile& ini, std::string_view key, TColor color) {
    const std::string_view word = ProgramColorWord(color);
    // A colour without a word of its own cannot be expressed in the file and comes back as white.
    ini.WriteString("Colors", key, word.empty() ? "White" : word);
}

void WriteOnOffKey(TCustomIniFile& ini, std::string_view section, std::string_view key, int value) {
    // A value other than 0 or 1 writes nothing, so the key keeps what the file already held.
    if (value == 0) ini.WriteString(section, key, "Off");
    if (value == 1) ini.WriteString(section, key, "On");
}

void WriteBooleanKey(TCustomIniFile& ini, std::string_view section, std::string_view key,
                     bool value) {
    ini.WriteString(section, key, value ? "On" : "Off");
}

void WriteInterpolationKey(TCustomIniFile& ini, std::string_view section, std::string_view key,
                           TInterpolationType value) {
    switch (value) {
    case itLinear:
        ini.WriteString(section, key, "Linear");
        break;
    case itQuadratic:
        ini.WriteString(section, key, "Quadratic");
        break;
    // Any other value is stored as "Step", which is also what ReadInterpolationKey makes of an
    // unknown word.
    default:
        ini.WriteString(section, key, "Step");
        break;
    }
}

TColor ReadColorKey(const TCustomIniFile& ini, std::string_view key, std::string_view defaultWord) {
    const std::string word = ini.ReadString("Colors", key, std::string(defaultWord));
    // The default word serves a missing key only; a word that is present but unknown gives white,
    // whatever the default is.
    return ProgramColorOfWord(word).value_or(kWhite);
}

bool ReadOnOffKey(const TCustomIniFile& ini, std::string_view section, std::string_view key,
                  std::string_view defaultWord) {
    // Any word but "Off" counts as on, so a misspelt entry switches the setting on. Where that is
    // not wanted, ReadFrom compares with "On" itself.
    return !SameText(ini.ReadString(section, key, std::string(defaultWord)), "Off");
}

TInterpolationType ReadInterpolationKey(const TCustomIniFile& ini, std::string_view section,
                                        std::string_view key, std::string_view defaultWord) {
    const std::string word = ini.ReadString(section, key, std::string(defaultWord));
    if (SameText(word, "Linear")) return itLinear;
    if (SameText(word, "Quadratic")) return itQuadratic;
    return itStep;
}

namespace {

// The generator's setting beside output and frequency: all keys there,
// readable and in range, else not kept.
TApplicationSettings::TGeneratorKept ReadGeneratorKept(const TCustomIniFile& ini) {
    TApplicationSettings::TGeneratorKept k;
    constexpr const char* section = "GeneratorWindow";
    // The group is taken as a whole, so that a partly stored setting is not mixed with defaults.
    // "Waveform" is not required.
    for (const char* key : {"Kind", "Amplitude", "Attenuator", "Offset", "Symmetry"})
        if (!ini.ValueExists(section, key)) return k;
    Extended amplitude = 0, offset = 0, duty = 0;
    // The default -1 lies outside both accepted ranges, so an entry without a usable number fails
    // the test below.
    const int32_t kind = ini.ReadInteger(section, "Kind", -1);
    const int32_t step = ini.ReadInteger(section, "Attenuator", -1);
    const bool numbers = TextToFloat(ini.ReadString(section, "Amplitude", ""), amplitude) &&
                         TextToFloat(ini.ReadString(section, "Offset", ""), offset) &&
                         TextToFloat(ini.ReadString(section, "Symmetry", ""), duty);
    // The finite tests are needed beside the ranges: comparisons with NaN are false, so NaN would
    // pass "amplitude < 0" and "duty > 100" unnoticed.
    if (!numbers || !std::isfinite(amplitude) || !std::isfinite(offset) || !std::isfinite(duty) ||
        amplitude < 0 || duty < 0 || duty > 100 || step < 0 || step > 2 ||
        !((kind >= 0 && kind <= 4) || kind == 7))
        return k;
    // The range test above makes the narrowing to 8 bits lossless.
    k.Kind = static_cast<uint8_t>(kind);
    k.Amplitude = amplitude;
    k.Attenuator = static_cast<uint8_t>(step);
    k.Offset = offset;
    k.DutyCycle = duty;
    k.Waveform = CutChars(ini.ReadString(section, "Waveform", ""), 1024);
    // Set last, when every value has been accepted; WriteGeneratorKept writes nothing without it.
    k.bKept = true;
    return k;
}

void WriteGeneratorKept(TCustomIniFile& ini, const TApplicationSettings::TGeneratorKept& k) {
    // Nothing kept means nothing to write, and the generator keys already in the file stay as they
    // are.
    if (!k.bKept) return;
    constexpr const char* section = "GeneratorWindow";
    ini.WriteInteger(section, "Kind", k.Kind);
    ini.WriteFloat(section, "Amplitude", k.Amplitude);
    ini.WriteInteger(section, "Attenuator", k.Attenuator);
    ini.WriteFloat(section, "Offset", k.Offset);
    ini.WriteFloat(section, "Symmetry", k.DutyCycle);
    ini.WriteString(section, "Waveform", k.Waveform);
}

} // namespace

// ---------------------------------------------------------------- TApplicationSettings

TApplicationSettings::TApplicationSettings(TComponent* AOwner) : TComponent(AOwner) {
    TWindowPlacementRec placement;
    placement.Width = 640;
    placement.Height = 380;
    // Marks a place that no window has taken over yet, so that WriteProgramIni stores the record
    // and does not ask the live window.
    placement.bNotApplied = true;
    // Copied before Top changes, so the main window does not get the 100 that the other windows
    // start with.
    FMainPlacement = placement;
    placement.Top = 100;
    FScopePlacement = placement;
    FVoltmeterPlacement = placement;
    FTransPlacement = placement;
    FSpectrumPlacement = placement;
    FGeneratorPlacement = placement;

    // Index 9 is the math trace; 1 to 4 are the channels and 5 to 8 the references. A TColor has
    // red in its lowest byte and blue in its third, so 0xFF00FF is blue with red.
    FTraceColors[9] = 0xFF00FF; // fuchsia
    FclTriggerColor = kWhite;
    FclTimeBaseColor = 0x00FFFF;   // yellow
    FclBackGroundColor = 0x000000; // black
    FclGridColor = kWhite;
    FclCursorColor = kWhite;
}

TApplicationSettings::~TApplicationSettings() = default;

void TApplicationSettings::NotifySettingChanged(TObject* /*Sender*/) {
    // While notification is disabled the pending flag stays set, so the change is reported by the
    // first call after it is enabled.
    if (!OnSettingChanged || !FbNotifyEnabled || !FbChangePending) return;
    // Cleared before the handler runs; clearing it afterwards would lose a change that the handler
    // itself made pending.
    FbChangePending = false;
    OnSettingChanged(this);
}

void TApplicationSettings::SetPassword(const std::string& value) {
    Assign(FPassword, CutChars(value, 255));
}

void TApplicationSettings::SetclChColor(int index, TColor value) {
    Assign(FTraceColors[index], value);
}

void TApplicationSettings::SetclRefColor(int index, TColor value) {
    // The index addresses the shared colour array directly, without a shift: reference 1 is index
    // 5, as in the ini code, where reference n is at 4 + n.
    Assign(FTraceColors[index], value);
}

void TApplicationSettings::SetnMouseAdjustSensCh(int ch, int32_t value) {
    Assign(FMouseAdjustSensCh[ch], value);
}

// The filter that OpenProgramIni hands to the ini file. The sections used by WriteProgramIni and
// ReadFrom are listed here, and a new one has to be added as well. Names compare without regard to
// case.
bool IsProgramIniSection(std::string_view section) {
    static constexpr std::string_view kSections[] = {"MainWindow",
                                                     "ScopeWindow",
                                                     "VoltmeterWindow",
                                                     "TransientRecorderWindow",
                                                     "SpectrumAnalyserWindow",
                                                     "GeneratorWindow",
                                                     "Colors",
                                                     "Directories",
                                                     "DataFiles",
                                                     "Languages",
                                                     "Hardcopy",
                                                     "Common",
                                                     "OhmMeasurements",
                                                     "Hardware",
                                                     "Last folders"};
    for (std::string_view s : kSections)
        if (SameText(s, section)) return true;
    constexpr std::string_view kPreset = "FuncGenPreSet";
    // At least one character must follow the prefix, and only digits may: "FuncGenPreSet12" is
    // accepted, "FuncGenPreSet" and "FuncGenPreSet1a" are not.
    if (section.size() <= kPreset.size() || !SameText(section.substr(0, kPreset.size()), kPreset))
        return false;
    for (char c : section.substr(kPreset.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

std::unique_ptr<TMemIniFile> OpenProgramIni(const std::string& name) {
    // Reading and writing both open the file here, so they cannot disagree about which sections
    // belong to the program.
    return std::make_unique<TMemIniFile>(name, IsProgramIniSection);
}

bool TApplicationSettings::WriteProgramIni(const std::string& name) {
    // Any standard exception, from loading to saving, ends in a false result with its reason kept.
    // Since saving is the last step, an error while the keys are being set leaves the file on disk
    // as it was.
    try {
        // The file as it is, so that keys and sections of others stay; it is
        // written once, at the end.
        std::unique_ptr<TMemIniFile> file = OpenProgramIni(name);
        TMemIniFile& ini = *file;
        // A new file ends its lines as text files do here; one read keeps its own.
        ini.SetNewFileLineEnd("\n");

        WriteLivePlacement(ini, MainWindowRef, "MainWindow");
        WriteBooleanKey(ini, "MainWindow", "StayOnTop", FbTaskbarOnTop);

        for (const TWindowSection& w : kInstrumentWindows) {
            const TWindowPlacementRec& record = (this->*w.Record)();
            // A window not placed in this run has no bounds worth storing, so the record read
            // earlier goes back unchanged.
            if (record.bNotApplied)
                WritePlacementRecord(ini, record, w.Section);
            else
                WriteLivePlacement(ini, this->*w.Live, w.Section);
            // Comes from the record in both cases, because the start-up flag is a setting and not
            // part of the live place.
            WriteOnOffKey(ini, w.Section, "Startup", record.bStartup ? 1 : 0);
        }

        // "State" holds the generator's output state, in place of the
        // window state. A generator not placed in this run keeps the place
        // it was given, not the bounds of its unshown form.
        if (FGeneratorPlacement.bNotApplied)
            WritePlacementRecord(ini, FGeneratorPlacement, "GeneratorWindow");
        else
            WriteLivePlacement(ini, GeneratorWindowRef, "GeneratorWindow");
        // Has to follow the placement, so that the output word is what remains under "State". With
        // a generator state other than 0 or 1 the key is not written here.
        WriteOnOffKey(ini, "GeneratorWindow", "State", FGeneratorState);
        ini.WriteString("GeneratorWindow", "Frequency", FloatToFixed(5, FGeneratorFreq));
        WriteGeneratorKept(ini, FGeneratorKept);
        WriteOnOffKey(ini, "GeneratorWindow", "Expanded", FbGeneratorExpanded ? 1 : 0);

        for (int ch = 1; ch <= 4; ++ch)
            WriteColorKey(ini, "Ch" + IntToStr(ch) + "Color", FTraceColors[ch]);
        WriteColorKey(ini, "MathColor", FTraceColors[9]);
        for (int ref = 1; ref <= 4; ++ref)
            WriteColorKey(ini, "Ref" + IntToStr(ref) + "Color", FTraceColors[4 + ref]);
        WriteColorKey(ini, "TimebaseColor", FclTimeBaseColor);
        WriteColorKey(ini, "TriggerColor", FclTriggerColor);
        WriteColorKey(ini, "BackgroundColor", FclBackGroundColor);
        WriteColorKey(ini, "GridColor", FclGridColor);
        WriteColorKey(ini, "CursorColor", FclCursorColor);

        ini.WriteString("Directories", "ApplicationDirectory", FstrExeDir);
        // The user's directories are stored as they are, without the documents folder filled in,
        // so one that was never chosen still reads as not chosen.
        ini.WriteString("Directories", "SettingsDirectory", FstrSettingsDir);
        ini.WriteString("Directories", "ScopeDataDirectory", FstrScopeDataDir);
        ini.WriteString("Directories", "VoltDataDirectory", FstrVoltDataDir);
        ini.WriteString("Directories", "TransDataDirectory", FstrTransDataDir);
        ini.WriteString("Directories", "SpectrumDataDirectory", FstrSpectrumDataDir);
        // The key of a forgotten folder is removed, because the loaded file would otherwise carry
        // the old entry along.
        for (size_t k = 0; k < kFileKinds; ++k) {
            const std::string key(kLastFolderKeys[k]);
            if (FLastFolders[k].empty())
                ini.DeleteKey("Last folders", key);
            else
                ini.WriteString("Last folders", key, FLastFolders[k]);
        }

        ini.WriteString("DataFiles", "DataFileType",
                        FftDataFileType == ftASCII ? "ASCII" : "Binary");

        // A language outside the table writes nothing, and the file keeps its word.
        for (const TLanguageName& l : kLanguageNames)
            if (l.Language == FlAppLanguage)
                ini.WriteString("Languages", "ApplicationLanguage", l.Name);

        WriteBooleanKey(ini, "Hardcopy", "ColorHardcopy", FbColorHardcopy);
        WriteBooleanKey(ini, "Hardcopy", "SymbolsHardcopy", FbSymbolsHardcopy);
        // The default texts always stand inside double quotes.
        ini.WriteQuotedString("Hardcopy", "DefaultText1", FstrDefText1);
        ini.WriteQuotedString("Hardcopy", "DefaultText2", FstrDefText2);
        ini.WriteQuotedString("Hardcopy", "DefaultText3", FstrDefText3);

        // An empty address is stored as "0", since ReadFrom takes a missing key for 768.
        ini.WriteString("Common", "Interface", FsHardwareAddress.empty() ? "0" : FsHardwareAddress);
        // Written as a signed number, so patterns with the top bit set come out negative: serial 0
        // is stored as -1593178672. ReadFrom casts back to unsigned before decoding.
        ini.WriteInteger("Common", "VelmorCtrl",
                         static_cast<int32_t>(EncodeSerialNumber(FSerialNumber)));
        for (int ch = 1; ch <= 4; ++ch)
            ini.WriteInteger("Common", "Mouse adjust sens Ch" + IntToStr(ch),
                             FMouseAdjustSensCh[ch]);
        ini.WriteInteger("Common", "Mouse adjust sens Trig pos", FnMouseAdjustSensHor);
        ini.WriteBool("Common", "Slow IO", FbSlowIo);
        ini.WriteString("Common", "Read waveform method",
                        FbReadCurrentSignals ? kOnlyCurrentSignals : kAllSignals);
        ini.WriteInteger("Common", "DateTimeFormat", FwDateTimeFormatIndex);
        ini.WriteString("Common", "Oscilloscope startup file", FsOscilloscopeSetFile);
        ini.WriteString("Common", "Spectrum analyzer startup file", FsSpectrumAnalyzerSetFile);
        ini.WriteString("Common", "Transientrecorder startup file", FsTransientRecorderSetFile);
        ini.WriteString("Common", "Voltmeter startup file", FsVoltmeterSetFile);
        ini.WriteString("Common", "Startup calibration file", FsCalibrationFileName);
        // The flag is only stored as on together with a file name; ReadFrom applies the same
        // condition.
        WriteBooleanKey(ini, "Common", "Load calibration file",
                        FbUseCalFile && !FsCalibrationFileName.empty());
        WriteInterpolationKey(ini, "Common", "Scope interpolation", FitScopeInterpolation);
        WriteInterpolationKey(ini, "Common", "Trans interpolation", FitTransInterpolation);
        WriteInterpolationKey(ini, "Common", "Spectrum interpolation", FitSpectrumInterpolation);

        for (int ch = 1; ch <= 4; ++ch)
            ini.WriteFloat("OhmMeasurements", ReplaceChannelMark("ZeroOffsetCh#", ch),
                           FOhmZeroOffsets[ch]);

        // The one step that writes to disk; up to here only the copy in memory has changed.
        ini.UpdateFile();
        // Resets the reason left by an earlier failure. It tells something only after a false
        // result.
        FIniWriteFailure = TFailReason::Other;
        return true;
    } catch (const std::exception& e) {
        FIniWriteFailure = FailReasonOf(e);
        return false;
    }
}

void TApplicationSettings::ReadProgramIni(const std::string& name) {
    std::unique_ptr<TMemIniFile> file;
    // Both results are cleared first, so after the call they describe this reading and not an
    // earlier one.
    FIniReadFailure.reset();
    FIniLinesLeftOut = 0;
    try {
        file = OpenProgramIni(name);
        FIniLinesLeftOut = file->LinesLeftOut();
    } catch (const std::exception& e) {
        // There but unreadable: every value takes its default.
        FIniReadFailure = FailReasonOf(e);
        file = std::make_unique<TMemIniFile>("");
    }
    // Separate from the opening above: an exception while values are taken over does not set
    // FIniReadFailure, which is about opening the file alone.
    try {
        ReadFrom(*file);
    } catch (const std::exception&) {
        // Nothing in the reading raises but a lack of memory; what was read
        // stays.
    }
}

void TApplicationSettings::ReadFrom(TCustomIniFile& ini) {
    const std::string exeDir = ProgramDir();

    ReadPlacementRecord(ini, FMainPlacement, "MainWindow");
    SetbTaskbarOnTop(ReadOnOffKey(ini, "MainWindow", "StayOnTop", "On"));
    for (const TWindowSection& w : kInstrumentWindows) {
        // A reference, so the stored place and the flag go straight into the settings' own record.
        TWindowPlacementRec& record = (this->*w.Record)();
        ReadPlacementRecord(ini, record, w.Section);
        record.bStartup = ReadOnOffKey(ini, w.Section, "Startup", "Off");
    }
    // Its "State" is the output word, so the window comes out normal. Only
    // a stored "On" switches the output on at the start: a file without the
    // key (a fresh home) or with a window-state word leaves it off.
    ReadPlacementRecord(ini, FGeneratorPlacement, "GeneratorWindow");
    // ReadOnOffKey would not do here, as it takes a window-state word for on.
    SetGeneratorState(SameText(ini.ReadString("GeneratorWindow", "State", "Off"), "On") ? bOn
                                                                                        : bOff);
    // 1000 serves twice: as the text for a missing key and as the value for a text that is not a
    // number.
    SetGeneratorFreq(StrToFloatDef(ini.ReadString("GeneratorWindow", "Frequency", "1000"), 1000));
    SetGeneratorKept(ReadGeneratorKept(ini));
    SetbGeneratorExpanded(ReadOnOffKey(ini, "GeneratorWindow", "Expanded", "Off"));

    // Colours go straight into the fields.
    for (int ch = 1; ch <= 4; ++ch) {
        static constexpr std::string_view kDefaults[] = {"Lime", "Aqua", "Orange", "Yellow"};
        FTraceColors[ch] = ReadColorKey(ini, "Ch" + IntToStr(ch) + "Color",
                                        kDefaults[static_cast<size_t>(ch - 1)]);
    }
    FTraceColors[9] = ReadColorKey(ini, "MathColor", "Fuchsia");
    // References alternate: 1 and 3 default to red, 2 and 4 to blue.
    for (int ref = 1; ref <= 4; ++ref)
        FTraceColors[4 + ref] =
            ReadColorKey(ini, "Ref" + IntToStr(ref) + "Color", ref % 2 == 1 ? "Red" : "Blue");
    FclTimeBaseColor = ReadColorKey(ini, "TimebaseColor", "White");
    FclTriggerColor = ReadColorKey(ini, "TriggerColor", "White");
    FclBackGroundColor = ReadColorKey(ini, "BackgroundColor", "Black");
    FclGridColor = ReadColorKey(ini, "GridColor", "Gray");
    FclCursorColor = ReadColorKey(ini, "CursorColor", "White");

    SetstrExeDir(ini.ReadString("Directories", "ApplicationDirectory", exeDir));
    SetstrSettingsDir(ReadUserDirectory(ini, "SettingsDirectory"));
    SetstrScopeDataDir(ReadUserDirectory(ini, "ScopeDataDirectory"));
    SetstrVoltDataDir(ReadUserDirectory(ini, "VoltDataDirectory"));
    SetstrTransDataDir(ReadUserDirectory(ini, "TransDataDirectory"));
    SetstrSpectrumDataDir(ReadUserDirectory(ini, "SpectrumDataDirectory"));
    // Taken over unchecked; StartFolder tests whether the folder exists when it is needed.
    for (size_t k = 0; k < kFileKinds; ++k)
        FLastFolders[k] = ini.ReadString("Last folders", std::string(kLastFolderKeys[k]), "");

    // A missing key means ASCII, but any other word in the file means binary.
    SetftDataFileType(SameText(ini.ReadString("DataFiles", "DataFileType", "ASCII"), "ASCII")
                          ? ftASCII
                          : ftBinary);

    const std::string language = ini.ReadString("Languages", "ApplicationLanguage", "English");
    // Counts as unknown until a name matches. If none does, the word stays here and the language
    // setting keeps its present value.
    FsUnknownLanguage = language;
    for (const TLanguageName& l : kLanguageNames)
        if (SameText(l.Name, language)) {
            SetlAppLanguage(l.Language);
            FsUnknownLanguage.clear();
        }

    SetbColorHardcopy(ReadOnOffKey(ini, "Hardcopy", "ColorHardcopy", "Off"));
    SetbSymbolsHardcopy(ReadOnOffKey(ini, "Hardcopy", "SymbolsHardcopy", "Off"));
    SetstrDefText1(ReadDefaultText(ini, "DefaultText1"));
    SetstrDefText2(ReadDefaultText(ini, "DefaultText2"));
    SetstrDefText3(ReadDefaultText(ini, "DefaultText3"));

    SetsHardwareAddress(ini.ReadString("Common", "Interface", "768"));
    // The stored pattern is written as a signed number.
    int32_t pattern = 0;
    // The default for a missing key is the pattern of serial 0. A text that is not a number and a
    // pattern that fails to decode give 0 too, so each of these cases ends at the same serial.
    const std::string stored = ini.ReadString(
        "Common", "VelmorCtrl", IntToStr(static_cast<int32_t>(EncodeSerialNumber(0))));
    SetSerialNumber(
        TryStrToInt(stored, pattern) ? DecodeSerialNumber(static_cast<uint32_t>(pattern)) : 0);
    for (int ch = 1; ch <= 4; ++ch)
        SetnMouseAdjustSensCh(ch,
                              ini.ReadInteger("Common", "Mouse adjust sens Ch" + IntToStr(ch), 16));
    SetnMouseAdjustSensHor(ini.ReadInteger("Common", "Mouse adjust sens Trig pos", 10));
    SetbSlowIo(ini.ReadInteger("Common", "Slow IO", 0) != 0);
    // For these channels, and for the trigger position below, a stored 0 counts as not set and is
    // replaced by the default of the missing key.
    for (int ch = 1; ch <= 2; ++ch)
        if (FMouseAdjustSensCh[ch] == 0) SetnMouseAdjustSensCh(ch, 16);
    if (FnMouseAdjustSensHor == 0) SetnMouseAdjustSensHor(10);
    // Any text other than this phrase selects all signals; a missing key selects the current ones.
    SetbReadCurrentSignals(
        SameText(ini.ReadString("Common", "Read waveform method", std::string(kOnlyCurrentSignals)),
                 kOnlyCurrentSignals));
    int32_t style = 0;
    // A text that is not a number counts as style 0; DateTimeStyleWord then corrects numbers out
    // of range.
    if (!TryStrToInt(ini.ReadString("Common", "DateTimeFormat", "0"), style)) style = 0;
    SetwDateTimeFormatIndex(DateTimeStyleWord(style));
    SetsOscilloscopeSetFile(ini.ReadString("Common", "Oscilloscope startup file", ""));
    SetsSpectrumAnalyzerSetFile(ini.ReadString("Common", "Spectrum analyzer startup file", ""));
    SetsTransientRecorderSetFile(ini.ReadString("Common", "Transientrecorder startup file", ""));
    SetsVoltmeterSetFile(ini.ReadString("Common", "Voltmeter startup file", ""));
    SetsCalibrationFileName(ini.ReadString("Common", "Startup calibration file", ""));
    // Must follow the line that sets the calibration file name, which the condition reads. Only a
    // stored "On" counts, so a damaged word does not load a calibration.
    SetbUseCalFile(SameText(ini.ReadString("Common", "Load calibration file", "Off"), "On") &&
                   !FsCalibrationFileName.empty());
    SetitScopeInterpolation(ReadInterpolationKey(ini, "Common", "Scope interpolation", "Step"));
    SetitTransInterpolation(ReadInterpolationKey(ini, "Common", "Trans interpolation", "Step"));
    SetitSpectrumInterpolation(
        ReadInterpolationKey(ini, "Common", "Spectrum interpolation", "Step"));

    for (int ch = 1; ch <= 4; ++ch) {
        const double offset = static_cast<double>(
            ini.ReadFloat("OhmMeasurements", ReplaceChannelMark("ZeroOffsetCh#", ch), 0));
        // Tested after the conversion to double, so that a value which became infinite in it is
        // caught as well; such an offset is replaced by 0.
        FOhmZeroOffsets[ch] = std::isfinite(offset) ? offset : 0;
    }
}

} // namespace kardeno
