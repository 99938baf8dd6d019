/*
 * Builds the program settings dialog and carries its choices to the objects the launcher owns: the
 * application settings, the measurement settings and the driver. The plain functions at the top
 * work without the dialog: they shorten paths, apply the start-up box rules, translate units and
 * draw the duty cycle. FormShow and RefreshDialog fill the controls; many handlers then act at
 * once, while the date style, the duty cycle and the reading of the calibration file wait for OK.
 * The launcher window must exist before the dialog is used, and the calibration dialog points back
 * here until the destructor runs.
 */
#include "launcher/progset.h"

#include "core/appset.h"
#include "core/failtext.h"
#include "core/langdef.h"
#include "core/settings.h"
#include "dialogs/colsel.h"
#include "dialogs/comment.h"
#include "dialogs/message.h"
#include "dialogs/strinput.h"
#include "driver/adkx520.h"
#include "driver/eeprom.h"
#include "driverdlg/caldlg.h"
#include "driverdlg/missdlg.h"
#include "instruments/generator/generator.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltmeter.h"
#include "launcher/launchtables.h"
#include "launcher/main.h"
#include "platform/application.h"
#include "platform/inifiles.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace kardeno {

// ------------------------------------------------------------ plain logic

std::string ShortenPath(std::string_view fullPath) {
    // Keeps what stands before the second slash and the file name, with "../" for the folders left
    // out. "/home/user/sets/my.set" gives the tail "user/sets/my.set", the head "/home/" and so
    // "/home/../my.set"; "/home/my.set" and "my.set" come back unchanged. The result is made for a
    // caption and does not name the file on disk.
    std::string_view full = fullPath;
    size_t slash = full.rfind('/');
    std::string_view file = slash == std::string_view::npos ? full : full.substr(slash + 1);
    std::string_view tail = full;
    for (int removal = 0; removal < 2; ++removal) {
        size_t at = tail.find('/');
        if (at != std::string_view::npos) tail.remove_prefix(at + 1);
    }
    std::string head(full.substr(0, full.size() - tail.size()));
    if (tail != file) return head + "../" + std::string(file);
    return head + std::string(file);
}

// The recorder cannot start together with the other three instruments. If any of those is ticked,
// the recorder's box is unticked and disabled, even if it was ticked too; if the recorder alone is
// ticked, the other three are disabled. With nothing ticked the defaults of TStartupBoxes stand.
TStartupBoxes StartupBoxCascade(const std::array<bool, 4>& checked) {
    TStartupBoxes boxes;
    boxes.Checked = checked;
    if (checked[sbScope] || checked[sbVolt] || checked[sbSpectrum]) {
        boxes.Checked[sbTrans] = false;
        boxes.Enabled[sbTrans] = false;
        boxes.FileControlsEnabled = true;
    } else if (checked[sbTrans]) {
        for (int box : {sbScope, sbVolt, sbSpectrum})
            boxes.Enabled[box] = false;
        boxes.FileControlsEnabled = true;
    }
    return boxes;
}

// The index of a box picks its bit, so the array has to follow the order of StartupBoxBits.
uint8_t StartupSelectionOf(const std::array<bool, 4>& checked) {
    uint8_t bits = 0;
    for (size_t i = 0; i < checked.size(); ++i)
        if (checked[i]) bits |= StartupBoxBits[i];
    return bits;
}

// Gives 12, one past the last index, for a unit that is not in the list. If a text occurs twice,
// the first place counts.
int UnitTextPosition(const std::string& unit, const std::array<std::string, 12>& units) {
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i] == unit) return static_cast<int>(i);
    return 12;
}

// Works by place and not by meaning: a unit found at place 3 of the old list becomes entry 3 of
// the new one. A unit outside the old list, such as one of the user's own, is returned unchanged.
std::string TranslateUnitText(const std::string& unit, const std::array<std::string, 12>& oldUnits,
                              const std::array<std::string, 12>& newUnits) {
    int position = UnitTextPosition(unit, oldUnits);
    return position < 12 ? newUnits[static_cast<size_t>(position)] : unit;
}

// The date item goes in the high byte and the time item in the low one: items 2 and 3 give 2 * 256
// + 3 = 515, which FormShow and FillDateStyles take apart again. A combo box without a selection
// reports -1, and the clamp turns that into item 0.
uint16_t DateTimeStyleWord(int dateItem, int timeItem) {
    return static_cast<uint16_t>(std::clamp(dateItem, 0, 255) * 256 + std::clamp(timeItem, 0, 255));
}

// Lays out two periods with a short pulse at the end of each. For a box of 185 by 57: a = 184, b =
// 92, c = 74, d = 166, low = 28 and high = 14, so the pulses run from 74 to 92 and from 166 to
// 184, about a fifth of each 92-pixel period.
TDutyCycleGeometry DutyCycleGeometry(int w, int h, bool inverted) {
    const int a = w - 1;
    const int b = a / 2;
    const int c = b - a / 10;
    const int d = a - a / 10;
    const int low = h / 2;
    const int high = h / 4;
    TDutyCycleGeometry g;
    g.Start = TPoint(0, low);
    g.Points = {TPoint(c, low), TPoint(c, high), TPoint(b, high), TPoint(b, low),
                TPoint(d, low), TPoint(d, high), TPoint(a, high), TPoint(a, low)};
    // The trace is the same in both cases; what changes is the part that gets the label. Normal
    // puts "20%" under the first pulse (x = 74 in the example), inverted puts "80%" under the low
    // stretch after it (x = 92 + 23 = 115).
    if (inverted) {
        g.TextPos = TPoint(b + a / 8, low + 4);
        g.Text = "80%";
    } else {
        g.TextPos = TPoint(c, low + 4);
        g.Text = "20%";
    }
    return g;
}

// Paints the background, the trace and the label in that order, each over the one before. A null
// font is allowed and leaves the canvas with the font it has.
void DrawDutyCycle(TCanvas* canvas, int w, int h, bool inverted, TColor background,
                   TColor traceColor, const TFont* font) {
    TDutyCycleGeometry g = DutyCycleGeometry(w, h, inverted);
    canvas->Pen->Color = background;
    canvas->Pen->Width = 1;
    canvas->Pen->Style = psSolid;
    canvas->Brush->Color = background;
    canvas->Brush->Style = bsSolid;
    canvas->Rectangle(0, 0, w, h);
    canvas->MoveTo(g.Start.X, g.Start.Y);
    // The filled rectangle needed a solid brush; from here on a clear one keeps the label from
    // painting a background box over the picture.
    canvas->Brush->Style = bsClear;
    canvas->Pen->Color = traceColor;
    for (const TPoint& p : g.Points)
        canvas->LineTo(p.X, p.Y);
    // Assign replaces the whole font, its colour included, so the trace colour has to be set after
    // it.
    if (font) canvas->Font->Assign(*font);
    canvas->Font->SetColor(traceColor);
    canvas->TextOut(g.TextPos.X, g.TextPos.Y, g.Text);
}

