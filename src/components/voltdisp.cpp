/*
 * Builds a panel from a digit read-out and four captions and keeps them laid out around each
 * other. Caption changes, digit settings and size presets all end in Resize, which places the
 * parts from the top left, fits the panel's height and width to them and then aligns the
 * right-hand parts to the final width. Its own size changes can call it again, so a flag stops the
 * nesting. SetReading is the combined way in for a value, its unit and its decimals, and lays out
 * again only when the unit differs.
 */
#include "components/voltdisp.h"

#include "platform/forms.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <memory>

namespace kardeno {

namespace {

// Points designed for 96 pixels per inch, on this screen.
int ScreenPoints(int points) {
    // Keeps the text the same number of pixels high at other resolutions: 9 points stay 9 at 96
    // pixels per inch and become 7 (7.2 rounded) at 120.
    return static_cast<int>(Round(static_cast<Extended>(points) * 96 / Screen.PixelsPerInch()));
}

} // namespace

TVoltDisplayPreset VoltDisplayPreset(TSizes size) {
    switch (size) {
    case sSmall:
        return {15, 49, 182};
    case sMedium:
        return {22, 69, 237};
    case sLarge:
        return {30, 89, 300};
    default:
        // Covers sCustom, which has no preset; SetSize and Resize both branch off before asking
        // for one.
        return {};
    }
}

TVoltDisplay::TVoltDisplay(TComponent* AOwner) : TCustomPanel(AOwner) {
    SetCreating(true);
    Font()->SetSize(ScreenPoints(Font()->Size()));
    SetBevelOuter(bvLowered);
    SetCaption(" ");
    TCustomPanel::SetColor(clBlack);

    FCalcLabel = NewCaption(8, 4, "x Channel #", 9, false);
    FMeasLabel = NewCaption(265, 40, "x Ch1", 9, false);
    FUnitsLabel = NewCaption(232, 64, "x V", 10, true);
    FRelLabel = NewCaption(232, 34, "R", 9, false);

    FReadOut = new TDigitFloat(this);
    FReadOut->SetParent(this);
    FReadOut->SetHeight(40);
    FReadOut->SetBounds(4, 24, FReadOut->Width(), FReadOut->Height());
    FReadOut->SetTotalNumberOfDigits(5);
    FReadOut->SetDigitWidth(15);

    auto mouse = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        PartMouseDown(s, b, sh, x, y);
    };
    // A press on a part would otherwise stay with that part; PartMouseDown turns it into a press
    // on the panel.
    for (TControl* part : {static_cast<TControl*>(FCalcLabel), static_cast<TControl*>(FMeasLabel),
                           static_cast<TControl*>(FUnitsLabel), static_cast<TControl*>(FRelLabel),
                           static_cast<TControl*>(FReadOut)})
        part->OnMouseDown = mouse;
    FDigitSettings = new TDigitSettings(FReadOut);
    FDigitSettings->OnChange = [this](TObject* s) { DigitSettingsChange(s); };
    SetSize(sCustom);
    SetCreating(false);
    // The first layout, as a new window's first size message would run it.
    Resize();
}

TVoltDisplay::~TVoltDisplay() {
    // The settings object was built on the read-out, so it goes first.
    FreeAndNil(FDigitSettings);
    FreeAndNil(FReadOut);
    FreeAndNil(FCalcLabel);
    FreeAndNil(FMeasLabel);
    FreeAndNil(FRelLabel);
    FreeAndNil(FUnitsLabel);
}

void TVoltDisplay::Notification(TComponent* component, TOperation operation) {
    TCustomPanel::Notification(component, operation);
    if (operation != opRemove) return;
    for (TLabel** label : {&FCalcLabel, &FMeasLabel, &FRelLabel, &FUnitsLabel})
        if (*label == component) *label = nullptr;
    if (component == FReadOut) {
        FReadOut = nullptr;
        // The settings work on the read-out and must not outlive it, also when something other
        // than the destructor removes it.
        FreeAndNil(FDigitSettings);
    }
}

