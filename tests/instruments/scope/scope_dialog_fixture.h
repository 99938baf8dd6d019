// Shared by the tests of the oscilloscope's dialogs: the dialog fixture with
// the English table of lang/001/texts.txt in the dialogs' texts, so that the
// dialogs show the texts a user sees.
#pragma once

#include "dialogs/dialog_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace kardeno::test {

// The text of a table line with its escapes (\t, \n, \b, \\, \xNN) undone.
inline std::string UnescapeTableText(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c == 't') out += '\t';
        if (c == 'n') out += '\n';
        if (c == 'b') out += '\b';
        if (c == '\\') out += '\\';
        if (c == 'x' && i + 2 < s.size()) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        }
    }
    return out;
}

// Every line "record<TAB>offset<TAB>text" of the English table into texts.
inline void PutEnglishTexts(TLanguageTexts& texts) {
    std::ifstream in(KARDENO_SOURCE_DIR "/lang/001/texts.txt");
    ASSERT_TRUE(in) << "English table";
    for (std::string line; std::getline(in, line);) {
        size_t tab1 = line.find('\t');
        size_t tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
        const std::string record = line.substr(0, tab1);
        const int offset = std::stoi(line.substr(tab1 + 1, tab2 - tab1 - 1));
        const std::string text = UnescapeTableText(line.substr(tab2 + 1));
        if (text.size() <= 255) PutText(texts, record == "app", offset, text);
    }
}

class ScopeDialogFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        PutEnglishTexts(Texts);
    }
};

} // namespace kardeno::test
