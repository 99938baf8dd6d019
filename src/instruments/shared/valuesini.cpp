// The values window's settings files (members of TVoltmeterValuesWindow,
// declared in valueswin.h): WriteIniSettings and ReadIniSettings, which
// replays the menu handlers.
#include "instruments/shared/valueswin.h"

#include "components/commemo.h"
#include "components/speedbtn.h"
#include "core/appset.h"
#include "core/langdef.h"
#include "core/services.h"
#include "core/settings.h"
#include "dialogs/numinput.h"
#include "driver/adkx520.h"
#include "instruments/shared/peers.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/grids.h"
#include "platform/inifiles.h"
#include "platform/scopeexit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace kardeno {

// ------------------------------------------------------------ settings files

namespace {

TValuesChannelSettings SettingsOfRecord(const TValuesChannelRecord& r) {
    TValuesChannelSettings c;
    c.bVoltmeter = r.bVoltmeterMeasurement;
    // Position i in bItems stands for the item number ValuesChannelKeyItems[i], not for item i.
    // ReplayChannel reads the flags back through the same table.
    for (size_t i = 0; i < ValuesChannelKeyItems.size(); ++i)
        c.bItems[i] = r.Ticked(ValuesChannelKeyItems[i]);
    c.bShowName = r.bShowName;
    c.bShowValue = r.bShowValue;
    c.bShowUnit = r.bShowUnit;
    c.bCalculate = r.bCalculate;
    c.bAutoCorrectPoints = r.bAutoCorrectPoints;
    c.bAutoTrackingCursor = r.bAutoTrackingCursor;
    c.rImpedance = r.rImpedance;
    c.clBackground = static_cast<int32_t>(r.clBackground);
    if (r.Font) {
        c.FontName = r.Font->Name();
        c.FontColor = static_cast<int32_t>(r.Font->Color());
        c.FontStyle = r.Font->Style();
        c.FontSize = r.Font->Size();
    }
    return c;
}

} // namespace

uint16_t TVoltmeterValuesWindow::WriteIniSettings(const std::string& FileName) {
    try {
        // Composed in memory and written once.
        TMemIniFile ini(FileName);
        // The sections are composed before UpdateFile, so a failure while composing returns 1
        // without the file being written.
        if (WriteIniSettings(ini) != 0) return 1;
        ini.UpdateFile();
    } catch (const std::exception&) {
        return 1;
    }
    return 0;
}

uint16_t TVoltmeterValuesWindow::WriteIniSettings(TCustomIniFile& ini) {
    try {
        WriteValuesCommonSettings(ini, SectionPrefix + "Common",
                                  {ActiveChannel, bFullWindow, Left(), Top()});
        for (int n = 1; n <= ChannelCount(); ++n)
            WriteValuesChannelSettings(ini, SectionPrefix + "Channel " + std::to_string(n),
                                       SettingsOfRecord(ChannelRecords[n]));
    } catch (const std::exception&) {
        return 1;
    }
    return 0;
}

