/*
 * Builds the dialog in code, fills its captions from the language texts and acts on its three
 * buttons. The constructor creates the controls and then runs FormActivate, which runs again on
 * activation, so the wording follows the driver's current connection type. A repeated search
 * closes the dialog with mrOk when SearchInstrument succeeds; ignoring closes it with mrCancel,
 * and exiting goes to the application without setting a result.
 */
#include "driver/missdlg.h"

#include "app/langdef.h"
#include "driver/adkx520.h"
#include "platform/application.h"

#include <array>

namespace kardeno {

TMissingInstrumentDlg::TMissingInstrumentDlg(TComponent* AOwner, TKX520* hardware,
                                             const TLanguageTexts* texts)
    : TForm(AOwner), FHardware(hardware), FTexts(texts) {
    SetName("MissingInstrumentDlg");
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetClientWidth(422);
    SetClientHeight(234);
    Font()->SetName("Arial");
    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetBounds(16, 16, 390, 24);
    Label1->Font()->SetHeight(-16);
    Label2 = new TLabel(this);
    Label2->SetParent(this);
    Label2->SetBounds(16, 52, 390, 20);
    TLabel** checks[] = {&Label3, &Label4, &Label5};
    for (int i = 0; i < 3; ++i) {
        *checks[i] = new TLabel(this);
        (*checks[i])->SetParent(this);
        (*checks[i])->SetBounds(32, 84 + 28 * i, 374, 20);
    }
    auto button = [this](int left) {
        auto* b = new TButton(this);
        b->SetParent(this);
        b->SetBounds(left, 195, 97, 27);
        return b;
    };
    AgainBtn = button(16);
    IgnoreBtn = button(162);
    ExitBtn = button(309);
    AgainBtn->OnClick = [this](TObject* s) { AgainBtnClick(s); };
    IgnoreBtn->OnClick = [this](TObject* s) { IgnoreBtnClick(s); };
    ExitBtn->OnClick = [this](TObject* s) { ExitBtnClick(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    // All labels and buttons must exist by now, since FormActivate dereferences them.
    FormActivate(this);
}

void TMissingInstrumentDlg::FormActivate(TObject*) {
    const TLanguageTexts* t = FTexts;
    auto text = [t](int32_t offset) { return t ? t->AppTextAt(offset) : std::string(); };
    std::string name = FHardware ? FHardware->sInstrumentName : std::string();
    std::string title = name + " v2.87 ";
    SetCaption(title + text(1302));
    Label1->SetCaption(text(1373));
    Label2->SetCaption(text(1444));
    uint8_t connection = FHardware ? FHardware->byConnection : kConnectionNone;
    // Text offsets of the three things to check. This set stays for a connection that is neither
    // parallel nor USB; a null driver counts as kConnectionNone.
    std::array<int32_t, 3> checks{1515, 1657, 1870};
    if (connection == kConnectionParallel) checks = {1515, 1586, 1657};
    if (connection == kConnectionUsb) {
        SetCaption(title + "Searching hardware...");
        Label1->SetCaption("Searching hardware...");
        Label2->SetCaption(text(1373) + ", " + text(1444));
        checks = {2012, 1870, 1941};
    }
    Label3->SetCaption(text(checks[0]));
    Label4->SetCaption(text(checks[1]));
    Label5->SetCaption(text(checks[2]));
    AgainBtn->SetCaption(text(2083));
    AgainBtn->SetVisible(connection != kConnectionUsb);
    IgnoreBtn->SetCaption(text(2145));
    ExitBtn->SetCaption(text(2176));
}

void TMissingInstrumentDlg::AgainBtnClick(TObject*) {
    // Disabled while the search runs so that a second click can't start another one, and enabled
    // again on both outcomes, since a failed search leaves the dialog open.
    AgainBtn->SetEnabled(false);
    if (FHardware && FHardware->SearchInstrument()) {
        FHardware->StartMeasuring();
        SetModalResult(mrOk);
    }
    AgainBtn->SetEnabled(true);
}

void TMissingInstrumentDlg::IgnoreBtnClick(TObject*) {
    SetModalResult(mrCancel);
}

void TMissingInstrumentDlg::ExitBtnClick(TObject*) {
    Application.Terminate();
}

} // namespace kardeno
