/*
 * Builds and runs a dialog for a trigger's level and hysteresis, each set either as a fixed
 * voltage or as an automatic percentage with a kind. Setters, button clicks and edit changes all
 * store into the same fields and end in UpdateControls, which derives the controls' states, ranges
 * and values from those fields. UpdateControls can itself raise clicks and call setters, so it is
 * entered again while it runs; the setters stop on an unchanged value, which lets this settle. The
 * functions at the top only calculate limits and rectangles, and LayOut applies the rectangles
 * once the font sizes are set.
 */
#include "instruments/scope/triglevhysdlg.h"

#include "dialogs/message.h"

#include <cmath>
#include <limits>

namespace kardeno {

// ------------------------------------------------------------ edit ranges

Extended HysteresisMaximum(TTrigKind kind, Extended level, Extended range, Extended previous) {
    // The limit is the distance from the level to one end of the span -range..range: the lower end
    // for a rising trigger, the upper end for a falling one. With range 10 and level 3 that gives
    // 13 for rising and 7 for falling. Other kinds keep the limit they are handed.
    if (kind == tkRising) return level + range;
    if (kind == tkFalling) return range - level;
    return previous;
}

Extended HysteresisMinimum(Extended range) {
    // Half of one level step, as the full span of 2 * range is divided into TrigLevelEditSteps
    // steps.
    return 2 * range / TrigLevelEditSteps / 2;
}

int HysteresisSteps(Extended maximum, Extended range) {
    const Extended levelStep = 2 * range / TrigLevelEditSteps;
    // A range of 0 gives a step of 0, which must not become a divisor below.
    if (levelStep == 0) return 0;
    const Extended ratio = maximum / levelStep;
    // The conversion to int needs a finite value, and the bound of a quarter of the int maximum
    // leaves room for the doubling.
    if (!std::isfinite(ratio) || std::fabs(ratio) > std::numeric_limits<int>::max() / 4) return 0;
    // The hysteresis moves in half level steps and starts at one half step, not at 0, hence the
    // minus 1. A maximum of 650 level steps is 1300 half steps, of which 1299 lie above the
    // minimum.
    return 2 * static_cast<int>(Round(ratio)) - 1;
}

std::string VoltRangeText(Extended minimum, Extended maximum) {
    return FloatToFixed(3, minimum) + " V .. " + FloatToFixed(3, maximum) + " V";
}

// ---------------------------------------------------------------- layout

namespace {

constexpr int EditLeft = 160;
constexpr int EditWidth = 100;
constexpr int EditHeight = 19;

// Each rectangle builds on the ones before it, so the order of the assignments matters. Edits,
// buttons, labels and panel are relative to the group box, the panel's buttons to the panel, and
// only Group is in the form's coordinates. With labelHeight 16, radioHeight 17 and three buttons,
// the edits start at 16 and 43, the panel at 70, and the group is 127 high.
TTrigGroupLayout LayTrigGroup(int top, int clientWidth, int labelHeight, int radioHeight,
                              int panelButtons) {
    TTrigGroupLayout g;
    g.FixedEdit = Bounds(EditLeft, labelHeight / 2 + 8, EditWidth, EditHeight);
    g.AutoEdit = Bounds(EditLeft, g.FixedEdit.Bottom + 8, EditWidth, EditHeight);
    // The buttons end at 158, just left of the edits at 160. The 4 moves them down from the edit's
    // top, and the labels to the right take over the same top.
    g.FixedButton = Bounds(8, g.FixedEdit.Top + 4, EditLeft - 10, radioHeight);
    g.AutoButton = Bounds(8, g.AutoEdit.Top + 4, EditLeft - 10, radioHeight);
    g.RangeLabel = TPoint(g.FixedEdit.Right + 8, g.FixedButton.Top);
    g.UnitLabel = TPoint(g.AutoEdit.Right + 8, g.AutoButton.Top);
    g.Panel = Bounds(24, g.AutoEdit.Bottom + 8, clientWidth - 48, panelButtons * radioHeight);
    for (int i = 0; i < panelButtons; ++i)
        g.PanelButtons.push_back(Bounds(0, i * radioHeight, g.Panel.Width(), radioHeight));
    g.Group = Bounds(8, top, clientWidth - 16, g.Panel.Bottom + 6);
    return g;
}

} // namespace

TTrigLevHysLayout LayTrigLevHysDialog(int clientWidth, int titleHeight, int labelHeight,
                                      int radioHeight) {
    TTrigLevHysLayout l;
    l.Bevel = Bounds(8, 8, clientWidth - 16, titleHeight + 16);
    // The title is centred inside the bevel's frame, not over its edges.
    l.Title = Bounds(16, 16, clientWidth - 32, titleHeight);
    // A group box's frame runs through the middle of its caption: the frame
    // lies 8 below what comes before it.
    l.Level = LayTrigGroup(l.Bevel.Bottom + 8 - labelHeight / 2, clientWidth, labelHeight,
                           radioHeight, 3);
    l.Hysteresis = LayTrigGroup(l.Level.Group.Bottom + 8 - labelHeight / 2, clientWidth,
                                labelHeight, radioHeight, 2);
    // The buttons are placed from the right: for a client width of 470 the bevel ends at 462,
    // Cancel starts at 337 and OK at 204, which leaves 8 between them.
    l.Cancel = Bounds(l.Bevel.Right - 125, l.Hysteresis.Group.Bottom + 8, 125, 25);
    l.OK = Bounds(l.Cancel.Left - 133, l.Cancel.Top, 125, 25);
    l.ClientHeight = l.Cancel.Bottom + 8;
    return l;
}

// ---------------------------------------------------------------- dialog

namespace {

// An edit that can be typed in shows the window colour, one that cannot the
// button face.
void EnableEdit(TSpinNumberEdit* edit, bool enabled) {
    edit->SetEnabled(enabled);
    edit->Edit->SetColor(enabled ? clWindow : clBtnFace);
}

void EnableAll(std::initializer_list<TControl*> controls, bool enabled) {
    for (TControl* c : controls)
        c->SetEnabled(enabled);
}

// The limits given here are final only for the percentage edits. The voltage edits get theirs anew
// at each UpdateControls, since they depend on the channel range.
TSpinNumberEdit* NewSpinEdit(TForm* owner, TWinControl* parent, const char* name, TypeOfNum type,
                             Extended maximum, int steps) {
    auto* e = NewChild<TSpinNumberEdit>(owner, parent, name);
    e->SetTypeOfNumber(type);
    e->SetWhenInvalidNumber(tnNearestRange);
    e->SetMaxValue(maximum);
    e->SetNumberOfSteps(steps);
    e->SetTabStop(true);
    return e;
}

} // namespace

TTrigLevHysDlg::TTrigLevHysDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("TrigLevHysDlg");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    SetClientWidth(470);