// Puts channel n into the state of its section by clicking the menu handlers. These turn flags of
// the active channel over, so the channel is made active first. Each option is then set to a known
// state, with its check mark and the grid to match, and clicked once where the file wants the
// other state.
void TVoltmeterValuesWindow::ReplayChannel(const TCustomIniFile& ini, int n) {
    const TValuesChannelSettings s = ReadValuesChannelSettings(
        ini, SectionPrefix + "Channel " + std::to_string(n), ScaledFontSizes[9]);
    for (int c = 0; c < StringGrid->ColCount(); ++c)
        StringGrid->SetCell(c, 0, "");
    // The grid still has the shape that the replay of the channel before left behind. It is stored
    // with that channel before ActiveChannel moves on.
    if (n >= 2) {
        ChannelRecords[ActiveChannel].nRowCount = StringGrid->RowCount();
        ChannelRecords[ActiveChannel].nColCount = StringGrid->ColCount();
    }
    ActiveChannel = static_cast<uint16_t>(n);
    TValuesChannelRecord& r = Record();
    StringGrid->SetRowCount(1);
    r.bCalculate = true;
    CalculateValueMenuItem->SetChecked(true);
    if (s.bCalculate) {
        r.bGridEmpty = false;
    } else {
        CalculateValueMenuItemClick(CalculateValueMenuItem);
        // With this flag set, the first ticked item below takes over the existing row instead of
        // adding one. The row count is put right at the end.
        r.bGridEmpty = true;
    }
    auto clear = [this, &r](int item) {
        *r.Flag(item) = false;
        FItems[item]->SetChecked(false);
    };
    for (int i = 0; i < kVoltmeterItemCount; ++i)
        clear(i);
    r.bAnyVoltmeterMeasurement = false;
    for (int i = 0; i < kVoltmeterItemCount; ++i)
        if (s.bVoltmeter[static_cast<size_t>(i)]) GlobalMeasurementMenuItemClick(FItems[i]);
    for (uint8_t item : ValuesChannelKeyItems)
        clear(item);
    for (size_t i = 0; i < ValuesChannelKeyItems.size(); ++i)
        if (s.bItems[i]) GlobalMeasurementMenuItemClick(FItems[ValuesChannelKeyItems[i]]);

    r.bAutoCorrectPoints = r.bAutoTrackingCursor = false;
    AutoCorrectPointsMenuItem->SetChecked(false);
    AutoTrackingCursorMenuItem->SetChecked(false);
    if (s.bAutoCorrectPoints) AutoCorrectPointsMenuItemClick(AutoCorrectPointsMenuItem);
    if (s.bAutoTrackingCursor) AutoTrackingCursorMenuItemClick(AutoTrackingCursorMenuItem);

    // One column is left to start with. The first column switched on uses it and each further one
    // adds a column, so three shown columns end as 1, 2, 3.
    StringGrid->SetColCount(1);
    r.bShowName = r.bShowValue = r.bShowUnit = false;
    ShowMeasurementNameMenuItem->SetChecked(false);
    ShowMeasuredValueMenuItem->SetChecked(false);
    ShowMeasurementUnitMenuItem->SetChecked(false);
    if (s.bShowName) ShowMeasurementNameMenuItemClick(ShowMeasurementNameMenuItem);
    if (s.bShowValue) ShowMeasuredValueMenuItemClick(ShowMeasuredValueMenuItem);
    if (s.bShowUnit) ShowMeasurementUnitMenuItemClick(ShowMeasurementUnitMenuItem);

    r.rImpedance = s.rImpedance;
    r.clBackground = static_cast<TColor>(s.clBackground);
    const TStrings& fonts = Screen.Fonts();
    r.Font->SetName(fonts.IndexOf(s.FontName) >= 0 ? s.FontName : std::string("Arial"));
    r.Font->SetColor(static_cast<TColor>(s.FontColor));
    r.Font->SetStyle(s.FontStyle);
    r.Font->SetSize(s.FontSize);
    // The items a file does not carry (the X and Y voltages of XY mode)
    // stay as they were: the grid keeps a row for every item ticked.
    const int placed = PlaceValuesRows(r).RowCount; // with the names' row
    // The count is one header row plus one per ticked item: five items from the file and two kept
    // X and Y items give 8. With nothing ticked it is 1 and the grid stays as the clicks left it.
    if (placed > 1) {
        r.bGridEmpty = false;
        StringGrid->SetRowCount(placed);
    }
}

uint16_t TVoltmeterValuesWindow::ReadIniSettings(const std::string& FileName) {
    uint16_t result = 0;
    int32_t wanted = 1;
    // Keeps the item handlers from recalculating after each replayed click. It is cleared below
    // after success and failure alike.
    bBusy = true;
    try {
        TIniFile ini(FileName);
        const TValuesCommonSettings common =
            ReadValuesCommonSettings(ini, SectionPrefix + "Common");
        wanted = common.ActiveChannel;
        for (int n = 1; n <= ChannelCount(); ++n)
            ReplayChannel(ini, n);
        // The click turns the state over, so it is made only when the stored state differs from
        // the present one.
        if (common.bFullWindow != bFullWindow) SizePanelClick(this);
        SetBounds(common.Left, common.Top, Width(), Height());
        Application.ProcessMessages();
    } catch (const std::exception&) {
        result = 1;
    }
    bBusy = false;
    // The number comes from the file and indexes ChannelButtons, which runs from 1 to 4, so it is
    // tested before use.
    if (result == 0 && wanted >= 1 && wanted <= 4) {
        // On an instrument with four channels the replay ends on channel 4, and a click on the
        // active channel's button returns early. Going to channel 1 first, with its grid shape,
        // makes the click below run the whole switch.
        if (wanted == 4) {
            SaveGridShape(ActiveChannel);
            ActiveChannel = 1;
            ChannelButtons[1]->SetDown(true);
            StringGrid->SetRowCount(std::max(1, Record().nRowCount));
            StringGrid->SetColCount(std::max(1, Record().nColCount));
        }
        MeasureChButtonClick(ChannelButtons[wanted]);
    }
    RebuildGrid();
    return result;
}

} // namespace kardeno
