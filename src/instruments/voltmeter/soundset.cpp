/*
 * Builds the dialog's controls at fixed positions and gives the four tone boxes their starting
 * lists. The constructor does all the layout and hooks up two handlers: one sets the font size at
 * creation, the other picks the font for the application's language at each activation. The output
 * box is left empty.
 */
#include "instruments/voltmeter/soundset.h"

#include "core/global.h"
#include "core/services.h"

#include <string>

namespace kardeno {

namespace {

constexpr const char* ToneItems[8] = {"No sound", "100 Hz", "200 Hz", "500 Hz",
                                      "1 kHz",    "2 kHz",  "5 kHz",  "10 kHz"};

} // namespace

TSoundSettingsDialog::TSoundSettingsDialog(TComponent* AOwner) : TForm(AOwner) {
    SetName("SoundSettingsDialog");
    SetBorderStyle(bsDialog);
    SetBorderIcons(0);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetClientWidth(348);
    SetClientHeight(180);

    // Makes one row and stores both controls through the references, so each call sets two
    // members. The label sits 4 pixels lower than its box to line up with the text in it: top = 38
    // puts it at 42.
    auto row = [this](const char* labelName, const char* boxName, int top, TLabel*& label,
                      TComboBox*& box) {
        label = NewChild<TLabel>(this, this, labelName);
        label->SetBounds(8, top + 4, 110, 16);
        box = NewChild<TComboBox>(this, this, boxName);
        box->SetStyle(csDropDownList);
        box->SetBounds(120, top, 130, 21);
    };
    row("HighSoundLabel", "HighSoundComboBox", 8, HighSoundLabel, HighSoundComboBox);
    row("LowSoundLabel", "LowSoundComboBox", 38, LowSoundLabel, LowSoundComboBox);
    row("PassSoundLabel", "PassSoundComboBox", 68, PassSoundLabel, PassSoundComboBox);
    row("FailSoundLabel", "FailSoundComboBox", 98, FailSoundLabel, FailSoundComboBox);
    row("SoundOutputLabel", "SoundOutputComboBox", 144, SoundOutputLabel, SoundOutputComboBox);
    for (TComboBox* box :
         {HighSoundComboBox, LowSoundComboBox, PassSoundComboBox, FailSoundComboBox}) {
        for (const char* item : ToneItems)
            box->Items()->Add(item);
        // Has to follow the adding, as the index refers to an item in the list; 0 is "No sound".
        box->SetItemIndex(0);
    }

    OKBtn = NewKindButton(this, this, "OKBtn", bkOK);
    // The buttons share the tops of the first three rows, and 260 + 80 leaves 8 pixels to the
    // client width of 348.
    OKBtn->SetBounds(260, 8, 80, 25);
    CancelBtn = NewKindButton(this, this, "CancelBtn", bkCancel);
    CancelBtn->SetBounds(260, 38, 80, 25);
    HelpBtn = NewKindButton(this, this, "HelpBtn", bkHelp);
    HelpBtn->SetBounds(260, 68, 80, 25);
    HelpBtn->SetVisible(false);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
}

void TSoundSettingsDialog::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[9]);
}

void TSoundSettingsDialog::FormActivate(TObject*) {
    // Starts from the present name, so without application settings the font stays as it is.
    std::string name = Font()->Name();
    TLauncherServices* services = LauncherServices();
    if (services && services->asApplicationSetting)
        ProportionalFontName(services->asApplicationSetting->lAppLanguage(), name);
    Font()->SetName(name);
}

} // namespace kardeno
