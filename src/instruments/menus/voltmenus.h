// The voltmeter's menus: the designed bar (File, Measure, Acquisition,
// Settings and Help with their named items, and four empty channel menus),
// the channel menus built once at the window's creation, the input-range
// submenus rebuilt by the measuring mode of channel 2, and the captions of
// the whole bar from the language texts.
//
// The voltmeter's commands and check marks find the items by their index
// within their parent; the positions here are their interface.
//
// The routines without a window argument work on MenuContext.VoltMeter and
// do nothing while there is none.
#pragma once

#include <cstdint>
#include <string>

namespace kardeno {

class TVoltMeter;

// Makes the window's MainMenu with its nine designed top items in bar order
// (File 0, Measure 1, channel 1 to 4 at 2 to 5, Acquisition 6, Settings 7,
// Help 8), the fixed items of File, Measure, Acquisition, Settings and Help
// with their component names and click handlers, and empty channel menus.
void CreateVoltMeterMenus(TVoltMeter* volt);

// Fills the four channel menus (ten items each) and hides the display values
// of absent channels. Once, from the window's creation.
void BuildVoltMeterMenus();
// Empties and refills the input-range submenu (item 0) of channel menu
// menuIndex (2 to 5; others do nothing): the driver's number of ranges + 1
// items, in menu 3 ten items for ohms and four for amperes.
void BuildVoltMeterRangeMenu(uint16_t menuIndex);
// Captions exactly the items the input-range submenu of menuIndex holds: the
// ranges, then the last item menu text 2519.
void SetVoltMeterRangeCaptions(uint16_t menuIndex);
// Captions every item of the bar, then hides what the instrument lacks.
void SetVoltMeterMenuCaptions();

// The captions of the ohm ranges 200 Ω .. 2 MΩ (index 0 to 8) and of the
// ampere ranges 20 mA .. 400 mA (index 0 to 2); empty past the end.
std::string OhmRangeCaption(int index);
std::string AmpRangeCaption(int index);

} // namespace kardeno
