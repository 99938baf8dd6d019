// The composite display on a real X server: a 541 x 250 display with two
// axes, the cursors and one memo, as the screen shows it. With
// KARDENO_SCREENSHOT_HOLD=<ms> the form stays up that long after the checks,
// so that a screenshot of the server can be taken from outside.
#include "dialogs/compdisp.h"

#include "components/support_components.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class DisplayOnScreen : public ComponentFixture {};

// How many pixels of colour lie in r of the picture.
int Count(const QImage& img, const TRect& r, TColor colour) {
    int n = 0;
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, img.height()); ++y)
        for (int x = std::max(r.Left, 0); x < std::min(r.Right, img.width()); ++x) {
            const QRgb c = img.pixel(x, y);
            n += RGB(qRed(c), qGreen(c), qBlue(c)) == colour;
        }
    return n;
}

TEST_F(DisplayOnScreen, MemoAxesAndHorizontalAxis) {
    auto* d = new TCompleteDisplay(Host);
    d->SetParent(Host);
    d->VerticalAxis(3)->SetVisible(false);
    d->VerticalAxis(4)->SetVisible(false);
    d->SetBounds(0, 0, 541, 250);
    d->SetChannelColor(1, clLime);
    d->SetChannelColor(2, clAqua);
    d->Cursors->SetVisible(true);
    d->Cursors->SetLeftCursorPosHor(100);
    d->Cursors->SetRightCursorPosHor(300);
    TCommentMemo* m = d->MemoComponent->AddMemo(d->MemoPaintBox);
    m->CopyFrom(d->TemplateMemo);
    TStringList text;
    text.Add("Memo 1");
    m->SetCaption(text);
    m->SetVisible(true);
    m->SetShapeLeft(150);
    m->SetShapeTop(60);
    d->RefreshDisplay();
    Settle();

    const QImage shot = GrabClient(Host, Rect(0, 0, 541, 250));
    ASSERT_FALSE(shot.isNull());
    const TRect graph = d->GraphDisplay->BoundsRect();
    const TRect memo = Bounds(graph.Left + m->ShapeLeft(), graph.Top + m->ShapeTop(),
                              m->ShapeWidth(), m->ShapeHeight());
    // The memo's yellow fill in the graph, the axes' labels beside it, the
    // horizontal axis's labels below it.
    EXPECT_GT(Count(shot, memo, clYellow), m->ShapeWidth() * m->ShapeHeight() / 3);
    EXPECT_GT(Count(shot, d->VerticalAxis(1)->BoundsRect(), clLime), 20);
    EXPECT_GT(Count(shot, d->VerticalAxis(2)->BoundsRect(), clAqua), 20);
    EXPECT_LT(d->VerticalAxis(1)->Left() + d->VerticalAxis(1)->Width(), graph.Left);
    EXPECT_GT(d->VerticalAxis(2)->Left(), graph.Right);
    EXPECT_GT(Count(shot, Rect(0, graph.Bottom + 2, 541, 250), clYellow), 20);

    if (const char* hold = std::getenv("KARDENO_SCREENSHOT_HOLD")) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(atoi(hold));
        Until([&] { return std::chrono::steady_clock::now() >= end; });
    }
}

} // namespace
