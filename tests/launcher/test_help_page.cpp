// The help page against the windows it describes, on the program's own forms
// with the English language module: each window's section names, in its
// list of menus, exactly the menus of the window's menu bar as the window
// shows them on a two-channel instrument, and every item the list names
// under a menu is an item of that menu (at any depth).
#include "program_fixture.h"

#include "instruments/generator/generator.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltmeter.h"
#include "platform/menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// A caption as the user reads it: no mnemonic mark, no right-hand column,
// no trailing ellipsis.
std::string Readable(const std::string& caption) {
    std::string text;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '\b') break;
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') text += caption[++i];
            continue;
        }
        text += caption[i];
    }
    for (const std::string tail : {"\xE2\x80\xA6", "..."})
        if (text.size() >= tail.size() &&
            text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
            text.erase(text.size() - tail.size());
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The text of an HTML fragment without tags, its entities read.
std::string PlainText(std::string html) {
    std::string text;
    for (size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '<') {
            i = html.find('>', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (html[i] == '&') {
            const size_t end = html.find(';', i);
            const std::string entity = html.substr(i, end - i + 1);
            text += entity == "&amp;"      ? "&"
                    : entity == "&hellip;" ? "\xE2\x80\xA6"
                    : entity == "&lt;"     ? "<"
                    : entity == "&gt;"     ? ">"
                                           : entity;
            i = end;
            continue;
        }
        text += html[i] == '\n' ? ' ' : html[i];
    }
    return text;
}

// Every text between open and close in html.
std::vector<std::string> Between(const std::string& html, const std::string& open,
                                 const std::string& close) {
    std::vector<std::string> found;
    for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at)) {
        at += open.size();
        const size_t end = html.find(close, at);
        if (end == std::string::npos) break;
        found.push_back(html.substr(at, end - at));
        at = end;
    }
    return found;
}

// One menu the page describes: the names of its <dt>s and the items its
// <dd> names (<em>).
struct TPageMenu {
    std::vector<std::string> Names;
    std::vector<std::string> Items;
};

// The menus of the section whose heading has the id tag.
std::vector<TPageMenu> PageMenus(const std::string& page, const std::string& tag) {
    const size_t start = page.find("id=\"" + tag + "\"");
    if (start == std::string::npos) return {};
    const size_t end = page.find("<h2", start);
    const std::string section = page.substr(start, end - start);
    std::vector<TPageMenu> menus;
    for (const std::string& list : Between(section, "<dl class=\"menus\">", "</dl>")) {
        TPageMenu menu;
        size_t at = 0;
        while (true) {
            const size_t dt = list.find("<dt>", at), dd = list.find("<dd>", at);
            if (dt != std::string::npos && (dd == std::string::npos || dt < dd)) {
                const size_t close = list.find("</dt>", dt);
                menu.Names.push_back(PlainText(list.substr(dt + 4, close - dt - 4)));
                at = close;
                continue;
            }
            if (dd == std::string::npos) break;
            const size_t close = list.find("</dd>", dd);
            for (const std::string& item : Between(list.substr(dd, close - dd), "<em>", "</em>"))
                menu.Items.push_back(PlainText(item));
            menus.push_back(menu);
            menu = TPageMenu{};
            at = close;
        }
    }
    return menus;
}

// The readable captions of every visible item below item, at any depth.
void ItemCaptions(const TMenuItem* item, std::set<std::string>& captions) {
    for (int i = 0; i < item->Count(); ++i) {
        const TMenuItem* sub = item->Items(i);
        if (!sub->Visible() || sub->IsLine()) continue;
        captions.insert(Readable(sub->Caption()));
        ItemCaptions(sub, captions);
    }
}

void PrintMenu(const TMenuItem* item, int depth) {
    for (int i = 0; i < item->Count(); ++i) {
        const TMenuItem* sub = item->Items(i);
        if (!sub->Visible()) continue;
        std::cout << std::string(2 * depth, ' ') << sub->Caption() << "\n";
        PrintMenu(sub, depth + 1);
    }
}

class HelpPage : public ProgramFormsFixture {
protected:
    static void Open(TSpeedButton* button) {
        button->SetDown(true);
        button->OnClick(button);
        Application.ProcessMessages();
    }
    static std::string Page() {
        std::ifstream in(KARDENO_SOURCE_DIR "/res/help/kardeno.html");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The page's menus of the section tag held against the window's bar.
    static void Check(const std::string& page, const std::string& tag, const TMainMenu* bar) {
        SCOPED_TRACE(tag);
        if (std::getenv("KARDENO_PRINT_MENUS")) PrintMenu(bar->Items(), 0);
        const std::vector<TPageMenu> described = PageMenus(page, tag);
        std::vector<std::string> named;
        for (const TPageMenu& m : described)
            named.insert(named.end(), m.Names.begin(), m.Names.end());
        std::vector<std::string> shown;
        const TMenuItem* root = bar->Items();
        for (int i = 0; i < root->Count(); ++i)
            if (root->Items(i)->Visible()) shown.push_back(Readable(root->Items(i)->Caption()));
        EXPECT_EQ(named, shown) << "the page's menus, in the bar's order";
        for (const TPageMenu& m : described) {
            std::set<std::string> captions;
            for (int i = 0; i < root->Count(); ++i)
                if (std::find(m.Names.begin(), m.Names.end(),
                              Readable(root->Items(i)->Caption())) != m.Names.end())
                    ItemCaptions(root->Items(i), captions);
            for (const std::string& item : m.Items)
                EXPECT_TRUE(captions.count(item) != 0)
                    << "\"" << item << "\" is no item of " << m.Names.front();
        }
    }
};

TEST_F(HelpPage, EachWindowsMenusAreThoseTheWindowShows) {
    const std::string page = Page();
    ASSERT_FALSE(page.empty());
    ASSERT_EQ(MainWindow->Hardware->nChannels, 2);
    Open(MainWindow->ScopeButton);
    Open(MainWindow->SpectrumButton);
    Open(MainWindow->VoltButton);
    Open(MainWindow->GeneratorButton);
    Check(page, "OscilloscopeTag", Scope->MainMenu);
    Check(page, "SpectrumAnalyzerTag", Spectrum->MainMenu);
    Check(page, "VoltmeterTag", VoltMeter->MainMenu);
    EXPECT_TRUE(PageMenus(page, "GeneratorTag").empty()) << "the generator has no menus";
    EXPECT_NE(page.find("id=\"GeneratorTag\""), std::string::npos);
    Open(MainWindow->TransButton);
    Check(page, "TransientRecorderTag", Trans->MainMenu);
}

} // namespace