    Bevel1 = NewChild<TBevel>(this, this, "Bevel1");
    TitleLabel = NewChild<TLabel>(this, this, "TitleLabel");
    TitleLabel->SetAutoSize(false);
    TitleLabel->SetAlignment(taCenter);
    TitleLabel->SetParentFont(false);

    // Takes a member function pointer, so one helper can wire buttons to different handlers. It
    // attaches the handler but selects nothing.
    auto radio = [this](TWinControl* parent, const char* name, auto handler) {
        auto* b = NewChild<TRadioButton>(this, parent, name);
        b->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
        return b;
    };
    auto label = [this](TWinControl* parent, const char* name) {
        return NewChild<TLabel>(this, parent, name);
    };

    LevelGroup = NewChild<TGroupBox>(this, this, "LevelGroup");
    rb_LevMan = radio(LevelGroup, "rb_LevMan", &TTrigLevHysDlg::LevelClick);
    rb_LevAuto = radio(LevelGroup, "rb_LevAuto", &TTrigLevHysDlg::LevelClick);
    LevManEdit = NewSpinEdit(this, LevelGroup, "LevManEdit", tnExtended, 0, TrigLevelEditSteps);
    LevAutoEdit = NewSpinEdit(this, LevelGroup, "LevAutoEdit", tnLongInteger, 100, 100);
    LevManRangeLbl = label(LevelGroup, "LevManRangeLbl");
    LevAutoUnitLbl = label(LevelGroup, "LevAutoUnitLbl");
    // Radio buttons exclude each other within one parent. The panel gives the kinds a parent of
    // their own, so choosing one does not deselect rb_LevAuto in the group box.
    Panel1 = NewChild<TPanel>(this, LevelGroup, "Panel1");
    Panel1->SetBevelOuter(bvNone);
    // Each panel has a kind selected from the start, so that the automatic
    // button always finds one.
    rb_LevMinMax = NewChild<TRadioButton>(this, Panel1, "rb_LevMinMax");
    // Selected before OnClick is attached: a click at this point would run UpdateControls, which
    // uses hysteresis controls that do not exist yet. The same order is kept for rb_HysFullScale.
    rb_LevMinMax->SetChecked(true);
    rb_LevMinMax->OnClick = [this](TObject* s) { LevAutoClick(s); };
    rb_LevAvgMax = radio(Panel1, "rb_LevAvgMax", &TTrigLevHysDlg::LevAutoClick);
    rb_LevAvgMin = radio(Panel1, "rb_LevAvgMin", &TTrigLevHysDlg::LevAutoClick);

