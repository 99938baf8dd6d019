// TGauge, a progress display, and TSpinButton, a pair of up/down buttons.
//
// TGauge is window-less: it shows Progress between MinValue and MaxValue as
// a bar (ForeColor on BackColor), a pie, a needle or text only, with the
// percentage ("37%") when ShowText is set, inverting what lies under it;
// TextFormat says what the percentage is of ("%1% free": "37% free"). Progress is held inside
// MinValue..MaxValue; a MinValue above MaxValue (or the reverse) raises
// EInvalidOperation. A change repaints at once, so that a long operation
// shows its progress without returning to the message loop.
//
// TSpinButton draws its two buttons itself (upper half up, lower half down).
// A left press on one fires its OnUpClick or OnDownClick at once; while the
// button stays pressed and the pointer over it, the click repeats after
// 400 ms and then every 100 ms (a TTimer, so the program's time source drives
// it); moving off the button pauses the repeat, the release ends it. The up
// and down keys click too. It is no tab stop; a press gives the focus to
// FocusControl when one is set. UpGlyph and DownGlyph replace the arrows.
#pragma once

#include "platform/bitmap.h"
#include "platform/controls.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kardeno {

class TTimer;

enum TGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };

class TGauge : public TGraphicControl {
public:
    explicit TGauge(TComponent* AOwner);
    const char* ClassName() const override { return "TGauge"; }

    TGaugeKind Kind() const { return FKind; }
    void SetKind(TGaugeKind value);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool value);
    // The text shown: "%1" in it stands for the percentage; "%1%" at first.
    const std::string& TextFormat() const { return FTextFormat; }
    void SetTextFormat(const std::string& value);
    // The text as it shows now.
    std::string Text() const;
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    // bsNone or bsSingle (a one-pixel frame).
    void SetBorderStyle(TBorderStyle value);
    TColor ForeColor() const { return FForeColor; }
    void SetForeColor(TColor value);
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor value);

    int MinValue() const { return FMinValue; }
    int MaxValue() const { return FMaxValue; }
    // EInvalidOperation when the range would be the wrong way round;
    // Progress is moved into the new range.
    void SetMinValue(int value);
    void SetMaxValue(int value);
    int Progress() const { return FProgress; }
    // Held inside MinValue..MaxValue.
    void SetProgress(int value);
    void AddProgress(int value) { SetProgress(FProgress + value); }
    // (Progress - MinValue) * 100 / (MaxValue - MinValue), rounded down; 0
    // for an empty range.
    int PercentDone() const;

protected:
    void Paint() override;

private:
    void Changed();
    TGaugeKind FKind = gkHorizontalBar;
    bool FShowText = true;
    std::string FTextFormat = "%1%";
    TBorderStyle FBorderStyle = bsSingle;
    TColor FForeColor = clBlack;
    TColor FBackColor = clWhite;
    int FMinValue = 0;
    int FMaxValue = 100;
    int FProgress = 0;
};

class TSpinButton : public TCustomControl {
public:
    enum TPart { spNone, spUp, spDown };

    explicit TSpinButton(TComponent* AOwner);
    ~TSpinButton() override;
    const char* ClassName() const override { return "TSpinButton"; }

    // Copies of the pictures drawn in place of the arrows (nullptr: arrows).
    const TBitmap* UpGlyph() const { return FUpGlyph.get(); }
    const TBitmap* DownGlyph() const { return FDownGlyph.get(); }
    void SetUpGlyph(const TBitmap* value);
    void SetDownGlyph(const TBitmap* value);
    // The control that takes the focus when a button is pressed.
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);
    // The button held down now (spNone when none).
    TPart Pressed() const { return FPressed; }
    // The button at height y of the control.
    TPart PartAt(int y) const { return y < Height() / 2 ? spUp : spDown; }

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    LRESULT DefaultDialogCode() const override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void EnabledChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void ClickPart(TPart part);
    void TimerExpired();
    void Release();
    void DrawButton(const TRect& r, TPart part);

    std::unique_ptr<TBitmap> FUpGlyph;
    std::unique_ptr<TBitmap> FDownGlyph;
    TWinControl* FFocusControl = nullptr;
    TTimer* FRepeatTimer = nullptr;
    TPart FPressed = spNone;
    bool FPointerOver = false;
};

} // namespace kardeno
