// TDipSwitch: a bank of 4 to 10 DIP switches, drawn like those on an
// interface card, bound to a text of "0" and "1" characters, one per switch
// (character k belongs to switch k, "1" meaning on). The I/O-address dialog
// shows a port address with it.
//
// The bank is always 16 n + 54 pixels wide and 54 high (n switches): a
// bounds request keeps only its left and top. Switch k's slot spans the
// columns 16 k + 9 to 16 k + 21 (both included) and the rows 11 to 35; the
// knob sits in the upper half while the switch is on.
//
// strSwitchSetting is always 10 characters: a shorter text is padded with
// "0", a longer one cut; characters beyond the switch count are kept "0".
// A click inside the switch strip flips the switch under it and updates the
// text; assigning the text sets the switches. OnChange is the only
// notification: it fires for a changed count (also for 12 while there are
// already 10: the comparison comes before the limiting), for a changed text
// and for every click inside the strip, a click between two slots included.
//
// The geometry is plain functions (DipSwitchWidth, DipSwitchSlot,
// DipSwitchKnob, DipSwitchAt) so that it is checked without a widget.
#pragma once

#include "core/global.h"
#include "platform/extctrls.h"

#include <string>
#include <string_view>

namespace kardeno {

constexpr int MaxDipSwitches = 10;
constexpr int MinDipSwitches = 4;
constexpr int DipSwitchHeight = 54;

// 16 n + 54.
constexpr int DipSwitchWidth(int count) {
    return 16 * count + 54;
}
// The slot of switch k (1-based) as a box: columns 16 k + 9 .. 16 k + 20
// inside, rows 11 .. 35. The recorded span of the switch is the box's Left
// and Right.
TRect DipSwitchSlot(int k);
// The knob of switch k: the upper half of the slot when on, the lower one
// when off.
TRect DipSwitchKnob(int k, bool on);
// What a press at (x, y) hits with count switches: -1 outside the switch
// strip (rows 9..35, columns of switch 1's left to switch n's right edge),
// 0 between two slots, else the switch number.
int DipSwitchAt(int x, int y, int count);
// The stored form of a setting: cut or padded with "0" to 10 characters.
std::string DipSwitchText(std::string_view text);

class TDipSwitch : public TPaintBox {
public:
    explicit TDipSwitch(TComponent* AOwner);
    const char* ClassName() const override { return "TDipSwitch"; }

    // 4 to 10 (other values are limited); switches beyond it go off.
    int nNrOfSwitches() const { return FCount; }
    void SetnNrOfSwitches(int value);
    // Always 10 characters (see above).
    const std::string& strSwitchSetting() const { return FSetting; }
    void SetstrSwitchSetting(const std::string& value);
    // Switch k (1..10) is on.
    bool SwitchOn(int k) const { return FSwitchOn[k]; }

    // Sender: the bank; the owner reads strSwitchSetting.
    TNotifyEvent OnChange;

    // Only left and top are taken; the size is the bank's.
    void SetBounds(int left, int top, int width, int height) override;

    // The red frame with its notch, "ON" and the switch numbers.
    void DrawFrame(TCanvas* canvas);
    // Slots, then knobs with their bevels.
    void DrawSwitches(TCanvas* canvas);

    // The paint-box properties hidden from the designer read "nvt"; other
    // names read "".
    static std::string HiddenProperty(std::string_view name);

    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    // Switches and characters beyond the count off.
    void ClearBeyondCount();
    void Changed();
    int FCount = 7;
    std::string FSetting = "1010101010";
    TBoundedArray<bool, 1, MaxDipSwitches> FSwitchOn{};
};

} // namespace kardeno
