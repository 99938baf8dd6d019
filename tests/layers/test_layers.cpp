// The libraries form a one-way stack (cmake/layers.txt): every include of
// src/ and sim/ keeps to its row, the table itself is sound, and the folder
// READMEs state their rows and list their units. The checks first prove
// themselves on cases they build, then run over the tree.
#include "support_layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace kardeno::test;
namespace fs = std::filesystem;

namespace {

// The macro is supplied by the build as a string. Reading and walking the tree join paths onto
// kRoot, while the checks get paths relative to it, because the table writes its folders that way.
const fs::path kRoot = KARDENO_SOURCE_DIR;

// The binary mode keeps the bytes as they are on disk, line ends included. A file that cannot be
// opened gives an empty string and no error, so a caller that needs the file to exist must test
// for that itself.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads the table afresh for the calling test. A line that cannot be parsed fails that test but
// does not stop it: an ASSERT cannot be used in a function that returns a value.
TLayerTable TreeTable() {
    std::vector<std::string> errors;
    TLayerTable table = ParseLayerTable(ReadText(kRoot / "cmake/layers.txt"), errors);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    return table;
}

// Every .h and .cpp under src/ and sim/, relative to the root, sorted.
std::vector<std::string> TreeSources() {
    std::vector<std::string> files;
    // The iterator throws when one of the two folders is missing, which fails the test instead of
    // quietly checking half the tree.
    for (const char* top : {"src", "sim"})
        for (const auto& entry : fs::recursive_directory_iterator(kRoot / top)) {
            // The comparison is exact and case-sensitive, so "x.H" or "x.hpp" is not a source
            // here. The generic form of the path has forward slashes on each platform, as the
            // table and the expected messages do.
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                files.push_back(fs::relative(entry.path(), kRoot).generic_string());
        }
    // The order of a directory walk is unspecified. Sorting keeps the list of faults the same from
    // run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// Joins the faults one per line. A comparison with "" then prints the whole list when it fails,
// and an empty list gives exactly "".
std::string Lines(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults)
        s += f + "\n";
    return s;
}

// A file of the row and an include path of the row, made from the row
// alone: the check must decide from the table, not from files present.
std::string ProbeFile(const TLayerRow& row) {
    // A row with units is probed through its first unit, since its folder may be shared with other
    // rows or have no folder row: for "units src/q a" the probe is src/q/a.cpp, while
    // src/q/probe.cpp would belong to nobody. A row without units must have at least one folder,
    // or front() has nothing to return.
    return row.Units.empty() ? row.Folders.front() + "/probe.cpp" : row.Units.front() + ".cpp";
}
// The header that goes with ProbeFile, chosen by the same rule, but written as an #include names
// it.
std::string ProbeInclude(const TLayerRow& row) {
    std::string file =
        row.Units.empty() ? row.Folders.front() + "/probe.h" : row.Units.front() + ".h";
    // Includes are written relative to src/, so "src/p/probe.h" becomes "p/probe.h". A path that
    // does not start with "src/" keeps its first folder, as in "sim/parallel.h". The search is
    // pinned to position 0, so a "src/" further along does not count.
    return file.rfind("src/", 0) == 0 ? file.substr(4) : file;
}

// ------------------------------------------------------------ the check on its own cases

// The layering the program relies on, pair by pair: whether the first may
// include the second's headers.
struct PairCase {
    // The including row comes first and the included one second; the reverse direction is a
    // separate question and needs its own entry.
    const char* from;
    const char* to;
    bool allowed;
};
const PairCase kPairs[] = {
    {"kplatform", "kcore", false},
    {"kplatform", "ksim", false},
    {"ksim", "kdriver", false},
    {"ksim", "kplatform", true},
    {"kcore", "kcomponents", false}, // the shared vocabulary needs no control
    {"kcore", "kdialogs", false},
    {"kcore", "kplatform", true},
    {"kcomponents", "kcore", true},
    {"kcomponents", "kdialogs", false},
    {"kcomponents", "kdriver", false},
    {"kcomponents", "klauncher", false},
    {"kdialogs", "kcomponents", true}, // the number input uses the spin edit
    {"kdialogs", "kdriver", false},
    {"kdriver", "kcore", true},
    {"kdriver", "kcomponents", false},
    {"kdriver", "kdialogs", false},
    {"kdriver", "kdriverdlg", false},
    {"kdriver", "ksim", false}, // the launcher chooses the simulator and hands it down
    {"kdriverdlg", "ksim", false},
    {"kdriverdlg", "kcomponents", true}, // the calibration grid
    {"kdriverdlg", "kdriver", true},
    {"kdriverdlg", "kinstruments", false},
    {"kinstruments", "kdriver", true},
    {"kinstruments", "kdriverdlg", true},
    {"kinstruments", "kdialogs", true},
    {"kinstruments", "klauncher", false}, // windows reach the launcher as services only
    {"klauncher", "kinstruments", true},
    {"kardeno", "klauncher", true},
};

TEST(LayerCheck, ForbiddenIncludesAreNamedAndAllowedOnesPass) {
    const TLayerTable table = TreeTable();
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        const TLayerRow* from = table.Find(c.from);
        const TLayerRow* to = table.Find(c.to);
        // Both rows are dereferenced below. A name missing from the table ends the test here, with
        // the pair shown by the trace.
        ASSERT_TRUE(from && to);
        // Allows is asked by row name, whereas CheckIncludes has to find both rows from paths. The
        // two answers must agree for the pair.
        EXPECT_EQ(table.Allows(c.from, c.to), c.allowed);
        const std::string file = ProbeFile(*from);
        const std::string include = ProbeInclude(*to);
        const std::string text = "// probe\n#include \"" + include + "\"\n";
        std::vector<std::string> faults = CheckIncludes(table, file, text);
        if (c.allowed) {
            EXPECT_TRUE(faults.empty()) << Lines(faults);
        } else {
            // The size must be settled before faults[0] is read, and a second fault for the same
            // include would be wrong too.
            ASSERT_EQ(faults.size(), 1u);
            EXPECT_EQ(faults[0],
                      file + ":2: " + c.from + " may not include " + include + " (" + c.to + ")");
        }
    }
}

