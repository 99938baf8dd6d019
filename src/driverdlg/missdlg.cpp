/*
 * Builds the dialog shown when no instrument is found, fills its texts for the connection kind and
 * runs the retry. The constructor creates the controls, then calls FormCreate for sizes and
 * visibility and FormActivate for the texts; FormActivate runs again on each activation, so
 * language and connection are read afresh. A retry goes through AgainBtnClick, which either edits
 * the instrument's address in a TSetupIOAddressDlg or restores the default port list, and then
 * searches. The dialog closes by a modal result, while ExitBtn asks the application to terminate.
 */
#include "driverdlg/missdlg.h"

#include "core/global.h"
#include "core/langdef.h"
#include "dialogs/message.h"
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "driverdlg/setioadr.h"
#include "platform/application.h"
#include "platform/extctrls.h"
#include "platform/scopeexit.h"

#include <array>

namespace kardeno {

namespace {

constexpr int kButtonWidth = 97;
constexpr int kButtonHeight = 27;
constexpr const char* kSearching = "Searching hardware...";

} // namespace

TMissingInstrumentDlg::TMissingInstrumentDlg(TComponent* AOwner, TKX520* hardware,
                                             const TLanguageTexts* texts)
    : TForm(AOwner), FHardware(hardware), FTexts(texts) {
    SetUpDriverDialogForm(*this, "MissingInstrumentDlg", 422, 234, 12);
    Bevel1 = NewChild<TBevel>(this, this, "Bevel1");
    Bevel1->SetBounds(8, 8, 406, 178);
    auto label = [this](const char* name, int top) {
        auto* l = NewChild<TLabel>(this, this, name);
        l->SetLeft(24);
        l->SetTop(top);
        return l;
    };
    Label1 = label("Label1", 16);
    Label1->Font()->SetStyle({fsBold});
    Label2 = label("Label2", 50);
    Label3 = label("Label3", 82);
    Label4 = label("Label4", 108);
    Label5 = label("Label5", 134);
    Label6 = label("Label6", 160);
    Label7 = label("Label7", 160);
    auto button = [this](const char* name, int left) {
        auto* b = NewChild<TButton>(this, this, name);
        // The top is 234 - 27 - 12 = 195, which leaves 9 pixels below the bevel, whose lower edge
        // is at 8 + 178 = 186.
        b->SetBounds(left, 234 - kButtonHeight - 12, kButtonWidth, kButtonHeight);
        return b;
    };
    // Three buttons spread along the bottom, 8 pixels in from the frame.
    AgainBtn = button("AgainBtn", 16);
    IgnoreBtn = button("IgnoreBtn", (422 - kButtonWidth) / 2);
    ExitBtn = button("ExitBtn", 422 - 16 - kButtonWidth);
    AgainBtn->OnClick = [this](TObject* s) { AgainBtnClick(s); };
    IgnoreBtn->OnClick = [this](TObject* s) { IgnoreBtnClick(s); };
    ExitBtn->OnClick = [this](TObject* s) { ExitBtnClick(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    // Both handlers use the labels, the bevel or the buttons, so they can run only after these
    // have been created.
    FormCreate(this);
    FormActivate(this);
}

void TMissingInstrumentDlg::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[12]);
    Label1->Font()->SetSize(ScaledFontSizes[16]);
    Bevel1->SetShape(bsFrame);
    Label6->SetVisible(false);
    Label7->SetVisible(false);
}

void TMissingInstrumentDlg::FormActivate(TObject*) {
    const TLanguageTexts& t = FTexts ? *FTexts : DialogTexts();
    const std::string font = DialogFontName();
    Font()->SetName(font);
    Label1->Font()->SetName(font);

    // Without hardware the name is empty and the title is " v2.87 "; the trailing space separates
    // it from the text appended below.
    const std::string title =
        (FHardware ? FHardware->sInstrumentName : std::string()) + " v" + "2" + "." + "87" + " ";
    const uint8_t connection = FHardware ? FHardware->byConnection : kConnectionNone;
    // These three text numbers stay in force for any connection other than USB or parallel,
    // including the kConnectionNone used when there is no hardware.
    std::array<int32_t, 3> checks{1515, 1657, 1870};
    if (connection == kConnectionUsb) {
        SetCaption(title + kSearching);
        Label1->SetCaption(kSearching);
        Label2->SetCaption(t.AppTextAt(1373) + ", " + t.AppTextAt(1444));
        checks = {2012, 1870, 1941};
    } else {
        SetCaption(title + t.AppTextAt(1302));
        Label1->SetCaption(t.AppTextAt(1373));
        Label2->SetCaption(t.AppTextAt(1444));
        if (connection == kConnectionParallel) checks = {1515, 1586, 1657};
    }
    // Centred after font and caption are set, because the label's width depends on both.
    Label1->SetLeft((ClientWidth() - Label1->Width()) / 2);
    Label3->SetCaption(t.AppTextAt(checks[0]));
    Label4->SetCaption(t.AppTextAt(checks[1]));
    Label5->SetCaption(t.AppTextAt(checks[2]));
    AgainBtn->SetCaption(t.AppTextAt(2083));
    AgainBtn->SetVisible(connection != kConnectionUsb);
    IgnoreBtn->SetCaption(t.AppTextAt(2145));
    ExitBtn->SetCaption(t.AppTextAt(2176));
}

void TMissingInstrumentDlg::RunIOAddressDialog(TSetupIOAddressDlg* dialog) {
    dialog->ShowModal();
}

void TMissingInstrumentDlg::AgainBtnClick(TObject*) {
    AgainBtn->SetEnabled(false);
    // Enables the button again on every way out, including the return for missing hardware just
    // below.
    TAtExit enable{[this] { AgainBtn->SetEnabled(true); }};
    if (!FHardware) return;
    if (FHardware->bDipSwitchAddress) {
        if (!SetupIOAddressDlg)
            SetupIOAddressDlg = Create<TSetupIOAddressDlg>(this, FHardware, FTexts);
        // Set on each retry and after Create, whose constructor zeroes the address; the dialog's
        // FormActivate then shows it in the edit and the switches.
        SetupIOAddressDlg->wIoAddress = static_cast<uint16_t>(FHardware->nHardwareAddress());
        CenterFormOverControl(this, SetupIOAddressDlg);
        RunIOAddressDialog(SetupIOAddressDlg);
        // Taken back whatever button closed it.
        FHardware->SetnHardwareAddress(SetupIOAddressDlg->wIoAddress);
    } else {
        PortBaseAddresses() = kDefaultPortBases;
    }
    FHardware->SearchInstrument();
    // When nothing is found no modal result is set, so the dialog stays open for another try.
    if (FHardware->bInstrumentFound) {
        FHardware->StartMeasuring();
        SetModalResult(mrOk);
    }
}

void TMissingInstrumentDlg::IgnoreBtnClick(TObject*) {
    SetModalResult(mrCancel);
}

void TMissingInstrumentDlg::ExitBtnClick(TObject*) {
    Application.Terminate();
}

} // namespace kardeno
