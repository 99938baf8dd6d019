// Opening a recorder measurement while the recorder window shows another
// record, through the program's own windows (no recording stand-in): the
// graph shows the opened traces at once, and a file without memos opened
// over memos takes the memo layer away and gives the graph its cursor popup
// back.
#include "components/cmemcomp.h"
#include "components/graph.h"
#include "dialogs/textdlg.h"
#include "fileio_fixture.h"
#include "instruments/recorder/recorder_window.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "menucore/menucore.h"
#include "platform/buttons.h"
#include "platform/support_controls.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace kardeno::test {
namespace {

std::vector<TColor> Pixels(TCustomControl* c) {
    std::vector<TColor> p;
    for (int y = 0; y < c->ClientHeight(); ++y)
        for (int x = 0; x < c->ClientWidth(); ++x)
            p.push_back(c->Canvas()->Pixels(x, y));
    return p;
}

class OpenIntoRecorder : public MeasurementFileFixture {
protected:
    void SetUp() override {
        MeasurementFileFixture::SetUp();
        Driver->nChannels = 2;
        UseRecorderColours(*Fake->asApplicationSetting);
        R = OpenRecorderBesideScope(*Fake, *Driver, Scope1);
        // The launcher's recorder button is down: the window is open.
        TransButton = new TSpeedButton(nullptr);
        TransButton->SetGroupIndex(1);
        TransButton->SetAllowAllUp(true);
        TransButton->SetDown(true);
        Fake->TransButton = TransButton;
        for (TSettings* s : {Fake->Setting, Fake->MeasurementSetting}) {
            s->SetmMeasureMode(mCh12);
            s->SetrmReferenceMode(rmNone);
            s->SetdtActiveDevice(dtTrans);
            s->SetrTransSampleTime(0.01L);
        }
        Record(1000);
        ShowRecorderAt835x626(*R);
        Application.ProcessMessages();
    }
    void TearDown() override {
        Fake->TransButton = nullptr;
        delete TransButton;
        R->Free();
        Scope1->Free();
        MenuContext = TMenuContext{};
        MeasurementFileFixture::TearDown();
    }
    // Channel 1 a sine of the period, channel 2 a ramp of the slope: a
    // whole record in the buffers, as a complete one leaves them.
    void Fill(int period, int slope) {
        Driver->lRecordedSamples = -1;
        for (int i = 0; i < 1000; ++i) {
            Driver->ChannelData[1][i] = static_cast<uint16_t>(
                32767 + std::lround(12000 * std::sin(2 * std::numbers::pi * i / period)));
            Driver->ChannelData[2][i] = static_cast<uint16_t>(20000 + slope * i);
        }
    }
    TScope* Scope1 = nullptr;
    TTrans* R = nullptr;
    TSpeedButton* TransButton = nullptr;
};

TEST_F(OpenIntoRecorder, OpenedTracesShowAtOnceAndTheMemoLayerFollowsTheFile) {
    TGraphDisplay* graph = R->Display->GraphDisplay;
    // Record A, saved without memos.
    Fill(200, 20);
    R->DrawSignals();
    Application.ProcessMessages();
    const std::vector<TColor> recordA = Pixels(graph);
    ASSERT_TRUE(SaveMeasurement(dtTrans, Path("a.dat")));
    // Record B on the screen, with a memo.
    Fill(90, -10);
    R->DrawSignals();
    Application.ProcessMessages();
    const std::vector<TColor> before = Pixels(graph);
    ASSERT_NE(before, recordA);
    R->CommentButtonClick(R);
    ASSERT_TRUE(R->Display->MemoPaintBox->Visible());
    ASSERT_EQ(graph->PopupMenu(), nullptr);
    Application.ProcessMessages();

    OpenMeasurement(dtTrans, Path("a.dat"), mCh12, rmNone);
    Application.ProcessMessages();
    const std::vector<TColor> opened = Pixels(graph);
    EXPECT_NE(opened, before);
    EXPECT_EQ(opened, recordA);
    EXPECT_EQ(Driver->ChannelData[1][50], 32767 + 12000); // record A is back
    // The same record drawn directly gives the same picture.
    R->DrawSignals();
    Application.ProcessMessages();
    EXPECT_EQ(Pixels(graph), opened);

    // No memos in the file: no memo layer, the cursor popup is the graph's.
    EXPECT_EQ(R->Display->MemoComponent->MemoCount(), 0u);
    EXPECT_FALSE(R->Display->MemoPaintBox->Visible());
    EXPECT_FALSE(R->Display->MemoPaintBox->Enabled());
    EXPECT_EQ(graph->PopupMenu(), Scope1->CursorsMenu);
    // A right click on the graph opens it for the recorder.
    Fake->Setting->SetctTransCursorType(ctLargeCursors);
    Scope1->CursorsMenu->SetTag(0);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* open = QApplication::activePopupWidget()) {
            shown = true;
            PressKey(open, Qt::Key_Escape);
        }
    });
    const TPoint at = graph->ClientToScreen(TPoint(graph->Width() / 3, graph->Height() / 3));
    ClickAt(R, R->ScreenToClient(at), Qt::RightButton);
    Application.ProcessMessages();
    EXPECT_TRUE(shown);
    EXPECT_EQ(Scope1->CursorsMenu->Tag(), dtTrans);
}

} // namespace
} // namespace kardeno::test
