// The oscilloscope window's own operations on the form.
#include "app/fake_services.h"
#include "app/langdef.h"
#include "menus/menucore.h"
#include "platform/support_core.h"
#include "scope/scope.h"

#include "driver/adkx520.h"

#include <memory>

namespace kardeno::test {
namespace {

// Offset 627 gets a title of its own and other offsets a text made from their number, so a caption
// built from a wrong offset shows which one it took.
class TitleTexts : public TTestTextSource {
public:
    std::string AppText(int32_t offset) const override {
        return offset == 627 ? "Scope T" : "a" + std::to_string(offset);
    }
    std::string MenuText(int32_t offset) const override { return "m" + std::to_string(offset); }
};

// MenuContext is global and holds raw pointers to the services and the driver. SetUp therefore
// fills it before the window is made, and TearDown frees the window first, then the driver, and
// clears the context before the services go.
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

TEST_F(ScopeWindowTest, CaptionFollowsFileAndInterface) {
    const std::string T = "Scope T";
    struct {
        std::string interfaceName;
        bool withName;
        std::string fileName;
        std::string want;
    } const steps[] = {
        {"USB", true, "/tmp/Run1.DAT", T + "  [SN# 1234]  (/tmp/run1.dat)"},
        {"LPT1", true, "/tmp/Run1.DAT", T + "  (/tmp/run1.dat)"},
        // A refresh keeps the file name the caption shows, and again.
        {"LPT1", false, "", T + " (/tmp/run1.dat)"},
        {"LPT1", false, "", T + " (/tmp/run1.dat)"},
        {"USB", true, "", T + "  [SN# 1234]"},
    };
    // The steps share one window, so their order matters: the third passes no file name and can
    // find /tmp/run1.dat only in the caption the second left. The serial number 1234 shows with
    // USB and not with LPT1, and the name comes out in lower case.
    for (const auto& s : steps) {
        Driver->sInterface = s.interfaceName;
        Window->UpdateCaption(s.withName, s.fileName);
        EXPECT_EQ(Window->Caption(), s.want) << s.interfaceName << s.withName << s.fileName;
    }
}

} // namespace
} // namespace kardeno::test