namespace {

// Language names by ordinal (menu texts), lEnglish .. lBahasa.
constexpr std::array<int32_t, 16> LanguageNameOffsets{
    0, 6535, 6607, 6823, 6643, 6715, 6679, 6571, 6931, 6895, 6967, 7003, 6751, 6787, 6859, 0};

// Names of the directory prompts, the settings they edit and the kind of
// file whose dialogs start there.
struct TDirectoryItem {
    // Text offset of the prompt, looked up at run time with AppTextAt because it comes from a
    // table.
    int32_t Prompt;
    std::string (TApplicationSettings::*Get)() const;
    void (TApplicationSettings::*Set)(const std::string&);
    TFileKind Kind;
};

// PopupItemClick uses the place of the clicked item as the index here. The entries must therefore
// stay in the order of its own list: settings, scope, voltmeter, recorder, spectrum.
constexpr std::array<TDirectoryItem, 5> DirectoryItems{{
    {13609, &TApplicationSettings::strSettingsDir, &TApplicationSettings::SetstrSettingsDir,
     TFileKind::Settings},
    {13165, &TApplicationSettings::strScopeDataDir, &TApplicationSettings::SetstrScopeDataDir,
     TFileKind::ScopeData},
    {13276, &TApplicationSettings::strVoltDataDir, &TApplicationSettings::SetstrVoltDataDir,
     TFileKind::VoltLog},
    {13387, &TApplicationSettings::strTransDataDir, &TApplicationSettings::SetstrTransDataDir,
     TFileKind::TransData},
    {13498, &TApplicationSettings::strSpectrumDataDir, &TApplicationSettings::SetstrSpectrumDataDir,
     TFileKind::SpectrumData},
}};

// The start-up file of each box.
struct TStartupFile {
    const std::string& (TApplicationSettings::*Get)() const;
    void (TApplicationSettings::*Set)(const std::string&);
};

// Indexed like StartupBoxBits and StartupBox: scope, voltmeter, recorder, spectrum. The order also
// decides whose file is taken when several boxes are ticked, see FirstSelectedStartupFile.
constexpr std::array<TStartupFile, 4> StartupFiles{{
    {&TApplicationSettings::sOscilloscopeSetFile, &TApplicationSettings::SetsOscilloscopeSetFile},
    {&TApplicationSettings::sVoltmeterSetFile, &TApplicationSettings::SetsVoltmeterSetFile},
    {&TApplicationSettings::sTransientRecorderSetFile,
     &TApplicationSettings::SetsTransientRecorderSetFile},
    {&TApplicationSettings::sSpectrumAnalyzerSetFile,
     &TApplicationSettings::SetsSpectrumAnalyzerSetFile},
}};

// For every other instrument type FormCreate hides the slow I/O box and switches the mode off in
// the driver.
bool ShowsSlowIO(uint8_t instrumentType) {
    return instrumentType == 7 || instrumentType == 9 || instrumentType == 15;
}

} // namespace

// ------------------------------------------------------------ the dialog

TProgramSettingsDialog::TProgramSettingsDialog(TComponent* AOwner) : TForm(AOwner) {
    // Makes all the controls in code, with this dialog as their owner, so they are freed along
    // with it. Their captions are left to RefreshDialog, which can set them again after a change
    // of language.
    SetName("ProgramSettingsDialog");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(484);
    SetClientHeight(321);
    Font()->SetName("Arial");
    // A value of -1 means that the language has no line in the combo box.
    LanguageItems.fill(-1);

    TabbedNotebook = new TTabbedNotebook(this);
    TabbedNotebook->SetName("TabbedNotebook");
    TabbedNotebook->SetParent(this);
    TabbedNotebook->SetBounds(0, 0, 475, 313);
    // The English titles hold the places until RefreshDialog writes the translated ones. Their
    // order fixes the page numbers used below and the order of the texts there.
    for (const char* page : {"General", "Date", "Instrument", "Duty cycle", "Start-up"})
        TabbedNotebook->Pages()->Add(page);

    auto page = [this](int i) -> TWinControl* { return TabbedNotebook->Page(i); };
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
    LanguageComboBox = combo(p, "LanguageComboBox", 179, 77, 150);
    DeviceLabel = label(p, "DeviceLabel", 16, 120);
    HardwareAddressLabel = label(p, "HardwareAddressLabel", 16, 140);
    InstrumentResolutionLabel = label(p, "InstrumentResolutionLabel", 16, 160);
    CalibrationDateLabel = label(p, "CalibrationDateLabel", 16, 180);
    SerialNumberLabel = label(p, "SerialNumberLabel", 16, 200);
    // Shown by RefreshDialog once an instrument is found whose features include a calibration date
    // and a serial number.
    CalibrationDateLabel->SetVisible(false);
    SerialNumberLabel->SetVisible(false);

    // page 2: date and time style
    p = page(1);
    DateStyleLabel = label(p, "DateStyleLabel", 16, 16);
    DateStyleComboBox = combo(p, "DateStyleComboBox", 16, 36, 200);
    TimeStyleLabel = label(p, "TimeStyleLabel", 16, 76);
    TimeStyleComboBox = combo(p, "TimeStyleComboBox", 16, 96, 200);

    // page 3: instrument
    p = page(2);
    SearchInstrumentBtn = button(p, "SearchInstrumentBtn", 16, 12, 313, 27);
    CalibrateInstrumentBtn = button(p, "CalibrateInstrumentBtn", 16, 44, 313, 27);
    CalibrateInstrumentBtn->SetVisible(false);
    CalSeparatorBevel = new TBevel(this);
    CalSeparatorBevel->SetName("CalSeparatorBevel");
    CalSeparatorBevel->SetParent(p);
    CalSeparatorBevel->SetShape(bsTopLine);
    CalSeparatorBevel->SetBounds(16, 80, 313, 2);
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
    OscilloscopeCheckBox = check(p, "OscilloscopeCheckBox", 24, 34, 300);
    VoltmeterCheckBox = check(p, "VoltmeterCheckBox", 24, 56, 300);
    TransientRecorderCheckBox = check(p, "TransientRecorderCheckBox", 24, 78, 300);
    SpectrumAnalyserCheckBox = check(p, "SpectrumAnalyserCheckBox", 24, 100, 300);
    SetFileEditLabel = label(p, "SetFileEditLabel", 16, 134);
    FileNameEditBox = new TEdit(this);
    FileNameEditBox->SetName("FileNameEditBox");
    FileNameEditBox->SetParent(p);
    FileNameEditBox->SetBounds(16, 152, 313, 22);
    // The name is changed through the Change and Clear buttons, which also store it; typing here
    // would alter the display alone.
    FileNameEditBox->SetReadOnly(true);
    ChangeButton = button(p, "ChangeButton", 16, 182, 105, 27);
    ClearButton = button(p, "ClearButton", 126, 182, 105, 27);
    ChangeButton->SetEnabled(false);
    ClearButton->SetEnabled(false);
    FileNameEditBox->SetEnabled(false);
    // Alt and a label's letter go to its box.
    DateStyleLabel->SetFocusControl(DateStyleComboBox);
    TimeStyleLabel->SetFocusControl(TimeStyleComboBox);
    ResolutionLabel->SetFocusControl(Resolutions);
    SetFileEditLabel->SetFocusControl(FileNameEditBox);

    // on the form
    OKBtn = new TBitBtn(this);
    OKBtn->SetName("OKBtn");
    OKBtn->SetParent(this);
    OKBtn->SetKind(bkOK);
    OKBtn->SetBounds(351, 57, 105, 27);
    OKBtn->SetTabStop(true);
    CancelBtn = new TBitBtn(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetParent(this);
    CancelBtn->SetKind(bkCancel);
    CancelBtn->SetBounds(351, 90, 105, 27);
    CancelBtn->SetVisible(false);
    HelpBtn = new TBitBtn(this);
    HelpBtn->SetName("HelpBtn");
    HelpBtn->SetParent(this);
    HelpBtn->SetKind(bkHelp);
    HelpBtn->SetBounds(351, 123, 105, 27);
    HelpBtn->SetVisible(false);
    SetActiveControl(OKBtn);

    LoadDialog = new TOpenDialog(this);
    LoadDialog->SetName("LoadDialog");
    LoadDialog->DefaultExt = "set";
    LoadDialog->Options = TOpenOptions{ofHideReadOnly, ofPathMustExist, ofFileMustExist};
    SaveDialog = new TSaveDialog(this);
    SaveDialog->SetName("SaveDialog");
    SaveDialog->DefaultExt = "set";

    DirectoriesPopupMenu = new TPopupMenu(this);
    DirectoriesPopupMenu->SetName("DirectoriesPopupMenu");
    // The five items share one handler, which tells them apart by the sender.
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
    // The handlers are attached after the controls have been set up, so nothing done above could
    // run one of them. Later on, setting a tick from code does run the click handler of that box,
    // and several methods below depend on it.
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
    ColorSettingsBtn->OnClick = [this](TObject* s) { ColorSettingsBtnClick(s); };
    DirectoriesBtn->OnClick = [this](TObject* s) { DirectoriesBtnClick(s); };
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
    NormalDutyCyclePaintBox->OnPaint = [this](TObject* s) { DutyCyclePaint(s); };
    InvertedDutyCyclePaintBox->OnPaint = [this](TObject* s) { DutyCyclePaint(s); };
    for (TCheckBox* box : {OscilloscopeCheckBox, VoltmeterCheckBox, TransientRecorderCheckBox,
                           SpectrumAnalyserCheckBox})
        box->OnClick = [this](TObject* s) { InstrumentCheckboxClick(s); };
    ChangeButton->OnClick = [this](TObject* s) { ChangeButtonClick(s); };
    ClearButton->OnClick = [this](TObject* s) { ClearButtonClick(s); };

    // The calibration dialog applies through this dialog while it exists.
    if (CalibrationDialog)
        CalibrationDialog->OnApply = [this](TObject* s) { ApplyCalibrationTables(s); };
    // These hooks and OnApply hold a pointer to this dialog and live outside it, which is why the
    // destructor has to take them back.
    TCalibrationDialogHooks& hooks = CalibrationDialogHooks();
    hooks.ProgramSettingsForm = [this] { return static_cast<TForm*>(this); };
    hooks.ProgramSettingsCalibration = [this](TObject* s) { AdjustCalValuesButtonClick(s); };
}

// Takes back what the constructor handed out, so the calibration dialog cannot call into a dialog
// that is gone. The hooks are cleared even if there is no calibration dialog any more.
TProgramSettingsDialog::~TProgramSettingsDialog() {
    if (CalibrationDialog) CalibrationDialog->OnApply = nullptr;
    TCalibrationDialogHooks& hooks = CalibrationDialogHooks();
    hooks.ProgramSettingsForm = nullptr;
    hooks.ProgramSettingsCalibration = nullptr;
}

namespace {

// Whether Sender is the calibration dialog's own Apply command (the dialog
// or one of its components), not this dialog's OK.
bool IsCalibrationDialogCommand(TObject* Sender) {
    if (!CalibrationDialog || !Sender) return false;
    if (Sender == CalibrationDialog) return true;
    auto* component = dynamic_cast<TComponent*>(Sender);
    return component && component->Owner() == CalibrationDialog;
}

// The text at a computed offset; "" where the record has no slot (more
// gains or offsets than the language names).
std::string TextOrEmpty(const TLanguageTexts& t, int32_t offset) {
    // Catches just the range error of an offset without a slot; any other failure goes on to the
    // caller.
    try {
        return t.AppTextAt(offset);
    } catch (const ERangeError&) {
        return "";
    }
}

void ShowWarning(const std::string& text) {
    Application.MessageBox(text, "", MB_OK | MB_ICONWARNING);
}

} // namespace

// ------------------------------------------------------------ access

TMainWindow* TProgramSettingsDialog::Launcher() const {
    // Hardware, AppSettings, Setting and Texts all go through here, so using the dialog without a
    // launcher ends in one clear exception and not in a null pointer.
    if (!MainWindow) throw EInvalidOperation("The program settings need the launcher window");
    return MainWindow;
}

TKX520* TProgramSettingsDialog::Hardware() const {
    return Launcher()->Hardware;
}

TApplicationSettings* TProgramSettingsDialog::AppSettings() const {
    return Launcher()->asApplicationSetting;
}

TSettings* TProgramSettingsDialog::Setting() const {
    return Launcher()->Setting;
}

const TLanguageTexts& TProgramSettingsDialog::Texts() const {
    return *Launcher()->Texts;
}

// Maps a box index to its control. Any index that is not one of the three named ones gives the
// spectrum box, so callers must keep to 0 to 3.
TCheckBox* TProgramSettingsDialog::StartupBox(int index) const {
    switch (index) {
    case sbScope:
        return OscilloscopeCheckBox;
    case sbVolt:
        return VoltmeterCheckBox;
    case sbTrans:
        return TransientRecorderCheckBox;
    default:
        return SpectrumAnalyserCheckBox;
    }
}

// The reverse of StartupBox; -1 means the object is not one of the four boxes, and
// InstrumentCheckboxClick then does nothing.
int TProgramSettingsDialog::StartupBoxIndex(TObject* box) const {
    for (int i = 0; i < 4; ++i)
        if (StartupBox(i) == box) return i;
    return -1;
}

// ------------------------------------------------------------ form events

void TProgramSettingsDialog::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[9]);
    TabbedNotebook->TabFont()->SetSize(ScaledFontSizes[9]);
    bCloseAllowed = false;
    LanguageItems.fill(-1);
    if (!ShowsSlowIO(Hardware()->byInstrumentType)) {
        SlowIO->SetChecked(false);
        Hardware()->SetbSlowIO(false);
        SlowIO->SetVisible(false);
    }
}

