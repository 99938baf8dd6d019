/*
 * Checks that the program's settings survive the trip through an ini file: which value a missing,
 * odd or out-of-range entry reads as, which words and numbers are written, and which foreign
 * content stays when the file is rewritten. Tests put literal bytes at one path in a temporary
 * directory, read them into a TApplicationSettings and compare its getters, or set values, write,
 * and look at the file again. Round trips use a second object for the reading, so a value still
 * held by the writer cannot hide a key that was lost. The last part calls the serial number
 * scramble and the key routines directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/appset.h"
#include "platform/inifiles.h"
#include "platform/stringlist.h"
#include "platform/temp_dir.h"
#include "write_blocker.h"

using namespace kardeno;

namespace {

// value() throws on an unknown word, so a misspelt colour in an expectation fails the test instead
// of being compared as some default.
TColor Color(std::string_view word) {
    return ProgramColorOfWord(word).value();
}

// Fixture whose helpers share the one file name Velmor.ini. Value and Lines parse the file afresh
// on each call, so they show what is on disk and not what a settings object holds. A test that
// looks at the file must therefore write it first.
class AppSet : public TempDirTest {
protected:
    // Reads bytes as the program ini file into a.
    void ReadBytes(TApplicationSettings& a, const std::string& bytes) {
        // Replaces the whole file, but not the object: a may already hold values from an earlier
        // read. Tests use this to see what a read overwrites and what it leaves.
        Put(Path("Velmor.ini"), bytes);
        a.ReadProgramIni(Path("Velmor.ini"));
    }
    // The text "<missing>" tells a key that is absent from one stored empty. Both occur: an unset
    // directory is written as an empty key, while an unset language gets no key at all.
    std::string Value(const std::string& section, const std::string& key) {
        TMemIniFile ini(Path("Velmor.ini"));
        return ini.ReadString(section, key, "<missing>");
    }
    // Every "section/key=value" of the file, in file order.
    std::vector<std::string> Lines() {
        // The order of the file is kept, so comparing two results also notices keys or sections
        // that moved.
        TMemIniFile ini(Path("Velmor.ini"));
        TStringList sections, values;
        ini.ReadSections(&sections);
        std::vector<std::string> lines;
        for (int i = 0; i < sections.Count(); ++i) {
            // values is reused for each section, so ReadSectionValues has to replace its content;
            // pairs left over would be listed again under the next section's name.
            ini.ReadSectionValues(sections[i], &values);
            for (int j = 0; j < values.Count(); ++j)
                lines.push_back(sections[i] + "/" + values[j]);
        }
        return lines;
    }
};

} // namespace

// The state before any file is read. It is not the same as the state after reading an empty file:
// the time base colour is Yellow here, but White in FileWithoutKeysGivesTheDefaults.
TEST_F(AppSet, NewObject) {
    TApplicationSettings a;
    EXPECT_TRUE(a.bNotifyEnabled());
    EXPECT_FALSE(a.bChangePending());
    EXPECT_EQ(a.MainPlacement().Top, 0);
    // Pointers to the records themselves: the check of Top picks out the main window by its
    // address, so the getters must return references to the same records on each call.
    for (TWindowPlacementRec* r :
         {&a.MainPlacement(), &a.ScopePlacement(), &a.VoltmeterPlacement(), &a.TransPlacement(),
          &a.SpectrumPlacement(), &a.GeneratorPlacement()}) {
        EXPECT_EQ(r->Left, 0);
        EXPECT_EQ(r->Top, r == &a.MainPlacement() ? 0 : 100);
        EXPECT_EQ(r->Width, 640);
        EXPECT_EQ(r->Height, 380);
        EXPECT_EQ(r->State, 0);
        EXPECT_FALSE(r->bStartup);
        // The flag says that the record has not yet been handed to a window; while it is set on
        // the five tool windows, a write takes their values from the record, as
        // PlacementsComeFromTheRecordUntilApplied shows.
        EXPECT_TRUE(r->bNotApplied);
    }
    EXPECT_EQ(a.clMathColor(), Color("Fuchsia"));
    EXPECT_EQ(a.clTimeBaseColor(), Color("Yellow"));
    EXPECT_EQ(a.clBackGroundColor(), Color("Black"));
    EXPECT_EQ(a.OhmZeroOffsets()[4], 0);
}

// A setter reports through OnSettingChanged only when the value differs from the one held. With
// notification enabled the report comes at once, so nothing is left pending afterwards.
TEST_F(AppSet, ChangeProtocolAndIndexes) {
    TApplicationSettings a;
    int reports = 0;
    a.OnSettingChanged = [&](TObject* sender) {
        EXPECT_EQ(sender, &a);
        ++reports;
    };
    // Four reports are due up to the first count: one for the address, one for the frequency, one
    // for colour 3 and one for the sensitivity. The two repeated calls and the second colour call
    // change nothing and stay silent.
    a.SetsHardwareAddress("USB");
    a.SetsHardwareAddress("USB");
    a.SetGeneratorFreq(1000);
    a.SetGeneratorFreq(1000);
    a.SetclChColor(3, Color("Red"));
    a.SetclRefColor(3, Color("Red")); // the same entry
    a.SetnMouseAdjustSensCh(4, 7);
    EXPECT_EQ(reports, 4);
    EXPECT_FALSE(a.bChangePending());
    EXPECT_EQ(a.GetclRefColor(3), Color("Red"));
    // Channel and reference colours share one table with the math colour, which is entry 9. This
    // is the fifth report.
    a.SetclRefColor(9, Color("Lime"));
    EXPECT_EQ(a.clMathColor(), Color("Lime"));
    EXPECT_EQ(a.GetnMouseAdjustSensCh(4), 7);
    // The colour calls refuse 0 and 10, the sensitivities 0 and 5. An index out of range has to
    // throw before anything is stored or reported, which the unchanged count of 5 below confirms.
    EXPECT_THROW(a.SetclChColor(0, 0), ERangeError);
    EXPECT_THROW(a.SetclRefColor(10, 0), ERangeError);
    EXPECT_THROW(a.SetnMouseAdjustSensCh(5, 1), ERangeError);
    EXPECT_THROW(a.GetnMouseAdjustSensCh(0), ERangeError);
    EXPECT_EQ(reports, 5);
    // Longer passwords are cut to 255 characters, not refused.
    a.SetPassword(std::string(300, 'p'));
    EXPECT_EQ(a.Password().size(), 255u);
}

// An empty file and one that holds only an unrelated section must give the same defaults, so
// neither the absence of a section nor that of a key may stop the read.
TEST_F(AppSet, FileWithoutKeysGivesTheDefaults) {
    for (const char* bytes : {"", "[Other]\nx=1\n"}) {
        SCOPED_TRACE(bytes);
        TApplicationSettings a;
        // A language is put in beforehand and the file names none; the check below still wants
        // English. An unknown language word behaves differently and leaves the language held, see
        // StoredValuesAreLimited.
        a.SetlAppLanguage(lFirstLanguage);
        ReadBytes(a, bytes);
        const char* channels[] = {"Lime", "Aqua", "Orange", "Yellow"};
        for (int ch = 1; ch <= 4; ++ch)
            EXPECT_EQ(a.GetclChColor(ch), Color(channels[ch - 1]));
        EXPECT_EQ(a.clMathColor(), Color("Fuchsia"));
        EXPECT_EQ(a.GetclRefColor(5), Color("Red"));
        EXPECT_EQ(a.GetclRefColor(6), Color("Blue"));
        EXPECT_EQ(a.GetclRefColor(7), Color("Red"));
        EXPECT_EQ(a.GetclRefColor(8), Color("Blue"));
        EXPECT_EQ(a.clTimeBaseColor(), Color("White"));
        EXPECT_EQ(a.clTriggerColor(), Color("White"));
        EXPECT_EQ(a.clCursorColor(), Color("White"));
        EXPECT_EQ(a.clBackGroundColor(), Color("Black"));
        EXPECT_EQ(a.clGridColor(), Color("Gray"));
        EXPECT_EQ(a.lAppLanguage(), lEnglish);
        EXPECT_EQ(a.ftDataFileType(), ftASCII);
        // A missing key reads as true, although a new object writes this setting as Off, see
        // WrittenWordsAndNumbers.
        EXPECT_TRUE(a.bTaskbarOnTop());
        // The generator's output is switched on only by a stored "On".
        EXPECT_EQ(a.GeneratorState(), bOff);
        EXPECT_EQ(a.GeneratorFreq(), 1000);
        EXPECT_EQ(a.sHardwareAddress(), "768");
        EXPECT_EQ(a.SerialNumber(), 0u);
        for (int ch = 1; ch <= 4; ++ch)
            EXPECT_EQ(a.GetnMouseAdjustSensCh(ch), 16);
        EXPECT_EQ(a.nMouseAdjustSensHor(), 10);
        EXPECT_EQ(a.wDateTimeFormatIndex(), 0);
        EXPECT_EQ(a.itScopeInterpolation(), itStep);
        EXPECT_EQ(a.itTransInterpolation(), itStep);
        EXPECT_EQ(a.itSpectrumInterpolation(), itStep);
        EXPECT_TRUE(a.bReadCurrentSignals());
        EXPECT_FALSE(a.bSlowIo());
        EXPECT_FALSE(a.bUseCalFile());
        EXPECT_FALSE(a.bColorHardcopy());
        EXPECT_FALSE(a.ScopePlacement().bStartup);
        EXPECT_EQ(a.strExeDir(), ProgramDir());
        EXPECT_EQ(a.strSettingsDir(), UserDocumentsDir());
        EXPECT_EQ(a.strScopeDataDir(), UserDocumentsDir());
        EXPECT_EQ(a.strVoltDataDir(), UserDocumentsDir());
        EXPECT_EQ(a.strTransDataDir(), UserDocumentsDir());
        EXPECT_EQ(a.strSpectrumDataDir(), UserDocumentsDir());
        // No default line until the user writes one: a page prints none.
        EXPECT_EQ(a.strDefText1(), "");
        EXPECT_EQ(a.strDefText2(), "");
        EXPECT_EQ(a.strDefText3(), "");
    }
    // A missing file and one that cannot be read give the same.
    TApplicationSettings m;
    m.ReadProgramIni(Path("none.ini"));
    EXPECT_EQ(m.clGridColor(), Color("Gray"));
    // A directory under the name of the file: the path exists, yet there are no bytes to read. The
    // read has to end with the defaults and without an exception. ASSERT stops the test here,
    // since without the directory it would only repeat the case of the missing file.
    ASSERT_EQ(mkdir(Path("dir.ini").c_str(), 0755), 0);
    TApplicationSettings d;
    EXPECT_NO_THROW(d.ReadProgramIni(Path("dir.ini")));
    EXPECT_EQ(d.sHardwareAddress(), "768");
}

// The directories of the user's files: a chosen one stays; an empty entry
// and the hidden configuration folder that earlier versions stored as the
// default are not chosen and read as the documents folder. The program's
// own directory stays as stored.
TEST_F(AppSet, UserDirectoriesNotChosenAreTheDocumentsFolder) {
    const std::string hidden = UserConfigDir();
    // The same folder without its last character, for an entry stored without the closing
    // separator. It has to be recognized as well.
    const std::string bare = hidden.substr(0, hidden.size() - 1);
    TApplicationSettings a;
    // Each kind of entry occurs once: the hidden folder with and without its last character, an
    // empty value, a real choice, and for the spectrum directory no key at all.
    ReadBytes(a, "[Directories]\nApplicationDirectory=" + hidden + "\nSettingsDirectory=" + hidden +
                     "\nScopeDataDirectory=" + bare +
                     "\nVoltDataDirectory=\nTransDataDirectory=/data/rec\n");
    EXPECT_EQ(a.strExeDir(), hidden);
    EXPECT_EQ(a.strSettingsDir(), UserDocumentsDir());
    EXPECT_EQ(a.strScopeDataDir(), UserDocumentsDir());
    EXPECT_EQ(a.strVoltDataDir(), UserDocumentsDir());
    EXPECT_EQ(a.strTransDataDir(), "/data/rec");
    EXPECT_EQ(a.strSpectrumDataDir(), UserDocumentsDir());
    // Guards the comparisons above: if the documents folder were empty, they would also pass for
    // directories that were simply left blank.
    EXPECT_NE(UserDocumentsDir().find('/'), std::string::npos);
    // Written back, only the chosen one is stored: the next start finds the
    // documents folder again, wherever it is then.
    ASSERT_TRUE(a.WriteProgramIni(Path("Velmor.ini")));
    // The keys are written, but empty. Storing the resolved path instead would turn the default
    // into a choice and pin it to the present folder.
    for (const char* key :
         {"SettingsDirectory", "ScopeDataDirectory", "VoltDataDirectory", "SpectrumDataDirectory"})
        EXPECT_EQ(Value("Directories", key), "") << key;
    EXPECT_EQ(Value("Directories", "TransDataDirectory"), "/data/rec");
    // Chosen through the setter, stored; set empty, the documents folder again.
    a.SetstrScopeDataDir("/data/scope");
    // Emptying a directory withdraws the choice: the file gets an empty value while the getter
    // answers with the documents folder.
    a.SetstrTransDataDir("");
    ASSERT_TRUE(a.WriteProgramIni(Path("Velmor.ini")));
    EXPECT_EQ(Value("Directories", "ScopeDataDirectory"), "/data/scope");
    EXPECT_EQ(Value("Directories", "TransDataDirectory"), "");
    EXPECT_EQ(a.strTransDataDir(), UserDocumentsDir());
}

TEST_F(AppSet, StoredValuesAreLimited) {
    // The number holds two styles, the date in the high byte and the time in the low byte, and
    // each is limited on its own. 3585 is 0x0E01: date 14 is too large and becomes 0, time 1
    // stays, giving 1. 772 is 0x0304: time 4 becomes 0, giving 768. 3075 is 0x0C03, the highest of
    // both. Text that is no number, and numbers outside 16 bits, give 0; the "$" form is read as
    // hexadecimal.
    struct Case {
        const char* text;
        uint16_t style;
    } styles[] = {{"3585", 1},  {"772", 768}, {"3075", 3075}, {"3076", 3072}, {"3329", 1},
                  {"65536", 0}, {"-1", 0},    {"x", 0},       {"$0C03", 3075}};
    for (const Case& c : styles) {
        TApplicationSettings a;
        ReadBytes(a, std::string("[Common]\nDateTimeFormat=") + c.text + "\n");
        EXPECT_EQ(a.wDateTimeFormatIndex(), c.style) << c.text;
    }

    TApplicationSettings a;
    // One file with many odd entries, so that a bad value is also shown not to disturb the keys
    // after it.
    ReadBytes(a, "[Colors]\nCh1Color=lime\nCh2Color=Magenta\nGridColor=MAROON\n"
                 "[Common]\nMouse adjust sens Ch2=0\nMouse adjust sens Ch3=0\n"
                 "Mouse adjust sens Trig pos=0\nMouse adjust sens Ch4=x\n"
                 "Load calibration file=On\nStartup calibration file=\n"
                 "Scope interpolation=LINEAR\nTrans interpolation=Cubic\n"
                 "Read waveform method=All signals from file\nSlow IO=2\n"
                 "[GeneratorWindow]\nState=off\nFrequency=abc\nLeft=5\n"
                 "[Languages]\nApplicationLanguage=deutsch\n"
                 "[Hardcopy]\nColorHardcopy=Yes\nSymbolsHardcopy=OFF\n"
                 "[ScopeWindow]\nStartup=On\nState=Maximized\n");
    // Colour words match in any case. A word outside the table gives White, not the default of
    // that key, which for channel 2 would be Aqua.
    EXPECT_EQ(a.GetclChColor(1), Color("Lime"));
    EXPECT_EQ(a.GetclChColor(2), Color("White"));
    EXPECT_EQ(a.clGridColor(), 0x0000B0); // red 176
    // A stored 0 is replaced by the default 16 for channel 2 but kept for channel 3, and the
    // horizontal setting turns 0 into 10. WrittenWordsAndNumbers relies on the 0 of channel 3 as
    // well, so the channels cannot share one rule without changing these expectations.
    EXPECT_EQ(a.GetnMouseAdjustSensCh(2), 16);
    EXPECT_EQ(a.GetnMouseAdjustSensCh(3), 0);
    EXPECT_EQ(a.GetnMouseAdjustSensCh(4), 16);
    EXPECT_EQ(a.nMouseAdjustSensHor(), 10);
    // Load calibration file=On counts only together with a file name. The name is empty here; the
    // last read of this test gives one and the setting turns true.
    EXPECT_FALSE(a.bUseCalFile());
    EXPECT_EQ(a.itScopeInterpolation(), itLinear);
    // Cubic is not among the known words and falls back to Step.
    EXPECT_EQ(a.itTransInterpolation(), itStep);
    EXPECT_FALSE(a.bReadCurrentSignals());
    // A 2 is read as on, although a write stores 1.
    EXPECT_TRUE(a.bSlowIo());
    EXPECT_EQ(a.GeneratorState(), bOff);
    EXPECT_EQ(a.GeneratorFreq(), 1000);
    // Left is taken although the frequency before it in the same section is no number.
    EXPECT_EQ(a.GeneratorPlacement().Left, 5);
    EXPECT_EQ(a.lAppLanguage(), lDeutsch);
    // Yes is read as on and does not fall back to the default, which is off for this key.
    EXPECT_TRUE(a.bColorHardcopy());
    EXPECT_FALSE(a.bSymbolsHardcopy());
    EXPECT_TRUE(a.ScopePlacement().bStartup);
    // The window states are stored as words: Maximized stands for 2 and Minimized for 1.
    EXPECT_EQ(a.ScopePlacement().State, 2);

    // An unknown language leaves the one held.
    ReadBytes(a, "[Languages]\nApplicationLanguage=Klingon\n");
    EXPECT_EQ(a.lAppLanguage(), lDeutsch);
    ReadBytes(a, "[Common]\nLoad calibration file=on\nStartup calibration file=x.cal\n");
    EXPECT_TRUE(a.bUseCalFile());
}

// Sets several values the file has no word for, to pin down what is written in their place, then
// reads the file into a second object to see what such a value has become.
TEST_F(AppSet, WrittenWordsAndNumbers) {
    TApplicationSettings a;
    a.SetclChColor(1, 0x030201); // none of the 20
    a.SetclGridColor(Color("DarkPink"));
    // itNone has no word of its own: it is written as Step and comes back as itStep, so this
    // setting does not survive a restart.
    a.SetitScopeInterpolation(itNone);
    a.SetitTransInterpolation(itQuadratic);
    // No calibration file name is set, so the write stores Off, by the same rule the read applies.
    a.SetbUseCalFile(true);
    a.SetGeneratorFreq(1000);
    a.SetGeneratorState(bOn);
    // This value is written as no key at all, not as an empty one.
    a.SetlAppLanguage(lFirstLanguage);
    a.SetbReadCurrentSignals(true);
    a.SetbSlowIo(true);
    a.SetwDateTimeFormatIndex(0x0C03);
    a.SetnMouseAdjustSensCh(3, 0);
    ASSERT_TRUE(a.WriteProgramIni(Path("Velmor.ini")));
    EXPECT_EQ(Value("Colors", "Ch1Color"), "White");
    EXPECT_EQ(Value("Colors", "GridColor"), "DarkPink");
    EXPECT_EQ(Value("Colors", "MathColor"), "Fuchsia");
    EXPECT_EQ(Value("Common", "Scope interpolation"), "Step");
    EXPECT_EQ(Value("Common", "Trans interpolation"), "Quadratic");
    EXPECT_EQ(Value("Common", "Load calibration file"), "Off");
    // A new object stores 0 as its interface, whereas a file without the key reads as 768.
    EXPECT_EQ(Value("Common", "Interface"), "0");
    EXPECT_EQ(Value("Common", "Slow IO"), "1");
    EXPECT_EQ(Value("Common", "Read waveform method"), "Only current signals");
    EXPECT_EQ(Value("Common", "DateTimeFormat"), "3075");
    // The frequency is written with five decimals, whole numbers too.
    EXPECT_EQ(Value("GeneratorWindow", "Frequency"), "1000.00000");
    EXPECT_EQ(Value("GeneratorWindow", "State"), "On");
    EXPECT_EQ(Value("Languages", "ApplicationLanguage"), "<missing>");
    // A new object holds false here. Because a missing key would read as true, the Off has to be
    // written out; the last check of this test depends on it.
    EXPECT_EQ(Value("MainWindow", "StayOnTop"), "Off");
    EXPECT_EQ(Value("MainWindow", "Left"), "<missing>"); // no live window yet
    EXPECT_EQ(Value("DataFiles", "DataFileType"), "ASCII");

    TApplicationSettings b;
    b.ReadProgramIni(Path("Velmor.ini"));
    EXPECT_EQ(b.itScopeInterpolation(), itStep);
    EXPECT_EQ(b.itTransInterpolation(), itQuadratic);
    // The colour outside the table was stored as White, so the original number is gone.
    EXPECT_EQ(b.GetclChColor(1), Color("White"));
    EXPECT_EQ(b.GetnMouseAdjustSensCh(3), 0);
    EXPECT_EQ(b.wDateTimeFormatIndex(), 0x0C03);
    EXPECT_TRUE(b.bSlowIo());
    EXPECT_FALSE(b.bTaskbarOnTop());
}

// The file is shared with settings this object does not know. A write must change its own keys in
// place and leave the rest of the file as it was.
TEST_F(AppSet, WriteKeepsForeignKeysAndSections) {
    Put(Path("Velmor.ini"), "[Common]\r\nStartup settings file=/data/start.set\r\n"
                            "Interface=LPT1\r\n"
                            "[FuncGenPreSet3]\r\nSignal type=2\r\nFrequency=440\r\n"
                            "[Hardcopy]\r\nDefaultText1=\"   left blanks\"\r\n");
    TApplicationSettings a;
    a.ReadProgramIni(Path("Velmor.ini"));
    // The quotes protect the leading blanks and are themselves removed on reading.
    EXPECT_EQ(a.strDefText1(), "   left blanks");
    EXPECT_EQ(a.sHardwareAddress(), "LPT1");
    a.SetstrDefText2(" both ends ");
    // Multiples of 0.25 are exact in binary and short in decimal, so they can be compared with ==
    // and found as plain text: 0.25 for channel 1, and 1 without decimals for channel 4.
    for (int ch = 1; ch <= 4; ++ch)
        a.OhmZeroOffsets()[ch] = 0.25 * ch;
    a.SetsHardwareAddress("USB");
    a.SetSerialNumber(10121);
    ASSERT_TRUE(a.WriteProgramIni(Path("Velmor.ini")));
    // Written twice on purpose: keys that were appended instead of replaced would now appear as
    // equal lines.
    ASSERT_TRUE(a.WriteProgramIni(Path("Velmor.ini")));

    const std::vector<std::string> lines = Lines();
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Common/Startup settings file=/data/start.set"));
    EXPECT_TRUE(has("FuncGenPreSet3/Signal type=2"));
    EXPECT_TRUE(has("FuncGenPreSet3/Frequency=440"));
    EXPECT_TRUE(has("Common/Interface=USB"));
    EXPECT_TRUE(has("OhmMeasurements/ZeroOffsetCh1=0.25"));
    EXPECT_TRUE(has("OhmMeasurements/ZeroOffsetCh4=1"));
    // Each key once: a second write replaces, it does not add.
    std::vector<std::string> sorted = lines;
    // Sorting brings equal lines together, which is what adjacent_find needs to see a duplicate.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // Index 2 holds 0.25 * 2; two writes have left the object's own offsets alone.
    EXPECT_EQ(a.OhmZeroOffsets()[2], 0.5);

    TApplicationSettings b;
    b.ReadProgramIni(Path("Velmor.ini"));
    EXPECT_EQ(b.strDefText1(), "   left blanks");
    EXPECT_EQ(b.strDefText2(), " both ends ");
    EXPECT_EQ(b.OhmZeroOffsets()[3], 0.75);
    EXPECT_EQ(b.SerialNumber(), 10121u);
    EXPECT_EQ(b.sHardwareAddress(), "USB");
    // What b writes is what it read.
    const std::vector<std::string> before = Lines();
    ASSERT_TRUE(b.WriteProgramIni(Path("Velmor.ini")));
    // Also the order has to be equal, so a plain read and write does not shuffle the file.
    EXPECT_EQ(Lines(), before);
}

// What is no setting of the program (sections of no part of it, lines that
// are no key, keys before the first section, random bytes) is left out when
// the file is read, counted, and not written back; the program's own
// sections and comments stay. A folder in the file's place is told as such.
TEST_F(AppSet, JunkIsLeftOutAndNotWrittenBack) {
    // Section names match in any case, but as a whole: Common2 is refused although it begins with
    // a known name. FuncGenPreSet needs a number after it, so neither the bare name nor an X will
    // do.
    for (const char* section : {"MainWindow", "COLORS", "Hardware", "FuncGenPreSet12"})
        EXPECT_TRUE(IsProgramIniSection(section)) << section;
    for (const char* section : {"", "Junk", "FuncGenPreSet", "FuncGenPreSetX", "Common2"})
        EXPECT_FALSE(IsProgramIniSection(section)) << section;

    TApplicationSettings a;
    // Five lines are left out: stray=1 before the first section, "not a key", and the header and
    // both keys of [Junk]. The comment does not count, nor do the Hardware and FuncGenPreSet2
    // sections, which are known by name.
    ReadBytes(a, "stray=1\n; a note\n[Colors]\nGridColor=Red\nnot a key\n"
                 "[Junk]\nx=1\ny=2\n[Hardware]\nSimulator=On\n[FuncGenPreSet2]\nFrequency=5\n");
    EXPECT_FALSE(a.IniReadFailure());
    EXPECT_EQ(a.IniLinesLeftOut(), 5u);
    EXPECT_EQ(a.clGridColor(), Color("Red"));
    ASSERT_TRUE(a.WriteProgramIni(Path("Velmor.ini")));
    // The raw text is searched, since comments and broken lines would not show through Value or
    // Lines.
    const std::string written = Get(Path("Velmor.ini"));
    for (const char* gone : {"stray", "not a key", "[Junk]", "x=1"})
        EXPECT_EQ(written.find(gone), std::string::npos) << gone;
    for (const char* kept : {"; a note", "Simulator=On", "[FuncGenPreSet2]", "Frequency=5"})
        EXPECT_NE(written.find(kept), std::string::npos) << kept;

    // The bytes come from a linear congruential generator with a fixed seed, so each run tests the
    // same ones. The shift by 16 takes higher bits, because the lowest bits of such a generator
    // repeat after a few steps.
    std::string random(3000, '\0');
    uint32_t seed = 1;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    TApplicationSettings b;
    ReadBytes(b, random);
    EXPECT_GT(b.IniLinesLeftOut(), 0u);
    // Nothing usable was found, so the defaults apply as for an empty file.
    EXPECT_EQ(b.clGridColor(), Color("Gray"));

    // The file has to go first; a directory cannot be created while a file holds the name.
    std::filesystem::remove(Path("Velmor.ini"));
    std::filesystem::create_directory(Path("Velmor.ini"));
    TApplicationSettings c;
    c.ReadProgramIni(Path("Velmor.ini"));
    EXPECT_EQ(c.IniReadFailure(), TFailReason::IsFolder);
    // The write fails for the same reason as the read and reports it by its return value and
    // IniWriteFailure, not by an exception.
    EXPECT_FALSE(c.WriteProgramIni(Path("Velmor.ini")));
    EXPECT_EQ(c.IniWriteFailure(), TFailReason::IsFolder);
}

TEST_F(AppSet, PlacementsComeFromTheRecordUntilApplied) {
    TApplicationSettings a;
    // Stands for the present position of an open window. The lambdas below return a copy of it
    // whenever they are called.
    TWindowPlacementRec live;
    live.Left = 11;
    live.Top = 12;
    live.Width = 300;
    live.Height = 200;
    live.State = 1;
    a.MainWindowRef = [&] { return live; };
    a.ScopeWindowRef = [&] { return live; };
    a.GeneratorWindowRef = [&] { return live; };
    // With the flag cleared, the write asks ScopeWindowRef and ignores the record. The main window
    // needs no such step: its flag is left set here, and still the live values are expected.
    a.ScopePlacement().bNotApplied = false; // the live window counts
    a.VoltmeterPlacement().Left = 77;       // still the record
    a.VoltmeterPlacement().bStartup = true;
    a.GeneratorPlacement().bNotApplied = false;
    a.SetGeneratorState(bOff);
    ASSERT_TRUE(a.WriteProgramIni(Path("Velmor.ini")));
    EXPECT_EQ(Value("MainWindow", "Left"), "11");
    EXPECT_EQ(Value("MainWindow", "State"), "Minimized");
    EXPECT_EQ(Value("ScopeWindow", "Width"), "300");
    // Startup does not come from the live window's position: it stays Off as the record has it.
    EXPECT_EQ(Value("ScopeWindow", "Startup"), "Off");
    EXPECT_EQ(Value("VoltmeterWindow", "Left"), "77");
    EXPECT_EQ(Value("VoltmeterWindow", "Startup"), "On");
    EXPECT_EQ(Value("TransientRecorderWindow", "Top"), "100");
    EXPECT_EQ(Value("SpectrumAnalyserWindow", "Height"), "380");
    EXPECT_EQ(Value("GeneratorWindow", "Left"), "11");
    // In this section State is the generator's output, On or Off, so the state of its window has
    // no key. That is why the minimized window reads back as 0 below.
    EXPECT_EQ(Value("GeneratorWindow", "State"), "Off");

    TApplicationSettings b;
    b.ReadProgramIni(Path("Velmor.ini"));
    EXPECT_EQ(b.MainPlacement().State, 1);
    EXPECT_EQ(b.ScopePlacement().Left, 11);
    EXPECT_EQ(b.VoltmeterPlacement().Left, 77);
    EXPECT_TRUE(b.VoltmeterPlacement().bStartup);
    // The minimized generator window comes back normal.
    EXPECT_EQ(b.GeneratorPlacement().Left, 11);
    EXPECT_EQ(b.GeneratorPlacement().State, 0);
    EXPECT_EQ(b.GeneratorState(), bOff);
}

// EncodeSerialNumber and DecodeSerialNumber must be inverse for each number that fits, and an
// encoded number must differ from the plain one.
TEST_F(AppSet, SerialNumberScramble) {
    for (uint32_t serial : {0u, 1u, 10121u, 65535u, 123456789u, 0x7FFF0000u}) {
        const uint32_t stored = EncodeSerialNumber(serial);
        EXPECT_NE(stored, serial);
        EXPECT_EQ(DecodeSerialNumber(stored), serial) << serial;
    }
    // Too large for the scramble: stored as 0.
    EXPECT_EQ(EncodeSerialNumber(0xFFFFFFFFu), EncodeSerialNumber(0));
    // A pattern either decodes to the number that gives it, or to 0.
    int undecodable = 0;
    for (uint32_t i = 0; i < 4096; ++i) {
        // The step lies just below 2 to the power 20, which spreads the 4096 patterns over the
        // 32-bit range without wrapping: 4095 * 1048573 = 4293906435.
        const uint32_t p = i * 1048573u;
        const uint32_t serial = DecodeSerialNumber(p);
        // A result of 0 is ambiguous. It is genuine only for the one pattern that 0 encodes to;
        // for any other it means that the pattern is not valid.
        if (serial == 0 && EncodeSerialNumber(0) != p)
            ++undecodable;
        else
            EXPECT_EQ(EncodeSerialNumber(serial), p);
    }
    // Makes sure that invalid patterns did occur, or the first branch would have tested nothing.
    EXPECT_GT(undecodable, 0);

    // Stored as a signed number; a negative one decodes.
    uint32_t serial = 1;
    // Looks for a serial number whose scrambled form has its top bit set, since that is what gives
    // a minus sign in the file.
    while (static_cast<int32_t>(EncodeSerialNumber(serial)) >= 0)
        serial += 7919;
    TApplicationSettings a;
    a.SetSerialNumber(serial);
    ASSERT_TRUE(a.WriteProgramIni(Path("Velmor.ini")));
    EXPECT_EQ(Value("Common", "VelmorCtrl")[0], '-');
    TApplicationSettings b;
    b.ReadProgramIni(Path("Velmor.ini"));
    EXPECT_EQ(b.SerialNumber(), serial);

    // Text that is no 32-bit number gives 0 and the keys after it are read.
    for (const char* text : {"x1", "4294967296", ""}) {
        // 4294967296 is 2 to the power 32, one more than 32 bits hold.
        TApplicationSettings c;
        // A number other than 0 is held first, so the 0 below must come from the read.
        c.SetSerialNumber(5);
        ReadBytes(c, std::string("[Common]\nVelmorCtrl=") + text + "\nMouse adjust sens Ch1=3\n");
        EXPECT_EQ(c.SerialNumber(), 0u) << text;
        EXPECT_EQ(c.GetnMouseAdjustSensCh(1), 3);
    }
}

TEST_F(AppSet, FailedWriteLeavesTheFileAndThrowsNothing) {
    ASSERT_EQ(mkdir(Path("ro").c_str(), 0755), 0);
    const std::string name = Path("ro/Velmor.ini");
    const std::string old = "[Common]\r\nInterface=LPT2\r\n";
    Put(name, old);
    TApplicationSettings a;
    a.SetsHardwareAddress("USB");
    // Starts as true, so the false below can only come from the call.
    bool written = true;
    {
        // The block ends with the inner scope, before the content of the file is checked.
        TWriteBlocker block(Path("ro"), old.size());
        EXPECT_NO_THROW(written = a.WriteProgramIni(name));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(Get(name), old);
    // This path leads through a file as if it were a directory, so it cannot be created; the write
    // must return false and leave that file alone.
    EXPECT_FALSE(a.WriteProgramIni(name + "/sub/Velmor.ini"));
    EXPECT_EQ(Get(name), old);
}

TEST_F(AppSet, KeyRoutines) {
    // Works in memory: the object gets no file name, and ToBytes shows what would be written.
    TMemIniFile ini("");
    WriteOnOffKey(ini, "S", "a", 0);
    WriteOnOffKey(ini, "S", "b", 1);
    // Only 0 and 1 have a word. For 2 no key is written, which is why "c" is missing from the
    // bytes and the two reads of it below return their default.
    WriteOnOffKey(ini, "S", "c", 2);
    WriteBooleanKey(ini, "S", "d", true);
    WriteInterpolationKey(ini, "S", "e", itLinear);
    // Colour keys take no section name; they go to [Colors].
    WriteColorKey(ini, "Pink", Color("Pink"));
    EXPECT_EQ(ini.ToBytes(),
              "[S]\r\na=Off\r\nb=On\r\nd=On\r\ne=Linear\r\n[Colors]\r\nPink=Pink\r\n");
    // The stored Off wins over the default On.
    EXPECT_FALSE(ReadOnOffKey(ini, "S", "a", "On"));
    EXPECT_TRUE(ReadOnOffKey(ini, "S", "c", "On"));
    EXPECT_FALSE(ReadOnOffKey(ini, "S", "c", "OFF"));
    EXPECT_EQ(ReadInterpolationKey(ini, "S", "e", "Step"), itLinear);
    EXPECT_EQ(ReadColorKey(ini, "Pink", "Black"), Color("Pink"));
    // The default is a word too and goes through the same lookup, in any case.
    EXPECT_EQ(ReadColorKey(ini, "None", "navy"), Color("Navy"));
}

// The placeholders an earlier version stored until the user wrote his own
// lines were never set: they read as empty; a line of the user's stays.
TEST_F(AppSet, StoredPlaceholderLinesReadAsNeverSet) {
    Put(Path("Velmor.ini"), "[Hardcopy]\r\n"
                            "DefaultText1=\"Company name         employe name\"\r\n"
                            "DefaultText2=\"Company address     company telephonenumber\"\r\n"
                            "DefaultText3=\"Company town          company faxnumber\"\r\n");
    TApplicationSettings a;
    a.ReadProgramIni(Path("Velmor.ini"));
    EXPECT_EQ(a.strDefText1(), "");
    EXPECT_EQ(a.strDefText2(), "");
    EXPECT_EQ(a.strDefText3(), "");
    // A second spelling of the first placeholder is recognized too. The other line is only the
    // beginning of that placeholder and stays, so the comparison has to cover the whole text.
    Put(Path("Velmor.ini"), "[Hardcopy]\r\nDefaultText1=\"Company name         employee name\"\r\n"
                            "DefaultText2=\"Company name\"\r\n");
    // The same object is read again; its second line changes from empty to the stored one.
    a.ReadProgramIni(Path("Velmor.ini"));
    EXPECT_EQ(a.strDefText1(), "");
    EXPECT_EQ(a.strDefText2(), "Company name");
}

// Reading strips one pair of quotes and writing adds one, so blanks at the ends and quotes of the
// user's own both survive. The text "quoted" with its quotes is stored with two pairs; one is
// removed and the original is left.
TEST_F(AppSet, DefaultTextsAreWrittenInsideQuotesAndReadBackUnchanged) {
    struct Case {
        std::string text, line;
    } cases[] = {
        {"Velmor Labs         Jane Doe", "DefaultText1=\"Velmor Labs         Jane Doe\""},
        {"plain", "DefaultText1=\"plain\""},
        {"  end blanks  ", "DefaultText1=\"  end blanks  \""},
        {"", "DefaultText1=\"\""},
        {"say \"hi\"", "DefaultText1=\"say \"hi\"\""},
        {"\"quoted\"", "DefaultText1=\"\"quoted\"\""}, // one pair is stripped on reading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The unquoted form from an older file reads the same and is written quoted.
        Put(Path("Velmor.ini"), "[Hardcopy]\r\nDefaultText1=plain\r\n");
        TApplicationSettings a;
        a.ReadProgramIni(Path("Velmor.ini"));
        EXPECT_EQ(a.strDefText1(), "plain");
        a.SetstrDefText1(c.text);
        a.SetstrDefText2(c.text);
        a.SetstrDefText3(c.text);
        ASSERT_TRUE(a.WriteProgramIni(Path("Velmor.ini")));
        const std::string bytes = Get(Path("Velmor.ini"));
        for (char n : {'1', '2', '3'}) {
            std::string line = c.line;
            // Index 11 is the digit after the eleven letters of DefaultText, so one expected line
            // serves all three keys.
            line[11] = n;
            // The line ends on both sides force a match of the whole line; without them extra text
            // after the closing quote would go unnoticed.
            EXPECT_NE(bytes.find("\r\n" + line + "\r\n"), std::string::npos) << line;
        }
        TApplicationSettings b;
        b.ReadProgramIni(Path("Velmor.ini"));
        EXPECT_EQ(b.strDefText1(), c.text);
        EXPECT_EQ(b.strDefText2(), c.text);
        EXPECT_EQ(b.strDefText3(), c.text);
    }
}
