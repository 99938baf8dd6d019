// The sample rows of a text data file as a plain CSV reader takes them: the
// lines that begin with a number, split at every comma (the comment lines,
// the marker and the instrument line are no rows).
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace kardeno::test {

inline std::vector<std::vector<std::string>> CsvSampleRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || !(std::isdigit(uint8_t(line[0])) || line[0] == '-')) continue;
        std::vector<std::string> fields(1);
        for (char c : line)
            if (c == ',')
                fields.emplace_back();
            else
                fields.back() += c;
        rows.push_back(std::move(fields));
    }
    return rows;
}

// Whether a field is a number as a spreadsheet reads one.
inline bool IsNumber(const std::string& field) {
    if (field.empty()) return false;
    char* end = nullptr;
    std::strtod(field.c_str(), &end);
    return end == field.c_str() + field.size();
}

} // namespace kardeno::test
