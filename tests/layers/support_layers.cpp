/*
 * Reads a text table of layers into rows, then judges that table, the quoted includes of source
 * files and the dependency lines of folder READMEs against it. ParseLayerTable comes first, and
 * CheckLayerTable tells whether the rows fit together. CheckIncludes and CheckReadme then look
 * files up through Owner and IncludeOwner and compare what they find with the row's uses and
 * floors. Problems are gathered as readable strings, so an empty list means that none was found.
 * The row pointers handed out point into the table's Rows and hold only while the table lives and
 * its rows are not changed.
 */
#include "support_layers.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace kardeno::test {

namespace {

// Splits at runs of whitespace, so a blank line gives an empty list.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The lines are views into text, which must outlive them. Blank lines in the middle are kept,
// because callers count lines for their messages, but a final newline adds no extra line: "a\nb\n"
// gives two.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Text with CRLF endings would otherwise keep the \r in the last word or name of a line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool Contains(const std::vector<std::string>& v, std::string_view s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// "src/a/b.cpp" gives "src/a", and a path with no slash gives an empty view. The result points
// into path.
std::string_view DirOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// The names in backticks of text, in order.
std::vector<std::string> Backticked(std::string_view text) {
    std::vector<std::string> names;
    for (size_t open = text.find('`'); open != std::string_view::npos;) {
        size_t close = text.find('`', open + 1);
        // A last backtick without a partner names nothing.
        if (close == std::string_view::npos) break;
        names.emplace_back(text.substr(open + 1, close - open - 1));
        // The search goes on behind the closing backtick, so the text between two names is not
        // taken for a name.
        open = text.find('`', close + 1);
    }
    return names;
}

// The set is sorted, which keeps the messages the same whatever order the names were written in.
std::string Joined(const std::set<std::string>& names) {
    std::string s;
    for (const std::string& n : names)
        s += (s.empty() ? "" : " ") + n;
    return s.empty() ? "nothing" : s;
}

} // namespace

// Cuts the last extension, so that a header and its source count as one unit: "src/a/b.h" and
// "src/a/b.cpp" both give "src/a/b".
std::string UnitOf(std::string_view file) {
    size_t slash = file.rfind('/');
    size_t dot = file.rfind('.');
    // A dot before the last slash belongs to a folder name: "a.b/c" has no extension and stays
    // whole.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string(file);
    return std::string(file.substr(0, dot));
}

const TLayerRow* TLayerTable::Find(std::string_view name) const {
    for (const TLayerRow& row : Rows)
        if (row.Name == name) return &row;
    return nullptr;
}

// Units are tried in every row before any folder, so a row can claim single files out of a folder
// that another row holds. Folders match exactly: a file in a subfolder of a listed folder is not
// covered by it. Null means that no row claims the file.
const TLayerRow* TLayerTable::Owner(std::string_view file) const {
    const std::string unit = UnitOf(file);
    for (const TLayerRow& row : Rows)
        if (Contains(row.Units, unit)) return &row;
    const std::string_view dir = DirOf(file);
    for (const TLayerRow& row : Rows)
        if (Contains(row.Folders, dir)) return &row;
    return nullptr;
}

const TLayerRow* TLayerTable::IncludeOwner(std::string_view includePath) const {
    // Generated headers are compared as they are written in the include, before any folder is put
    // in front.
    for (const TLayerRow& row : Rows)
        if (Contains(row.Generated, includePath)) return &row;
    const std::string_view first = includePath.substr(0, includePath.find('/'));
    if (first == includePath) return nullptr; // no folder: not one of ours
    // Include paths start below src, except those under sim: "net/a.h" stands for "src/net/a.h",
    // while "sim/a.h" is already the full path.
    const std::string file =
        first == "sim" ? std::string(includePath) : "src/" + std::string(includePath);
    const std::string_view dir = DirOf(file);
    for (const TLayerRow& row : Rows) {
        if (Contains(row.Folders, dir)) return Owner(file);
        // A folder may be known only through units named in it. Another file of that folder still
        // gets null, because Owner then finds neither its unit nor its folder.
        for (const std::string& unit : row.Units)
            if (DirOf(unit) == dir) return Owner(file);
    }
    return nullptr;
}