// Brings the controls in line with the settings each time the dialog appears. The check boxes for
// the start-up instruments are read here, not set: they must have their ticks before the dialog is
// shown.
void TProgramSettingsDialog::FormShow(TObject*) {
    TApplicationSettings& as = *AppSettings();
    bCloseAllowed = false;
    // The dialogs opened from here (colours, texts, directories) read the
    // launcher's texts.
    SetDialogTexts(Launcher()->Texts.get(), as.lAppLanguage());
    FillLanguageList();
    // The month and day names have to be those of the current language before FillDateStyles
    // writes its examples with them.
    Launcher()->ApplyLanguageDateNames();
    FillDateStyles();

    TimeStyleComboBox->Items()->Clear();
    // 1/24 of a day is 01:00 and 13/24 is 13:00. Each line thus shows one time before noon and one
    // after it, which makes a 12-hour style and a 24-hour style easy to tell apart.
    for (std::string_view style : TimeStyles)
        TimeStyleComboBox->Items()->Add(FormatDateTime(style, 1.0 / 24) + " + " +
                                        FormatDateTime(style, 13.0 / 24));
    TimeStyleComboBox->SetItemIndex(as.wDateTimeFormatIndex() & 0xFF);
    TimeStyleComboBox->SetDropDownCount(static_cast<int>(TimeStyles.size()));

    TabbedNotebook->SetPageIndex(0);
    bool normal = !VoltMeter || VoltMeter->bNormalDutyCycle;
    NormalDutyCycleRadioButton->SetChecked(normal);
    InvertedDutyCycleRadioButton->SetChecked(!normal);

    // Counted afresh from the boxes, because InstrumentCheckboxClick just flips single bits and
    // would carry a wrong starting value along.
    StartupSelection = 0;
    for (int i = 0; i < 4; ++i)
        if (StartupBox(i)->Checked()) StartupSelection |= StartupBoxBits[static_cast<size_t>(i)];
    try {
        SetActiveControl(OKBtn);
    } catch (const std::exception&) {
        // A button that cannot take the focus leaves it where it is.
    }
    const bool files = StartupSelection != 0;
    ChangeButton->SetEnabled(files);
    ClearButton->SetEnabled(files);
    FileNameEditBox->SetEnabled(files);

    // If this changes the tick, UseCalFileCheckBoxClick runs as it does for a click by the user.
    UseCalFileCheckBox->SetChecked(as.bUseCalFile());
    UseCalFileCheckBox->SetCaption(Texts().AppText<39207>());
    ChangeCalFileButton->SetEnabled(UseCalFileCheckBox->Checked());
    SlowIO->SetChecked(as.bSlowIo());
    RefreshDialog();
}

void TProgramSettingsDialog::FormClose(TObject*, TCloseAction& Action) {
    // Closing is refused until OKBtnClick or EscapeKey has allowed it, so other ways of closing
    // the window have no effect.
    if (!bCloseAllowed) Action = caNone;
}

// The permission has to be given first, since the inherited handling closes the form and FormClose
// would refuse.
void TProgramSettingsDialog::EscapeKey() {
    bCloseAllowed = true;
    TForm::EscapeKey();
}