TLabel* TVoltDisplay::NewCaption(int left, int top, const std::string& caption, int points,
                                 bool bold) {
    auto* label = new TLabel(this);
    label->SetParent(this);
    label->Font()->SetColor(clRed);
    label->Font()->SetName(FFontName);
    label->Font()->SetSize(ScreenPoints(points));
    label->Font()->SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{});
    label->SetBounds(left, top, label->Width(), label->Height());
    label->SetCaption(caption);
    // Switched on after the caption is set, so the label is sized to its text at the given left
    // and top.
    label->SetAutoSize(true);
    return label;
}

// --------------------------------------------------------------- properties

void TVoltDisplay::SetColor(TColor c) {
    // Equal colours mean the disabled colour merges with the background, and it follows the new
    // background to stay that way. The test has to come before the background changes.
    if (FReadOut->DisabledColor() == FReadOut->BackgroundColor()) FReadOut->SetDisabledColor(c);
    FReadOut->SetBackgroundColor(c);
    TCustomPanel::SetColor(c);
}

void TVoltDisplay::SetEnabled(bool value) {
    FReadOut->SetEnabled(value);
    TCustomPanel::SetEnabled(value);
}

void TVoltDisplay::SetLabelCaption(TLabel* label, const std::string& s) {
    if (s == label->Caption()) return;
    label->SetCaption(s);
    // Turning the automatic size off and on makes the label measure the new text, whose width
    // Resize then uses.
    label->SetAutoSize(false);
    label->SetAutoSize(true);
    Resize();
}

void TVoltDisplay::SetCalculationCaption(const std::string& s) {
    SetLabelCaption(FCalcLabel, s);
}

void TVoltDisplay::SetMeasurementCaption(const std::string& s) {
    SetLabelCaption(FMeasLabel, s);
}

void TVoltDisplay::SetUnitsCaption(const std::string& s) {
    SetLabelCaption(FUnitsLabel, s);
}

void TVoltDisplay::SetDigitValue(Extended x) {
    if (x != FReadOut->Value()) FReadOut->SetValue(x);
}

void TVoltDisplay::SetReading(Extended digits, const std::string& unit, int decimals) {
    // Taken before the caption is set; afterwards the two would be equal.
    const bool newUnit = unit != UnitsCaption();
    SetUnitsCaption(unit);
    // The read-out directly: the settings would lay the panel out again.
    if (decimals >= 0 && decimals < FReadOut->TotalNumberOfDigits() &&
        decimals != FReadOut->NumberOfDigitsAfterSeparator())
        FReadOut->SetNumberOfDigitsAfterSeparator(decimals);
    // The decimals are set before the value. With five digits 0 to 4 decimals are accepted; a
    // negative or larger number leaves the present setting.
    SetDigitValue(digits);
    if (!newUnit) return;
    Repaint();
    // The layout showed the read-out again, which Qt copies at its next
    // paint; the unit goes with it, not a pace later.
    BlitWithChildren();
}

void TVoltDisplay::SetSize(TSizes value) {
    if (value == FSize) return;
    // Stored before the sizes change, because Resize reads FSize to choose between the custom and
    // the preset layout.
    FSize = value;
    if (value == sCustom) {
        if (Height() < 49) SetHeight(49);
        return;
    }
    const TVoltDisplayPreset preset = VoltDisplayPreset(value);
    if (FDigitSettings->DigitWidth() != preset.DigitWidth)
        FDigitSettings->SetDigitWidth(preset.DigitWidth);
    if (Height() != preset.Height) SetHeight(preset.Height);
    if (Width() != preset.Width) SetWidth(preset.Width);
}

void TVoltDisplay::SetFontName(const std::string& name) {
    if (name == FFontName) return;
    FFontName = name;
    for (TLabel* label : {FCalcLabel, FMeasLabel, FRelLabel, FUnitsLabel})
        label->Font()->SetName(name);
}

// ------------------------------------------------------------ events, layout

