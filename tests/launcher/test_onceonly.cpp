// One instance per user: the registered message's check, atoms and their
// lines, bringing a window to the front and the listener's start.
#include "core/onceonly.h"

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/support_core.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kardeno;
using namespace kardeno::test;

namespace {

TEST(OnceOnly, ARegisteredNumberWithoutLowBitsFailsTheStart) {
    EXPECT_EQ(CheckedMessageNumber(0xC123), 0xC123);
    try {
        // 0x10000 as a whole is not zero, only its low 16 bits are. The check must therefore look
        // at the low word: a plain test against zero would let this number through.
        CheckedMessageNumber(0x10000);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Initialization failed");
    }
    // RegisterWindowMessage hands out numbers from 0xC000 up and gives the same number for the
    // same name, which is how separate instances come to agree on one message.
    EXPECT_GE(FindInstanceMessage(), 0xC000);
    EXPECT_EQ(FindInstanceMessage(), RegisterWindowMessage(FindInstanceMessageName));
}

TEST(OnceOnly, CutsNeverSplitACharacter) {
    EXPECT_EQ(CutText("abc", 5), "abc");
    EXPECT_EQ(CutText("abcdef", 4), "abcd");
    // "ä" is two bytes: a cut through it drops the whole character.
    EXPECT_EQ(CutText("ab\xC3\xA4z", 3), "ab");
    // The limit counts bytes, not characters: four bytes hold "ab" and both bytes of "ä", so just
    // the "z" goes.
    EXPECT_EQ(CutText("ab\xC3\xA4z", 4), "ab\xC3\xA4");
}

TEST(OnceOnly, AtomsLiveWithTheirMessage) {
    uint16_t handle = 0;
    {
        TInstanceAtom atom("name.set");
        handle = atom.Handle();
        EXPECT_NE(handle, 0);
        TInstanceAtom other("other.set");
        EXPECT_NE(other.Handle(), handle);
        std::string name;
        ASSERT_TRUE(GetInstanceAtomName(handle, 255, name));
        EXPECT_EQ(name, "name.set");
        // A limit shorter than the name is no failure: the name comes back cut to 4 bytes and the
        // call still returns true.
        ASSERT_TRUE(GetInstanceAtomName(handle, 4, name));
        EXPECT_EQ(name, "name");
    }
    // Both atoms ended with the block above. A lookup that fails must leave the caller's string as
    // it was, so it starts with a text that can be recognised.
    std::string name = "kept";
    EXPECT_FALSE(GetInstanceAtomName(handle, 255, name));
    EXPECT_FALSE(GetInstanceAtomName(0, 255, name));
    EXPECT_EQ(name, "kept");
}

TEST(OnceOnly, AtomLinesGoToTheCallbackInOrder) {
    std::vector<std::pair<std::string, int>> seen;
    auto record = [&seen](const std::string& line, int n) { seen.emplace_back(line, n); };
    // Mixed line ends on purpose: "\r\n" and "\n" both end a line, and the newline at the end must
    // not yield a fourth, empty line. Numbering starts at 1.
    TInstanceAtom atom("a.set\r\nb.set\nc.set\n");
    auto lparam = static_cast<LPARAM>(atom.Handle());

    HandleInstanceAtom(TMessage{1455, 1, lparam, 0}, record);
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::string, int>>{{"a.set", 1}, {"b.set", 2}, {"c.set", 3}}));
    seen.clear();
    // No flag, no atom, an atom that is gone, no callback: nothing.
    HandleInstanceAtom(TMessage{1455, 0, lparam, 0}, record);
    HandleInstanceAtom(TMessage{1455, 1, 0, 0}, record);
    HandleInstanceAtom(TMessage{1455, 1, 0x1234, 0}, record);
    HandleInstanceAtom(TMessage{1455, 1, lparam, 0}, nullptr);
    EXPECT_TRUE(seen.empty());

    // Only the low word of LParam names the atom; the text is cut to 512.
    std::string text(600, 'x');
    // The text is 605 bytes long and its newline comes after byte 600, so the cut to 512 removes
    // "last" altogether and leaves a single line.
    text.append("\nlast");
    TInstanceAtom longer(text);
    HandleInstanceAtom(TMessage{1455, 1, static_cast<LPARAM>(longer.Handle()) | 0x70000, 0},
                       record);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, std::string(512, 'x'));
}

class OnceOnlyForms : public CoreFixture {
protected:
    // Application outlives a test, so it is reset here, before the base fixture takes down its own
    // part.
    void TearDown() override {
        Application.ResetForTesting();
        CoreFixture::TearDown();
    }
};

TEST_F(OnceOnlyForms, ForceForegroundRestoresAndActivates) {
    TForm* first = nullptr;
    TForm* second = nullptr;
    Application.CreateForm(first);
    Application.CreateForm(second);
    first->Show();
    second->Show();
    second->BringToFront();
    // The form is both behind the other one and minimized, so the call has to restore it as well
    // as raise it.
    first->SetWindowState(wsMinimized);
    EXPECT_TRUE(ForceForegroundWindow(first));
    EXPECT_EQ(first->WindowState(), wsNormal);
    EXPECT_TRUE(first->Active());
    EXPECT_TRUE(ForceForegroundWindow(first)); // already in front
    EXPECT_FALSE(ForceForegroundWindow(nullptr));
}

TEST_F(OnceOnlyForms, ListenerStartFailsOnlyWhenTheSocketCannotBeMade) {
    // A directory others may enter is refused.
    std::string open = TempDir + "/open";
    std::filesystem::create_directory(open);
    std::filesystem::permissions(open, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
    // Constructed outside the try block: making the listener must not throw, the refusal has to
    // come from Start.
    TInstanceListener refused(open + "/instance");
    try {
        refused.Start();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Initialization failed");
    }
    // Without a main form every frame is answered with 0.
    TInstanceListener listener(TempDir + "/run/instance");
    EXPECT_EQ(listener.Start(), TListenResult::Listening);
    EXPECT_EQ(listener.HandleFrame(INSTANCE_MSG_FIND, 0, ""), 0u);
    EXPECT_EQ(listener.HandleFrame(INSTANCE_MSG_ACTIVATE, 1, "a.set"), 0u);
}

} // namespace