// Stores what has waited for OK. The choices of many other controls have already been carried out
// by their own handlers, and leaving with Escape does not take them back.
void TProgramSettingsDialog::OKBtnClick(TObject*) {
    TApplicationSettings& as = *AppSettings();
    bCloseAllowed = true;
    CalibrationDateLabel->SetVisible(false);
    SerialNumberLabel->SetVisible(false);
    CalibrateInstrumentBtn->SetVisible(false);
    as.SetwDateTimeFormatIndex(
        DateTimeStyleWord(DateStyleComboBox->ItemIndex(), TimeStyleComboBox->ItemIndex()));
    if (VoltMeter) VoltMeter->bNormalDutyCycle = NormalDutyCycleRadioButton->Checked();
    // The file is read when a name is known and its box is ticked. The sender passed on is this
    // dialog, so ApplyCalibrationTables copies the tables but does not ask for a single
    // measurement.
    if (!as.sCalibrationFileName().empty() && UseCalFileCheckBox->Checked() && CalibrationDialog) {
        // Only a file read whole, of this instrument, is applied.
        if (CalibrationDialog->LoadCalibrationFile(as.sCalibrationFileName())) {
            as.SetbCalFileRead(true);
            ApplyCalibrationTables(this);
        } else {
            as.SetbCalFileRead(false);
        }
    }
}

// ------------------------------------------------------------ texts

void TProgramSettingsDialog::FillLanguageList() {
    // Lists the languages that the mask of the loaded texts offers. Because others are left out, a
    // line number is not a language number, and LanguageItems keeps the link between them.
    const TLanguageTexts& t = Texts();
    LanguageComboBox->Items()->Clear();
    LanguageItems.fill(-1);
    for (int language = lEnglish; language <= lBahasa; ++language) {
        uint32_t bit = uint32_t{1} << (language - 1);
        if ((t.LanguageMask() & bit) == 0) continue;
        LanguageItems[static_cast<size_t>(language)] = LanguageComboBox->Items()->Add(
            t.MenuTextAt(LanguageNameOffsets[static_cast<size_t>(language)]));
    }
    LanguageComboBox->SetDropDownCount(LanguageComboBox->Items()->Count() + 1);
}

void TProgramSettingsDialog::FillDateStyles() {
    DateStyleComboBox->Items()->Clear();
    const TDateTime sample = 35450; // 20 January 1997
    for (std::string_view style : DateStyles)
        DateStyleComboBox->Items()->Add(FormatDateTime(style, sample));
    // The high byte of the stored style word is the date item, as DateTimeStyleWord packs it.
    DateStyleComboBox->SetItemIndex(AppSettings()->wDateTimeFormatIndex() >> 8);
    DateStyleComboBox->SetDropDownCount(static_cast<int>(DateStyles.size()));
}

// Writes every text again in the current language and shows what the present instrument can do. It
// runs on showing the dialog, after a new language or date style, after a search and after a
// change of resolution, so it must bear repeating: the lists it fills are emptied first.
void TProgramSettingsDialog::RefreshDialog() {
    const TLanguageTexts& t = Texts();
    TApplicationSettings& as = *AppSettings();
    TKX520& hw = *Hardware();

    std::string fontName = Font()->Name();
    // Changes fontName in place when the language asks for another font; the result goes to both
    // the form and the tabs.
    ProportionalFontName(as.lAppLanguage(), fontName);
    Font()->SetName(fontName);
    TabbedNotebook->TabFont()->SetName(fontName);

    SetCaption(t.AppText<35698>());
    const std::array<std::string, 5> tabs{t.AppText<37193>(), t.AppText<37244>(),
                                          t.AppText<37295>(), t.AppText<37346>(),
                                          t.AppText<37397>()};
    for (size_t i = 0; i < tabs.size(); ++i)
        TabbedNotebook->Pages()->Put(static_cast<int>(i), tabs[i]);
    TaskbarOnTopCheckBox->SetCaption(t.AppText<36142>());
    ColorSettingsBtn->SetCaption(t.MenuText<6052>());
    DirectoriesBtn->SetCaption(t.MenuText<6376>());
    DefaultTextBtn->SetCaption(t.MenuText<7039>());
    ApplicationSettingsItem->SetCaption(t.AppText<lang::AppMoved12160>());
    OscilloscopeDataItem->SetCaption(t.AppText<lang::AppMoved12211>());
    VoltmeterDataItem->SetCaption(t.AppText<lang::AppMoved12262>());
    TransientRecorderDataItem->SetCaption(t.AppText<lang::AppMoved12313>());
    SpectrumAnalyserDataItem->SetCaption(t.AppText<lang::AppMoved12364>());
    DeviceLabel->SetCaption(t.AppText<36364>() + hw.sInstrumentName);
    InstrumentResolutionLabel->SetCaption(t.AppText<36586>() + IntToStr(hw.nResolution) +
                                          t.AppText<36697>());
    DateStyleLabel->SetCaption(t.AppText<37448>());
    TimeStyleLabel->SetCaption(t.AppText<37499>());
    SearchInstrumentBtn->SetCaption(t.MenuText<7111>());
    CalibrateInstrumentBtn->SetCaption(t.MenuText<7183>() + hw.sInstrumentName);
    AdjustCalValuesButton->SetCaption(t.AppText<39085>());
    RestoreFactoryCalButton->SetCaption(t.AppText<39146>());
    ChangeCalFileButton->SetCaption(t.AppText<39268>());
    SlowIO->SetCaption("Slo&w I/O");
    ResolutionLabel->SetCaption(t.AppText<57582>());
    NormalDutyCycleRadioButton->SetCaption(t.AppText<37550>());
    InvertedDutyCycleRadioButton->SetCaption(t.AppText<37601>());
    ShowInstrumentsAtStartupLabel->SetCaption(t.AppText<35809>());
    OscilloscopeCheckBox->SetCaption(t.AppText<57500>());
    VoltmeterCheckBox->SetCaption(t.AppText<57541>());
    TransientRecorderCheckBox->SetCaption(t.AppText<57623>());
    SpectrumAnalyserCheckBox->SetCaption(t.AppText<57664>());
    SetFileEditLabel->SetCaption(t.AppText<37805>());
    ChangeButton->SetCaption(t.AppText<37754>());
    ClearButton->SetCaption(t.AppText<37703>());
    OKBtn->SetCaption(t.AppText<6765>());
    FillLanguageList();
    // The mask holds the index within 0 to 15. A language without a line gives -1, which leaves
    // the combo box with no selection.
    LanguageComboBox->SetItemIndex(LanguageItems[static_cast<size_t>(as.lAppLanguage()) & 15]);

    // instrument information
    HardwareAddressLabel->SetCaption(hw.sInterface);
    if (hw.bInstrumentFound) {
        HardwareAddressLabel->SetCaption(t.AppText<36475>() + hw.sInterface);
        HardwareAddressLabel->SetColor(clBtnFace);
        if (hw.wFeatures & 2) {
            // No selection counts as style 0, and the remainder below keeps a larger index inside
            // the table.
            int style = std::max(DateStyleComboBox->ItemIndex(), 0);
            CalibrationDateLabel->SetCaption(
                t.AppText<36808>() +
                FormatDateTime(DateStyles[static_cast<size_t>(style) % DateStyles.size()],
                               CalibrationDate()));
            SerialNumberLabel->SetCaption(t.AppText<36919>() + IntToStr(hw.wSerialNumber));
            CalibrationDateLabel->SetVisible(true);
            SerialNumberLabel->SetVisible(true);
        }
    } else {
        HardwareAddressLabel->SetCaption(t.AppText<36475>() + t.AppText<7726>());
        HardwareAddressLabel->SetColor(clRed);
        CalibrationDateLabel->SetVisible(false);
        SerialNumberLabel->SetVisible(false);
    }

    // calibration controls
    const bool adjustable = (hw.wFeatures & 1) != 0;
    for (TControl* c : std::initializer_list<TControl*>{CalSeparatorBevel, AdjustCalValuesButton,
                                                        RestoreFactoryCalButton, UseCalFileCheckBox,
                                                        ChangeCalFileButton})
        c->SetVisible(adjustable);

    // resolutions
    if (hw.nResolutionCount < 2) {
        // With fewer than two resolutions there is nothing to choose, so label and list disappear.
        ResolutionLabel->SetVisible(false);
        Resolutions->SetVisible(false);
    } else {
        ResolutionLabel->SetVisible(true);
        Resolutions->SetVisible(true);
        Resolutions->Items()->Clear();
        for (int i = 0; i < hw.nResolutionCount; ++i)
            Resolutions->Items()->Add(FormatInteger(hw.GetResolutionByIndex(i), 1, 3));
        // Stands in the box only until the current resolution has been found in the list below.
        Resolutions->SetText("8 bits @ 100 MHz");
        Resolutions->SetEnabled(false);
        // The search is by text, so the number must be formatted exactly as the lines were. If the
        // instrument's resolution is not among them, the list stays disabled.
        int current = Resolutions->Items()->IndexOf(FormatInteger(hw.nResolution, 1, 3));
        if (current >= 0) {
            Resolutions->SetItemIndex(current);
            Resolutions->SetEnabled(true);
        }
    }

    SetCalibrationDialogTexts();
    std::string calFile = as.sCalibrationFileName();
    UseCalFileCheckBox->SetCaption(t.AppText<39207>() +
                                   (calFile.empty() ? "" : "(" + ShortenPath(calFile) + ")"));
}

