// The instrument-not-found dialog: what to check, and the choice to search
// again, to go on without an instrument or to end the program.
#pragma once

#include "platform/forms.h"
#include "platform/stdctrls.h"

namespace kardeno {

class TKX520;
class TLanguageTexts;

class TMissingInstrumentDlg : public TForm {
public:
    // hardware is searched again by AgainBtn; texts give the captions (may be
    // null: English words).
    TMissingInstrumentDlg(TComponent* AOwner, TKX520* hardware,
                          const TLanguageTexts* texts = nullptr);
    const char* ClassName() const override { return "TMissingInstrumentDlg"; }

    void FormActivate(TObject* Sender);
    // Searches again; a found instrument starts polling and closes the dialog
    // with OK.
    virtual void AgainBtnClick(TObject* Sender);
    // Closes with Cancel: the program goes on without an instrument.
    virtual void IgnoreBtnClick(TObject* Sender);
    // Asks the application to end.
    virtual void ExitBtnClick(TObject* Sender);

    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3; // what to check, by connection
    TLabel* Label4;
    TLabel* Label5;
    TButton* AgainBtn;
    TButton* IgnoreBtn;
    TButton* ExitBtn;

private:
    TKX520* FHardware;
    const TLanguageTexts* FTexts;
};

} // namespace kardeno