// Floors count from 0 in the order of their lines in the table, and the first is the lowest. A
// folder on no floor gives -1, which callers must test before they compare.
int TLayerRow::FloorOf(std::string_view folder) const {
    for (size_t i = 0; i < Floors.size(); ++i)
        if (Contains(Floors[i], folder)) return static_cast<int>(i);
    return -1;
}

// A row may always include itself. Otherwise only its own uses count and they are not followed
// further, which is why CheckLayerTable wants the indirect ones listed too.
bool TLayerTable::Allows(std::string_view from, std::string_view to) const {
    if (from == to) return true;
    const TLayerRow* row = Find(from);
    return row && Contains(row->Uses, to);
}

// Each library or executable line opens a row, and the lines after it fill that row until the next
// one opens. A bad line is added to errors and reading goes on, so one run reports them all; the
// caller must look at errors before relying on the table.
TLayerTable ParseLayerTable(std::string_view text, std::vector<std::string>& errors) {
    TLayerTable table;
    int number = 0;
    for (std::string_view line : Lines(text)) {
        // Counted before blank and comment lines are skipped, so that the number in a message
        // matches the text.
        ++number;
        line = line.substr(0, line.find('#'));
        std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        const std::string key = words.front();
        words.erase(words.begin());
        const std::string where = "table line " + std::to_string(number) + ": ";
        if (key == "library" || key == "executable") {
            if (words.size() != 1) {
                errors.push_back(where + key + " takes one name");
                continue;
            }
            table.Rows.push_back({words[0], key == "executable", {}, {}, {}, {}, {}});
            continue;
        }
        if (table.Rows.empty()) {
            errors.push_back(where + "'" + key + "' before the first library");
            continue;
        }
        // This reference holds only for the current line, since adding a later row may move the
        // rows in memory.
        TLayerRow& row = table.Rows.back();
        if (key == "uses") {
            row.Uses.insert(row.Uses.end(), words.begin(), words.end());
        } else if (key == "folder") {
            row.Folders.insert(row.Folders.end(), words.begin(), words.end());
        } else if (key == "units" && words.size() >= 2) {
            // The first word is the folder of the others: "units src/net a b" adds "src/net/a" and
            // "src/net/b".
            for (size_t i = 1; i < words.size(); ++i)
                row.Units.push_back(words[0] + "/" + words[i]);
        } else if (key == "generated") {
            row.Generated.insert(row.Generated.end(), words.begin(), words.end());
        } else if (key == "floor" && !words.empty()) {
            // One line is one floor, and the folders on it stand beside each other.
            row.Floors.push_back(words);
        } else {
            // Besides unknown keys, this catches units without a name after the folder and a floor
            // without folders.
            errors.push_back(where + "cannot read '" + std::string(line) + "'");
        }
    }
    return table;
}

// Walks the rows from top to bottom with the names already passed in above. A row may use only
// those, which rules out cycles.
std::vector<std::string> CheckLayerTable(const TLayerTable& table) {
    std::vector<std::string> faults;
    std::set<std::string> above;
    std::map<std::string, std::string> unitOwner;
    for (const TLayerRow& row : table.Rows) {
        if (above.count(row.Name)) faults.push_back(row.Name + " is named twice");
        for (const std::string& used : row.Uses) {
            if (!above.count(used)) {
                faults.push_back(row.Name + " uses " + used + ", which is no row above it");
                continue;
            }
            // Never null here, because the name was found in above and so belongs to a row of the
            // table.
            const TLayerRow* usedRow = table.Find(used);
            if (usedRow->Executable) faults.push_back(row.Name + " uses the program " + used);
            // If C uses B and B uses A, then C must list A as well. Looking one step deep is
            // enough, since the row of B is held to the same rule.
            for (const std::string& deeper : usedRow->Uses)
                if (!Contains(row.Uses, deeper))
                    faults.push_back(row.Name + " uses " + used + ", which uses " + deeper +
                                     ", missing from the row of " + row.Name);
        }
        for (const std::string& unit : row.Units) {
            // emplace keeps the first owner, so the message can name both rows.
            auto [it, fresh] = unitOwner.emplace(unit, row.Name);
            if (!fresh) faults.push_back(unit + " is named by " + it->second + " and " + row.Name);
        }
        // Floors are optional, but once a row has one, each of its folders must stand on exactly
        // one floor.
        if (!row.Floors.empty()) {
            std::map<std::string, int> standing;
            for (const auto& floor : row.Floors)
                for (const std::string& folder : floor) {
                    // Equal to 2 rather than above 1, so that a third mention does not repeat the
                    // fault.
                    if (++standing[folder] == 2)
                        faults.push_back(row.Name + ": " + folder + " stands on two floors");
                    if (!Contains(row.Folders, folder))
                        faults.push_back(row.Name + ": the floor folder " + folder +
                                         " is no folder of the row");
                }
            for (const std::string& folder : row.Folders)
                if (!standing.count(folder))
                    faults.push_back(row.Name + ": " + folder + " stands on no floor");
        }
        // Added only after the row's own checks, so a row that uses itself is reported.
        above.insert(row.Name);
    }
    return faults;
}

