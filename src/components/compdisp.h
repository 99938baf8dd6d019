// The composite display of the oscilloscope, transient recorder and spectrum
// analyzer windows, in the form the launcher sees it: the four vertical axes
// (their significant figures follow the input ranges), the background colour
// shared by all its parts, and the two comment-memo dialogs its memos open.
// The drawing parts arrive with the display's own build; until then the
// display is an empty panel that holds its four axes without placing them.
#pragma once

#include "app/global.h"
#include "components/vertaxis.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"

namespace kardeno {

class TForm;

class TCompleteDisplay : public TPanel {
public:
    explicit TCompleteDisplay(TComponent* AOwner);
    const char* ClassName() const override { return "TCompleteDisplay"; }

    // Channels 1..4; ERangeError otherwise.
    TVerticalAxis* VerticalAxis(int ch) const { return FAxes[ch]; }

    // Sets the colour of the display and of every part on it.
    TColor clBackColor() const { return FclBackColor; }
    void SetclBackColor(TColor value);

    // The comment-memo dialogs, handed over by the launcher once the forms
    // exist.
    TForm* MemoColorDlg = nullptr;
    TForm* MemoTextDlg = nullptr;

private:
    TBoundedArray<TVerticalAxis*, 1, 4> FAxes{};
    TColor FclBackColor = clBlack;
};

// Parts the windows that hold a display share.
// A 25 x 25 tool-bar button of form at (left, 4).
TSpeedButton* CreateToolButton(TWinControl* form, int left);
// The four reference buttons, each its own group with all-up allowed, 26
// pixels apart: button i at left + 26 i.
void CreateReferenceButtons(TWinControl* form, int left,
                            TBoundedArray<TSpeedButton*, 1, 4>& buttons);
// The bar along the bottom of the window that shows hints.
TPanel* CreateHintBar(TWinControl* form);

} // namespace kardeno
