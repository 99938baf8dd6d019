/*
 * Checks how TIniFile and TMemIniFile read, edit and save ini text, down to the exact bytes on
 * disk. A typical test puts raw bytes into a file in a temporary directory, opens it through Open,
 * edits it and compares the whole file with the expected text. Several tests loop over kKinds so
 * that one table of cases covers both classes. In those loops UpdateFile has to come before the
 * file is compared, because TMemIniFile holds its edits in memory until then, while TIniFile
 * writes on each call. Later tests cover what only one class does, failing writes, and the section
 * filter that TMemIniFile can load through.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/inifiles.h"
#include "temp_dir.h"

using namespace kardeno;

namespace {
// The comment line closes the first section on purpose: a key added to Common has to land after ";
// note" and before the next header, and erasing or deleting has to leave the note where it is.
const std::string kFixture = "[Common]\r\nInterface=LPT1\r\n; note\r\n"
                             "[FuncGenPreSet1]\r\nFrequency=50\r\n";

// Copies the list into a vector so that EXPECT_EQ can compare it with a literal, order included.
std::vector<std::string> Lines(const TStringList& list) {
    return {list.begin(), list.end()};
}

// Both kinds of ini file, so every rule is checked through each.
enum class Kind { File, Memory };
// The caller owns the result. Neither class needs the file to exist: a missing one reads as empty,
// which the line-end test relies on.
std::unique_ptr<TCustomIniFile> Open(Kind kind, const std::string& name) {
    if (kind == Kind::File) return std::make_unique<TIniFile>(name);
    return std::make_unique<TMemIniFile>(name);
}
const Kind kKinds[] = {Kind::File, Kind::Memory};
const char* KindName(Kind kind) {
    return kind == Kind::File ? "TIniFile" : "TMemIniFile";
}
} // namespace

class IniFiles : public TempDirTest {};

// Each case makes its edit on a fresh file and compares all of its bytes, so a change to spacing,
// comments, line ends or order anywhere else fails as well.
TEST_F(IniFiles, WritesChangeOnlyTheLinesConcerned) {
    using Edit = std::function<void(TCustomIniFile&)>;
    // before and after are raw file bytes, while the names and values passed in edit are UTF-8.
    // That is why "Maß" goes in as text but is expected as Ma\xDF.
    struct Case {
        const char* what;
        std::string before;
        Edit edit;
        std::string after;
    } cases[] = {
        {"existing key, other case", kFixture,
         [](TCustomIniFile& f) { f.WriteString("common", "INTERFACE", "USB"); },
         "[Common]\r\nInterface=USB\r\n; note\r\n[FuncGenPreSet1]\r\nFrequency=50\r\n"},
        {"new key after the section's last line", kFixture,
         [](TCustomIniFile& f) { f.WriteString("Common", "Slow IO", "1"); },
         "[Common]\r\nInterface=LPT1\r\n; note\r\n"
         "Slow IO=1\r\n"
         "[FuncGenPreSet1]\r\nFrequency=50\r\n"},
        {"new key before the blank lines", "[A]\r\nx=1\r\n\r\n \r\n[B]\r\n",
         [](TCustomIniFile& f) { f.WriteInteger("a", "y", -2); },
         "[A]\r\nx=1\r\ny=-2\r\n\r\n \r\n[B]\r\n"},
        {"new key in a section of blank lines", "[A]\r\n\r\n[B]\r\n",
         [](TCustomIniFile& f) { f.WriteBool("A", "y", true); }, "[A]\r\ny=1\r\n\r\n[B]\r\n"},
        {"new key after a last line without line end", "[A]\r\nx=1",
         [](TCustomIniFile& f) { f.WriteBool("A", "y", false); }, "[A]\r\nx=1\r\ny=0\r\n"},
        {"new section at the end", kFixture,
         [](TCustomIniFile& f) { f.WriteFloat("New", "Gain", 0.25); },
         kFixture + "[New]\r\nGain=0.25\r\n"},
        {"new section into an empty file", "",
         [](TCustomIniFile& f) { f.WriteString(" S ", " k ", "v"); }, "[S]\r\nk=v\r\n"},
        {"erase section", kFixture, [](TCustomIniFile& f) { f.EraseSection("FUNCGENPRESET1"); },
         "[Common]\r\nInterface=LPT1\r\n; note\r\n"},
        {"erase every section of the name", "[A]\r\nx=1\r\n[B]\r\n[a]\r\ny=2\r\n",
         [](TCustomIniFile& f) { f.EraseSection("a"); }, "[B]\r\n"},
        {"delete key", kFixture, [](TCustomIniFile& f) { f.DeleteKey("COMMON", "interface"); },
         "[Common]\r\n; note\r\n[FuncGenPreSet1]\r\nFrequency=50\r\n"},
        // Lines written take the file's line end (that of its first line).
        {"a value written in an LF file stays LF", "[A]\nx=1\ny=2\n",
         [](TCustomIniFile& f) { f.WriteString("A", "x", "3"); }, "[A]\nx=3\ny=2\n"},
        {"keys and sections added to an LF file end in LF", "[A]\nx=1",
         [](TCustomIniFile& f) {
             // The file ends in "x=1" with no line end, so this write must first close that line
             // with LF, the end used by the first line, before y=2 can follow. The next write then
             // adds [B] after a file that is already closed.
             f.WriteString("A", "y", "2");
             f.WriteString("B", "z", "3");
         },
         "[A]\nx=1\ny=2\n[B]\nz=3\n"},
        {"a written line keeps its own line end", "[A]\r\nx=1\ny=2\r\n",
         [](TCustomIniFile& f) {
             // The x line ends in LF inside a file whose first line ends in CRLF. Rewriting x
             // keeps its LF, whereas the new line w=4 has no end of its own and takes CRLF from
             // the first line.
             f.WriteString("A", "x", "3");
             f.WriteString("A", "w", "4");
         },
         "[A]\r\nx=3\ny=2\r\nw=4\r\n"},
        {"odd spacing and comments stay", "  [ A ]  \r\n ;c=1\r\n  Key  =  old  \r\n#x\r\n",
         [](TCustomIniFile& f) { f.WriteString("A", "key", "new"); },
         "  [ A ]  \r\n ;c=1\r\nKey=new\r\n#x\r\n"},
        {"the first of duplicate sections and keys", "[A]\r\nx=1\r\nx=2\r\n[a]\r\nx=3\r\n",
         [](TCustomIniFile& f) { f.WriteString("A", "X", "9"); },
         "[A]\r\nx=9\r\nx=2\r\n[a]\r\nx=3\r\n"},
        {"byte-order mark stays", "\xEF\xBB\xBF[A]\r\nx=1\r\n",
         [](TCustomIniFile& f) { f.WriteString("A", "x", "2"); }, "\xEF\xBB\xBF[A]\r\nx=2\r\n"},
        {"same value writes nothing", "[A]\nx= 1 \n",
         [](TCustomIniFile& f) { f.WriteString("A", "x", "1"); }, "[A]\nx= 1 \n"},
        {"Windows-1252 when possible", "[A]\r\n",
         [](TCustomIniFile& f) { f.WriteString("A", "Maß", "5 µV"); }, "[A]\r\nMa\xDF=5 \xB5V\r\n"},
        {"UTF-8 otherwise", "[A]\r\n", [](TCustomIniFile& f) { f.WriteString("A", "R", "5 Ω"); },
         "[A]\r\nR=5 \xCE\xA9\r\n"},
        {"UTF-8 when the 8-bit bytes would read as other text", "[A]\r\n",
         [](TCustomIniFile& f) { f.WriteString("A", "x", "Ã©"); }, "[A]\r\nx=\xC3\x83\xC2\xA9\r\n"},
        {"blanks at the ends are quoted", "[A]\r\n",
         [](TCustomIniFile& f) { f.WriteString("A", "x", "  two blanks  "); },
         "[A]\r\nx=\"  two blanks  \"\r\n"},
        {"a quoted value gets one more pair", "[A]\r\n",
         [](TCustomIniFile& f) { f.WriteString("A", "x", "\"q\""); }, "[A]\r\nx=\"\"q\"\"\r\n"},
        {"missing section or key deletes nothing", kFixture,
         [](TCustomIniFile& f) {
             // Three ways to miss: a section without that key, a section that is not there for
             // DeleteKey, and the same for EraseSection. None may throw or touch the file.
             f.DeleteKey("Common", "none");
             f.DeleteKey("none", "Interface");
             f.EraseSection("none");
         },
         kFixture},
    };
    for (Kind kind : kKinds) {
        for (const auto& c : cases) {
            // The same name serves all cases; Put replaces what the previous case left behind.
            std::string name = Path("t.ini");
            Put(name, c.before);
            auto ini = Open(kind, name);
            c.edit(*ini);
            // The TIniFile edit is on disk already; for TMemIniFile this call is what puts it
            // there.
            ini->UpdateFile();
            EXPECT_EQ(Get(name), c.after) << KindName(kind) << ": " << c.what;
        }
    }
}

TEST_F(IniFiles, ReadingTrimsUnquotesAndConverts) {
    // Unit holds a lone Windows-1252 byte and Utf8 a UTF-8 pair, so one encoding for the whole
    // file could not read both. The last header is split into two literals because the "e" after
    // \xDF is a hex digit and would otherwise join the escape. That header and its key also end in
    // LF while the lines above end in CRLF.
    Put(Path("r.ini"), "orphan=1\r\n"
                       "[Values]\r\n"
                       "Quoted=\"  two blanks  \"\r\n"
                       "  Spaced  =  a b  \r\n"
                       "Twice=\"\"x\"\"\r\n"
                       "Half=\"x\r\n"
                       "Empty=\r\n"
                       "Unit=\xB5V\r\n"
                       "Utf8=caf\xC3\xA9\r\n"
                       "Sub=$1F\r\n"
                       "Hex=0x10\r\n"
                       "Bad=12abc\r\n"
                       "Two=2\r\n"
                       "Zero=0\r\n"
                       "Float=-2.5E-3\r\n"
                       "Comma=1,5\r\n"
                       ";Comment=1\r\n"
                       "NoEquals\r\n"
                       "Dup=first\r\n"
                       "DUP=second\r\n"
                       "[values]\r\n"
                       "Other=1\r\n"
                       "[Gr\xF6\xDF"
                       "e]\n"
                       "K=v\n");
    for (Kind kind : kKinds) {
        SCOPED_TRACE(KindName(kind));
        auto ini = Open(kind, Path("r.ini"));
        struct Case {
            // Keys are asked for in lower case to exercise matching without regard to case. "dflt"
            // is expected where no readable key exists: a comment, a line without "=", a key
            // before the first header, and Other, which stands only in the second [values]
            // section. Of sections with one name, the first is read.
            const char* key;
            const char* text;
        } strings[] = {{"quoted", "  two blanks  "},
                       {"spaced", "a b"},
                       {"twice", "\"x\""},
                       {"half", "\"x"},
                       {"empty", ""},
                       {"unit", "µV"},
                       {"utf8", "café"},
                       {"dup", "first"},
                       {"comment", "dflt"},
                       {";comment", "dflt"},
                       {"noequals", "dflt"},
                       {"orphan", "dflt"},
                       {"other", "dflt"}};
        for (const auto& c : strings)
            EXPECT_EQ(ini->ReadString("VALUES", c.key, "dflt"), c.text) << c.key;
        // The name is passed as UTF-8 but stored as the bytes F6 DF, so the header must be decoded
        // before it is compared.
        EXPECT_EQ(ini->ReadString("Größe", "k", ""), "v");
        EXPECT_EQ(ini->ReadString("None", "k", "dflt"), "dflt");

        // Both hexadecimal spellings count: 0x10 gives 16 and $1F gives 31. Text that is not a
        // number as a whole, such as 12abc, gives the default 7 and not its leading 12.
        EXPECT_EQ(ini->ReadInteger("Values", "Hex", 7), 16);
        EXPECT_EQ(ini->ReadInteger("Values", "Sub", 7), 31);
        EXPECT_EQ(ini->ReadInteger("Values", "Bad", 7), 7);
        EXPECT_EQ(ini->ReadInteger("Values", "Empty", 7), 7);
        EXPECT_EQ(ini->ReadInteger("Values", "None", 7), 7);
        // A number other than zero is true, so 2 counts as well as 1. Text that is no number
        // yields the default, hence true for Bad.
        EXPECT_TRUE(ini->ReadBool("Values", "Two", false));
        EXPECT_FALSE(ini->ReadBool("Values", "Zero", true));
        EXPECT_TRUE(ini->ReadBool("Values", "Bad", true));
        EXPECT_FALSE(ini->ReadBool("Values", "None", false));
        // The L suffix matters: where long double is wider than double, a plain -0.0025 is a
        // slightly different number and the equality would fail.
        EXPECT_EQ(ini->ReadFloat("Values", "Float", 1), -0.0025L);
        EXPECT_EQ(ini->ReadFloat("Values", "Comma", 1), 1);
        EXPECT_EQ(ini->ReadFloat("Values", "Two", 1), 2);

        TStringList list;
        // An entry left from before shows that ReadSections replaces the list's contents and does
        // not append to them.
        list.Add("stale");
        ini->ReadSections(&list);
        // [values] repeats [Values] in another case, so it is listed once, in the spelling that
        // came first.
        EXPECT_EQ(Lines(list), (std::vector<std::string>{"Values", "Größe"}));
        ini->ReadSection("values", &list);
        // Fourteen keys from Quoted to Comma plus Dup make 15, at indexes 0 to 14. DUP is folded
        // into Dup, and the comment, the line without "=" and the second section's Other are left
        // out.
        EXPECT_EQ(list.Count(), 15);
        EXPECT_EQ(list[1], "Spaced");
        EXPECT_EQ(list.IndexOf("NoEquals"), -1);
        EXPECT_EQ(list.IndexOf(";Comment"), -1);
        EXPECT_EQ(list[14], "Dup");
        ini->ReadSectionValues("VALUES", &list);
        EXPECT_EQ(list.Values("Quoted"), "  two blanks  ");
        EXPECT_EQ(list.Values("Unit"), "µV");
        EXPECT_EQ(list.Values("dup"), "first");
        // The list still holds the values read above, so a count of 0 means that a section not
        // found empties it.
        ini->ReadSection("none", &list);
        EXPECT_EQ(list.Count(), 0);

        EXPECT_TRUE(ini->SectionExists("größe"));
        EXPECT_FALSE(ini->SectionExists("None"));
        // A key with nothing after "=" exists. ReadValue keeps the two cases apart: an empty
        // string for Empty, nullopt for a key or section that is missing. Blanks around the name
        // asked for are ignored.
        EXPECT_TRUE(ini->ValueExists("values", "EMPTY"));
        EXPECT_FALSE(ini->ValueExists("values", "Other"));
        EXPECT_EQ(ini->ReadValue("values", " EMPTY "), std::optional<std::string>(""));
        EXPECT_EQ(ini->ReadValue("values", "Other"), std::nullopt);
        EXPECT_EQ(ini->ReadValue("None", "k"), std::nullopt);
    }
}

// A line break in a value would become a line of its own when the file is read again: "1\n[Evil]"
// would open a new section. The other cases are names that could not be found again under the same
// spelling, or a NUL, at which a read value ends.
TEST_F(IniFiles, UnsafeNamesAndValuesAreRefused) {
    // The fields are std::string and not const char* so that "a\0b" can be given with its length
    // of 3; a C string would end at the NUL.
    struct Case {
        const char* what;
        std::string section, key, value;
    } cases[] = {
        {"= in key", "Common", "a=b", "1"},
        {"] in section", "Com]mon", "k", "1"},
        {"CR in value", "Common", "k", "1\r[Evil]"},
        {"LF in value", "Common", "k", "1\n[Evil]"},
        {"LF in key", "Common", "k\nx", "1"},
        {"CR in section", "Com\rmon", "k", "1"},
        {"NUL in value", "Common", "k", std::string("a\0b", 3)},
        {"empty section", "", "k", "1"},
        {"blank key", "Common", "  ", "1"},
        {"key read as a comment", "Common", ";k", "1"},
        {"key read as a section", "Common", "[k]", "1"},
    };
    for (Kind kind : kKinds) {
        for (const auto& c : cases) {
            Put(Path("t.ini"), kFixture);
            auto ini = Open(kind, Path("t.ini"));
            EXPECT_THROW(ini->WriteString(c.section, c.key, c.value), EIniFileException)
                << KindName(kind) << ": " << c.what;
            // Saving after the exception shows that the refused write left nothing behind in
            // memory either.
            ini->UpdateFile();
            EXPECT_EQ(Get(Path("t.ini")), kFixture) << KindName(kind) << ": " << c.what;
        }
    }
    TIniFile ini(Path("t.ini"));
    // The typed writers have to apply the same check to names as WriteString.
    EXPECT_THROW(ini.WriteInteger("Common", "x=y", 1), EIniFileException);
    // Only t.ini was ever put here, so a count of one means that the refused writes left no extra
    // file.
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(IniFiles, ValuesReadBackAsWritten) {
    // Among the harder values, "Ã©" is C3 A9 in Windows-1252, which would read back as "é" in
    // UTF-8, and U+0081 has no character of its own in Windows-1252. Blanks and quotes at the ends
    // survive only through the added pair of quotes.
    const std::string values[] = {"",    " ", "  x  ", "\"q\"", "\"",  "a=b;c",
                                  "\tx", "µ", "5 Ω",   "Ã©",    "€‚ƒ", "\xC2\x81"};
    // With an empty name the object works purely in memory; the bytes go from ini to again without
    // a file between them.
    TMemIniFile ini("");
    for (size_t i = 0; i < std::size(values); ++i)
        ini.WriteString("Größe", "Schlüssel" + std::to_string(i), values[i]);
    TMemIniFile again("");
    again.LoadFromBytes(ini.ToBytes());
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(again.ReadString("GRößE", "SCHLüSSEL" + std::to_string(i), "dflt"), values[i])
            << i;
    // Only the section name contains ö, so this looks at the header: it stays 8-bit although
    // values below it, such as "5 Ω", need UTF-8.
    EXPECT_EQ(again.ToBytes().find("\xC3\xB6"), std::string::npos); // names went out 8-bit
}

// A NUL byte or a lone CR in a file ends its value, so that what is read
// writes again (a writer refuses both); the line itself stays as it was.
// Writes, deletes and erases over many sections, names in any case, against
// a plain map of what should be there; the file written reads back the same.
TEST_F(IniFiles, EveryKeyIsFoundAmongManySectionsThroughEdits) {
    for (Kind kind : kKinds) {
        // TIniFile goes to the disk for its edits, so it gets far fewer steps.
        const int steps = kind == Kind::Memory ? 4000 : 300;
        const std::string name = Path(std::string("many-") + KindName(kind) + ".ini");
        Put(name, "[S0]\r\nk0=first\r\nK0=second\r\n");
        // Model keys are kept in upper case, whatever spelling is passed to the ini file. Of the
        // two K0 lines only the first is recorded, because that is the one a read returns.
        std::map<std::pair<std::string, std::string>, std::string> model{{{"S0", "K0"}, "first"}};
        auto ini = Open(kind, name);
        // A fixed seed repeats the same sequence in each run, so a failing step number can be
        // reached again.
        uint32_t seed = 12345;
        // Gives a number from 0 to n - 1. The unsigned multiplication wraps at 32 bits by design,
        // and the low 8 bits are dropped because in such a generator they repeat after short
        // periods.
        auto next = [&](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        auto spelled = [&](std::string text) { // the same name in a random case
            for (char& c : text)
                if (next(2)) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
        };
        for (int step = 0; step < steps; ++step) {
            const std::string section = "S" + std::to_string(next(40));
            const std::string key = "K" + std::to_string(next(60));
            // Of the 50 outcomes, 0 erases a section, 1 to 5 delete a key and 6 to 49 write, so
            // the file fills up faster than it is emptied.
            const uint32_t what = next(50);
            if (what == 0) {
                ini->EraseSection(spelled(section));
                std::erase_if(model, [&](const auto& e) { return e.first.first == section; });
            } else if (what < 6) {
                ini->DeleteKey(spelled(section), spelled(key));
                model.erase({section, key});
            } else {
                // The step number is different for each write, so an old value cannot pass for the
                // current one.
                const std::string value = std::to_string(step);
                // C++ leaves open which argument is evaluated first, so the random spellings may
                // differ between compilers. Both orders draw equally many numbers, so the steps
                // that follow stay the same.
                ini->WriteString(spelled(section), spelled(key), value);
                model[{section, key}] = value;
            }
            // Usually a different key of the section just edited, which catches an edit that makes
            // its neighbours unreachable or brings back a deleted one.
            const std::string probe = "K" + std::to_string(next(60));
            const auto expected = model.find({section, probe});
            // ASSERT stops at the first difference, since later steps would only repeat its
            // consequences.
            ASSERT_EQ(ini->ReadValue(spelled(section), spelled(probe)),
                      expected == model.end() ? std::nullopt
                                              : std::optional<std::string>(expected->second))
                << KindName(kind) << " step " << step << ": " << section << "/" << probe;
        }
        ini->UpdateFile();
        // A fresh object sees only what reached the disk, not what the first one remembers.
        TMemIniFile reread(name);
        for (const auto& [at, value] : model)
            ASSERT_EQ(reread.ReadValue(at.first, at.second), value) << KindName(kind);
        TStringList sections;
        reread.ReadSections(&sections);
        // Names are raised to upper case here because the file holds whichever random spelling was
        // written first, while the model's are upper case.
        std::set<std::string> names; // in the first spelling written
        for (const std::string& section : sections)
            names.insert(UpperCase(section));
        // Checked in this direction only: deleting the last key removes a section from the model,
        // but its header may still stand in the file.
        for (const auto& [at, value] : model)
            EXPECT_TRUE(names.count(at.first)) << at.first;
    }
}

TEST_F(IniFiles, ANulByteOrALoneCrEndsTheValue) {
    // The length of 40 is given by hand because the text contains NULs, at which the constructor
    // for C strings would stop. Change it together with the text.
    const std::string text("[Common]\r\nName=ab\0cd\r\nNul=\0x\r\nCr=a.C\rLA\n", 40);
    TMemIniFile ini("");
    ini.LoadFromBytes(text);
    EXPECT_EQ(ini.ReadString("Common", "Name", "dflt"), "ab");
    EXPECT_EQ(ini.ReadString("Common", "Nul", "dflt"), "");
    EXPECT_EQ(ini.ReadString("Common", "Cr", "dflt"), "a.C");
    // The value read is "ab", without the NUL, so writing it elsewhere is accepted.
    EXPECT_NO_THROW(ini.WriteString("Other", "Name", ini.ReadString("Common", "Name", "")));
    // The new section is added at the end, so the original 40 bytes, NULs and lone CR included,
    // must still be the start of the output.
    EXPECT_EQ(ini.ToBytes().substr(0, text.size()), text);
}

TEST_F(IniFiles, IniFileFollowsTheFileOnEveryCall) {
    std::string name = Path("live.ini");
    TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("A", "x", "dflt"), "dflt");
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_FALSE(FileExists(name)); // reading creates nothing

    Put(name, "[A]\r\nx=1\r\n");
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");

    // Changed in place with the same size: the new modification time tells.
    Put(name, "[A]\r\nx=2\r\n");
    // The first entry leaves the access time alone; the second sets a modification time far from
    // the present. Without it, two writes in quick succession could carry the same time stamp and,
    // with equal size, look like one.
    timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
    EXPECT_EQ(ini.ReadString("A", "x", ""), "2");

    // Replaced by another file: a new inode.
    Put(Path("other"), "[A]\r\nx=3\r\n");
    ASSERT_EQ(rename(Path("other").c_str(), name.c_str()), 0);
    EXPECT_EQ(ini.ReadString("A", "x", ""), "3");

    // A write starts from the file as it is now, not from what was read.
    Put(Path("other"), "[A]\r\nx=4\r\ny=5\r\n");
    ASSERT_EQ(rename(Path("other").c_str(), name.c_str()), 0);
    // ini has not read y=5 yet. Had the write used the content seen earlier, x would go back to 3
    // and y would be lost.
    ini.WriteString("A", "z", "6");
    EXPECT_EQ(Get(name), "[A]\r\nx=4\r\ny=5\r\nz=6\r\n");

    // Once the file is gone its old content must not linger: the section counts as absent and
    // nothing is thrown.
    ASSERT_EQ(unlink(name.c_str()), 0);
    EXPECT_FALSE(ini.ValueExists("A", "x"));
}

TEST_F(IniFiles, MemIniFileWritesOnlyOnUpdate) {
    std::string name = Path("mem.ini");
    Put(name, kFixture);
    TMemIniFile ini(name);
    ini.WriteString("Common", "Interface", "USB");
    ini.EraseSection("FuncGenPreSet1");
    // Changes the file behind the object's back. UpdateFile later writes the whole of memory over
    // it, so LPT2 is lost and the note from the first load returns.
    Put(name, "[Common]\r\nInterface=LPT2\r\n");
    EXPECT_EQ(ini.ReadString("Common", "Interface", ""), "USB"); // memory, not the file
    ini.UpdateFile();
    EXPECT_EQ(Get(name), "[Common]\r\nInterface=USB\r\n; note\r\n");

    TMemIniFile missing(Path("none.ini"));
    EXPECT_FALSE(missing.SectionExists("Common"));
    EXPECT_FALSE(FileExists(Path("none.ini")));
    // The variable name is needed: TMemIniFile(dir) as a statement would declare a new variable
    // called dir instead of opening the directory.
    EXPECT_THROW(TMemIniFile bad(dir), EIniFileException); // exists but cannot be read
    // Without a file name there is nowhere to save to, so this raises.
    EXPECT_THROW(TMemIniFile("").UpdateFile(), EIniFileException);
}

TEST_F(IniFiles, WriteCreatesAMissingDirectoryAsTheUmaskAllows) {
    std::string name = Path("a/b/Velmor.ini");
    TIniFile ini(name);
    // The umask belongs to the whole process, so it is set just for this write and put back at
    // once. With 022, a directory made with 0777 ends up as 0755.
    mode_t old = umask(022);
    ini.WriteString("Common", "Interface", "USB");
    umask(old);
    EXPECT_EQ(Get(name), "[Common]\r\nInterface=USB\r\n");
    struct stat st;
    ASSERT_EQ(stat(Path("a/b").c_str(), &st), 0);
    // st_mode also holds the file type, which the mask 0777 removes before the comparison.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(IniFiles, FailedWriteRaisesAndKeepsTheFile) {
    std::string name = Path("keep.ini");
    Put(name, kFixture);
    TIniFile ini(name);
    {
        // Writes beyond this size fail, for root too.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        // The limit equals the present size, so the old content would still fit but the 200
        // characters added would not. Only the soft limit is lowered, which can be raised again
        // without privileges.
        limit.rlim_cur = kFixture.size();
        setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_THROW(ini.WriteString("Common", "Long", std::string(200, 'x')), EIniFileException);
        TMemIniFile mem(name);
        mem.WriteString("Common", "Long", std::string(200, 'x'));
        EXPECT_THROW(mem.UpdateFile(), EIniFileException);
        // Must happen before the checks below and the writes that follow, since the limit applies
        // to the whole process.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(Get(name), kFixture);
    // A count of one also rules out a half-written helper file left in the directory.
    EXPECT_EQ(Entries(), 1u);
    EXPECT_EQ(ini.ReadString("Common", "Long", "none"), "none");

    // The directory cannot be made: a file stands in its place.
    TIniFile blocked(Path("keep.ini/sub/x.ini"));
    EXPECT_THROW(blocked.WriteString("A", "k", "v"), EIniFileException);
    // The name is a directory.
    ASSERT_EQ(mkdir(Path("d.ini").c_str(), 0755), 0);
    TIniFile isDir(Path("d.ini"));
    // Reading through TIniFile gives the default when the name is a directory, unlike the
    // TMemIniFile constructor, which raises. Only the write raises here.
    EXPECT_EQ(isDir.ReadString("A", "k", "dflt"), "dflt");
    EXPECT_THROW(isDir.WriteString("A", "k", "v"), EIniFileException);
    EXPECT_EQ(Get(name), kFixture);
}

TEST_F(IniFiles, FailedWriteIntoReadOnlyDirectory) {
    // Permission bits do not hold root back, so the write would succeed and the test would fail
    // for no reason.
    if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    ASSERT_EQ(mkdir(Path("ro").c_str(), 0755), 0);
    Put(Path("ro/t.ini"), kFixture);
    // Mode 0555 removes the right to create or rename entries in ro; the mode of t.ini itself is
    // not touched.
    ASSERT_EQ(chmod(Path("ro").c_str(), 0555), 0);
    TIniFile ini(Path("ro/t.ini"));
    EXPECT_THROW(ini.WriteString("Common", "Interface", "USB"), EIniFileException);
    EXPECT_EQ(Get(Path("ro/t.ini")), kFixture);
    EXPECT_EQ(ini.ReadString("Common", "Interface", ""), "LPT1");
}

TEST_F(IniFiles, ANewFileEndsItsLinesAsItsOwnerSays) {
    for (Kind kind : kKinds) {
        // The empty string stands for not calling SetNewFileLineEnd at all, in which case CRLF is
        // expected.
        for (const char* lineEnd : {"", "\n", "\r\n"}) {
            // The file is removed before each round, because a file that exists would decide the
            // line end itself.
            const std::string name = Path("new.ini");
            ::unlink(name.c_str());
            auto ini = Open(kind, name);
            if (*lineEnd) ini->SetNewFileLineEnd(lineEnd);
            ini->WriteString("A", "x", "1");
            ini->WriteString("B", "y", "2");
            ini->UpdateFile();
            const std::string eol = *lineEnd ? lineEnd : "\r\n";
            EXPECT_EQ(Get(name), "[A]" + eol + "x=1" + eol + "[B]" + eol + "y=2" + eol)
                << KindName(kind) << " " << (*lineEnd ? lineEnd : "default");
        }
        // A file that has line ends keeps them whatever the owner says.
        const std::string name = Path("old.ini");
        Put(name, "[A]\r\nx=1\r\n");
        auto ini = Open(kind, name);
        ini->SetNewFileLineEnd("\n");
        ini->WriteString("B", "y", "2");
        ini->UpdateFile();
        EXPECT_EQ(Get(name), "[A]\r\nx=1\r\n[B]\r\ny=2\r\n") << KindName(kind);
    }
}

// A filter keeps the sections it accepts (and comments and blank lines before
// the first section): whatever else the file holds is neither read nor
// written back, and the non-blank lines left out are counted. The result is
// the same however the file's bytes are cut into pieces.
TEST_F(IniFiles, AFilterKeepsOnlyTheSectionsItAccepts) {
    const std::string name = Path("filtered.ini");
    // Mixes what the filter has to tell apart: a byte-order mark, text before the first header, an
    // accepted name in two spellings, a header without its closing bracket, and a last line
    // without a line end.
    const std::string file = "\xEF\xBB\xBF; head note\r\n\r\nstray=1\r\njunk line\r\n"
                             "[Keep]\r\na=1\r\nno equals sign\r\n; kept note\r\n\r\n"
                             "[Drop]\r\nb=2\r\n; dropped note\r\n\r\n"
                             "[ keep ]\r\nc=3\r\n[Keep2\r\n[x=1\r\n"
                             "[Other]\r\nd=4";
    // Blank lines follow their section: the one after "; kept note" stays, the one in [Drop] goes
    // and is not counted. "[Keep2" opens no section, so it is dropped as a bad line of [ keep ].
    const std::string kept = "\xEF\xBB\xBF; head note\r\n\r\n[Keep]\r\na=1\r\n; kept note\r\n"
                             "\r\n[ keep ]\r\nc=3\r\n";
    Put(name, file);
    const TSectionFilter keep = [](std::string_view s) { return SameText(s, "keep"); };
    TMemIniFile ini(name, keep);
    EXPECT_EQ(ini.ToBytes(), kept);
    // stray, junk line, no equals sign, [Drop], b, its note, "[Keep2" (no
    // header, no key), "[x=1" (no key a writer makes), [Other], d.
    EXPECT_EQ(ini.LinesLeftOut(), 10u);
    EXPECT_EQ(ini.ReadString("Keep", "a", ""), "1");
    EXPECT_FALSE(ini.ValueExists("Drop", "b"));
    ini.WriteString("Keep", "e", "5");
    // Saving writes only what was kept, so the sections left out on loading disappear from the
    // file too.
    ini.UpdateFile();
    EXPECT_EQ(Get(name).find("[Drop]"), std::string::npos);

    // Pieces of 1 byte split the byte-order mark and each CR LF pair; 3 and 7 cut at shifting
    // places, and the last size feeds the file in one go.
    for (size_t piece : {size_t{1}, size_t{3}, size_t{7}, file.size()}) {
        TIniSectionFilter filter(keep);
        for (size_t at = 0; at < file.size(); at += piece)
            filter.Feed(std::string_view(file).substr(at, piece));
        // "d=4" has no line end, so only this call tells the filter that the line is complete.
        filter.Finish();
        EXPECT_EQ(filter.Kept(), kept) << piece;
        EXPECT_EQ(filter.Left(), 10u) << piece;
    }

    // A missing file is empty; one that cannot be read raises as TMemIniFile.
    EXPECT_EQ(TMemIniFile(Path("none.ini"), keep).ToBytes(), "");
    EXPECT_THROW(TMemIniFile(dir, keep), EIniFileException);
}

// Lines of any length in a dropped section cost no memory; a kept section's
// lines are kept whole.
TEST_F(IniFiles, AFilterReadsLongLinesOfDroppedSectionsWithoutKeepingThem) {
    const std::string name = Path("long.ini");
    // 3 << 20 is 3,145,728 characters, used once in a dropped and once in a kept section.
    const std::string longValue(3 << 20, 'v');
    Put(name, "[Drop]\nx=" + longValue + "\n[" + std::string(5000, 'k') +
                  "]\ny=1\n[Keep]\nz=" + longValue + "\n");
    TMemIniFile ini(name, [](std::string_view s) { return s == "Keep"; });
    EXPECT_EQ(ini.ReadString("Keep", "z", ""), longValue);
    // The four are [Drop], its x line, the header of 5000 letters and y=1. A long line counts
    // once, however many pieces it was read in.
    EXPECT_EQ(ini.LinesLeftOut(), 4u);
}