// Works on plain lines without a preprocessor, so an include inside an inactive #if is returned
// too. Spaces around the # are accepted and includes in angle brackets are skipped. Line numbers
// start at 1.
std::vector<TQuotedInclude> QuotedIncludes(std::string_view source) {
    std::vector<TQuotedInclude> includes;
    int number = 0;
    for (std::string_view line : Lines(source)) {
        ++number;
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string_view::npos || line[i] != '#') continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string_view::npos || line.substr(i, 7) != "include") continue;
        i = line.find_first_not_of(" \t", i + 7);
        // The quote must be the next thing after the word, which also drops #include_next, where
        // an underscore follows.
        if (i == std::string_view::npos || line[i] != '"') continue;
        size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos) continue;
        includes.push_back({number, std::string(line.substr(i + 1, close - i - 1))});
    }
    return includes;
}

// Expects file as a path from the root, such as "src/net/a.cpp", because that is how the table
// names folders and units. Each include gets at most one fault: the first rule it breaks ends its
// check.
std::vector<std::string> CheckIncludes(const TLayerTable& table, const std::string& file,
                                       std::string_view text) {
    std::vector<std::string> faults;
    const TLayerRow* from = table.Owner(file);
    if (!from) {
        faults.push_back(file + ": belongs to no row of the table");
        return faults;
    }
    for (const TQuotedInclude& inc : QuotedIncludes(text)) {
        const std::string where = file + ":" + std::to_string(inc.Line) + ": ";
        if (inc.Path.find('/') == std::string::npos) {
            faults.push_back(where + from->Name + " includes \"" + inc.Path +
                             "\" without its folder");
            continue;
        }
        const TLayerRow* to = table.IncludeOwner(inc.Path);
        const std::string_view first = std::string_view(inc.Path).substr(0, inc.Path.find('/'));
        if (!to) {
            // Our folders are those the table names and the folders that
            // hold them; another path is not ours.
            const std::string dir = first == "sim" ? "sim" : "src/" + std::string(first);
            // The slash added to the prefix keeps "src/net" from matching "src/network".
            const auto within = [&dir](std::string_view folder) {
                return folder == dir || folder.rfind(dir + "/", 0) == 0;
            };
            bool ours = false;
            for (const TLayerRow& row : table.Rows) {
                for (const std::string& folder : row.Folders)
                    ours = ours || within(folder);
                for (const std::string& unit : row.Units)
                    ours = ours || within(DirOf(unit));
            }
            // An unclaimed path into our own folders is a fault; any other is taken as foreign and
            // passed over.
            if (ours) faults.push_back(where + inc.Path + " belongs to no row of the table");
            continue;
        }
        if (!table.Allows(from->Name, to->Name)) {
            faults.push_back(where + from->Name + " may not include " + inc.Path + " (" + to->Name +
                             ")");
            continue;
        }
        // Floors order the folders inside one row only. Comparing pointers is enough, as both
        // point into the same table.
        if (from != to || from->Floors.empty()) continue;
        // Inside the row: only the own folder and the floors below.
        const std::string fromDir(DirOf(file));
        const std::string toDir(DirOf(first == "sim" ? inc.Path : "src/" + std::string(inc.Path)));
        // Tested before the floors, so files of one folder may include each other even if it
        // stands on no floor.
        if (fromDir == toDir) continue;
        const int fromFloor = from->FloorOf(fromDir);
        const int toFloor = from->FloorOf(toDir);
        // The -1 has to be caught first: a target on no floor would otherwise look lower than any
        // floor and pass. With base on floor 0 and net on floor 1, net may include base, but base
        // including net is reported as above it.
        if (fromFloor < 0 || toFloor < 0)
            faults.push_back(where + fromDir + " may not include " + inc.Path + " (" + toDir +
                             ": a folder on no floor)");
        else if (toFloor >= fromFloor)
            faults.push_back(where + fromDir + " may not include " + inc.Path + " (" + toDir +
                             (toFloor == fromFloor ? " beside it)" : " above it)"));
    }
    return faults;
}