    HysteresisGroup = NewChild<TGroupBox>(this, this, "HysteresisGroup");
    rb_HysMan = radio(HysteresisGroup, "rb_HysMan", &TTrigLevHysDlg::HysteresisClick);
    rb_HysAuto = radio(HysteresisGroup, "rb_HysAuto", &TTrigLevHysDlg::HysteresisClick);
    HysManEdit = NewSpinEdit(this, HysteresisGroup, "HysManEdit", tnExtended, 0, 1);
    HysAutoEdit = NewSpinEdit(this, HysteresisGroup, "HysAutoEdit", tnLongInteger, 100, 100);
    HysManRangeLbl = label(HysteresisGroup, "HysManRangeLbl");
    HysAutoUnitLbl = label(HysteresisGroup, "HysAutoUnitLbl");
    Panel2 = NewChild<TPanel>(this, HysteresisGroup, "Panel2");
    Panel2->SetBevelOuter(bvNone);
    rb_HysFullScale = NewChild<TRadioButton>(this, Panel2, "rb_HysFullScale");
    rb_HysFullScale->SetChecked(true);
    rb_HysFullScale->OnClick = [this](TObject* s) { HysAutoClick(s); };
    rb_HysMinMax = radio(Panel2, "rb_HysMinMax", &TTrigLevHysDlg::HysAutoClick);

    // Attached only after all the edits exist, because every one of these handlers can lead to
    // UpdateControls, which touches all four.
    LevManEdit->OnChange = [this](TObject* s) { LevManEditChange(s); };
    LevAutoEdit->OnChange = [this](TObject* s) { LevAutoEditChange(s); };
    HysManEdit->OnChange = [this](TObject* s) { HysManEditChange(s); };
    HysAutoEdit->OnChange = [this](TObject* s) { HysAutoEditChange(s); };

    OKBtn = NewKindButton(this, this, "OKBtn", bkOK);
    CancelBtn = NewKindButton(this, this, "CancelBtn", bkCancel);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
}

void TTrigLevHysDlg::FormCreate(TObject*) {
    // The sizes come before LayOut, which measures text with these fonts.
    Font()->SetSize(ScaledFontSizes[9]);
    TitleLabel->Font()->SetSize(ScaledFontSizes[14]);
    LayOut();
    CaptionLanguage = lFirstLanguage;
}