// Gives the shared calibration dialog its texts and its row and column titles. It needs the
// instrument as well as the language, since the ranges come from the driver, so it runs again with
// each RefreshDialog.
void TProgramSettingsDialog::SetCalibrationDialogTexts() {
    if (!CalibrationDialog) return;
    const TLanguageTexts& t = Texts();
    TKX520& hw = *Hardware();
    TCalibrationGrid* grid = CalibrationDialog->CalibrationGrid;
    CalibrationDialog->SetCaption(t.AppText<37856>());
    grid->SetChannelString(t.AppText<38213>());
    std::string sensitivity = StripAmpersands(t.MenuText<2483>());
    if (AppSettings()->lAppLanguage() == lRussian && sensitivity.size() > 11)
        sensitivity = sensitivity.substr(0, 11) + ".";
    grid->SetSensitivityString(sensitivity);

    // A single gain per channel takes the plain title. Otherwise the texts lie 31 apart: gain 1 at
    // 39451, gain 2 at 39482. TextOrEmpty adds an empty line where there is no text, so the list
    // keeps one line per gain.
    TStringList gains;
    if (grid->GainsPerChannel() <= 1)
        gains.Add(t.AppText<38264>());
    else
        for (int k = 1; k <= grid->GainsPerChannel(); ++k)
            gains.Add(TextOrEmpty(t, 39420 + 31 * k));
    TStringList offsets;
    if (grid->OffsetsPerChannel() <= 1)
        offsets.Add(t.AppText<38315>());
    else
        for (int k = 1; k <= grid->OffsetsPerChannel(); ++k)
            offsets.Add(TextOrEmpty(t, 39730 + 31 * k));
    // The column captions themselves are the calibration dialog's titles
    // per row; these lists say how many columns show one.
    grid->SetGainList(gains);
    grid->SetOffsetList(offsets);

    // Ranges count from 1 up to and including NumberOfRanges, unlike the resolutions above, which
    // count from 0.
    TStringList ranges;
    for (int i = 1; i <= hw.NumberOfRanges; ++i)
        ranges.Add(FloatToFixed(2, hw.GetRangeByIndex(i)) + t.AppText<6469>());
    grid->SetSensitivityList(ranges);
    grid->SetMixedMeasureModeString(t.AppText<38366>());
    CalibrationDialog->SetTexts(t.AppText<38579>(), t.AppText<38994>(), t.AppText<38660>());
    CalibrationDialog->sOpenTitle = t.AppText<38417>();
    CalibrationDialog->sSaveTitle = t.AppText<38903>();
    CalibrationDialog->sWriteErrorText = t.AppText<38498>();
    CalibrationDialog->sFilterText = t.AppText<38741>();
    CalibrationDialog->sDefaultExtText = t.AppText<38822>();
    CalibrationDialog->OKButton->SetCaption(t.AppText<6765>());
    CalibrationDialog->CancelButton->SetCaption(t.AppText<6796>());
    CalibrationDialog->HelpButton->SetCaption(t.AppText<37907>());
    CalibrationDialog->SaveButton->SetCaption(t.AppText<37958>());
    CalibrationDialog->OpenButton->SetCaption(t.AppText<38009>());
    CalibrationDialog->ApplyButton->SetCaption(t.AppText<38060>());
    CalibrationDialog->CheckCalButton->SetCaption(t.AppText<38111>());
}

// ------------------------------------------------------------ language and date

std::array<std::string, 12> TProgramSettingsDialog::LanguageUnitTexts() const {
    // The twelve unit texts lie 4 apart, from 6469 to 6513. LanguageComboBoxChange takes this list
    // before and after the switch, and their equal order is what lets it translate a unit by its
    // place.
    std::array<std::string, 12> units;
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = Texts().AppTextAt(6469 + 4 * static_cast<int32_t>(i));
    return units;
}

void TProgramSettingsDialog::LanguageComboBoxChange(TObject*) {
    // A change that arrives while the dialog is not on screen is not a choice by the user and must
    // not switch the language.
    if (!Visible()) return;
    TMainWindow& launcher = *Launcher();
    TApplicationSettings& as = *AppSettings();
    TSettings& setting = *Setting();

    // Both the old unit list and the units in use have to be copied now: once the new texts are
    // loaded, the old ones can no longer be looked up.
    const std::array<std::string, 12> oldUnits = LanguageUnitTexts();
    const std::array<std::string, 2> units{setting.GetUnits(1), setting.GetUnits(2)};

    int chosen = LanguageComboBox->ItemIndex();
    // Looks up the language whose line was chosen. The test for chosen >= 0 is needed because
    // languages without a line hold -1, and an empty selection would match them.
    int language = -1;
    for (int l = lEnglish; l <= lBahasa; ++l)
        if (LanguageItems[static_cast<size_t>(l)] == chosen && chosen >= 0) language = l;
    if (language < 0) return;

    // The order counts: the old texts are unloaded, the new language is stored, and only then are
    // the strings loaded. The date names, dialogs, menus and title that follow all read the new
    // texts.
    launcher.Texts->UnloadLanguageDll();
    as.SetlAppLanguage(static_cast<TLanguage>(language));
    launcher.LoadLanguageStrings();
    launcher.ApplyLanguageDateNames();
    SetDialogTexts(launcher.Texts.get(), as.lAppLanguage());
    FillDateStyles();
    RefreshDialog();
    launcher.FillMenuContents();
    launcher.RefreshTitle();

    const std::array<std::string, 12> newUnits = LanguageUnitTexts();
    for (int ch = 1; ch <= 2; ++ch)
        setting.SetUnits(ch,
                         TranslateUnitText(units[static_cast<size_t>(ch - 1)], oldUnits, newUnits));
    for (int area : {1, 2, TSettings::AreaTimeBase, TSettings::AreaTrigger})
        setting.bAreaChanged()[area] = true;

    // A launcher that is being destroyed may already have lost its windows, so they are not
    // touched then.
    if (!launcher.bDestroying()) RefreshInstrumentWindows(true);
    // The same rule as at start-up: only a bare .html name in the program
    // directory; anything else leaves no help file.
    Application.SetHelpFile(HelpFileFromText(launcher.sProgramDir, Texts().AppText<136>()));
}

// Makes the instrument windows that exist write their texts and controls again. The generator is
// included for a new language; ResolutionsChange leaves it out.
void TProgramSettingsDialog::RefreshInstrumentWindows(bool withGenerator) {
    if (Scope) {
        Scope->FillHints();
        Scope->FillMenus();
        Scope->UpdateControls();
    }
    if (VoltMeter) VoltMeter->ApplyLanguage();
    if (Trans) {
        Trans->ApplyLanguageHints();
        Trans->ApplyLanguageMenus();
        Trans->UpdateControls();
    }
    if (Spectrum) {
        Spectrum->ApplySpectrumHints();
        Spectrum->RefreshSpectrumPopupMenus();
        Spectrum->UpdateSpectrumControls();
    }
    if (withGenerator && FunctionGenerator) FunctionGenerator->ApplyLanguageTexts();
}