// Where kPairs fixes chosen pairs by hand, this runs over the full square of rows and holds
// CheckIncludes to whatever the table says.
TEST(LayerCheck, EveryPairOfRowsFollowsTheTable) {
    const TLayerTable table = TreeTable();
    for (const TLayerRow& from : table.Rows)
        for (const TLayerRow& to : table.Rows) {
            const std::string text = "#include \"" + ProbeInclude(to) + "\"\n";
            const bool passes = CheckIncludes(table, ProbeFile(from), text).empty();
            // A row may include its own headers without listing itself, hence the comparison of
            // names. The two probes of one row share a folder, so floors inside the row play no
            // part in the result.
            EXPECT_EQ(passes, from.Name == to.Name || table.Allows(from.Name, to.Name))
                << from.Name << " -> " << to.Name;
            // Only rows above may be used: the stack has no cycle.
            if (table.Allows(from.Name, to.Name) && from.Name != to.Name) {
                // A pair allowed both ways is the shortest cycle. A longer one, a to b to c to a,
                // comes down to it in a sound table: CheckLayerTable wants the uses of a used row
                // repeated, so a would have to list c while c lists a.
                EXPECT_FALSE(table.Allows(to.Name, from.Name)) << from.Name << " <-> " << to.Name;
            }
        }
}

