// A stand-in for the graph under its layers (zoom box, cursors): a panel
// whose backing image is one background colour, and which sends
// "WM_SCOPERESIZED" (WParam Width, LParam Height) to its children after
// every change of its position or size, in Controls() order until a child
// answers with a non-zero result, as TGraphDisplay does. The layers answer
// 0, so each of them gets it.
#pragma once

#include "components/graph.h"
#include "platform/controls.h"

namespace kardeno::test {

class TGraphTestHost : public TCustomControl {
public:
    TGraphTestHost(TWinControl* parent, TColor background) : TCustomControl(parent) {
        SetParent(parent);
        SetColor(background);
    }
    const char* ClassName() const override { return "TGraphTestHost"; }

    // How often the background was drawn again, and the size notices sent.
    int Paints = 0;
    int Notices = 0;

    void WndProc(TMessage& Message) override {
        TCustomControl::WndProc(Message);
        if (Message.Msg != WM_WINDOWPOSCHANGED) return;
        ++Notices;
        const UINT resized = TGraphDisplay::ScopeResizedMessage();
        const auto w = static_cast<WPARAM>(Width());
        const auto h = static_cast<LPARAM>(Height());
        for (int i = 0; i < ControlCount(); ++i)
            if (Controls(i)->Perform(resized, w, h) != 0) break;
    }

protected:
    // The store is cleared to Color before this; the layers paint after it.
    void Paint() override { ++Paints; }
};

} // namespace kardeno::test