// Shows the calibration date in the style just chosen. The choice itself is stored by OKBtnClick.
void TProgramSettingsDialog::DateStyleComboBoxChange(TObject*) {
    RefreshDialog();
}

// ------------------------------------------------------------ colours, directories, texts

void TProgramSettingsDialog::ColorSettingsBtnClick(TObject*) {
    TApplicationSettings& as = *AppSettings();
    auto* dlg = Create<TSelectColorDlg>(this, &as, static_cast<int>(Hardware()->nChannels));
    // Frees the dialog on every way out, including the return after Cancel, which leaves all
    // colours as they were.
    TAtExit release{[dlg] { dlg->Free(); }};
    CenterFormOverControl(this, dlg);
    if (dlg->ShowModal() != mrOk) return;
    // A reference into the dialog, valid until the exit action frees it at the end of this method.
    const TItemColors& c = dlg->ItemColors;
    // Channels count from 1 and references from 5, so both are brought back to an offset from
    // their first colour: channel 3 reads ciCh1 + 2, reference 5 reads ciRef1 itself.
    for (int ch = 1; ch <= 4; ++ch)
        as.SetclChColor(ch, c[ciCh1 + ch - 1]);
    for (int ref = 5; ref <= 8; ++ref)
        as.SetclRefColor(ref, c[ciRef1 + ref - 5]);
    as.SetclMathColor(c[ciMath]);
    as.SetclTimeBaseColor(c[ciTimeBase]);
    as.SetclTriggerColor(c[ciTrigger]);
    as.SetclGridColor(c[ciGrid]);
    as.SetclBackGroundColor(c[ciBackground]);
    as.SetclCursorColor(c[ciCursors]);
    if (Scope) Scope->ApplyColors();
    if (Trans) Trans->ApplyColors();
    if (Spectrum) Spectrum->ApplySpectrumColors();
    if (Scope) Scope->bColorsChanged = true;
}

void TProgramSettingsDialog::DirectoriesBtnMouseDown(TObject*, TMouseButton, TShiftState, int X,
                                                     int Y) {
    // The mouse goes down before the click comes. The point is kept, relative to the button, so
    // that DirectoriesBtnClick can open the menu where the user pressed.
    PopupPoint = TPoint(X, Y);
}

void TProgramSettingsDialog::DirectoriesBtnClick(TObject*) {
    PopupPoint = DirectoriesBtn->ClientToScreen(PopupPoint);
    PopupDirectoriesMenu(PopupPoint);
}

void TProgramSettingsDialog::PopupDirectoriesMenu(TPoint screenPoint) {
    DirectoriesPopupMenu->Popup(screenPoint.X, screenPoint.Y);
}

void TProgramSettingsDialog::PopupItemClick(TObject* Sender) {
    // The place found here is the index into DirectoryItems; a new item has to be added at the
    // same place in both.
    const std::array<TMenuItem*, 5> items{ApplicationSettingsItem, OscilloscopeDataItem,
                                          VoltmeterDataItem, TransientRecorderDataItem,
                                          SpectrumAnalyserDataItem};
    auto at = std::find(items.begin(), items.end(), Sender);
    if (at == items.end()) return;
    const TDirectoryItem& item = DirectoryItems[static_cast<size_t>(at - items.begin())];
    TApplicationSettings& as = *AppSettings();

    // The shared input dialog is used if it has been made. Otherwise one is created for this call,
    // and only that one is freed at the end.
    TStringInputDlg* dlg = StringInputDlg;
    TStringInputDlg* own = nullptr;
    if (!dlg) dlg = own = Create<TStringInputDlg>(nullptr);
    TAtExit release{[own] {
        if (own) own->Free();
    }};
    const std::string shown = (as.*item.Get)();
    dlg->Label1->SetCaption(Texts().AppTextAt(item.Prompt));
    dlg->InputEdit->SetText(shown);
    CenterFormOverControl(this, dlg);
    if (dlg->ShowModal() != mrOk) return;
    const std::string dir = Trim(dlg->InputEdit->Text());
    // The folder shown taken unchanged is no choice (the documents folder
    // stays found anew at each start); an empty text gives it back.
    if (dir == shown || !UsableDataDirectory(dir)) return;
    (as.*item.Set)(dir);
    // The dialogs of its files start in the folder chosen now.
    as.ForgetFolder(item.Kind);
}

// Decides whether a folder may be stored. An empty text is accepted and means the default; an
// existing folder passes at once; a missing one is made if the user agrees. In the other cases
// PopupItemClick keeps the old setting.
bool TProgramSettingsDialog::UsableDataDirectory(const std::string& dir) {
    if (dir.empty() || DirectoryExists(dir)) return true;
    const TLanguageTexts& t = Texts();
    if (MessageDlg(FillPlaces(t.AppTextOrEnglish<5688>(), {dir}), mtConfirmation, mbYesNo) != mrYes)
        return false;
    // The folder is looked for once more after making it, so success is reported only for a folder
    // that is really there.
    if (ForceDirectories(dir) && DirectoryExists(dir)) return true;
    // Saved at once, since the text lookups below could change errno before it is read.
    const int err = errno;
    ShowFailure(
        FillPlaces(t.AppTextOrEnglish<5749>(), {dir, FailReasonText(t, FailReasonOfErrno(err))}));
    return false;
}

// Edits the three lines of default text. They are stored together after OK; Cancel leaves all
// three as they were.
void TProgramSettingsDialog::DefaultTextBtnClick(TObject*) {
    TApplicationSettings& as = *AppSettings();
    auto* dlg = Create<TInputCommentDlg>(nullptr);
    TAtExit release{[dlg] { dlg->Free(); }};
    dlg->Label1->SetCaption(Texts().AppText<12832>());
    dlg->Label2->SetCaption(Texts().AppText<12943>());
    dlg->CommentRule1->SetText(as.strDefText1());
    dlg->CommentRule2->SetText(as.strDefText2());
    dlg->CommentRule3->SetText(as.strDefText3());
    CenterFormOverControl(this, dlg);
    if (dlg->ShowModal() != mrOk) return;
    as.SetstrDefText1(dlg->CommentRule1->Text());
    as.SetstrDefText2(dlg->CommentRule2->Text());
    as.SetstrDefText3(dlg->CommentRule3->Text());
}

// ------------------------------------------------------------ instrument

void TProgramSettingsDialog::TakeInstrumentFoundAgain() {
    TMainWindow& launcher = *Launcher();
    // The instrument found again was released with its largest ranges and
    // without its reports of range steps: it takes the program's settings
    // again, and the automatic ranges report to the windows again.
    launcher.SettingSettingChanged(&launcher);
    // The same three buttons decide here as at the end of the start-up; with none of them down the
    // instrument stays stopped.
    if (launcher.ScopeButton->Down() || launcher.VoltButton->Down() ||
        launcher.SpectrumButton->Down())
        Hardware()->StartMeasuring();
}

// The same dialog that the start-up shows, but without its Exit button, since here the user can
// return to the settings. The exit action clears the launcher's pointer before it frees the
// dialog.
void TProgramSettingsDialog::ShowMissingInstrumentDialog() {
    TMainWindow& launcher = *Launcher();
    auto* dialog = Create<TMissingInstrumentDlg>(this, Hardware(), launcher.Texts.get());
    launcher.MissingInstrumentDlg = dialog;
    TAtExit release{[&launcher, dialog] {
        launcher.MissingInstrumentDlg = nullptr;
        dialog->ExitBtn->SetVisible(true);
        dialog->Free();
    }};
    dialog->ExitBtn->SetVisible(false);
    CenterFormOverControl(this, dialog);
    dialog->ShowModal();
}