void TVoltDisplay::PartMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y) {
    if (Creating()) return;
    const auto* part = dynamic_cast<const TControl*>(Sender);
    if (!part) return;
    // The part's position is added so that handlers get panel coordinates: 10 across on a part at
    // left 232 arrives as 242.
    MouseDown(Button, Shift, X + part->Left(), Y + part->Top());
}

void TVoltDisplay::DigitSettingsChange(TObject*) {
    // The inherited setter is used because the panel's own SetColor would write the colour back to
    // the read-out.
    if (FDigitSettings->BackgroundColor() != Color())
        TCustomPanel::SetColor(FDigitSettings->BackgroundColor());
    for (TLabel* label : {FCalcLabel, FMeasLabel, FRelLabel, FUnitsLabel})
        label->Font()->SetColor(FDigitSettings->EnabledColor());
    FUnitsLabel->Font()->SetSize(10);
    Resize();
}

int TVoltDisplay::UnitsRoom() const {
    // Measured as a label measures its caption, in the units font.
    auto probe = std::make_unique<TLabel>(nullptr);
    // Five wide letters in the units font give a room that does not depend on the current unit, so
    // the panel's width and the read-out's place stay put when the unit changes.
    probe->SetFont(*FUnitsLabel->Font());
    probe->SetCaption("WWWWW");
    return probe->Width();
}

void TVoltDisplay::Resize() {
    // SetHeight, SetWidth and the digit settings used below can lead back here, and the flag ends
    // such nested calls. The pointer tests cover calls during construction, before the parts
    // exist, and after the read-out is gone.
    if (FResizing || !FReadOut || !FDigitSettings || Destroying()) return;
    FResizing = true;
    if (FSize == sCustom) {
        if (Height() < 54) SetHeight(54);
    } else {
        const TVoltDisplayPreset preset = VoltDisplayPreset(FSize);
        FDigitSettings->SetDigitWidth(preset.DigitWidth);
        SetWidth(preset.Width);
    }
    FCalcLabel->SetBounds(4, 4, FCalcLabel->Width(), FCalcLabel->Height());
    FReadOut->SetVisible(false);
    const int calcBottom = FCalcLabel->Top() + FCalcLabel->Height();
    // With the calculation label 15 high its bottom is 19, so the read-out starts at 23; in a
    // panel 69 high it is asked to be 42 high and ends 4 above the bottom edge. Should it take
    // another height, the panel is fitted to it below.
    FReadOut->SetBounds(4, calcBottom + 4, FReadOut->Width(), Height() - (calcBottom + 8));
    const int room = UnitsRoom();
    auto right = [](const TControl* c) { return c->Left() + c->Width(); };
    auto bottom = [](const TControl* c) { return c->Top() + c->Height(); };
    FMeasLabel->SetTop(FCalcLabel->Top());
    FUnitsLabel->SetBounds(right(FReadOut) + 4, bottom(FReadOut) - FUnitsLabel->Height(),
                           FUnitsLabel->Width(), FUnitsLabel->Height());
    SetHeight(bottom(FReadOut) + 4);
    // Widens the panel until the unit room fits with a margin of 4: a read-out 100 wide at left 4
    // puts the unit at 108, and a room of 60 then needs 172.
    if (FUnitsLabel->Left() + room + 4 > Width()) SetWidth(FUnitsLabel->Left() + room + 4);
    TCustomPanel::Resize();
    FMeasLabel->SetLeft(Width() - FMeasLabel->Width() - 4);
    // Done once the width is final. At 172 the read-out stays at 172 - (100 + 60 + 8) = 4; in a
    // panel 200 wide it moves to 32, with the spare space on its left.
    FReadOut->SetLeft(Width() - (FReadOut->Width() + room + 8));
    FUnitsLabel->SetLeft(right(FReadOut) + 4);
    FRelLabel->SetBounds(right(FReadOut) + 4, (FCalcLabel->Top() + FUnitsLabel->Top()) / 2,
                         FRelLabel->Width(), FRelLabel->Height());
    // Cleared on the way out, as a flag left set would block every later layout.
    FResizing = false;
    FReadOut->SetVisible(true);
}

} // namespace kardeno