void TTrigLevHysDlg::LayOut() {
    TCanvas* canvas = Canvas();
    // The canvas measures with whatever font it holds, so each font is assigned right before its
    // own measurement.
    canvas->Font->Assign(*TitleLabel->Font());
    const int titleHeight = canvas->TextHeight("Ag");
    canvas->Font->Assign(*Font());
    const int labelHeight = canvas->TextHeight("Ag");
    TTrigLevHysLayout l =
        LayTrigLevHysDialog(ClientWidth(), titleHeight, labelHeight, rb_LevMan->Height());

    Bevel1->SetBoundsRect(l.Bevel);
    TitleLabel->SetBoundsRect(l.Title);
    // The number of buttons passed must not exceed the panelButtons count given to LayTrigGroup,
    // three for the level and two for the hysteresis, as PanelButtons is indexed without a check.
    auto place = [](const TTrigGroupLayout& g, TGroupBox* group, TRadioButton* fixedButton,
                    TRadioButton* autoButton, TSpinNumberEdit* fixedEdit, TSpinNumberEdit* autoEdit,
                    TLabel* rangeLabel, TLabel* unitLabel, TPanel* panel,
                    std::initializer_list<TRadioButton*> panelButtons) {
        group->SetBoundsRect(g.Group);
        fixedEdit->SetBoundsRect(g.FixedEdit);
        autoEdit->SetBoundsRect(g.AutoEdit);
        fixedButton->SetBoundsRect(g.FixedButton);
        autoButton->SetBoundsRect(g.AutoButton);
        // The layout gives only a position for the two labels; their present size is kept.
        rangeLabel->SetBounds(g.RangeLabel.X, g.RangeLabel.Y, rangeLabel->Width(),
                              rangeLabel->Height());
        unitLabel->SetBounds(g.UnitLabel.X, g.UnitLabel.Y, unitLabel->Width(), unitLabel->Height());
        panel->SetBoundsRect(g.Panel);
        size_t i = 0;
        for (TRadioButton* b : panelButtons)
            b->SetBoundsRect(g.PanelButtons[i++]);
    };
    place(l.Level, LevelGroup, rb_LevMan, rb_LevAuto, LevManEdit, LevAutoEdit, LevManRangeLbl,
          LevAutoUnitLbl, Panel1, {rb_LevMinMax, rb_LevAvgMax, rb_LevAvgMin});
    place(l.Hysteresis, HysteresisGroup, rb_HysMan, rb_HysAuto, HysManEdit, HysAutoEdit,
          HysManRangeLbl, HysAutoUnitLbl, Panel2, {rb_HysFullScale, rb_HysMinMax});
    CancelBtn->SetBoundsRect(l.Cancel);
    OKBtn->SetBoundsRect(l.OK);
    SetClientHeight(l.ClientHeight);
}

void TTrigLevHysDlg::FormShow(TObject*) {
    const std::string fontName = DialogFontName();
    Font()->SetName(fontName);
    TitleLabel->Font()->SetName(fontName);
    UpdateControls();
}

// ------------------------------------------------------------ setters

namespace {

// Reports whether the field really changed. The setters refresh only then, and without this test a
// setter called from UpdateControls would call it again without end.
template <class T> bool StoreChanged(T& field, T value) {
    if (field == value) return false;
    field = value;
    return true;
}

} // namespace

void TTrigLevHysDlg::SetChannelRange(double value) {
    if (StoreChanged(rChannelRange, value)) UpdateControls();
}

void TTrigLevHysDlg::SetLevel(double value) {
    if (StoreChanged(rManualLevel, value)) UpdateControls();
}

void TTrigLevHysDlg::SetHysteresis(double value) {
    if (StoreChanged(rManualHysteresis, value)) UpdateControls();
}

// A window kind sets both modes to 0 through UpdateControls. The earlier modes are not kept, so
// going back to rising or falling leaves the level and hysteresis fixed.
void TTrigLevHysDlg::SetTriggerKind(TTrigKind value) {
    if (StoreChanged(tkTriggerKind, value)) UpdateControls();
}

void TTrigLevHysDlg::SetLevelMode(uint8_t value) {
    if (StoreChanged(LevelMode, value)) UpdateControls();
}

void TTrigLevHysDlg::SetHysteresisMode(uint8_t value) {
    if (StoreChanged(HysteresisMode, value)) UpdateControls();
}

void TTrigLevHysDlg::SetAutoLevel(int value) {
    if (StoreChanged(nAutoLevelPercentage, value)) UpdateControls();
}

void TTrigLevHysDlg::SetAutoHysteresis(int value) {
    if (StoreChanged(nAutoHystPercentage, value)) UpdateControls();
}

// ------------------------------------------------------------ refresh

TRadioButton* TTrigLevHysDlg::LevelModeButton(uint8_t mode) const {
    // Modes 1 to 3 are the automatic kinds and must match the numbers LevAutoClick stores. Mode 0,
    // a fixed level, has no kind button and gives null, as does an unknown mode.
    switch (mode) {
    case 1:
        return rb_LevMinMax;
    case 2:
        return rb_LevAvgMax;
    case 3:
        return rb_LevAvgMin;
    default:
        return nullptr;
    }
}