void TProgramSettingsDialog::SearchInstrumentBtnClick(TObject*) {
    TMainWindow& launcher = *Launcher();
    TKX520& hw = *Hardware();
    // Disabled for as long as the search lasts, so that a second click cannot begin another search
    // inside this one. The exit action enables it again, also after an exception.
    SearchInstrumentBtn->SetEnabled(false);
    TAtExit enable{[this] { SearchInstrumentBtn->SetEnabled(true); }};
    // The old instrument is stopped and released before the search, and either branch below leaves
    // the driver in a settled state. Everything after them is built from the abilities of the
    // instrument now present, so it must not move ahead of the search.
    hw.StopMeasuring();
    hw.ReleaseInstrument();
    if (hw.SearchInstrument())
        TakeInstrumentFoundAgain();
    else
        ShowMissingInstrumentDialog();

    RefreshDialog();
    launcher.RefreshTitle();
    launcher.FillMenuContents();
    if (Scope) {
        Scope->FillMenus();
        TMenuItem* kinds = Scope->TriggerMenu->Items()->Items(1);
        auto show = [](TMenuItem* item, bool shown) {
            item->SetEnabled(shown);
            item->SetVisible(shown);
        };
        // The two TV field items are switched on here but not off; the TV line item follows its
        // flag both ways.
        if (hw.bHasTVFieldTrigger) {
            show(kinds->Items(tkTVFieldOdd), true);
            show(kinds->Items(tkTVFieldEven), true);
        }
        show(kinds->Items(tkTVLine), hw.bHasTVLineTrigger);
        Scope->BuildMenus();
        Scope->ApplyLanguageMenus();
    }
    if (Trans) {
        Trans->BuildMenus();
        Trans->ApplyLanguageMenus();
    }
}

// Takes the same release and search steps as SearchInstrumentBtnClick, without rebuilding the
// menus, and then counts the calibration file as not read.
void TProgramSettingsDialog::CalibrateInstrumentBtnClick(TObject*) {
    TKX520& hw = *Hardware();
    hw.StopMeasuring();
    hw.ReleaseInstrument();
    if (hw.SearchInstrument())
        TakeInstrumentFoundAgain();
    else
        ShowMissingInstrumentDialog();
    AppSettings()->SetbCalFileRead(false);
}

// Kept in two places: the application settings remember the choice, and the driver acts on it now.
void TProgramSettingsDialog::SlowIOClick(TObject*) {
    AppSettings()->SetbSlowIo(SlowIO->Checked());
    Hardware()->SetbSlowIO(SlowIO->Checked());
}

// Sets the resolution in the driver first and then reads nResolution back for everything else, so
// the dialog, the setting and the windows follow what the driver took on. Without a selected line
// nothing happens.
void TProgramSettingsDialog::ResolutionsChange(TObject*) {
    TMainWindow& launcher = *Launcher();
    TKX520& hw = *Hardware();
    TSettings& setting = *Setting();
    int item = Resolutions->ItemIndex();
    if (item < 0) return;
    hw.SetResolution(hw.GetResolutionByIndex(item));

    RefreshDialog();
    launcher.FillMenuContents();
    launcher.RefreshTitle();
    for (int area : {1, 2, TSettings::AreaTimeBase, TSettings::AreaTrigger})
        setting.bAreaChanged()[area] = true;
    // A resolution with no gain of its own leaves MaxDisplayGain as it was, and the beep is the
    // only sign of it.
    if (std::optional<Extended> gain = MaxDisplayGainOfResolution(hw.nResolution))
        MaxDisplayGain = *gain;
    else
        Beep();
    setting.SetwHardwareResolution(static_cast<uint16_t>(hw.nResolution));
    RefreshInstrumentWindows(false);
    // With the recorder window on screen, measuring is not started from here.
    if (!(Trans && Trans->Visible())) hw.StartMeasuring();
    // Records that hold no acquisition keep their frequency; just the valid ones are brought in
    // line with the setting.
    for (TAcquisitionRecord* record : {&launcher.ScopeAcquisition, &launcher.VoltAcquisition})
        if (record->bValid) record->rSampleFrequency = setting.rSampleFrequency();

    // Calls the activation handler itself after trying the focus, so the window's own preparations
    // run even if the focus could not be moved.
    auto activate = [](TForm* form, auto&& handler) {
        try {
            form->SetFocus();
        } catch (const std::exception&) {
            // A form that cannot take the focus now is still brought up.
        }
        handler(form);
    };
    // One window at most is brought up: the first visible one in the order scope, voltmeter,
    // spectrum, recorder.
    if (Scope && Scope->Visible())
        activate(Scope, [](TObject* s) { Scope->FormActivate(s); });
    else if (VoltMeter && VoltMeter->Visible())
        activate(VoltMeter, [](TObject* s) { VoltMeter->FormActivate(s); });
    else if (Spectrum && Spectrum->Visible())
        activate(Spectrum, [](TObject* s) { Spectrum->FormActivate(s); });
    else if (Trans && Trans->Visible())
        activate(Trans, [](TObject* s) { Trans->FormActivate(s); });
}

// ------------------------------------------------------------ calibration

void TProgramSettingsDialog::AdjustCalValuesButtonClick(TObject* Sender) {
    if (!CalibrationDialog) return;
    CalibrationDialog->sFilterText = Texts().AppText<38741>();
    CalibrationDialog->sDefaultExtText = Texts().AppText<38822>();
    CalibrationDialog->CalibrationGrid->SetMixedMeasureMode((Hardware()->wFeatures & 4) != 0);
    CopyDriverTablesToDialog();
    CenterFormOverControl(this, CalibrationDialog);
    // The calibration dialog can also reach this method through its hook, with another sender. It
    // then gets its texts, tables and position, but is not opened a second time.
    if (Sender != AdjustCalValuesButton) return;
    // Asked before the dialog opens, because the mode may be changed below. The message at the end
    // is for a user whose running measurement was stopped, not for one already on hold.
    const bool measuring = Setting()->amAcquisitionMode() != amHold;
    bool held = false;
    if (CalibrationDialog->ShowModal() == mrOk) {
        // Values set by hand take the place of the file. Removing the tick runs
        // UseCalFileCheckBoxClick, which restores the factory calibration in the driver.
        if (UseCalFileCheckBox->Checked()) UseCalFileCheckBox->SetChecked(false);
    } else {
        Setting()->SetamAcquisitionMode(amOneShot);
        held = measuring;
    }
    // Has to come after the tick is removed above: copied earlier, the adjusted values would be
    // overwritten by the factory ones.
    CalibrationDialog->CopyTablesTo(*Hardware());
    // The instruments take one measurement with the values in use and then
    // hold: the user learns why they stand still and when they go on (the
    // launcher gives the mode back when this dialog closes).
    if (held)
        Application.MessageBox(Texts().AppTextOrEnglish<54368>(), Caption(),
                               MB_OK | MB_ICONINFORMATION);
}

// Serves two callers. After Apply in the calibration dialog one measurement is taken, so the
// effect can be seen; after OK in this dialog the acquisition mode stays as it is.
void TProgramSettingsDialog::ApplyCalibrationTables(TObject* Sender) {
    if (!CalibrationDialog) return;
    CalibrationDialog->CopyTablesTo(*Hardware());
    if (IsCalibrationDialogCommand(Sender)) Setting()->SetamAcquisitionMode(amOneShot);
}

void TProgramSettingsDialog::ChangeCalFileButtonClick(TObject*) {
    const TLanguageTexts& t = Texts();
    // LoadDialog is shared with ChangeButtonClick, which sets its own title and filter but not the
    // extension. The extension is therefore put back on every way out.
    const std::string defaultExt = LoadDialog->DefaultExt;
    TAtExit restore{[this, defaultExt] { LoadDialog->DefaultExt = defaultExt; }};
    LoadDialog->Title = t.AppText<37856>();
    LoadDialog->Filter = t.AppText<38741>();
    LoadDialog->DefaultExt = t.AppText<38822>();
    LoadDialog->InitialDir = AppSettings()->StartFolder(TFileKind::Calibration);
    if (!LoadDialog->Execute()) return;
    AppSettings()->KeepFolderOf(TFileKind::Calibration, LoadDialog->FileName);
    const std::string file = LoadDialog->FileName;
    // The file must name the instrument that is connected now. A missing key reads as empty text,
    // and a file that cannot be read gives the other warning; in both cases the earlier file name
    // stays in use.
    std::string type;
    try {
        TMemIniFile ini(file);
        type = ini.ReadString("Common", "Instrument type", "");
    } catch (const std::exception&) {
        ShowWarning(t.AppText<38579>());
        return;
    }
    if (type != Hardware()->sInstrumentName) {
        ShowWarning(t.AppText<38994>());
        return;
    }
    // Only the name is stored here. The values are read and copied to the instrument by
    // OKBtnClick, if the box is ticked by then.
    AppSettings()->SetsCalibrationFileName(file);
    UseCalFileCheckBox->SetCaption(t.AppText<39207>() + "(" + ShortenPath(file) + ")");
}

