// TVoltDisplay: the voltmeter's read-out panel. A lowered panel holding a
// multi-digit read-out (digfloat.h) for the measured value, a caption for
// what is calculated at the top left (CalcLabel), one naming the measurement
// at the top right (MeasLabel), the units after the digits, aligned with
// their bottom (UnitsLabel, bold), and a small mark for relative
// measurements above the units (RelLabel). The captions given at creation
// are placeholders until the voltmeter sets its own.
//
// Layout (every size change, caption change and digit-settings change): the
// read-out fills the height under the calculation caption and sets its own
// width; it stands right-aligned, leaving room for five wide characters of
// units ("WWWWW" in the units font); the panel grows to fit that room and
// its height always ends 4 pixels under the read-out. A units text wider
// than the room runs past the right edge; RelMeasCaption moves nothing.
//
// Size presets: sSmall, sMedium, sLarge set the digit width 15, 22, 30 (only
// recorded by the read-out), the height 49, 69, 89 and the width 182, 237,
// 300; sCustom keeps the size but is never lower than 54 after a layout.
//
// A mouse press on any part, digit cells included, fires the panel's
// OnMouseDown in panel coordinates.
#pragma once

#include "components/digfloat.h"
#include "components/digset.h"
#include "platform/extctrls.h"
#include "platform/stdctrls.h"

#include <string>

namespace kardeno {

enum TSizes { sSmall, sMedium, sLarge, sCustom };

// The digit width, height and width a preset sets (sCustom: all 0).
struct TVoltDisplayPreset {
    uint16_t DigitWidth = 0;
    int Height = 0;
    int Width = 0;
};
TVoltDisplayPreset VoltDisplayPreset(TSizes size);

class TVoltDisplay : public TCustomPanel {
public:
    explicit TVoltDisplay(TComponent* AOwner);
    ~TVoltDisplay() override;
    const char* ClassName() const override { return "TVoltDisplay"; }

    // The panel's colour and the read-out's background; unlit segments stay
    // invisible when they were (disabled colour equal to the background).
    // Hides TControl's.
    void SetColor(TColor c);
    // The read-out's, then the panel's; hides TControl's.
    void SetEnabled(bool value);

    const std::string& CalculationCaption() const { return FCalcLabel->Caption(); }
    void SetCalculationCaption(const std::string& s);
    const std::string& MeasurementCaption() const { return FMeasLabel->Caption(); }
    void SetMeasurementCaption(const std::string& s);
    const std::string& UnitsCaption() const { return FUnitsLabel->Caption(); }
    void SetUnitsCaption(const std::string& s);
    // Sets the mark only; no layout.
    const std::string& RelMeasCaption() const { return FRelLabel->Caption(); }
    void SetRelMeasCaption(const std::string& s) { FRelLabel->SetCaption(s); }

    TDigitSettings* DigitSettings() const { return FDigitSettings; }
    Extended DigitValue() const { return FReadOut->Value(); }
    void SetDigitValue(Extended x);
    // The digits and the unit of one reading together: a new unit is laid
    // out, painted and copied to the screen with the digits it belongs to,
    // so that the screen never shows the one with the other's reading.
    // decimals, when not negative, are the reading's digits after the
    // separator (fewer than the read-out's digits).
    void SetReading(Extended digits, const std::string& unit, int decimals = -1);
    const std::string& DigitText() const { return FReadOut->Text(); }
    void SetDigitText(const std::string& s) { FReadOut->SetText(s); }

    TSizes Size() const { return FSize; }
    void SetSize(TSizes value);
    // The four captions' font ("Arial" at creation).
    const std::string& FontName() const { return FFontName; }
    void SetFontName(const std::string& name);

    TLabel* CalcLabel() const { return FCalcLabel; }
    TLabel* MeasLabel() const { return FMeasLabel; }
    TLabel* RelLabel() const { return FRelLabel; }
    TLabel* UnitsLabel() const { return FUnitsLabel; }
    TDigitFloat* ReadOut() const { return FReadOut; }
    // The room kept for the units: the width of "WWWWW" in the units font.
    int UnitsRoom() const;

    // The parts' OnMouseDown: the panel's own mouse-down at the press in
    // panel coordinates (nothing while the panel is being created).
    void PartMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The digit settings' OnChange: colours from the settings, layout.
    void DigitSettingsChange(TObject* Sender);

protected:
    // The layout; skipped while it runs.
    void Resize() override;
    // Forgets parts freed from elsewhere.
    void Notification(TComponent* component, TOperation operation) override;

private:
    TLabel* NewCaption(int left, int top, const std::string& caption, int points, bool bold);
    void SetLabelCaption(TLabel* label, const std::string& s);

    TDigitSettings* FDigitSettings = nullptr;
    TSizes FSize = sCustom;
    TLabel* FCalcLabel = nullptr;
    TLabel* FMeasLabel = nullptr;
    TLabel* FRelLabel = nullptr;
    TLabel* FUnitsLabel = nullptr;
    TDigitFloat* FReadOut = nullptr;
    bool FResizing = false;
    std::string FFontName = "Arial";
};

} // namespace kardeno