TEST(LayerCheck, IncludeForms) {
    // A table of its own: the forms must be judged the same in any tree.
    std::vector<std::string> errors;
    // The rows differ on purpose. kp owns a whole folder and a generated header, kq owns the
    // single unit src/q/a and not its folder, and kr owns a nested folder, so that src/box itself
    // is a parent of ours but no row's folder.
    const TLayerTable table = ParseLayerTable("library kp\n  folder src/p\n"
                                              "  generated lang/slots.h\n"
                                              "library kq\n  uses kp\n  units src/q a\n"
                                              "library kr\n  uses kp\n  folder src/box/r\n",
                                              errors);
    ASSERT_TRUE(errors.empty());
    const std::string text = "#include <vector>\n"
                             "  #  include \"q/a.h\"\n"
                             "#include \"gtest/gtest.h\"\n"  // not one of our folders
                             "#include \"graph.h\"\n"        // no folder
                             "#include \"q/nosuchunit.h\"\n" // src/q has no folder row
                             "#include \"box/nosuch/x.h\"\n" // beside a folder of ours
                             "#include \"p/x.h\"\n"
                             "#include \"lang/slots.h\"\n"; // generated for kp
    // The whole list is compared, so the faults must come in line order and the four harmless
    // lines must add nothing.
    EXPECT_EQ(CheckIncludes(table, "src/box/r/f.cpp", text),
              (std::vector<std::string>{
                  "src/box/r/f.cpp:2: kr may not include q/a.h (kq)",
                  "src/box/r/f.cpp:4: kr includes \"graph.h\" without its folder",
                  "src/box/r/f.cpp:5: q/nosuchunit.h belongs to no row of the table",
                  "src/box/r/f.cpp:6: box/nosuch/x.h belongs to no row of the table"}));
    // The file itself is judged before its includes: even an empty text gives a fault, and that
    // fault carries no line number.
    EXPECT_EQ(CheckIncludes(table, "src/nowhere/x.cpp", ""),
              (std::vector<std::string>{"src/nowhere/x.cpp: belongs to no row of the table"}));
}