void TProgramSettingsDialog::UseCalFileCheckBoxClick(TObject*) {
    TApplicationSettings& as = *AppSettings();
    // The name of a file that has disappeared is dropped first, so that the next test asks for a
    // new one as if none had been chosen.
    if (UseCalFileCheckBox->Checked() && !as.sCalibrationFileName().empty() &&
        !FileExists(as.sCalibrationFileName()))
        as.SetsCalibrationFileName("");
    if (UseCalFileCheckBox->Checked() && as.sCalibrationFileName().empty()) {
        ChangeCalFileButtonClick(this);
        // No file chosen means nothing to use. Removing the tick runs this handler again from the
        // inside, and that inner run already stores the new state.
        if (as.sCalibrationFileName().empty()) UseCalFileCheckBox->SetChecked(false);
    }
    // Read anew, because the steps above may have removed the tick that started this call.
    const bool ticked = UseCalFileCheckBox->Checked();
    ChangeCalFileButton->SetEnabled(ticked);
    as.SetbUseCalFile(ticked);
    // Without the file, the instrument goes back to its factory values at once, not just on OK.
    if (!ticked) RestoreFactoryCalButtonClick(this);
}

void TProgramSettingsDialog::RestoreFactoryCalibration() {
    Hardware()->RestoreFactoryCalibration();
}

void TProgramSettingsDialog::CopyDriverTablesToDialog() {
    if (CalibrationDialog) CalibrationDialog->CopyTablesFrom(*Hardware());
}

TDateTime TProgramSettingsDialog::CalibrationDate() {
    // The namespace is needed: inside the class the plain name would find this method, not the
    // free function that reads the date from the memory image.
    return kardeno::CalibrationDate(Hardware()->MemoryImage);
}

void TProgramSettingsDialog::RestoreFactoryCalButtonClick(TObject*) {
    // Removing the tick runs UseCalFileCheckBoxClick, which calls this method in turn. By then the
    // box is clear, so the two do not keep calling each other.
    if (UseCalFileCheckBox->Checked()) UseCalFileCheckBox->SetChecked(false);
    RestoreFactoryCalibration();
    Setting()->SetamAcquisitionMode(amOneShot);
    AppSettings()->SetbCalFileRead(false);
}

// ------------------------------------------------------------ start-up

std::string TProgramSettingsDialog::FirstSelectedStartupFile() const {
    // With several boxes ticked, the first in table order supplies the file: for scope and
    // spectrum together it is the scope's. With no box ticked the result is empty.
    for (size_t i = 0; i < StartupFiles.size(); ++i)
        if (StartupSelection & StartupBoxBits[i]) return (AppSettings()->*StartupFiles[i].Get)();
    return "";
}

// Walks the table in the same order as FirstSelectedStartupFile, so reading back gives the file
// just stored. Without a ticked box nothing is stored.
void TProgramSettingsDialog::SetFirstSelectedStartupFile(const std::string& file) {
    for (size_t i = 0; i < StartupFiles.size(); ++i)
        if (StartupSelection & StartupBoxBits[i]) {
            (AppSettings()->*StartupFiles[i].Set)(file);
            return;
        }
}

// Writes the key that the launcher reads at its next start. The text is changed in memory and
// reaches the disk with UpdateFile; a failure in any of these steps is shown to the user and goes
// no further.
void TProgramSettingsDialog::WriteStartupFileKey(const std::string& text) {
    const std::string name = ProgramIniFileName();
    try {
        std::unique_ptr<TMemIniFile> ini = OpenProgramIni(name);
        ini->WriteString("Common", "Startup settings file", text);
        ini->UpdateFile();
    } catch (const std::exception& e) {
        ShowFailure(FillPlaces(Texts().AppTextOrEnglish<19637>(),
                               {name, FailReasonText(Texts(), FailReasonOf(e))}));
    }
}

void TProgramSettingsDialog::InstrumentCheckboxClick(TObject* Sender) {
    int index = StartupBoxIndex(Sender);
    if (index < 0) return;
    std::array<bool, 4> checked{};
    for (int i = 0; i < 4; ++i)
        checked[static_cast<size_t>(i)] = StartupBox(i)->Checked();
    // The cascade is worked out from all four boxes before any of them is changed, so the nested
    // runs below start from a finished decision.
    const TStartupBoxes boxes = StartupBoxCascade(checked);
    for (int i = 0; i < 4; ++i)
        StartupBox(i)->SetEnabled(boxes.Enabled[static_cast<size_t>(i)]);
    ChangeButton->SetEnabled(boxes.FileControlsEnabled);
    ClearButton->SetEnabled(boxes.FileControlsEnabled);
    FileNameEditBox->SetEnabled(boxes.FileControlsEnabled);
    // Unticking a box runs this handler again for that box.
    for (int i = 0; i < 4; ++i)
        StartupBox(i)->SetChecked(boxes.Checked[static_cast<size_t>(i)]);

    // Each run flips the bit of its own box. When the cascade removes another tick, the nested run
    // for that box clears its bit, which keeps the selection equal to the boxes. Flipping more
    // than the sender's bit here would count that box twice.
    StartupSelection ^= StartupBoxBits[static_cast<size_t>(index)];
    // With the last tick gone there is no instrument to start, so the stored start-up file is
    // cleared as well. The file names kept for each instrument stay in the settings.
    if (StartupSelection == 0) {
        FileNameEditBox->SetText("");
        WriteStartupFileKey("");
    } else {
        FileNameEditBox->SetText(FirstSelectedStartupFile());
    }
}

void TProgramSettingsDialog::ChangeButtonClick(TObject*) {
    LoadDialog->Title = Texts().AppText<35920>();
    LoadDialog->Filter = Texts().AppText<36253>();
    LoadDialog->InitialDir = AppSettings()->StartFolder(TFileKind::Settings);
    if (!LoadDialog->Execute()) return;
    AppSettings()->KeepFolderOf(TFileKind::Settings, LoadDialog->FileName);
    SetFirstSelectedStartupFile(LoadDialog->FileName);
    // Read back from the settings, so that the box and the key in the program ini both show what
    // was really stored.
    FileNameEditBox->SetText(FirstSelectedStartupFile());
    WriteStartupFileKey(FileNameEditBox->Text());
}

// Empties the file of the first ticked instrument and writes an empty key, which the launcher
// takes as no file to load. The files of the other instruments are kept.
void TProgramSettingsDialog::ClearButtonClick(TObject*) {
    SetFirstSelectedStartupFile("");
    FileNameEditBox->SetText(FirstSelectedStartupFile());
    WriteStartupFileKey(FileNameEditBox->Text());
}

// ------------------------------------------------------------ duty cycle

void TProgramSettingsDialog::DutyCyclePaint(TObject* Sender) {
    // Both pictures use this handler, and the sender tells which one is drawn. The colours are the
    // background and channel 1 of the settings, read at each painting, so a new choice appears
    // with the next one.
    auto* box = dynamic_cast<TPaintBox*>(Sender);
    if (!box) return;
    const TApplicationSettings& as = *AppSettings();
    DrawDutyCycle(box->Canvas(), box->Width(), box->Height(), box == InvertedDutyCyclePaintBox,
                  as.clBackGroundColor(), as.GetclChColor(1), Font());
}

} // namespace kardeno
