#include "driver/missdlg.h"

#include "app/langdef.h"
#include "driver/adkx520.h"
#include "platform/application.h"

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
    FormActivate(this);
}

void TMissingInstrumentDlg::FormActivate(TObject*) {
    std::string name = FHardware ? FHardware->sInstrumentName : std::string();
    auto text = [this](std::string (TLanguageTexts::*get)() const, const char* fallback) {
        std::string t = FTexts ? (FTexts->*get)() : std::string();
        return t.empty() ? std::string(fallback) : t;
    };
    SetCaption(name + " v2.87 " + text(&TLanguageTexts::AppText<1302>, "not found"));
    Label1->SetCaption(text(&TLanguageTexts::AppText<1373>, "The instrument was not found."));
    Label2->SetCaption(text(&TLanguageTexts::AppText<1444>, "Please check:"));
    AgainBtn->SetCaption(text(&TLanguageTexts::AppText<2083>, "Search again"));
    IgnoreBtn->SetCaption(text(&TLanguageTexts::AppText<2145>, "Ignore"));
    ExitBtn->SetCaption(text(&TLanguageTexts::AppText<2176>, "Exit"));
    AgainBtn->SetVisible(!FHardware || FHardware->byConnection != kConnectionUsb);
}

void TMissingInstrumentDlg::AgainBtnClick(TObject*) {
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
