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

const fs::path kRoot = KARDENO_SOURCE_DIR;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TLayerTable TreeTable() {
    std::vector<std::string> errors;
    TLayerTable table = ParseLayerTable(ReadText(kRoot / "cmake/layers.txt"), errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return table;
}

// Every .h and .cpp under src/ and sim/, relative to the root, sorted.
std::vector<std::string> TreeSources() {
    std::vector<std::string> files;
    for (const char* top : {"src", "sim"})
        for (const auto& entry : fs::recursive_directory_iterator(kRoot / top)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                files.push_back(fs::relative(entry.path(), kRoot).generic_string());
        }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Lines(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults)
        s += f + "\n";
    return s;
}

// A file of the row and an include path of the row, made from the row
// alone: the check must decide from the table, not from files present.
std::string ProbeFile(const TLayerRow& row) {
    return row.Units.empty() ? row.Folders.front() + "/probe.cpp" : row.Units.front() + ".cpp";
}
std::string ProbeInclude(const TLayerRow& row) {
    std::string file =
        row.Units.empty() ? row.Folders.front() + "/probe.h" : row.Units.front() + ".h";
    return file.rfind("src/", 0) == 0 ? file.substr(4) : file;
}

// ------------------------------------------------------------ the check on its own cases

// The layering the program relies on, pair by pair: whether the first may
// include the second's headers.
struct PairCase {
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
        ASSERT_TRUE(from && to);
        EXPECT_EQ(table.Allows(c.from, c.to), c.allowed);
        const std::string file = ProbeFile(*from);
        const std::string include = ProbeInclude(*to);
        const std::string text = "// probe\n#include \"" + include + "\"\n";
        std::vector<std::string> faults = CheckIncludes(table, file, text);
        if (c.allowed) {
            EXPECT_TRUE(faults.empty()) << Lines(faults);
        } else {
            ASSERT_EQ(faults.size(), 1u);
            EXPECT_EQ(faults[0],
                      file + ":2: " + c.from + " may not include " + include + " (" + c.to + ")");
        }
    }
}

TEST(LayerCheck, EveryPairOfRowsFollowsTheTable) {
    const TLayerTable table = TreeTable();
    for (const TLayerRow& from : table.Rows)
        for (const TLayerRow& to : table.Rows) {
            const std::string text = "#include \"" + ProbeInclude(to) + "\"\n";
            const bool passes = CheckIncludes(table, ProbeFile(from), text).empty();
            EXPECT_EQ(passes, from.Name == to.Name || table.Allows(from.Name, to.Name))
                << from.Name << " -> " << to.Name;
            // Only rows above may be used: the stack has no cycle.
            if (table.Allows(from.Name, to.Name) && from.Name != to.Name) {
                EXPECT_FALSE(table.Allows(to.Name, from.Name)) << from.Name << " <-> " << to.Name;
            }
        }
}

TEST(LayerCheck, IncludeForms) {
    // A table of its own: the forms must be judged the same in any tree.
    std::vector<std::string> errors;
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
    EXPECT_EQ(CheckIncludes(table, "src/box/r/f.cpp", text),
              (std::vector<std::string>{
                  "src/box/r/f.cpp:2: kr may not include q/a.h (kq)",
                  "src/box/r/f.cpp:4: kr includes \"graph.h\" without its folder",
                  "src/box/r/f.cpp:5: q/nosuchunit.h belongs to no row of the table",
                  "src/box/r/f.cpp:6: box/nosuch/x.h belongs to no row of the table"}));
    EXPECT_EQ(CheckIncludes(table, "src/nowhere/x.cpp", ""),
              (std::vector<std::string>{"src/nowhere/x.cpp: belongs to no row of the table"}));
}

TEST(LayerCheck, FaultyTablesAreReported) {
    struct Case {
        const char* table;
        const char* fault;
    };
    const Case cases[] = {
        {"library a\nlibrary b\n  uses a\nlibrary a\n", "a is named twice"},
        {"library a\n  uses b\nlibrary b\n", "a uses b, which is no row above it"},
        {"library a\nlibrary b\n  uses a\nlibrary c\n  uses b\n",
         "c uses b, which uses a, missing from the row of c"},
        {"library a\n  units src/x u\nlibrary b\n  units src/x u\n", "src/x/u is named by a and b"},
        {"executable a\nlibrary b\n  uses a\n", "b uses the program a"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        TLayerTable table = ParseLayerTable(c.table, errors);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(CheckLayerTable(table), (std::vector<std::string>{c.fault})) << c.table;
    }
    std::vector<std::string> errors;
    ParseLayerTable("uses a\nlibrary a\n  links b\n", errors);
    EXPECT_EQ(errors, (std::vector<std::string>{"table line 1: 'uses' before the first library",
                                                "table line 3: cannot read '  links b'"}));
}

TEST(LayerCheck, ReadmeFaults) {
    std::vector<std::string> errors;
    const TLayerTable table = ParseLayerTable("library kp\n  folder src/p\n"
                                              "library kq\n  uses kp\n  units src/q a\n"
                                              "library kr\n  uses kp kq\n  units src/q b\n",
                                              errors);
    const std::string good = "# src/q\n\n`kq` depends on: `kp`.\n`kr` depends on: `kp`, `kq`.\n\n"
                             "- `a` — one\n  more text\n- `b.cpp` — two\n";
    EXPECT_TRUE(CheckReadme(table, "src/q", {"a", "b"}, good).empty())
        << Lines(CheckReadme(table, "src/q", {"a", "b"}, good));
    struct Case {
        std::string readme;
        std::vector<std::string> faults;
    };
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
    const std::string platform = "`kp` depends on: nothing of ours.\n- `x` — one\n";
    EXPECT_TRUE(CheckReadme(table, "src/p", {"x"}, platform).empty());
    EXPECT_EQ(CheckReadme(table, "src/p", {"x"}, "`kp` depends on: .\n- `x` — one\n"),
              (std::vector<std::string>{
                  "src/p/README.md: kp depends on nothing, the README says nothing"}));
}

// ------------------------------------------------------------ the tree

TEST(Layers, TableIsSound) {
    const TLayerTable table = TreeTable();
    EXPECT_EQ(Lines(CheckLayerTable(table)), "");
    for (const char* name : {"kplatform", "ksim", "kcore", "kcomponents", "kdialogs", "kdriver",
                             "kdriverdlg", "kinstruments", "klauncher", "kardeno"})
        EXPECT_NE(table.Find(name), nullptr) << name;
}

TEST(Layers, EveryIncludeKeepsToItsRow) {
    const TLayerTable table = TreeTable();
    std::vector<std::string> faults;
    for (const std::string& file : TreeSources()) {
        std::vector<std::string> more = CheckIncludes(table, file, ReadText(kRoot / file));
        faults.insert(faults.end(), more.begin(), more.end());
    }
    EXPECT_EQ(Lines(faults), "");
}

TEST(Layers, ReadmesStateTheirRowsAndListEveryUnit) {
    const TLayerTable table = TreeTable();
    std::map<std::string, std::set<std::string>> units; // folder -> units
    for (const std::string& file : TreeSources()) {
        fs::path path(file);
        units[path.parent_path().generic_string()].insert(path.stem().string());
    }
    std::vector<std::string> faults;
    for (const auto& [folder, names] : units) {
        const fs::path readme = kRoot / folder / "README.md";
        if (!fs::exists(readme)) {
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
