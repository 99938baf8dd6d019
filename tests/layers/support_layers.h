// The layering checks over cmake/layers.txt: the table's own soundness, the
// row every source file belongs to, every quoted include of our headers, and
// the folder READMEs' "depends on" lines and unit lists. Paths are relative
// to the repository root ("src/core/global.cpp", "sim/parallel.h").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kardeno::test {

struct TLayerRow {
    std::string Name;
    bool Executable = false;
    std::vector<std::string> Uses;
    std::vector<std::string> Folders;   // "src/instruments/scope": every unit no units line names
    std::vector<std::string> Units;     // "src/core/global"
    std::vector<std::string> Generated; // include paths, "lang/slots.h"
    // The row's folders by floor, lowest first (empty: no floors).
    std::vector<std::vector<std::string>> Floors;

    // The floor of folder (0 the lowest), -1 when it stands on none.
    int FloorOf(std::string_view folder) const;
};

struct TLayerTable {
    std::vector<TLayerRow> Rows;

    const TLayerRow* Find(std::string_view name) const;
    // The row a file belongs to (its unit named by a units line, else its
    // folder), or null.
    const TLayerRow* Owner(std::string_view file) const;
    // The row of the file an include path names, or null when the path
    // names none of our folders.
    const TLayerRow* IncludeOwner(std::string_view includePath) const;
    // from may include headers of to.
    bool Allows(std::string_view from, std::string_view to) const;
};

// Reads the table; a line it cannot read goes into errors.
TLayerTable ParseLayerTable(std::string_view text, std::vector<std::string>& errors);

// The table's faults: a name twice, a used name that is no row above, a
// used row's use missing from the user's row (the link would widen the
// include path), a unit named twice, and in a row with floors a folder on
// no floor or on two, or a floor folder that is no folder of the row.
std::vector<std::string> CheckLayerTable(const TLayerTable& table);

struct TQuotedInclude {
    int Line = 0; // 1-based
    std::string Path;
};
std::vector<TQuotedInclude> QuotedIncludes(std::string_view source);

// The includes of file (its text) that its row does not allow, one line
// each: "<file>:<line>: <library> may not include <path> (<library>)". A
// file that belongs to no row, or an include of our folders that names no
// row, is a fault too. Inside a row with floors, an include of another
// folder on the same floor or a higher one is a fault:
// "<file>:<line>: <folder> may not include <path> (<folder> beside it)" or
// "(... above it)".
std::vector<std::string> CheckIncludes(const TLayerTable& table, const std::string& file,
                                       std::string_view text);

// The README of folder against the table: for each row with units in the
// folder a line "`<row>` depends on: `<a>`, `<b>`." naming exactly the
// row's uses ("nothing of ours" when none), no such line for other rows,
// and each unit (units: the file names of the folder without extension)
// leading exactly one list item ("- `unit`, `other` — ..."), no list item
// led by anything else.
std::vector<std::string> CheckReadme(const TLayerTable& table, const std::string& folder,
                                     const std::vector<std::string>& units,
                                     std::string_view readme);

// Unit name of a file path: "src/core/settingsfile.cpp" -> "src/core/settingsfile".
std::string UnitOf(std::string_view file);

} // namespace kardeno::test
