/*
 * Builds the program settings dialog in code. The constructor creates the tabbed notebook and its
 * controls page by page, then the form's own buttons, the file dialogs and the directories popup
 * menu, and last connects the events to member functions. From then on control enters through
 * those events. Two handlers work together on closing: FormClose turns a close down while
 * bCloseAllowed is false, and OKBtnClick sets it. A press on the directories button likewise
 * leaves its position in PopupPoint for later use.
 */
#include "app/progset.h"

#include "app/appset.h"
#include "app/langdef.h"
#include "app/main.h"
#include "app/settings.h"
#include "driver/adkx520.h"

namespace kardeno {

// ------------------------------------------------------------ the dialog

TProgramSettingsDialog::TProgramSettingsDialog(TComponent* AOwner) : TForm(AOwner) {
    SetName("ProgramSettingsDialog");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // The notebook below takes up nearly the whole client area, and the form's buttons overlap its
    // right part from x = 351. Controls on the pages therefore end at x = 329 at most, for example
    // 16 + 313 or 179 + 150. Keep to that limit when adding or widening one.
    SetClientWidth(484);
    SetClientHeight(321);
    Font()->SetName("Arial");
    // Entries start at -1 and not at 0, because 0 is a usable position in an item list.
    LanguageItems.fill(-1);

    // As with every component created here, the dialog is passed as the owner, which frees it. The
    // parent is a separate matter: it decides where a control is shown.
    TabbedNotebook = new TTabbedNotebook(this);
    TabbedNotebook->SetName("TabbedNotebook");
    TabbedNotebook->SetParent(this);
    TabbedNotebook->SetBounds(0, 0, 475, 313);
    // The order matters: the page numbers 0 to 4 used below go by it. A page inserted in the
    // middle shifts the numbers of those after it.
    for (const char* page : {"General", "Date", "Instrument", "Duty cycle", "Start-up"})
        TabbedNotebook->Pages()->Add(page);

    auto page = [this](int i) -> TWinControl* { return TabbedNotebook->Page(i); };
    // The helpers keep the creation order the same for each kind of control: owner, name, parent,
    // then place. A label gets a position but no size, and its text is not set here.
    auto label = [this](TWinControl* parent, const char* name, int x, int y) {
        auto* l = new TLabel(this);
        l->SetName(name);
        l->SetParent(parent);
        l->SetLeft(x);
        l->SetTop(y);
        return l;
    };
    auto button = [this](TWinControl* parent, const char* name, int x, int y, int w, int h) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetParent(parent);
        b->SetBounds(x, y, w, h);
        b->SetTabStop(true);
        return b;
    };
    // The height is fixed at 19, so callers give only the width.
    auto check = [this](TWinControl* parent, const char* name, int x, int y, int w) {
        auto* c = new TCheckBox(this);
        c->SetName(name);
        c->SetParent(parent);
        c->SetBounds(x, y, w, 19);
        c->SetTabStop(true);
        return c;
    };
    auto combo = [this](TWinControl* parent, const char* name, int x, int y, int w) {
        auto* c = new TComboBox(this);
        c->SetName(name);
        c->SetParent(parent);
        // With this style the user can pick from the list but cannot type a text of his own, so a
        // selection is an existing item or none.
        c->SetStyle(csDropDownList);
        c->SetBounds(x, y, w, 22);
        c->SetTabStop(true);
        return c;
    };

    // page 1: general
    TWinControl* p = page(0);
    TaskbarOnTopCheckBox = check(p, "TaskbarOnTopCheckBox", 16, 12, 313);
    ColorSettingsBtn = button(p, "ColorSettingsBtn", 16, 40, 150, 27);
    DirectoriesBtn = button(p, "DirectoriesBtn", 179, 40, 150, 27);
    DefaultTextBtn = button(p, "DefaultTextBtn", 16, 74, 150, 27);
    // Placed 3 pixels lower than the button beside it, so that the 22 pixel high box is centred on
    // the 27 pixel high button: 77 + 11 is 88, and 74 + 13 is 87.
    LanguageComboBox = combo(p, "LanguageComboBox", 179, 77, 150);
    DeviceLabel = label(p, "DeviceLabel", 16, 120);
    HardwareAddressLabel = label(p, "HardwareAddressLabel", 16, 140);
    InstrumentResolutionLabel = label(p, "InstrumentResolutionLabel", 16, 160);
    CalibrationDateLabel = label(p, "CalibrationDateLabel", 16, 180);
    SerialNumberLabel = label(p, "SerialNumberLabel", 16, 200);
    // These two start hidden. They are the lowest of the five lines, so the three above them show
    // no gap.
    CalibrationDateLabel->SetVisible(false);
    SerialNumberLabel->SetVisible(false);

