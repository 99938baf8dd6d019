// The page's shared state and helpers for the hard-copy drawing units
// (hardcopy.cpp and hardcopyannot.cpp): the page layout and factor, the
// printed window's display, read-out and values channel, the launcher's
// services and texts, the channel and reference modes, and a guard of a
// canvas's pen, brush and font.
#pragma once

#include "core/langdef.h"
#include "core/services.h"
#include "core/settings.h"
#include "instruments/files/hardcopy.h"
#include "platform/graphics.h"

#include <algorithm>
#include <cstdint>

namespace kardeno::hardcopypage {

inline THardCopyLayout& L() {
    return HardCopyLayout;
}
inline long double P() {
    return HardCopyPage.p;
}

// Unit y of a fraction of the plot height below plot top, in pixels.
inline int32_t PlotY(long double fraction) {
    return PageRound((fraction * L().PlotHeight + L().PlotTop) * P());
}

// The recorder's record on the page: the one its window shows.
inline int32_t PageRecordLength(const TSettings& live) {
    const int32_t shown = HardCopyWindowOf(HardCopyTrans).RecordLength;
    return shown > 0 ? shown : live.lRecordLength();
}

inline TCompleteDisplay* PageDisplay() {
    switch (L().WindowCode) {
    case HardCopyScope:
    case HardCopyTrans:
    case HardCopySpectrum:
        return HardCopyWindowOf(L().WindowCode).Display;
    default:
        return nullptr;
    }
}

inline TScopeReadoutBar* PageReadout() {
    switch (L().WindowCode) {
    case HardCopyScope:
    case HardCopyTrans:
    case HardCopySpectrum:
        return HardCopyWindowOf(L().WindowCode).ReadoutBar;
    default:
        return nullptr;
    }
}

// The channel whose cursor record the page uses.
inline int ValuesChannel() {
    int n = 1;
    const uint8_t code = L().WindowCode;
    if (code == HardCopyScope || code == HardCopyTrans || code == HardCopySpectrum) {
        const THardCopyWindow w = HardCopyWindowOf(code);
        if (w.bValuesWindow) n = w.ValuesChannel;
    }
    return std::clamp(n, 1, 4);
}

inline TLauncherServices& Services() {
    return *LauncherServices();
}
inline const TLanguageTexts* Texts() {
    return Services().Texts.get();
}
inline bool ChannelInMode(TMeasureMode mode, int n) {
    if (mode == mXY) return n <= 2;
    return (static_cast<unsigned>(mode) & (1u << (n - 1))) != 0;
}
inline bool ReferenceInMode(TReferenceMode mode, int r) {
    return (static_cast<unsigned>(mode) & (1u << (r - 1))) != 0;
}
inline bool PageIsXY() {
    return L().WindowCode == HardCopyScope && Services().Setting->mMeasureMode() == mXY;
}

// Restores a canvas's pen, brush and font when it goes out of scope.
class TCanvasStateGuard {
public:
    explicit TCanvasStateGuard(TCanvas* canvas) : FCanvas(canvas) {
        FPen.Assign(*canvas->Pen);
        FBrush.Assign(*canvas->Brush);
        FFont.Assign(*canvas->Font);
    }
    ~TCanvasStateGuard() {
        FCanvas->Pen->Assign(FPen);
        FCanvas->Brush->Assign(FBrush);
        FCanvas->Font->Assign(FFont);
    }
    TCanvasStateGuard(const TCanvasStateGuard&) = delete;
    TCanvasStateGuard& operator=(const TCanvasStateGuard&) = delete;

private:
    TCanvas* FCanvas;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;
};

inline void DottedVertical(TCanvas* canvas, int32_t x, int32_t gt, int32_t gh) {
    for (int k = 1; k <= 304; k += 2) {
        canvas->MoveTo(x, PageRound(gh / 304.0L * (k - 0.5L) + gt));
        canvas->LineTo(x, PageRound(gh / 304.0L * (k + 0.5L) + gt));
    }
}

} // namespace kardeno::hardcopypage
