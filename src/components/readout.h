// TScopeReadoutBar: the strip of read-outs above the measurement display of
// the oscilloscope, the transient recorder and the spectrum analyzer.
//
// Four sunken boxes side by side: the trigger lamp (TriggerLed), then three
// text boxes holding six slot texts, two rows each, and a small glyph of the
// trigger kind left of slot 3:
//
//   slot 0  second box, lower row   HorPopupMenu        sample frequency
//   slot 1  second box, upper row   HorPopupMenu        record length
//   slot 2  third box, lower row    MathPopupMenu       math mode / FFT window
//   slot 3  third box, upper row    TrigPopupMenu       trigger settings
//   slot 4  fourth box, upper row   AveragingPopupMenu  averaging
//   slot 5  fourth box, lower row   (none)              recorder clock
//
// Arrange centres the boxes on nDisplayWidth (the graph's width) and gives
// the three text boxes an equal share of what that width has beyond the
// boxes' base widths (kept in each box's Tag); below the base total the text
// boxes shrink by the same rule. The bar never arranges itself on a resize:
// the owning window calls Arrange, or sets nDisplayWidth.
//
// The layout arithmetic and the trigger glyph are plain functions
// (ReadoutBarLayout, DrawTrigKindGlyph) so that they are checked without a
// widget.
#pragma once

#include "components/led.h"
#include "core/global.h"
#include "platform/extctrls.h"
#include "platform/stdctrls.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

class TPopupMenu;

// Base widths of the four boxes (their Tags).
constexpr int ReadoutLedBoxWidth = 30;
constexpr int ReadoutHorBoxWidth = 117;
constexpr int ReadoutTrigBoxWidth = 126;
constexpr int ReadoutAverageBoxWidth = 117;

// Left and width of the four boxes for a bar W wide centred on a display D
// wide.
struct TReadoutBarLayout {
    int Extra = 0; // what each text box gets beyond its base width
    std::array<int, 4> Left{};
    std::array<int, 4> Width{};
    friend bool operator==(const TReadoutBarLayout&, const TReadoutBarLayout&) = default;
};
TReadoutBarLayout ReadoutBarLayout(int barWidth, int displayWidth);

// The trigger-kind glyph in a W x H box: the background, then for tkRising,
// tkFalling, tkInWindow and tkOutWindow its lines and pixels in
// clWindowText; other kinds show the background only.
void DrawTrigKindGlyph(TCanvas* canvas, int width, int height, TTrigKind kind, TColor backColor);

class TScopeReadoutBar : public TPanel {
public:
    static constexpr int SlotCount = 6;

    explicit TScopeReadoutBar(TComponent* AOwner);
    const char* ClassName() const override { return "TScopeReadoutBar"; }

    // Background of the bar and of the glyph (default clWindowText).
    TColor clBackColor() const { return FclBackColor; }
    void SetclBackColor(TColor value);
    // The glyph is drawn again at once.
    TTrigKind tkTriggerKind() const { return FTriggerKind; }
    void SettkTriggerKind(TTrigKind value);
    // Arranges the bar for a new display width (default 235).
    int nDisplayWidth() const { return FDisplayWidth; }
    void SetnDisplayWidth(int value);
    // The trigger lamp follows it.
    bool Triggered() const { return FTriggered; }
    void SetTriggered(bool value);

    // The menus of the slot labels (and of the glyph for the trigger menu),
    // opened from the whole box of their texts (see readout.cpp); they
    // belong to the window.
    TPopupMenu* HorPopupMenu() const;
    void SetHorPopupMenu(TPopupMenu* value);
    TPopupMenu* TrigPopupMenu() const;
    void SetTrigPopupMenu(TPopupMenu* value);
    TPopupMenu* MathPopupMenu() const;
    void SetMathPopupMenu(TPopupMenu* value);
    TPopupMenu* AveragingPopupMenu() const;
    void SetAveragingPopupMenu(TPopupMenu* value);

    // Slots 0 to 5 (ERangeError for others). A text other than the last one
    // set goes to the slot's label and the bar is arranged again.
    void SetText(int slot, const std::string& text);
    std::string GetText(int slot) const;

    // Places boxes, lamp, glyph box and labels (see the header comment).
    void Arrange();

    // The panel properties hidden from the designer read "nvt"; other names
    // read "".
    static std::string HiddenProperty(std::string_view name);

    // Owned parts.
    TBevel* LedBevel = nullptr;
    TBevel* HorBevel = nullptr;
    TBevel* TrigBevel = nullptr;
    TBevel* AverageBevel = nullptr;
    TBevel* TrigDivider = nullptr; // a raised line across the third box
    TPaintBox* TrigKindBox = nullptr;
    TLed* TriggerLed = nullptr; // the transient recorder switches it itself
    TLabel* SlotLabel(int slot) const;

protected:
    // The bar does not follow its size (the window calls Arrange).
    void Resize() override {}

private:
    void PaintTrigKind(TObject* Sender);
    TLabel* NewLabel(int top);
    TColor FclBackColor = clWindowText;
    TTrigKind FTriggerKind = tkRising;
    int FDisplayWidth = 235;
    bool FTriggered = false;
    std::array<std::string, SlotCount> FSlotTexts;
    std::array<TLabel*, SlotCount> FLabels{};
};

} // namespace kardeno
