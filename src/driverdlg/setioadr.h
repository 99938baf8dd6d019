// The I/O-address dialog: the interface address of an instrument whose
// address is set by DIP switches, shown as three hexadecimal digits and as a
// picture of the switches.
//
// TIoAddressRules holds the arithmetic without a window: an address is valid
// when it is a multiple of 8 from 256 up to 936; the spin steps by multiples
// of 8 and wraps between 0 and 1016; the switch text has one character per
// switch ("1" on), 7 switches for the address bits 3..9 (switch 1 is bit 3),
// 8 switches with a first switch that carries no bit and is always off.
#pragma once

#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <cstdint>
#include <string>

namespace kardeno {

class TBevel;
class TDipSwitch;
class TKX520;
class TLanguageTexts;
class TSpinButton;

struct TIoAddressRules {
    // 256 <= address < 944 and a multiple of 8.
    static bool Valid(int address);
    // Above 1015: 0; otherwise up to the next multiple of 8.
    static uint16_t SpinUp(uint16_t address);
    // 0: 1016; not a multiple of 8: the multiple below; otherwise 8 less.
    static uint16_t SpinDown(uint16_t address);
    // Three upper-case hexadecimal digits ("378"); more when larger.
    static std::string HexText(uint16_t address);
    // While typing: the first three characters read as hexadecimal, 0 when
    // they are not.
    static uint16_t TypedAddress(const std::string& text);
    // On leaving the edit: only 0..9 and A..F kept (kept gets them); the
    // result read as hexadecimal, or nothing when it cannot be (empty, or
    // beyond 16 bits).
    static bool LeftAddress(const std::string& text, std::string& kept, uint16_t& address);
    // The switch text for 7 or 8 switches; "" for any other count.
    static std::string SwitchText(uint16_t address, int switches);
    // The sum of the values of the switches that are on.
    static uint16_t SwitchAddress(const std::string& setting, int switches);
};

// The frame of the driver's small dialogs: name, dialog border, always on
// top, centred on the screen, the client size and Arial of fontSize points.
void SetUpDriverDialogForm(TForm& form, const char* name, int clientWidth, int clientHeight,
                           int fontSize);

class TSetupIOAddressDlg : public TForm {
public:
    // hardware gives the switch count and the model name; texts the
    // captions (null: empty).
    TSetupIOAddressDlg(TComponent* AOwner, TKX520* hardware, const TLanguageTexts* texts);
    const char* ClassName() const override { return "TSetupIOAddressDlg"; }

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void SpinButton1UpClick(TObject* Sender);
    void SpinButton1DownClick(TObject* Sender);
    void Edit1Change(TObject* Sender);
    void Edit1Exit(TObject* Sender);
    void Edit1KeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void DipSwitch1Change(TObject* Sender);
    // The switch picture from wIoAddress.
    void DrawSwitches();
    // OK enabled, Label5 hidden and the window-text colour for a valid
    // address; the opposite, in red, for an invalid one.
    void CheckAddress();

    // The address being edited: the caller sets it before showing the
    // dialog and reads it afterwards, whatever closed it.
    uint16_t wIoAddress = 0;

    TBevel* Bevel1;
    TLabel* Label1; // heading
    TLabel* Label2; // over the switch
    TLabel* Label3;
    TLabel* Label4; // "$"
    TLabel* Label5; // warning: invalid address
    TEdit* Edit1;
    TSpinButton* SpinButton1;
    TDipSwitch* DipSwitch1;
    TButton* OKBtn;
    TButton* CancelBtn;

private:
    void ShowAddress();
    void CheckAddressOf(int address);
    TKX520* FHardware;
    const TLanguageTexts* FTexts;
    bool FbDrawing = false;
};

} // namespace kardeno
