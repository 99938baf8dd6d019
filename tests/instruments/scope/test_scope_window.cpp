// The oscilloscope window's own operations on the form.
#include "core/fake_services.h"
#include "core/langdef.h"
#include "instruments/scope/scooplayout.h"
#include "instruments/scope/scope.h"
#include "menucore/menucore.h"
#include "platform/support_core.h"

#include "driver/adkx520.h"

#include <memory>

namespace kardeno::test {
namespace {

// Exercises a real TScope form while the launcher services, the text source and the instrument are
// test objects. SetUp puts the services and a TKX520 into the global MenuContext before it creates
// the form; the tests then change the driver's fields and call the form's operations directly. The
// text source gives a readable title for one offset and a letter plus the offset for others, so an
// expected caption can be written out in full. TearDown has to release the form before the objects
// it was created with.
class TitleTexts : public TTestTextSource {
public:
    std::string AppText(int32_t offset) const override {
        return offset == 627 ? "Scope T" : "a" + std::to_string(offset);
    }
    std::string MenuText(int32_t offset) const override { return "m" + std::to_string(offset); }
};

class ScopeWindowTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Services = std::make_unique<TFakeLauncherServices>();
        Services->Texts = std::make_unique<TLanguageTexts>(TempDir);
        InstallTestTextSource(&Texts);
        Driver = new TKX520(nullptr);
        Driver->wSerialNumber = 1234;
        Services->Hardware = Driver;
        MenuContext = TMenuContext{};
        MenuContext.Main = Services.get();
        MenuContext.Hardware = Driver;
        Window = new TScope(nullptr);
    }
    void TearDown() override {
        // The form goes while the driver and MenuContext still exist. MenuContext is cleared
        // before Services.reset(), because Main is a raw pointer to the object that Services owns.
        Window->Free();
        Driver->Free();
        MenuContext = TMenuContext{};
        InstallTestTextSource(nullptr);
        Services.reset();
        CoreFixture::TearDown();
    }
    std::unique_ptr<TFakeLauncherServices> Services;
    TitleTexts Texts;
    TKX520* Driver = nullptr;
    TScope* Window = nullptr;
};

// The steps share one window, so their order matters: the third passes no name and expects the
// path the second one left in the caption. Only the last, which passes an empty name with withName
// set, removes it.
TEST_F(ScopeWindowTest, CaptionFollowsFileAndInterface) {
    const std::string T = "Scope T";
    struct {
        std::string interfaceName;
        bool withName;
        std::string fileName;
        std::string want;
    } const steps[] = {
        {"USB", true, "/tmp/Messungen/Run 1.DAT", T + "  [SN# 1234]  (/tmp/Messungen/Run 1.DAT)"},
        {"LPT1", true, "/tmp/Messungen/Run 1.DAT", T + "  (/tmp/Messungen/Run 1.DAT)"},
        // A refresh keeps the file name the caption shows, and again.
        {"LPT1", false, "", T + " (/tmp/Messungen/Run 1.DAT)"},
        {"LPT1", false, "", T + " (/tmp/Messungen/Run 1.DAT)"},
        {"USB", true, "", T + "  [SN# 1234]"},
    };
    for (const auto& s : steps) {
        Driver->sInterface = s.interfaceName;
        Window->UpdateCaption(s.withName, s.fileName);
        EXPECT_EQ(Window->Caption(), s.want) << s.interfaceName << s.withName << s.fileName;
    }
}

TEST_F(ScopeWindowTest, MenuPathsReachBarAndPopupsAndSkipMissingItems) {
    TScope& w = *Window;
    // A path is a root menu plus child indices taken level by level: {0, 2} under the trigger menu
    // means child 2 of child 0.
    EXPECT_EQ(FindScopeMenuItem(w, {smrBar, {4}}), w.MainMenu->Items()->Items(4));
    EXPECT_EQ(FindScopeMenuItem(w, {smrTriggerMenu, {0, 2}}), MenuItemAt(w.TriggerMenu, {0, 2}));
    EXPECT_EQ(FindScopeMenuItem(w, {smrReferenceMenu, {5}}), MenuItemAt(w.ReferenceMenu, {5}));
    EXPECT_EQ(FindScopeMenuItem(w, {smrHorizontalMenu, {9}}), MenuItemAt(w.HorizontalMenu, {9}));
    EXPECT_EQ(FindScopeMenuItem(w, {smrBar, {1, 40}}), nullptr);
    // An empty path names no item, so the result is null and not the bar itself.
    EXPECT_EQ(FindScopeMenuItem(w, {smrBar, {}}), nullptr);

    // Two channels before the bar is built: the popups' items and the top
    // items go, the bar's missing sub-items are skipped.
    HideScopeMenuItems(w, ScopeMenuItemsHiddenByChannels(2));
    for (int i : {4, 5}) {
        EXPECT_FALSE(MenuItemAt(w.TriggerMenu, {i})->Visible()) << i;
        EXPECT_FALSE(MenuItemAt(w.ReferenceMenu, {i})->Visible()) << i;
        EXPECT_FALSE(w.MainMenu->Items()->Items(i)->Visible()) << i;
    }
    // Inside the trigger menu's first submenu the cut lies lower than at the top level: index 1
    // stays, but index 3 goes, although top-level index 3 stays in the other menus.
    EXPECT_FALSE(MenuItemAt(w.TriggerMenu, {0, 3})->Visible());
    EXPECT_TRUE(MenuItemAt(w.TriggerMenu, {0, 1})->Visible());
    EXPECT_TRUE(MenuItemAt(w.ReferenceMenu, {3})->Visible());
    EXPECT_TRUE(w.MainMenu->Items()->Items(3)->Visible());

    // The simple mode's items, and back.
    SetScopeMenuVisibility(w, ScopeSimpleModeRules(true, false, 2, true).Menus);
    EXPECT_FALSE(MenuItemAt(w.HorizontalMenu, {1})->Visible());
    EXPECT_FALSE(MenuItemAt(w.HorizontalMenu, {9})->Visible());
    EXPECT_TRUE(MenuItemAt(w.HorizontalMenu, {0})->Visible());
    EXPECT_FALSE(w.MainMenu->Items()->Items(smReference)->Visible());
    // The rules list items to show as well as items to hide, so the second call brings back what
    // the first one hid.
    SetScopeMenuVisibility(w, ScopeSimpleModeRules(false, false, 2, false).Menus);
    EXPECT_TRUE(MenuItemAt(w.HorizontalMenu, {1})->Visible());
    EXPECT_TRUE(w.MainMenu->Items()->Items(smReference)->Visible());
}

} // namespace
} // namespace kardeno::test