TRadioButton* TTrigLevHysDlg::HysteresisModeButton(uint8_t mode) const {
    if (mode == 1) return rb_HysFullScale;
    if (mode == 2) return rb_HysMinMax;
    return nullptr;
}

// Relies on SetChecked raising no click for a button that is already selected, as in the VCL; the
// click handlers call this method unconditionally, so it would otherwise never return.
void TTrigLevHysDlg::UpdateControls() {
    // 1. Window triggers have only a fixed level.
    if (tkTriggerKind == tkRising || tkTriggerKind == tkFalling) {
        rb_LevAuto->SetEnabled(true);
    } else if (tkTriggerKind == tkInWindow || tkTriggerKind == tkOutWindow) {
        // If the mode was not 0, this runs a complete nested refresh before the next line. The
        // outer pass then goes on from the stored mode 0.
        SetLevelMode(0);
        rb_LevAuto->SetEnabled(false);
    }

    // 2. The level's buttons. The kind's button goes first, so that the
    // click of the automatic button finds the mode's kind selected. The
    // clicks may change the modes: the states follow the mode they leave.
    if (LevelMode == 0) {
        rb_LevMan->SetChecked(true);
    } else {
        // Suppose the mode is set to 2 while rb_LevMinMax is selected. Were rb_LevAuto clicked
        // first, LevAutoClick would find rb_LevMinMax and overwrite the 2 with 1.
        if (TRadioButton* kind = LevelModeButton(LevelMode)) kind->SetChecked(true);
        rb_LevAuto->SetChecked(true);
    }
    const bool fixedLevel = LevelMode == 0;
    EnableEdit(LevManEdit, fixedLevel);
    LevManRangeLbl->SetEnabled(fixedLevel);
    EnableEdit(LevAutoEdit, !fixedLevel);
    EnableAll({LevAutoUnitLbl, Panel1, rb_LevMinMax, rb_LevAvgMax, rb_LevAvgMin}, !fixedLevel);
    if (fixedLevel) {
        // A fixed level also has a fixed hysteresis, also when the button
        // was selected already.
        rb_HysMan->SetChecked(true);
        SetHysteresisMode(0);
    }
    // Step 2 has already put the hysteresis mode to 0 for a fixed level, so the disabled button is
    // not the selected one.
    rb_HysAuto->SetEnabled(!fixedLevel);

    // 3. The hysteresis's buttons, in the same way.
    if (HysteresisMode == 0) {
        rb_HysMan->SetChecked(true);
    } else {
        if (TRadioButton* kind = HysteresisModeButton(HysteresisMode)) kind->SetChecked(true);
        rb_HysAuto->SetChecked(true);
    }
    // Read only now, after the clicks above, because HysAutoClick may have stored another mode.
    const bool fixedHysteresis = HysteresisMode == 0;
    EnableEdit(HysManEdit, fixedHysteresis);
    HysManRangeLbl->SetEnabled(fixedHysteresis);
    EnableEdit(HysAutoEdit, !fixedHysteresis);
    EnableAll({HysAutoUnitLbl, rb_HysFullScale, rb_HysMinMax}, !fixedHysteresis);

    // 4. The level's range.
    LevManEdit->SetMaxValue(rChannelRange);
    LevManEdit->SetMinValue(-rChannelRange);
    LevManEdit->SetNumberOfSteps(TrigLevelEditSteps);
    LevManRangeLbl->SetCaption(VoltRangeText(LevManEdit->MinValue(), LevManEdit->MaxValue()));

    // 5. The values.
    LevManEdit->SetValue(rManualLevel);
    LevAutoEdit->SetValue(nAutoLevelPercentage);
    HysManEdit->SetValue(rManualHysteresis);
    HysAutoEdit->SetValue(nAutoHystPercentage);

    // 6.-9. The hysteresis's range.
    HysManEdit->SetMaxValue(
        HysteresisMaximum(tkTriggerKind, rManualLevel, rChannelRange, HysManEdit->MaxValue()));
    HysManEdit->SetMinValue(HysteresisMinimum(rChannelRange));
    HysManEdit->SetNumberOfSteps(HysteresisSteps(HysManEdit->MaxValue(), rChannelRange));
    HysManRangeLbl->SetCaption(VoltRangeText(HysManEdit->MinValue(), HysManEdit->MaxValue()));
}