    // page 2: date and time style
    p = page(1);
    // Each label stands 20 pixels above the box it belongs to: 16 and 36, then 76 and 96.
    DateStyleLabel = label(p, "DateStyleLabel", 16, 16);
    DateStyleComboBox = combo(p, "DateStyleComboBox", 16, 36, 200);
    TimeStyleLabel = label(p, "TimeStyleLabel", 16, 76);
    TimeStyleComboBox = combo(p, "TimeStyleComboBox", 16, 96, 200);

    // page 3: instrument
    p = page(2);
    SearchInstrumentBtn = button(p, "SearchInstrumentBtn", 16, 12, 313, 27);
    CalibrateInstrumentBtn = button(p, "CalibrateInstrumentBtn", 16, 44, 313, 27);
    // Hidden at first, but its place from y = 44 to 71 stays reserved, so showing it later moves
    // nothing else.
    CalibrateInstrumentBtn->SetVisible(false);
    CalSeparatorBevel = new TBevel(this);
    CalSeparatorBevel->SetName("CalSeparatorBevel");
    CalSeparatorBevel->SetParent(p);
    // Only the top edge is drawn, which makes the bevel a dividing line between the buttons above
    // and the calibration controls below.
    CalSeparatorBevel->SetShape(bsTopLine);
    CalSeparatorBevel->SetBounds(16, 80, 313, 2);
    // The pair fills the same width as the wide buttons above: 16 + 154 is 170, a gap of 5, and
    // 175 + 154 is 329.
    AdjustCalValuesButton = button(p, "AdjustCalValuesButton", 16, 90, 154, 27);
    RestoreFactoryCalButton = button(p, "RestoreFactoryCalButton", 175, 90, 154, 27);
    UseCalFileCheckBox = check(p, "UseCalFileCheckBox", 16, 124, 313);
    ChangeCalFileButton = button(p, "ChangeCalFileButton", 16, 148, 154, 27);
    SlowIO = check(p, "SlowIO", 16, 188, 154);
    ResolutionLabel = label(p, "ResolutionLabel", 16, 218);
    Resolutions = combo(p, "Resolutions", 16, 236, 154);

    // page 4: duty cycle
    p = page(3);
    NormalDutyCyclePaintBox = new TPaintBox(this);
    NormalDutyCyclePaintBox->SetName("NormalDutyCyclePaintBox");
    NormalDutyCyclePaintBox->SetParent(p);
    NormalDutyCyclePaintBox->SetBounds(40, 16, 185, 57);
    // Both radio buttons need the same parent, since that is what makes them one group in which
    // checking one clears the other.
    NormalDutyCycleRadioButton = new TRadioButton(this);
    NormalDutyCycleRadioButton->SetName("NormalDutyCycleRadioButton");
    NormalDutyCycleRadioButton->SetParent(p);
    NormalDutyCycleRadioButton->SetBounds(40, 80, 250, 19);
    InvertedDutyCyclePaintBox = new TPaintBox(this);
    InvertedDutyCyclePaintBox->SetName("InvertedDutyCyclePaintBox");
    InvertedDutyCyclePaintBox->SetParent(p);
    InvertedDutyCyclePaintBox->SetBounds(40, 120, 185, 57);
    InvertedDutyCycleRadioButton = new TRadioButton(this);
    InvertedDutyCycleRadioButton->SetName("InvertedDutyCycleRadioButton");
    InvertedDutyCycleRadioButton->SetParent(p);
    InvertedDutyCycleRadioButton->SetBounds(40, 184, 250, 19);

    // page 5: start-up
    p = page(4);
    ShowInstrumentsAtStartupLabel = label(p, "ShowInstrumentsAtStartupLabel", 16, 12);
    // The four boxes are indented 8 pixels under their heading and follow each other in steps of
    // 22.
    OscilloscopeCheckBox = check(p, "OscilloscopeCheckBox", 24, 34, 300);
    VoltmeterCheckBox = check(p, "VoltmeterCheckBox", 24, 56, 300);
    TransientRecorderCheckBox = check(p, "TransientRecorderCheckBox", 24, 78, 300);
    SpectrumAnalyserCheckBox = check(p, "SpectrumAnalyserCheckBox", 24, 100, 300);
    SetFileEditLabel = label(p, "SetFileEditLabel", 16, 134);
    FileNameEditBox = new TEdit(this);
    FileNameEditBox->SetName("FileNameEditBox");
    FileNameEditBox->SetParent(p);
    FileNameEditBox->SetBounds(16, 152, 313, 22);
    // The name can be read and copied but not typed over; it changes through code only.
    FileNameEditBox->SetReadOnly(true);
    ChangeButton = button(p, "ChangeButton", 16, 182, 105, 27);
    ClearButton = button(p, "ClearButton", 126, 182, 105, 27);
    // The file name box and its two buttons start disabled together and stay so until code enables
    // them.
    ChangeButton->SetEnabled(false);
    ClearButton->SetEnabled(false);
    FileNameEditBox->SetEnabled(false);

