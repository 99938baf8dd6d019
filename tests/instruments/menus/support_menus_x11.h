// The menu fixture on a real screen: the English texts of the built
// language module, and a press on a bar item as the user's mouse makes it.
#pragma once

#include "support_menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace kardeno::test {

class MenusOnScreen : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        InstallTestTextSource(nullptr);
        std::filesystem::path bin =
            std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
        Services->Texts = std::make_unique<TLanguageTexts>(bin.string());
        Services->Texts->ScanLanguageDlls(2);
        Services->asApplicationSetting->SetlAppLanguage(lEnglish);
        ASSERT_EQ(Services->Texts->LoadLanguageStrings(*Services->asApplicationSetting), llLoaded);
    }
};

inline void PressOn(QMenuBar* bar, QAction* action) {
    QPointF at = bar->actionGeometry(action).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
}

} // namespace kardeno::test
