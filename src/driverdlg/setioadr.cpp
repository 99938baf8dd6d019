/*
 * Edits an instrument's I/O address through three controls that share one value, wIoAddress: the
 * hexadecimal edit, the spin button and the DIP-switch picture. TIoAddressRules does the
 * conversions and the stepping without touching a control. The spin and switch handlers change
 * wIoAddress at once and refresh what shows it, while typing is merely checked until the edit
 * loses the focus. CheckAddressOf ties the OK button, the warning and the colours to validity. The
 * caller creates the dialog, sets wIoAddress, shows it modally and reads wIoAddress back, in that
 * order, because the constructor zeroes it and FormActivate displays it.
 */
#include "driverdlg/setioadr.h"

#include "components/dipswits.h"
#include "core/global.h"
#include "core/langdef.h"
#include "dialogs/message.h"
#include "driver/adkx520.h"
#include "platform/extctrls.h"
#include "platform/gauges.h"
#include "platform/keys.h"
#include "platform/scopeexit.h"

#include <cstdio>

namespace kardeno {

namespace {

// Switch k of 7 (1-based) carries address bit k + 2.
constexpr int kFirstAddressBit = 3;
constexpr int kAddressSwitches = 7;

// Returns 0 to 15, or -1 for any other character, on which ReadHex gives up the whole text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The whole text as hexadecimal; false when empty, not hexadecimal or
// beyond 16 bits.
bool ReadHex(const std::string& text, uint16_t& value) {
    if (text.empty()) return false;
    uint32_t v = 0;
    for (char c : text) {
        int d = HexDigit(c);
        if (d < 0) return false;
        v = v * 16 + static_cast<uint32_t>(d);
        // Checked after each digit, so v is at most 0xFFFF before the next multiplication and long
        // text cannot overflow 32 bits; "10000" fails at its fifth digit.
        if (v > 0xFFFF) return false;
    }
    value = static_cast<uint16_t>(v);
    return true;
}

} // namespace

// ------------------------------------------------------------ rules

bool TIoAddressRules::Valid(int address) {
    // The last address accepted is 936, as 944 itself is excluded; 888 passes because it is 111 *
    // 8, while 890 fails on the remainder 2.
    return address >= 256 && address < 944 && address % 8 == 0;
}

uint16_t TIoAddressRules::SpinUp(uint16_t address) {
    if (address > 1015) return 0;
    // The remainder is dropped and 8 added: 888 gives 896, and 890 gives 890 + 8 - 2 = 896. The
    // guard above keeps the result at 1016 or less.
    return static_cast<uint16_t>(address + 8 - address % 8);
}

uint16_t TIoAddressRules::SpinDown(uint16_t address) {
    // Handled first, since 0 is also a multiple of 8 and 0 - 8 would wrap to 65528 in 16 bits.
    if (address == 0) return 1016;
    if (address % 8 != 0) return static_cast<uint16_t>(address - address % 8);
    return static_cast<uint16_t>(address - 8);
}

std::string TIoAddressRules::HexText(uint16_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "%03X", address);
    return text;
}

uint16_t TIoAddressRules::TypedAddress(const std::string& text) {
    uint16_t value = 0;
    // Unreadable text such as "3G8" becomes 0, which Valid rejects, so no separate error result is
    // needed.
    return ReadHex(text.substr(0, 3), value) ? value : 0;
}

bool TIoAddressRules::LeftAddress(const std::string& text, std::string& kept, uint16_t& address) {
    // Characters outside the set are skipped rather than refused: "3-78" is kept as "378" and read
    // as 888. When ReadHex fails, address keeps its former value.
    kept.clear();
    for (char c : text)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) kept += c;
    return ReadHex(kept, address);
}

std::string TIoAddressRules::SwitchText(uint16_t address, int switches) {
    if (switches != kAddressSwitches && switches != kAddressSwitches + 1) return "";
    std::string text = switches == kAddressSwitches ? "" : "0";
    // The lowest bit comes first: 888 has bits 3, 4, 5, 6, 8 and 9 set and gives "1111011", or
    // "01111011" with eight switches. Bits outside 3 to 9 are not shown, so 890 gives the same
    // text.
    for (int k = 0; k < kAddressSwitches; ++k)
        text += (address >> (kFirstAddressBit + k) & 1) != 0 ? '1' : '0';
    return text;
}

uint16_t TIoAddressRules::SwitchAddress(const std::string& setting, int switches) {
    const int first = switches == kAddressSwitches + 1 ? 1 : 0;
    uint32_t address = 0;
    for (int k = 0; k < kAddressSwitches; ++k) {
        size_t at = static_cast<size_t>(first + k);
        // Characters missing from a short setting count as off. With seven switches "1111011"
        // gives 8 + 16 + 32 + 64 + 256 + 512 = 888, the reverse of SwitchText.
        if (at < setting.size() && setting[at] == '1') address += 1u << (kFirstAddressBit + k);
    }
    return static_cast<uint16_t>(address);
}

