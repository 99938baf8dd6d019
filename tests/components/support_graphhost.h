// A stand-in for the graph under its layers (zoom box, cursors): a panel
// whose backing image is one background colour, and which sends
// "WM_SCOPERESIZED" (WParam Width, LParam Height) to its children after
// every change of its position or size, in Controls() order until a child
// answers with a non-zero result, as TGraphDisplay does. The layers answer
// 0, so each of them gets it.
//
// TLayerMouse: mouse input at a layer's own coordinates, sent to the form
// as the window system would send it.
#pragma once

#include "components/graph.h"
#include "platform/controls.h"
#include "platform/support_controls.h"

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

class TLayerMouse {
public:
    TWinControl* Form = nullptr;
    const TControl* Layer = nullptr;

    // The form's point at (x, y) of the layer.
    TPoint At(int x, int y) const {
        return Form->ScreenToClient(Layer->ClientToScreen(TPoint(x, y)));
    }
    void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton) const {
        MouseAt(Form, QEvent::MouseButtonPress, At(x, y), button);
    }
    // A move with the left button held.
    void Drag(int x, int y) const { MoveTo(Form, At(x, y), Qt::LeftButton); }
    void Hover(int x, int y) const { MoveTo(Form, At(x, y)); }
    void Release(int x, int y, Qt::MouseButton button = Qt::LeftButton) const {
        MouseAt(Form, QEvent::MouseButtonRelease, At(x, y), button);
    }
};

} // namespace kardeno::test
