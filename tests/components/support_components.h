// Shared set-up for the component tests: a Qt application, a shown host form
// for the controls under test, and pixel snapshots of a control's backing
// store.
#pragma once

#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/support_controls.h"
#include "platform/support_core.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kardeno::test {

// Every test gets a shown form to place controls on; it is freed afterwards.
class ComponentFixture : public CoreFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the pending posted messages and paints.
    void Settle();

    TForm* Host = nullptr;
};

// Every pixel of a control's backing store, row by row.
struct TPixelSnapshot {
    int Width = 0;
    int Height = 0;
    std::vector<TColor> Pixels;
    TColor At(int x, int y) const { return Pixels[static_cast<size_t>(y * Width + x)]; }
    friend bool operator==(const TPixelSnapshot&, const TPixelSnapshot&) = default;
};
TPixelSnapshot Snapshot(TCustomControl* control);

// A file of tests/components/data/.
inline std::string DataFile(const std::string& name) {
    return std::string(KARDENO_SOURCE_DIR) + "/tests/components/data/" + name;
}
// The positions where two snapshots of one size differ, as "(x,y)" texts (at
// most limit of them), for failure messages.
std::vector<std::string> Differences(const TPixelSnapshot& a, const TPixelSnapshot& b,
                                     size_t limit = 10);

// The screen's picture of a rectangle of host's client area, once it shows
// what the backing stores hold (a null image when it never does).
QImage GrabClient(TForm* host, const TRect& r);
// How many pixels of a picture differ from tests/components/reference/name
// (-1 when there is no reference). KARDENO_WRITE_REFERENCE=1 writes the
// picture there first (after a deliberate change of the looks); a differing
// picture is saved under the same name in the temporary directory.
int DifferencesFromReference(const QImage& actual, const std::string& name);

} // namespace kardeno::test
