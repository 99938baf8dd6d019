// Items by position, copies for a menu bar, joined and cut captions, and the
// test text source behind the language texts.
#include "menucore/menucore.h"

#include "instruments/menus/support_menus.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Adds nothing to MenuFixture; it gives these tests their suite name.
class MenuCore : public MenuFixture {};

TEST_F(MenuCore, PositionsPastTheCountFindNothing) {
    TPopupMenu menu(nullptr);
    TMenuItem* a = NewMenuItem(&menu);
    TMenuItem* b = NewMenuItem(&menu);
    TMenuItem* b0 = NewMenuItem(&menu);
    // The tree is a at {0}, b at {1} and b0 at {1, 0}.
    menu.Items()->Add(a);
    menu.Items()->Add(b);
    b->Add(b0);
    b0->SetVisible(false); // hidden items count
    struct Case {
        // One index per level, starting below the root, so the empty path is the root itself.
        std::vector<int> Path;
        TMenuItem* Item;
    };
    // A path fails at whichever level runs out: {2} is past the two top items, {0, 0} asks a for a
    // child it does not have, and {1, 0, 0} goes one level below b0. A negative index finds
    // nothing as well.
    const std::vector<Case> cases = {
        {{}, menu.Items()}, {{0}, a},          {{1, 0}, b0},    {{2}, nullptr},
        {{0, 0}, nullptr},  {{1, 1}, nullptr}, {{-1}, nullptr}, {{1, 0, 0}, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(MenuItemAt(menu.Items(), c.Path), c.Item) << c.Path.size();
    EXPECT_EQ(MenuItemAt(&menu, {1, 0}), b0);
    // The cast picks the overload that takes a menu; a bare nullptr would fit the item overload
    // too.
    EXPECT_EQ(MenuItemAt(static_cast<TMenu*>(nullptr), {0}), nullptr);
    EXPECT_TRUE(IsItemAt(b0, &menu, {1, 0}));
    EXPECT_FALSE(IsItemAt(a, &menu, {1, 0}));
    // Path {5} finds null and the sender is null, yet this is no match: a missing item is not
    // equal to a missing sender.
    EXPECT_FALSE(IsItemAt(nullptr, &menu, {5}));
    EXPECT_FALSE(IsItemAt(&menu, &menu, {7, 7}));
}

TEST_F(MenuCore, CopiesTakeFlagsAndHandlerOnTwoLevelsWithTheTag) {
    TPopupMenu popup(nullptr);
    TMainMenu bar(nullptr);
    std::vector<TObject*> clicked;
    // The handlers record their sender, which shows later whether a copy passes itself or the item
    // it was copied from.
    TMenuItem* range = NewMenuItem(&popup, [&](TObject* s) { clicked.push_back(s); });
    range->SetCaption("Range");
    range->SetChecked(true);
    range->SetEnabled(false);
    popup.Items()->Add(range);
    TMenuItem* low = NewMenuItem(&popup, [&](TObject* s) { clicked.push_back(s); });
    low->SetCaption("Low");
    low->SetVisible(false);
    range->Add(low);
    low->Add(NewMenuItem(&popup)); // a third level is not copied
    TMenuItem* target = NewMenuItem(&bar);
    bar.Items()->Add(target);

    // The children of the popup's root are copied, not the root, so target gets one entry, the
    // copy of range.
    CopyMenuItems(&bar, popup.Items(), target, 3);
    ASSERT_EQ(target->Count(), 1);
    TMenuItem* copy = target->Items(0);
    ASSERT_EQ(copy->Count(), 1);
    TMenuItem* lowCopy = copy->Items(0);
    EXPECT_EQ(copy->Caption(), "Range");
    EXPECT_TRUE(copy->Checked());
    EXPECT_FALSE(copy->Enabled());
    EXPECT_TRUE(copy->Visible());
    EXPECT_EQ(lowCopy->Caption(), "Low");
    EXPECT_FALSE(lowCopy->Visible());
    EXPECT_EQ(lowCopy->Count(), 0);
    for (TMenuItem* item : {copy, lowCopy}) {
        // The first argument of CopyMenuItems becomes the owner and the last one the tag, on both
        // levels.
        EXPECT_EQ(item->Owner(), &bar);
        EXPECT_EQ(item->Tag(), 3);
    }
    // The shared handler gets the copy as its sender, not low. A handler that compares senders
    // must therefore know the copies too.
    lowCopy->Click();
    EXPECT_EQ(clicked, std::vector<TObject*>{lowCopy});
    // Without a tag argument the copy's tag is 0.
    EXPECT_EQ(CopyMenuItem(&bar, range)->Tag(), 0);

    TMenuItem* fresh = NewMenuItem(&bar);
    EXPECT_EQ(fresh->Caption(), "");
    EXPECT_FALSE(fresh->Checked());
    EXPECT_TRUE(fresh->Enabled());
    EXPECT_TRUE(fresh->Visible());
    EXPECT_EQ(fresh->Owner(), &bar);
}

TEST_F(MenuCore, JoinCutCountsCharactersNotBytes) {
    struct Case {
        const char* A;
        const char* B;
        // The most characters the joined text may have, counting both parts.
        size_t N;
        const char* Joined;
    };
    // "Save" and "..." make 7 characters, so a limit of 5 leaves "Save.". In the fifth case the
    // parts have 2 characters each; the limit of 3 keeps three characters, which take 5 bytes. In
    // the last, one character of 3 bytes already fills the limit of 1, and cutting by bytes would
    // split it.
    for (Case c : {Case{"Save", "...", 54, "Save..."},
                   {"Save", "...", 5, "Save."},
                   {"", "", 3, ""},
                   {"abc", "def", 0, ""},
                   {"\xC2\xB5s", "\xC3\xA9\xC3\xA9", 3, "\xC2\xB5s\xC3\xA9"},
                   {"\xE2\x82\xAC", "x", 1, "\xE2\x82\xAC"}})
        EXPECT_EQ(JoinCut(c.A, c.B, c.N), c.Joined) << c.A << c.B << c.N;
}

TEST_F(MenuCore, TheTestTextSourceAnswersWhateverTheCapacityUntilRemoved) {
    const TLanguageTexts& texts = *Services->Texts;
    // Markers is the source already in force, so a change to it shows in the texts at once.
    Markers.Menu[0] = std::string(10, '-'); // the slot holds 4
    EXPECT_EQ(texts.MenuTextAt(0), std::string(10, '-'));
    EXPECT_EQ(texts.MenuText<5>(), "...");
    EXPECT_EQ(texts.AppText<627>(), "a627");
    EXPECT_EQ(texts.MenuTextAt(1310), "m1310");
    EXPECT_THROW(texts.MenuTextAt(1), ERangeError); // not a slot
    // With no source installed a valid slot gives an empty text instead of throwing.
    InstallTestTextSource(nullptr);
    EXPECT_EQ(texts.MenuTextAt(1310), "");
    // Puts back the source that was in force when the test began.
    InstallTestTextSource(&Markers);
}

TEST_F(MenuCore, TheContextFallsBackToTheRegisteredLauncher) {
    // A context with nothing set still finds the launcher through its registration, but has no
    // driver until Start.
    MenuContext = TMenuContext{};
    EXPECT_EQ(&MenuContext.Launcher(), Services.get());
    EXPECT_EQ(MenuContext.Driver(), nullptr);
    Start();
    EXPECT_EQ(MenuContext.Driver(), Driver);
    EXPECT_EQ(&MenuContext.ReferenceBuffers(3), &Services->Ref3);
    EXPECT_THROW(MenuContext.ReferenceBuffers(5), ERangeError);
    // Both ways to a launcher have to go, the context's Main and the registration, before
    // Launcher() throws.
    MenuContext.Main = nullptr;
    UnregisterLauncherServices(Services.get());
    EXPECT_THROW(MenuContext.Launcher(), EInvalidOperation);
    // Restores the registration that the test found at its start.
    RegisterLauncherServices(Services.get());
}

TEST_F(MenuCore, CaptionsCopyAsFarAsBothMenusReach) {
    TPopupMenu source(nullptr);
    TPopupMenu target(nullptr);
    // Source: three items, the second with two sub-items (one hidden);
    // target: two items, the second with three sub-items.
    for (int i = 0; i < 3; ++i) {
        TMenuItem* item = NewMenuItem(&source);
        item->SetCaption("s" + std::to_string(i));
        source.Items()->Add(item);
    }
    for (int j = 0; j < 2; ++j) {
        TMenuItem* sub = NewMenuItem(&source);
        sub->SetCaption("s1." + std::to_string(j));
        // s1.0 stays visible and s1.1 is hidden, so the visibility of {1, 1} in the target shows
        // whether it was copied.
        sub->SetVisible(j == 0);
        source.Items()->Items(1)->Add(sub);
    }
    for (int i = 0; i < 2; ++i)
        target.Items()->Add(NewMenuItem(&target));
    for (int j = 0; j < 3; ++j) {
        TMenuItem* sub = NewMenuItem(&target);
        sub->SetCaption("t1." + std::to_string(j));
        target.Items()->Items(1)->Add(sub);
    }
    struct Case {
        bool SubItems;
        bool SubVisibility;
        std::vector<std::string> Captions; // 0, 1, 1.0, 1.1, 1.2
        bool SecondSubShown;
    };
    // Captions are copied by position as far as both sides have items: s2 has no place in the
    // target, and t1.2 has no source and keeps its text. The first flag adds the sub-items, the
    // second their visibility as well.
    const std::vector<Case> cases = {
        {false, false, {"s0", "s1", "t1.0", "t1.1", "t1.2"}, true},
        {true, false, {"s0", "s1", "s1.0", "s1.1", "t1.2"}, true},
        {true, true, {"s0", "s1", "s1.0", "s1.1", "t1.2"}, false},
    };
    for (const Case& c : cases) {
        // Earlier cases have overwritten the sub-items, so they are reset. The two top captions
        // need no reset, because each case copies them.
        for (int j = 0; j < 3; ++j) {
            MenuItemAt(&target, {1, j})->SetCaption("t1." + std::to_string(j));
            MenuItemAt(&target, {1, j})->SetVisible(true);
        }
        CopyCaptions(source.Items(), target.Items(), c.SubItems, c.SubVisibility);
        std::vector<std::string> captions;
        // The type spelled out on the first element gives the outer list its type; the bare {1}
        // and those after it could not be deduced.
        for (std::initializer_list<int> path :
             {std::initializer_list<int>{0}, {1}, {1, 0}, {1, 1}, {1, 2}})
            captions.push_back(MenuItemAt(&target, path)->Caption());
        EXPECT_EQ(captions, c.Captions);
        EXPECT_EQ(MenuItemAt(&target, {1, 1})->Visible(), c.SecondSubShown);
        EXPECT_TRUE(MenuItemAt(&target, {1, 2})->Visible());
    }
    // A null on either side is accepted and does nothing, and so is a null item in the two setters
    // below.
    CopyCaptions(nullptr, target.Items(), true);
    CopyCaptions(source.Items(), nullptr, true);
    SetCaptionAt(nullptr, "x");
    SetVisibleAt(nullptr, false);
    // "m1310" with "..." has 8 characters, and the limit of 7 cuts the last dot.
    EXPECT_EQ(DialogCaption(1310, 7), "m1310..");
    SetDisplayMenuCaptions(nullptr);
}

// ------------------------------------------------------------ check-mark rules

TEST_F(MenuCore, FirstMatchElseFallbackAndExactlyOne) {
    TPopupMenu menu(nullptr);
    TMenuItem* root = menu.Items();
    // Six items, indices 0 to 5, so "the last item" in the cases below is 5.
    AddNewMenuItems(&menu, root, 6, {});
    auto checked = [&] {
        std::vector<int> result;
        for (int i = 0; i < root->Count(); ++i)
            if (root->Items(i)->Checked()) result.push_back(i);
        return result;
    };
    struct Case {
        std::vector<int> Matching; // the indices that match
        // The default -1 stands for the last item.
        int Fallback;
        std::vector<int> Want;
    };
    const std::vector<Case> cases = {
        {{2, 3}, -1, {2}}, // the first match only
        {{}, -1, {5}},     // none: the last item
        {{5}, -1, {5}},    // the last item itself
        {{4}, 3, {3}},     // a match past the fallback does not count
        {{1}, 3, {1}},     // before it, it does
        {{}, 3, {3}},      // none: the fallback
        {{}, 9, {5}},      // a fallback past the end: the last item
    };
    for (const Case& c : cases) {
        // All the marks are set beforehand, so a mark left standing shows that the others were not
        // cleared.
        for (int i = 0; i < root->Count(); ++i)
            root->Items(i)->SetChecked(true);
        CheckFirstMatch(
            root,
            [&](int i) {
                return std::find(c.Matching.begin(), c.Matching.end(), i) != c.Matching.end();
            },
            c.Fallback);
        EXPECT_EQ(checked(), c.Want) << c.Fallback;
    }
    // An index outside 0 to 5 clears the marks and sets none, unlike CheckFirstMatch, which falls
    // back to the last item.
    for (auto [index, want] : std::vector<std::pair<int, std::vector<int>>>{
             {0, {0}}, {5, {5}}, {6, {}}, {-1, {}}, {19, {}}}) {
        root->Items(2)->SetChecked(true);
        CheckExactlyOne(root, index);
        EXPECT_EQ(checked(), want) << index;
    }
    // Missing menus and empty ones are no fault.
    CheckFirstMatch(nullptr, [](int) { return true; });
    CheckExactlyOne(nullptr, 0);
    // An empty menu has no last item to fall back on, even with a condition that holds for any
    // index.
    TPopupMenu empty(nullptr);
    CheckFirstMatch(empty.Items(), [](int) { return true; });
    SetCheckedAt(nullptr, true);
    SetEnabledAt(nullptr, true);
}

TEST_F(MenuCore, HandlePathFindsTheSubmenuAtEveryLevel) {
    TMainMenu bar(nullptr);
    TMenuItem* root = bar.Items();
    AddNewMenuItems(&bar, root, 3, {});
    AddNewMenuItems(&bar, root->Items(1), 4, {});
    // Gives a third level, so that a search stopping after two would miss {1, 2, 1}.
    AddNewMenuItems(&bar, root->Items(1)->Items(2), 2, {});
    TPopupMenu other(nullptr);
    TMenuItem* stranger = NewMenuItem(&other);
    other.Items()->Add(stranger);
    // The result lists the index at each level from the root down, in the form MenuItemAt takes.
    EXPECT_EQ(HandlePath(root, root->Items(2)->Handle()), (std::vector<int>{2}));
    EXPECT_EQ(HandlePath(root, root->Items(1)->Items(3)->Handle()), (std::vector<int>{1, 3}));
    EXPECT_EQ(HandlePath(root, root->Items(1)->Items(2)->Items(1)->Handle()),
              (std::vector<int>{1, 2, 1}));
    EXPECT_TRUE(HandlePath(root, stranger->Handle()).empty());
    // The root's own handle gives the same empty path as a handle from another menu, so a caller
    // cannot tell the two apart by the result.
    EXPECT_TRUE(HandlePath(root, root->Handle()).empty());
    EXPECT_TRUE(HandlePath(nullptr, 1).empty());
}

} // namespace