// ------------------------------------------------------------ form

void SetUpDriverDialogForm(TForm& form, const char* name, int clientWidth, int clientHeight,
                           int fontSize) {
    form.SetName(name);
    form.SetBorderStyle(bsDialog);
    form.SetFormStyle(fsStayOnTop);
    form.SetPosition(poScreenCenter);
    form.SetClientWidth(clientWidth);
    form.SetClientHeight(clientHeight);
    form.Font()->SetName("Arial");
    form.Font()->SetSize(fontSize);
}

TSetupIOAddressDlg::TSetupIOAddressDlg(TComponent* AOwner, TKX520* hardware,
                                       const TLanguageTexts* texts)
    : TForm(AOwner), FHardware(hardware), FTexts(texts) {
    SetUpDriverDialogForm(*this, "SetupIOAddressDlg", 398, 214, 11);

    Bevel1 = NewChild<TBevel>(this, this, "Bevel1");
    auto label = [this](const char* name) { return NewChild<TLabel>(this, this, name); };
    Label1 = label("Label1");
    Label2 = label("Label2");
    Label2->SetAutoSize(false);
    Label2->SetWidth(168);
    Label3 = label("Label3");
    Label5 = label("Label5");
    Label5->SetWordWrap(true);
    Label5->SetVisible(false);
    Label4 = label("Label4");
    Label4->SetCaption("$");
    Edit1 = NewChild<TEdit>(this, this, "Edit1");
    Edit1->SetMaxLength(4);
    SpinButton1 = NewChild<TSpinButton>(this, this, "SpinButton1");
    DipSwitch1 = NewChild<TDipSwitch>(this, this, "DipSwitch1");
    OKBtn = NewChild<TButton>(this, this, "OKBtn");
    OKBtn->SetModalResult(mrOk);
    OKBtn->SetDefault(true);
    CancelBtn = NewChild<TButton>(this, this, "CancelBtn");
    CancelBtn->SetModalResult(mrCancel);
    CancelBtn->SetCancel(true);

    SpinButton1->OnUpClick = [this](TObject* s) { SpinButton1UpClick(s); };
    SpinButton1->OnDownClick = [this](TObject* s) { SpinButton1DownClick(s); };
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
    Edit1->OnExit = [this](TObject* s) { Edit1Exit(s); };
    Edit1->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { Edit1KeyDown(s, k, sh); };
    DipSwitch1->OnChange = [this](TObject* s) { DipSwitch1Change(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    FormCreate(this);
    SetActiveControl(OKBtn);
}

void TSetupIOAddressDlg::FormCreate(TObject*) {
    DipSwitch1->SetnNrOfSwitches(FHardware ? FHardware->nDipSwitches : MinDipSwitches);
    Font()->SetSize(ScaledFontSizes[11]);
    Label1->Font()->SetSize(ScaledFontSizes[11]);
    Label1->Font()->SetStyle({fsBold});
    // The large digits: 48 pixels high on a 96 dots-per-inch screen, so
    // that four of them fit the 95 x 54 edit.
    for (TFont* f : {Label4->Font(), Edit1->Font()}) {
        f->SetName("Arial");
        f->SetSize(ScaledFontSizes[36]);
        f->SetStyle({fsBold});
    }
    Edit1->SetWidth(95);
    Edit1->SetHeight(54);
    SpinButton1->SetWidth(52);
    SpinButton1->SetHeight(54);
    OKBtn->SetWidth(110);
    OKBtn->SetHeight(27);
    CancelBtn->SetWidth(110);
    CancelBtn->SetHeight(27);
    Label4->SetAutoSize(true);

    // The 40 is a 16-pixel margin on the left, 8 between spin button and switches, and 16 on the
    // right. The fonts and widths must be set before this sum.
    SetClientWidth(Label4->Width() + Edit1->Width() + DipSwitch1->Width() + SpinButton1->Width() +
                   40);
    // At a client height of 214 the bevel is 214 - 27 - 24 = 163 high and ends at 171, so the
    // buttons start at 179 and end 8 pixels above the lower edge.
    Bevel1->SetBounds(8, 8, ClientWidth() - 16, ClientHeight() - OKBtn->Height() - 24);
    Label1->SetTop(16);
    Label3->SetBounds(16, 48, Label3->Width(), Label3->Height());
    const int bigTop = 100;
    Label4->SetLeft(16);
    Label4->SetTop(bigTop);
    Label5->SetLeft(16);
    Label5->SetTop(bigTop + 54 + 2);
    Label5->SetWidth(Bevel1->Width() - 32);
    Edit1->SetLeft(Label4->Left() + Label4->Width());
    Edit1->SetTop(bigTop);
    SpinButton1->SetLeft(Edit1->Left() + Edit1->Width());
    SpinButton1->SetTop(bigTop);
    DipSwitch1->SetLeft(SpinButton1->Left() + SpinButton1->Width() + 8);
    DipSwitch1->SetTop(bigTop);
    Label2->SetLeft(DipSwitch1->Left());
    Label2->SetTop(81);
    const int buttonTop = Bevel1->Top() + Bevel1->Height() + 8;
    CancelBtn->SetLeft(Bevel1->Left() + Bevel1->Width() - CancelBtn->Width());
    CancelBtn->SetTop(buttonTop);
    OKBtn->SetLeft(CancelBtn->Left() - 8 - OKBtn->Width());
    OKBtn->SetTop(buttonTop);

    wIoAddress = 0;
    Edit1->SetText("000");
    DrawSwitches();
}

void TSetupIOAddressDlg::FormActivate(TObject*) {
    const TLanguageTexts& t = FTexts ? *FTexts : DialogTexts();
    const std::string font = DialogFontName();
    Font()->SetName(font);
    Label1->Font()->SetName(font);
    const std::string name = FHardware ? FHardware->sInstrumentName : std::string();
    SetCaption(name + " " + t.AppTextAt(14497));
    Label1->SetCaption(t.AppTextAt(14608));
    Label1->SetLeft((ClientWidth() - Label1->Width()) / 2);
    Label2->SetCaption(t.AppTextAt(14719));
    Label3->SetCaption(t.AppTextAt(14830));
    Label5->SetCaption(t.AppTextAt(14941));
    Label5->SetVisible(false);
    OKBtn->SetCaption(t.AppTextAt(6765));
    CancelBtn->SetCaption(t.AppTextAt(6796));
    ShowAddress();
    DrawSwitches();
    Label2->SetTop(DialogLanguage() == lRussian ? 69 : 81);
}

void TSetupIOAddressDlg::ShowAddress() {
    Edit1->SetText(TIoAddressRules::HexText(wIoAddress));
}

void TSetupIOAddressDlg::SpinButton1UpClick(TObject*) {
    wIoAddress = TIoAddressRules::SpinUp(wIoAddress);
    ShowAddress();
    DrawSwitches();
}

void TSetupIOAddressDlg::SpinButton1DownClick(TObject*) {
    wIoAddress = TIoAddressRules::SpinDown(wIoAddress);
    ShowAddress();
    DrawSwitches();
}

void TSetupIOAddressDlg::DipSwitch1Change(TObject*) {
    // The picture follows the address while DrawSwitches sets it; only a
    // click on a switch changes the address.
    if (FbDrawing) return;
    // Built from bits 3 to 9 alone, so the result is a multiple of 8; the picture already shows
    // the new setting and needs no redraw.
    wIoAddress =
        TIoAddressRules::SwitchAddress(DipSwitch1->strSwitchSetting(), DipSwitch1->nNrOfSwitches());
    ShowAddress();
}

void TSetupIOAddressDlg::Edit1Change(TObject*) {
    // While typing only the check follows the text; the address is taken
    // when the edit is left.
    CheckAddressOf(TIoAddressRules::TypedAddress(Edit1->Text()));
}

void TSetupIOAddressDlg::Edit1Exit(TObject*) {
    std::string kept;
    uint16_t address = 0;
    if (TIoAddressRules::LeftAddress(Edit1->Text(), kept, address)) {
        Edit1->SetText(kept);
        wIoAddress = address;
    } else {
        // Zero is not a valid address, so CheckAddress below disables OK and shows the warning.
        wIoAddress = 0;
        Edit1->SetText("000");
    }
    DrawSwitches();
    CheckAddress();
}

void TSetupIOAddressDlg::Edit1KeyDown(TObject*, uint16_t& Key, TShiftState) {
    // Moving the focus leaves the edit, which runs Edit1Exit and so takes the typed address before
    // OK is pressed.
    if (Key == VK_RETURN && OKBtn->Enabled()) OKBtn->SetFocus();
}

void TSetupIOAddressDlg::DrawSwitches() {
    const std::string text = TIoAddressRules::SwitchText(wIoAddress, DipSwitch1->nNrOfSwitches());
    // An unsupported switch count leaves the picture as it is.
    if (text.empty()) return;
    // Without this flag, a change event raised by the assignment would make DipSwitch1Change read
    // the address back from the picture, turning 890 into 888.
    FbDrawing = true;
    TAtExit done{[this] { FbDrawing = false; }};
    DipSwitch1->SetstrSwitchSetting(text);
}

void TSetupIOAddressDlg::CheckAddress() {
    CheckAddressOf(wIoAddress);
}

// Takes the address as a parameter so that Edit1Change can test unfinished text while wIoAddress
// stays untouched.
void TSetupIOAddressDlg::CheckAddressOf(int address) {
    const bool valid = TIoAddressRules::Valid(address);
    OKBtn->SetEnabled(valid);
    Label5->SetVisible(!valid);
    const TColor color = valid ? clWindowText : clRed;
    Edit1->Font()->SetColor(color);
    Label4->Font()->SetColor(color);
}

} // namespace kardeno