// Floors inside a row: a folder includes its own headers and the floors
// below it, never a folder beside it or above it; the row's uses are judged
// as before.
TEST(LayerCheck, FloorsInsideARow) {
    std::vector<std::string> errors;
    // Each floor line adds one floor on top of those before it, and folders on the same line share
    // it. Here low is floor 0, a and b are floor 1 and top is floor 2.
    const TLayerTable table =
        ParseLayerTable("library kp\n  folder src/p\n"
                        "library kr\n  uses kp\n  folder src/r/low src/r/a src/r/b src/r/top\n"
                        "  floor src/r/low\n  floor src/r/a src/r/b\n  floor src/r/top\n",
                        errors);
    ASSERT_TRUE(errors.empty());
    // The table must be sound first, so that a fault found below can come only from the include
    // under test.
    EXPECT_EQ(Lines(CheckLayerTable(table)), "");
    struct Case {
        const char* file;
        const char* include;
        const char* fault; // "" when allowed
    };
    // The expected text tells an equal floor ("beside it") from a higher one ("above it"). From a
    // on floor 1, b is beside and low on floor 0 is allowed; from low, a is above. The include of
    // p/g.h crosses into another row, where uses decide and not floors.
    const Case cases[] = {
        {"src/r/a/f.cpp", "r/a/g.h", ""},
        {"src/r/a/f.cpp", "r/low/g.h", ""},
        {"src/r/top/f.cpp", "r/a/g.h", ""},
        {"src/r/top/f.cpp", "r/low/g.h", ""},
        {"src/r/low/f.cpp", "p/g.h", ""},
        {"src/r/a/f.cpp", "r/b/g.h",
         "src/r/a/f.cpp:1: src/r/a may not include r/b/g.h (src/r/b beside it)"},
        {"src/r/low/f.cpp", "r/a/g.h",
         "src/r/low/f.cpp:1: src/r/low may not include r/a/g.h (src/r/a above it)"},
        {"src/r/b/f.h", "r/top/g.h",
         "src/r/b/f.h:1: src/r/b may not include r/top/g.h (src/r/top above it)"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("#include \"") + c.include + "\"\n";
        const std::vector<std::string> faults = CheckIncludes(table, c.file, text);
        // A zero first character means the empty string, which marks an allowed include.
        if (*c.fault == 0) {
            EXPECT_TRUE(faults.empty()) << c.file << " -> " << c.include << ": " << Lines(faults);
        } else {
            EXPECT_EQ(faults, std::vector<std::string>{c.fault}) << c.file << " -> " << c.include;
        }
    }
}

TEST(LayerCheck, FaultyTablesAreReported) {
    struct Case {
        const char* table;
        const char* fault;
    };
    // Each table is built to hold exactly one fault. In the second, b exists but stands below its
    // user, which counts the same as a missing row. In the third, c reaches a through b and must
    // therefore list a itself.
    const Case cases[] = {
        {"library a\nlibrary b\n  uses a\nlibrary a\n", "a is named twice"},
        {"library a\n  uses b\nlibrary b\n", "a uses b, which is no row above it"},
        {"library a\nlibrary b\n  uses a\nlibrary c\n  uses b\n",
         "c uses b, which uses a, missing from the row of c"},
        {"library a\n  units src/x u\nlibrary b\n  units src/x u\n", "src/x/u is named by a and b"},
        {"executable a\nlibrary b\n  uses a\n", "b uses the program a"},
        {"library a\n  folder src/a/x src/a/y\n  floor src/a/x\n", "a: src/a/y stands on no floor"},
        {"library a\n  folder src/a/x\n  floor src/a/x\n  floor src/a/x\n",
         "a: src/a/x stands on two floors"},
        {"library a\n  folder src/a/x\n  floor src/a/x src/a/z\n",
         "a: the floor folder src/a/z is no folder of the row"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        TLayerTable table = ParseLayerTable(c.table, errors);
        // Parse errors and table faults are kept apart: these tables read without error, and what
        // is wrong with them is found only by CheckLayerTable.
        EXPECT_TRUE(errors.empty());
        // Comparing the whole list also catches a check that reports the same fault twice or draws
        // a second fault from the first.
        EXPECT_EQ(CheckLayerTable(table), (std::vector<std::string>{c.fault})) << c.table;
    }
    std::vector<std::string> errors;
    ParseLayerTable("uses a\nlibrary a\n  links b\n", errors);
    EXPECT_EQ(errors, (std::vector<std::string>{"table line 1: 'uses' before the first library",
                                                "table line 3: cannot read '  links b'"}));
}

TEST(LayerCheck, ReadmeFaults) {
    std::vector<std::string> errors;
    // kq and kr share the folder src/q by naming units in it, so its README has to state two rows.
    // kp has no unit there and must not appear as a row.
    const TLayerTable table = ParseLayerTable("library kp\n  folder src/p\n"
                                              "library kq\n  uses kp\n  units src/q a\n"
                                              "library kr\n  uses kp kq\n  units src/q b\n",
                                              errors);
    // Also covers the looser forms that are accepted: an item running on to an indented line, and
    // a unit led by its file name, `b.cpp` standing for b.
    const std::string good = "# src/q\n\n`kq` depends on: `kp`.\n`kr` depends on: `kp`, `kq`.\n\n"
                             "- `a` — one\n  more text\n- `b.cpp` — two\n";
    EXPECT_TRUE(CheckReadme(table, "src/q", {"a", "b"}, good).empty())
        << Lines(CheckReadme(table, "src/q", {"a", "b"}, good));
    struct Case {
        std::string readme;
        std::vector<std::string> faults;
    };
    // The second case puts both units into one item, which is allowed, so its one fault is the
    // extra kr. The last case shows the order of the faults: first the units, in the order given,
    // with too many items or none, then the items led by something that is no unit.
    const Case cases[] = {
        {"`kq` depends on: `kp`.\n- `a` — one\n- `b` — two\n",
         {"src/q/README.md: no line \"`kr` depends on: ...\""}},
        {"`kq` depends on: `kp`, `kr`.\n`kr` depends on: `kp`, `kq`.\n- `a`, `b` — both\n",
         {"src/q/README.md: kq depends on kp, the README says kp kr"}},
        {"`kp` depends on: nothing of ours.\n`kq` depends on: `kp`.\n`kr` depends on: `kp`, "
         "`kq`.\n- `a` — one\n- `b` — two\n",
         {"src/q/README.md: states a row for kp, which has no unit here"}},
        {"`kq` depends on: `kp`.\n`kr` depends on: `kp`, `kq`.\n- `a` — one\n- `a` — again\n"
         "- `c` — three\n",
         {"src/q/README.md: the unit a leads 2 list items",
          "src/q/README.md: the unit b has no list item",
          "src/q/README.md: a list item is led by `c`, no unit here"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckReadme(table, "src/q", {"a", "b"}, c.readme), c.faults) << c.readme;
    // A row without uses has to say so in words, and a folder owned through a folder line gives
    // its row to any unit in it, here x.
    const std::string platform = "`kp` depends on: nothing of ours.\n- `x` — one\n";
    EXPECT_TRUE(CheckReadme(table, "src/p", {"x"}, platform).empty());
    // An empty list is not taken for "nothing of ours", although the fault then reads "nothing" on
    // both sides.
    EXPECT_EQ(CheckReadme(table, "src/p", {"x"}, "`kp` depends on: .\n- `x` — one\n"),
              (std::vector<std::string>{
                  "src/p/README.md: kp depends on nothing, the README says nothing"}));
}

// ------------------------------------------------------------ the tree

TEST(Layers, TableIsSound) {
    const TLayerTable table = TreeTable();
    EXPECT_EQ(Lines(CheckLayerTable(table)), "");
    // The tests above look these rows up by name. A renamed or dropped row shows here under its
    // own name.
    for (const char* name : {"kplatform", "ksim", "kcore", "kcomponents", "kdialogs", "kdriver",
                             "kdriverdlg", "kinstruments", "klauncher", "kardeno"})
        EXPECT_NE(table.Find(name), nullptr) << name;
}

TEST(Layers, EveryIncludeKeepsToItsRow) {
    const TLayerTable table = TreeTable();
    std::vector<std::string> faults;
    for (const std::string& file : TreeSources()) {
        // Faults are gathered over all files before the one comparison, so a single run shows the
        // complete list.
        std::vector<std::string> more = CheckIncludes(table, file, ReadText(kRoot / file));
        faults.insert(faults.end(), more.begin(), more.end());
    }
    EXPECT_EQ(Lines(faults), "");
}

// The instrument folders stand on their floors in the tree's own table: a
// planted include into a real file of the tree is caught, one the floors
// allow passes.
TEST(Layers, InstrumentFoldersKeepToTheirFloors) {
    const TLayerTable table = TreeTable();
    const TLayerRow* row = table.Find("kinstruments");
    ASSERT_NE(row, nullptr);
    // The floor of scope is the measure for the rest. FloorOf gives -1 for a folder on no floor,
    // and the two "less than" checks below would then fail, because nothing is lower than -1.
    const int windows = row->FloorOf("src/instruments/scope");
    for (const char* window : {"voltmeter", "spectrum", "recorder", "generator"})
        EXPECT_EQ(row->FloorOf(std::string("src/instruments/") + window), windows) << window;
    EXPECT_LT(row->FloorOf("src/instruments/shared"), windows);
    EXPECT_LT(row->FloorOf("src/instruments/files"), windows);
    EXPECT_GT(row->FloorOf("src/instruments/menus"), windows);
    EXPECT_GT(row->FloorOf("src/instruments/commands"), windows);

    struct Case {
        const char* file;
        const char* include;
        const char* why; // "" when allowed
    };
    // The including files must exist in the tree, so renaming one means changing it here too.
    const Case cases[] = {
        {"src/instruments/spectrum/spectrum.cpp", "instruments/scope/scope.h",
         "src/instruments/scope beside it"},
        {"src/instruments/generator/sweepset.cpp", "instruments/spectrum/spectrum.h",
         "src/instruments/spectrum beside it"},
        {"src/instruments/files/fileio.cpp", "instruments/scope/scope.h",
         "src/instruments/scope above it"},
        {"src/instruments/files/hardcopy.h", "instruments/recorder/trans.h",
         "src/instruments/recorder above it"},
        {"src/instruments/shared/valueswin.cpp", "instruments/voltmeter/voltmeter.h",
         "src/instruments/voltmeter above it"},
        {"src/instruments/shared/fft.h", "instruments/files/fileio.h",
         "src/instruments/files above it"},
        {"src/instruments/scope/scope.cpp", "instruments/menus/scopemenus.h",
         "src/instruments/menus above it"},
        {"src/instruments/menus/hndlmenu.cpp", "instruments/commands/peers.cpp",
         "src/instruments/commands above it"},
        {"src/instruments/recorder/trans.cpp", "instruments/shared/scoop2.h", ""},
        {"src/instruments/spectrum/distdlg.cpp", "instruments/files/printwait.h", ""},
        {"src/instruments/menus/hndlmenu.cpp", "instruments/spectrum/spectrum.h", ""},
        {"src/instruments/commands/peers.cpp", "instruments/menus/hndlmenu.h", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> " + c.include);
        const std::string text = ReadText(kRoot / c.file);
        // ReadText returns an empty string for a missing file, so this is where a renamed file is
        // noticed.
        ASSERT_FALSE(text.empty());
        // The file must have no fault of its own, or that fault would be mixed with the planted
        // one in the comparison below.
        ASSERT_EQ(Lines(CheckIncludes(table, c.file, text)), "");
        const int line = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        const std::string planted = text + "#include \"" + c.include + "\"\n";
        const std::vector<std::string> faults = CheckIncludes(table, c.file, planted);
        if (*c.why == 0) {
            EXPECT_TRUE(faults.empty()) << Lines(faults);
        } else {
            // The message names the including side by its folder and not by its row:
            // "src/instruments/files/fileio.cpp" gives "src/instruments/files".
            const std::string dir = std::filesystem::path(c.file).parent_path().generic_string();
            EXPECT_EQ(faults, std::vector<std::string>{
                                  std::string(c.file) + ":" + std::to_string(line) + ": " + dir +
                                  " may not include " + c.include + " (" + c.why + ")"});
        }
    }
}

TEST(Layers, ReadmesStateTheirRowsAndListEveryUnit) {
    const TLayerTable table = TreeTable();
    // The set folds a header and its source into one unit, since both have the same stem, and
    // hands the units on in sorted order.
    std::map<std::string, std::set<std::string>> units; // folder -> units
    for (const std::string& file : TreeSources()) {
        fs::path path(file);
        units[path.parent_path().generic_string()].insert(path.stem().string());
    }
    std::vector<std::string> faults;
    // A folder appears here only when a source lies directly in it. One that holds nothing but
    // subfolders needs no README.
    for (const auto& [folder, names] : units) {
        const fs::path readme = kRoot / folder / "README.md";
        if (!fs::exists(readme)) {
            // A missing README is a single fault. Going on to CheckReadme with an empty text would
            // add one more for each row and unit of the folder.
            faults.push_back(folder + ": has no README.md");
            continue;
        }
        std::vector<std::string> more = CheckReadme(
            table, folder, std::vector<std::string>(names.begin(), names.end()), ReadText(readme));
        faults.insert(faults.end(), more.begin(), more.end());
    }
    EXPECT_EQ(Lines(faults), "");
}

} // namespace