    // on the form
    OKBtn = new TBitBtn(this);
    OKBtn->SetName("OKBtn");
    OKBtn->SetParent(this);
    // The kind gives the button its standard caption, picture and modal result, so none of these
    // is set separately.
    OKBtn->SetKind(bkOK);
    OKBtn->SetBounds(351, 57, 105, 27);
    OKBtn->SetTabStop(true);
    CancelBtn = new TBitBtn(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetParent(this);
    CancelBtn->SetKind(bkCancel);
    CancelBtn->SetBounds(351, 90, 105, 27);
    // With this button and the help button hidden, OK is the one left to see, and its click
    // handler is the one that permits closing.
    CancelBtn->SetVisible(false);
    HelpBtn = new TBitBtn(this);
    HelpBtn->SetName("HelpBtn");
    HelpBtn->SetParent(this);
    HelpBtn->SetKind(bkHelp);
    HelpBtn->SetBounds(351, 123, 105, 27);
    HelpBtn->SetVisible(false);
    // Comes after the button has its parent, because a form accepts as active control only a
    // control that lies on it.
    SetActiveControl(OKBtn);

    LoadDialog = new TOpenDialog(this);
    LoadDialog->SetName("LoadDialog");
    // Added when the user types a name without an extension: "start" becomes "start.set".
    LoadDialog->DefaultExt = "set";
    // Only an existing file can be chosen for loading. The save dialog below does not get these
    // options, as a new name must be possible there.
    LoadDialog->Options = TOpenOptions{ofHideReadOnly, ofPathMustExist, ofFileMustExist};
    SaveDialog = new TSaveDialog(this);
    SaveDialog->SetName("SaveDialog");
    SaveDialog->DefaultExt = "set";

    DirectoriesPopupMenu = new TPopupMenu(this);
    DirectoriesPopupMenu->SetName("DirectoriesPopupMenu");
    // Items appear in the menu in the order of the calls below. They share one click handler, so
    // the sender is what tells them apart.
    auto item = [this](const char* name) {
        auto* i = new TMenuItem(this);
        i->SetName(name);
        i->OnClick = [this](TObject* s) { PopupItemClick(s); };
        DirectoriesPopupMenu->Items()->Add(i);
        return i;
    };
    ApplicationSettingsItem = item("ApplicationSettingsItem");
    OscilloscopeDataItem = item("OscilloscopeDataItem");
    VoltmeterDataItem = item("VoltmeterDataItem");
    TransientRecorderDataItem = item("TransientRecorderDataItem");
    SpectrumAnalyserDataItem = item("SpectrumAnalyserDataItem");

    // events
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
    ColorSettingsBtn->OnClick = [this](TObject* s) { ColorSettingsBtnClick(s); };
    DirectoriesBtn->OnClick = [this](TObject* s) { DirectoriesBtnClick(s); };
    // A click event carries no coordinates, so the press is caught as well. It comes before the
    // click, and PopupPoint is therefore already filled when DirectoriesBtnClick runs.
    DirectoriesBtn->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        DirectoriesBtnMouseDown(s, b, sh, x, y);
    };
    DefaultTextBtn->OnClick = [this](TObject* s) { DefaultTextBtnClick(s); };
    LanguageComboBox->OnChange = [this](TObject* s) { LanguageComboBoxChange(s); };
    DateStyleComboBox->OnChange = [this](TObject* s) { DateStyleComboBoxChange(s); };
    SearchInstrumentBtn->OnClick = [this](TObject* s) { SearchInstrumentBtnClick(s); };
    CalibrateInstrumentBtn->OnClick = [this](TObject* s) { CalibrateInstrumentBtnClick(s); };
    AdjustCalValuesButton->OnClick = [this](TObject* s) { AdjustCalValuesButtonClick(s); };
    RestoreFactoryCalButton->OnClick = [this](TObject* s) { RestoreFactoryCalButtonClick(s); };
    UseCalFileCheckBox->OnClick = [this](TObject* s) { UseCalFileCheckBoxClick(s); };
    ChangeCalFileButton->OnClick = [this](TObject* s) { ChangeCalFileButtonClick(s); };
    SlowIO->OnClick = [this](TObject* s) { SlowIOClick(s); };
    Resolutions->OnChange = [this](TObject* s) { ResolutionsChange(s); };
    // One paint handler serves both boxes, with the sender as the means to tell which of them
    // needs drawing.
    NormalDutyCyclePaintBox->OnPaint = [this](TObject* s) { DutyCyclePaint(s); };
    InvertedDutyCyclePaintBox->OnPaint = [this](TObject* s) { DutyCyclePaint(s); };
    for (TCheckBox* box : {OscilloscopeCheckBox, VoltmeterCheckBox, TransientRecorderCheckBox,
                           SpectrumAnalyserCheckBox})
        box->OnClick = [this](TObject* s) { InstrumentCheckboxClick(s); };
    ChangeButton->OnClick = [this](TObject* s) { ChangeButtonClick(s); };
    ClearButton->OnClick = [this](TObject* s) { ClearButtonClick(s); };
}

