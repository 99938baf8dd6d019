/*
 * Checks which addresses ShellOpen hands on and which topics HelpJump and HelpCommand open,
 * without starting a program. The base fixture installs an opener that appends each address to
 * opened_ and answers openerPresent_, so a test sees both the return value and what was passed on.
 * The derived fixture adds a real help file in a temporary directory. The table loops clear
 * opened_ before each call because the list lasts for the whole test.
 */
#include <gtest/gtest.h>

#include "platform/shell.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kardeno;

namespace {

// Records what would be opened instead of starting a program.
class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        SetShellOpener([this](const std::string& url) {
            opened_.push_back(url);
            return openerPresent_;
        });
    }
    // The opener captures this, so it has to go before the fixture is destroyed.
    void TearDown() override { SetShellOpener(nullptr); }

    std::vector<std::string> opened_;
    bool openerPresent_ = true;
};

TEST_F(Shell, OpensOnlyWebAndMailAddresses) {
    struct Case {
        std::string text;
        // 33 when the opener took the address, 2 when the address is refused; 31 is tested
        // separately.
        int result;
        std::string opened; // "" = nothing handed on
    };
    // Outer blanks are trimmed, scheme and host go to lower case while the path keeps its case,
    // and the bytes C3 A4 become %C3%A4. A blank or line break inside refuses the address, as does
    // a lone FF byte, which is not valid UTF-8.
    const Case cases[] = {
        {"http://www.example.com", 33, "http://www.example.com"},
        {"https://example.com/p?q=1#top", 33, "https://example.com/p?q=1#top"},
        {"mailto:info@example.com", 33, "mailto:info@example.com"},
        {"  https://example.com/  ", 33, "https://example.com/"},
        {"HTTPS://Example.COM/Path", 33, "https://example.com/Path"},
        {"https://example.com/\xC3\xA4", 33, "https://example.com/%C3%A4"},
        {"", 2, ""},
        {"   ", 2, ""},
        {"file:///etc/passwd", 2, ""},
        {"javascript:alert(1)", 2, ""},
        {"data:text/html,<b>x</b>", 2, ""},
        {"ftp://example.com/", 2, ""},
        {"www.example.com", 2, ""},
        {"docs/index.html", 2, ""},
        {"/usr/share/doc/index.html", 2, ""},
        {"//example.com/x", 2, ""},
        {"http:///no-host", 2, ""},
        {"mailto:", 2, ""},
        {"https://example.com/a b", 2, ""},
        {"https://example.com/\n--x", 2, ""},
        {"-https://example.com", 2, ""},
        {"https://example.com/\xFF", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        opened_.clear();
        EXPECT_EQ(ShellOpen(c.text), c.result);
        if (c.opened.empty()) {
            EXPECT_TRUE(opened_.empty());
        } else {
            ASSERT_EQ(opened_.size(), 1u);
            EXPECT_EQ(opened_[0], c.opened);
        }
    }
}

TEST_F(Shell, NoOpenerGives31) {
    openerPresent_ = false;
    EXPECT_EQ(ShellOpen("https://example.com"), 31);
    // The refusal wins over the absent opener: 2, not 31.
    EXPECT_EQ(ShellOpen("file:///x"), 2);
}

class Help : public Shell {
protected:
    void SetUp() override {
        Shell::SetUp();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char tmpl[] = "/tmp/khelp-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The blank in the name forces the %20 that the expected URL contains.
        std::filesystem::create_directory(dir_ + "/with space");
        file_ = dir_ + "/with space/help.htm";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test uses it.
        std::ofstream(file_) << "<html></html>";
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        Shell::TearDown();
    }
    std::string dir_, file_;
};

TEST_F(Help, JumpsToValidTopicsOfAnExistingFile) {
    const std::string url = "file://" + dir_ + "/with%20space/help.htm#";
    struct Case {
        std::string topic;
        bool ok;
    };
    // The longest topic accepted has 255 characters; 256 is refused.
    const Case cases[] = {
        {"OscilloscopeTag", true},
        {"Transient_Recorder_2", true},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"", false},
        {"two words", false},
        {"a#b", false},
        {"../x", false},
        {"x?y=1", false},
        {"T\xC3\xA4g", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        opened_.clear();
        EXPECT_EQ(HelpJump(file_, c.topic), c.ok);
        // The check on its own has to agree with what the jump does.
        EXPECT_EQ(IsHelpTopic(c.topic), c.ok);
        if (c.ok) {
            ASSERT_EQ(opened_.size(), 1u);
            EXPECT_EQ(opened_[0], url + c.topic);
        } else {
            EXPECT_TRUE(opened_.empty());
        }
    }
}

TEST_F(Help, NothingWithoutTheFile) {
    EXPECT_FALSE(HelpJump(dir_ + "/missing.htm", "Topic"));
    EXPECT_FALSE(HelpJump(dir_, "Topic")); // a directory
    EXPECT_FALSE(HelpJump("", "Topic"));
    EXPECT_TRUE(opened_.empty());
    openerPresent_ = false;
    // File and topic are both good here, so only the opener's answer makes it fail.
    EXPECT_FALSE(HelpJump(file_, "Topic"));
}

TEST_F(Help, Commands) {
    EXPECT_TRUE(HelpCommand(file_, HELP_QUIT));
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(HelpCommand(file_, HELP_KEY, "Topic"));
    EXPECT_EQ(opened_.size(), 1u);
    // An unsupported command fails even with a valid topic, and the count stays at 1.
    EXPECT_FALSE(HelpCommand(file_, 1, "Topic"));
    EXPECT_EQ(opened_.size(), 1u);
}

} // namespace