// ------------------------------------------------------------ handlers

void TTrigLevHysDlg::LevelClick(TObject* Sender) {
    // The automatic button carries no mode number itself: LevAutoClick takes it from the kind
    // selected in the panel.
    if (rb_LevMan->Checked())
        SetLevelMode(0);
    else
        LevAutoClick(Sender);
    // Needed although the setter refreshes too, since the setter does nothing when the mode stays
    // the same.
    UpdateControls();
}

void TTrigLevHysDlg::LevAutoClick(TObject*) {
    // If no kind is selected, the mode stays as it is.
    if (rb_LevMinMax->Checked())
        SetLevelMode(1);
    else if (rb_LevAvgMax->Checked())
        SetLevelMode(2);
    else if (rb_LevAvgMin->Checked())
        SetLevelMode(3);
    UpdateControls();
}

void TTrigLevHysDlg::HysteresisClick(TObject* Sender) {
    if (rb_HysMan->Checked())
        SetHysteresisMode(0);
    else
        HysAutoClick(Sender);
    UpdateControls();
}

void TTrigLevHysDlg::HysAutoClick(TObject*) {
    // The numbers 1 and 2 must agree with HysteresisModeButton, which maps them back to these
    // buttons.
    if (rb_HysFullScale->Checked())
        SetHysteresisMode(1);
    else if (rb_HysMinMax->Checked())
        SetHysteresisMode(2);
    UpdateControls();
}

void TTrigLevHysDlg::LevManEditChange(TObject*) {
    // Storing the level also refreshes the hysteresis limits. With range 10 and a rising trigger,
    // changing the level from 3 to 4 moves the maximum from 13 to 14.
    SetLevel(static_cast<double>(LevManEdit->Value()));
}

void TTrigLevHysDlg::HysManEditChange(TObject*) {
    SetHysteresis(static_cast<double>(HysManEdit->Value()));
}

void TTrigLevHysDlg::LevAutoEditChange(TObject*) {
    // The percentage is kept as an int, so the edit's value is rounded before it is compared and
    // stored.
    SetAutoLevel(RoundTo<int>(LevAutoEdit->Value()));
}

void TTrigLevHysDlg::HysAutoEditChange(TObject*) {
    SetAutoHysteresis(RoundTo<int>(HysAutoEdit->Value()));
}

// ------------------------------------------------------------ texts

void TTrigLevHysDlg::ApplyLanguage(TLanguage language) {
    // The argument only decides whether the captions are renewed; the texts themselves come from
    // DialogTexts(). The title is not among them and changes only through SetChannelTitle.
    if (language == CaptionLanguage) return;
    const TLanguageTexts& t = DialogTexts();
    SetCaption("");
    LevelGroup->SetCaption(t.AppText<43104>());
    rb_LevMan->SetCaption(t.AppText<40885>());
    rb_HysMan->SetCaption(t.AppText<40885>());
    rb_LevAuto->SetCaption(t.AppText<6703>());
    rb_HysAuto->SetCaption(t.AppText<6703>());
    rb_LevMinMax->SetCaption(t.AppText<42906>());
    rb_LevAvgMax->SetCaption(t.AppText<42968>());
    rb_LevAvgMin->SetCaption(t.AppText<43036>());
    LevAutoUnitLbl->SetCaption(t.AppText<6489>());
    HysAutoUnitLbl->SetCaption(t.AppText<6489>());
    HysteresisGroup->SetCaption(t.AppText<31702>());
    rb_HysFullScale->SetCaption(t.AppText<43188>());
    rb_HysMinMax->SetCaption(t.AppText<43121>());
    OKBtn->SetCaption(t.AppText<6765>());
    CancelBtn->SetCaption(t.AppText<6796>());
    CaptionLanguage = language;
}

void TTrigLevHysDlg::SetChannelTitle(int channel) {
    // The text is fetched anew at each call, so a call after a language change also renews the
    // title's wording.
    TitleLabel->SetCaption(ReplaceChannelMark(DialogTexts().AppText<42836>(), channel));
}

} // namespace kardeno