// Compares a folder's README with the table and with the units in that folder, which are given
// without folder or extension. Each row with a unit here needs a "depends on:" line, and each unit
// must lead the list exactly once.
std::vector<std::string> CheckReadme(const TLayerTable& table, const std::string& folder,
                                     const std::vector<std::string>& units,
                                     std::string_view readme) {
    std::vector<std::string> faults;
    const std::string name = folder + "/README.md";
    std::set<std::string> rowsHere;
    for (const std::string& unit : units)
        if (const TLayerRow* row = table.Owner(folder + "/" + unit)) rowsHere.insert(row->Name);

    std::map<std::string, int> leads;
    std::set<std::string> stated;
    for (std::string_view line : Lines(readme)) {
        const std::string_view marker = " depends on:";
        size_t at = line.find(marker);
        if (!line.empty() && line.front() == '`' && at != std::string_view::npos) {
            std::vector<std::string> subject = Backticked(line.substr(0, at));
            // A line with several names before the marker, or none, is not read as a statement
            // about a row.
            if (subject.size() != 1) continue;
            const std::string& lib = subject[0];
            // Noted before the comparison, so a line with a wrong list is not reported as missing
            // too.
            stated.insert(lib);
            const TLayerRow* row = table.Find(lib);
            if (!row || !rowsHere.count(lib)) {
                faults.push_back(name + ": states a row for " + lib + ", which has no unit here");
                continue;
            }
            std::string_view rest = line.substr(at + marker.size());
            std::vector<std::string> named = Backticked(rest);
            std::set<std::string> said(named.begin(), named.end());
            std::set<std::string> table_(row->Uses.begin(), row->Uses.end());
            // Sets are compared, so order and repeats in the README do not matter. A row that uses
            // nothing must say so with the words "nothing of ours"; an empty list alone is a
            // fault.
            if (said != table_ || (said.empty() && rest.find("nothing of ours") == rest.npos))
                faults.push_back(name + ": " + lib + " depends on " + Joined(table_) +
                                 ", the README says " + Joined(said));
            continue;
        }
        // Only items at the start of a line count, so nested ones are passed over.
        if (line.substr(0, 2) != "- ") continue;
        size_t dash = line.find(" \xE2\x80\x94 "); // " — "
        if (dash == std::string_view::npos) continue;
        // Only names before the dash lead an item; those in the description after it are free.
        // UnitOf lets `a.h` count for the unit a.
        for (const std::string& lead : Backticked(line.substr(2, dash - 2)))
            ++leads[UnitOf(lead)];
    }
    for (const std::string& lib : rowsHere)
        if (!stated.count(lib))
            faults.push_back(name + ": no line \"`" + lib + "` depends on: ...\"");
    for (const std::string& unit : units) {
        auto it = leads.find(unit);
        if (it == leads.end())
            faults.push_back(name + ": the unit " + unit + " has no list item");
        else if (it->second > 1)
            faults.push_back(name + ": the unit " + unit + " leads " + std::to_string(it->second) +
                             " list items");
    }
    // The other direction: an item whose unit is not in this folder, for example one left behind
    // after a rename.
    for (const auto& [lead, count] : leads)
        if (!Contains(units, lead))
            faults.push_back(name + ": a list item is led by `" + lead + "`, no unit here");
    return faults;
}

} // namespace kardeno::test