// Nothing is deleted by hand, since the components created in the constructor are owned by the
// dialog.
TProgramSettingsDialog::~TProgramSettingsDialog() = default;

void TProgramSettingsDialog::FormCreate(TObject*) {}
void TProgramSettingsDialog::FormShow(TObject*) {}
void TProgramSettingsDialog::FormClose(TObject*, TCloseAction& Action) {
    // caNone cancels the close and leaves the dialog open, whichever way the close was asked for.
    // Without permission the action is changed; with it the value the form proposed stands.
    if (!bCloseAllowed) Action = caNone;
}
void TProgramSettingsDialog::OKBtnClick(TObject*) {
    // Must be set before the form asks FormClose, or the close that follows the OK button would be
    // turned down too.
    bCloseAllowed = true;
}
void TProgramSettingsDialog::ColorSettingsBtnClick(TObject*) {}
void TProgramSettingsDialog::DirectoriesBtnClick(TObject*) {}
void TProgramSettingsDialog::DirectoriesBtnMouseDown(TObject*, TMouseButton, TShiftState, int X,
                                                     int Y) {
    // Measured from the top left corner of the button, not of the screen, so it has to be
    // converted before a menu can be placed with it.
    PopupPoint = TPoint(X, Y);
}
void TProgramSettingsDialog::PopupItemClick(TObject*) {}
void TProgramSettingsDialog::DefaultTextBtnClick(TObject*) {}
void TProgramSettingsDialog::LanguageComboBoxChange(TObject*) {}
void TProgramSettingsDialog::SearchInstrumentBtnClick(TObject*) {}
void TProgramSettingsDialog::CalibrateInstrumentBtnClick(TObject*) {}
void TProgramSettingsDialog::InstrumentCheckboxClick(TObject*) {}
void TProgramSettingsDialog::DutyCyclePaint(TObject*) {}
void TProgramSettingsDialog::ClearButtonClick(TObject*) {}
void TProgramSettingsDialog::ChangeButtonClick(TObject*) {}
void TProgramSettingsDialog::AdjustCalValuesButtonClick(TObject*) {}
void TProgramSettingsDialog::ChangeCalFileButtonClick(TObject*) {}
void TProgramSettingsDialog::UseCalFileCheckBoxClick(TObject*) {}
void TProgramSettingsDialog::RestoreFactoryCalButtonClick(TObject*) {}
void TProgramSettingsDialog::DateStyleComboBoxChange(TObject*) {}
void TProgramSettingsDialog::SlowIOClick(TObject*) {}
void TProgramSettingsDialog::ResolutionsChange(TObject*) {}
void TProgramSettingsDialog::RefreshDialog() {}
void TProgramSettingsDialog::FillDateStyles() {}
void TProgramSettingsDialog::ApplyCalibrationTables(TObject*) {}
void TProgramSettingsDialog::CopyDriverTablesToDialog() {}
void TProgramSettingsDialog::CopyDialogTablesToDriver() {}
void TProgramSettingsDialog::RestoreFactoryCalibration() {}
TDateTime TProgramSettingsDialog::CalibrationDate() {
    return 0;
}
bool TProgramSettingsDialog::LoadCalibrationFile(const std::string&) {
    return false;
}
int TProgramSettingsDialog::ShowCalibrationDialog() {
    return mrCancel;
}
void TProgramSettingsDialog::ShowMissingInstrumentDialog() {}
void TProgramSettingsDialog::PopupDirectoriesMenu(TPoint) {}
bool TProgramSettingsDialog::RunColorDialog() {
    return false;
}

} // namespace kardeno
