// The spectrum window's units where the user meets them: the values
// window's unit per channel from the refresh, the unit labels' popup and the
// scroll bar's hints.
#include "spectrum_window_fixture.h"

#include "components/scrolbar.h"
#include "instruments/spectrum/spectwnd.h"
#include "platform/support_controls.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kardeno::test {
namespace {

class SpectrumUnits : public SpectrumWindowFixture {};

TEST_F(SpectrumUnits, ValuesWindowTakesEachChannelsUnit) {
    TSpectrum* w = Make(4);
    struct Case {
        uint8_t AxisType;
        Extended UnitsOffset;
        std::string Units;
        std::string Expected;
    };
    const std::vector<Case> cases = {
        {0, 0, "V", "V"},          {1, 0, "V", "dBV"},
        {1, 60, "V", "dBmV"},      {1, 120, "V", "dB" + MicroPrefix + "V"},
        {0, 0, "Pa", "Pa"},        // a user unit
        {0, 0, "Newton", "Newto"}, // at most 5 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        // Each channel a different case, so that none copies another.
        for (int ch = 1; ch <= 4; ++ch) {
            const Case& own = cases[(&c - cases.data() + ch - 1) % cases.size()];
            S().SetAxisType(ch, own.AxisType);
            S().SetSpectrumUnitsOffset(ch, own.UnitsOffset);
            S().SetUnits(ch, own.Units);
        }
        Refresh();
        for (int ch = 1; ch <= 4; ++ch) {
            const Case& own = cases[(&c - cases.data() + ch - 1) % cases.size()];
            EXPECT_EQ(w->ValuesWindow->sChannelUnit[ch], own.Expected) << "channel " << ch;
        }
    }
    // The values window's unit texts follow at its next language refresh.
    w->ValuesWindow->ApplyLanguageTexts();
    EXPECT_EQ(w->ValuesWindow->sUnitTexts[1][0], w->ValuesWindow->sChannelUnit[1]);
}

TEST_F(SpectrumUnits, UnitLabelsOpenTheChannelMenuForTheirChannel) {
    TSpectrum* w = Make(2);
    w->Show();
    w->SetBounds(0, 0, 738, 544);
    S().SetmMeasureMode(mCh12);
    Refresh();
    Application.ProcessMessages();
    ASSERT_TRUE(w->UnitLabel2->Visible());
    for (int ch : {2, 1}) {
        TLabel* label = w->UnitLabels[ch];
        EXPECT_EQ(label->PopupMenu(), w->VertMenu);
        std::vector<std::string> shown;
        QTimer::singleShot(0, [&] {
            if (QWidget* open = QApplication::activePopupWidget()) {
                shown.push_back("open");
                PressKey(open, Qt::Key_Escape);
            }
        });
        ScopeWindow->MenuChannel = 0;
        const TPoint at = label->ClientToScreen(TPoint(label->Width() / 2, label->Height() / 2));
        const TPoint local = w->ScreenToClient(at);
        ClickAt(w, local, Qt::RightButton);
        Application.ProcessMessages();
        EXPECT_EQ(shown, std::vector<std::string>{"open"}) << ch;
        EXPECT_EQ(w->VertMenu->PopupComponent(), label);
        EXPECT_EQ(ScopeWindow->MenuChannel, ch);
    }
    // A channel the instrument lacks has no label menu.
    EXPECT_EQ(w->UnitLabel3->PopupMenu(), nullptr);
}

TEST_F(SpectrumUnits, ScrollBarHasItsFourHints) {
    TSpectrum* w = Make(2);
    EXPECT_EQ(w->ScrollBar->HintTotal(), "a23044");
    EXPECT_EQ(w->ScrollBar->HintSldr(), "a23155");
    EXPECT_EQ(w->ScrollBar->HintSldrEdge(), "a23266");
    EXPECT_EQ(w->ScrollBar->HintBtn(), "a23377");
}

} // namespace
} // namespace kardeno::test
