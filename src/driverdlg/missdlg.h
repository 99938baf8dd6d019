// The instrument-not-found dialog: what to check, and the choice to search
// again, to go on without an instrument or to end the program.
//
// Its texts follow the driver's connection kind: on USB there is no retry
// (plugging the instrument in posts 1037 and the launcher closes the dialog
// with Cancel). A retry asks first for the I/O address when the instrument's
// address is set by DIP switches (TSetupIOAddressDlg), else searches the
// parallel ports 888, 632 and 956; a found instrument starts polling and the
// dialog closes with OK.
#pragma once

#include "platform/forms.h"
#include "platform/stdctrls.h"

namespace kardeno {

class TBevel;
class TKX520;
class TLanguageTexts;
class TSetupIOAddressDlg;

class TMissingInstrumentDlg : public TForm {
public:
    // hardware is searched again by AgainBtn; texts give the captions (may be
    // null: the dialogs' texts).
    TMissingInstrumentDlg(TComponent* AOwner, TKX520* hardware,
                          const TLanguageTexts* texts = nullptr);
    const char* ClassName() const override { return "TMissingInstrumentDlg"; }

    // Font sizes of the language, the frame, Label6 and Label7 hidden.
    void FormCreate(TObject* Sender);
    // Font name of the language and the texts by connection kind.
    void FormActivate(TObject* Sender);
    // Searches again; a found instrument starts polling and closes the dialog
    // with OK.
    virtual void AgainBtnClick(TObject* Sender);
    // Closes with Cancel: the program goes on without an instrument.
    virtual void IgnoreBtnClick(TObject* Sender);
    // Asks the application to end.
    virtual void ExitBtnClick(TObject* Sender);

    TBevel* Bevel1;
    TLabel* Label1; // heading
    TLabel* Label2;
    TLabel* Label3; // what to check, by connection
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label6; // never shown
    TLabel* Label7; // never shown
    TButton* AgainBtn;
    TButton* IgnoreBtn;
    TButton* ExitBtn;
    // Made on the first retry that needs it; owned by this dialog.
    TSetupIOAddressDlg* SetupIOAddressDlg = nullptr;

protected:
    // Shows the I/O-address dialog modally (a test answers instead).
    virtual void RunIOAddressDialog(TSetupIOAddressDlg* dialog);

private:
    TKX520* FHardware;
    const TLanguageTexts* FTexts;
};

} // namespace kardeno
