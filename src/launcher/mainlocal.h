// What the launcher window's files share: the driver's facts the launcher
// reads, the live placements for the program ini file and the driver's
// update bracket.
#pragma once

#include "core/appset.h"
#include "core/menutables.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "launcher/launchtables.h"
#include "platform/forms.h"
#include "platform/menus.h"

#include <algorithm>
#include <exception>

namespace kardeno::mainlocal {

// ------------------------------------------------------------ what the launcher reads of the
// driver

inline bool InstrumentFound(const TKX520& hw) {
    return hw.bInstrumentFound;
}

// The driver's highest sample index of a record.
inline int32_t HighestSampleIndex(const TKX520& hw) {
    return std::clamp<int32_t>(hw.lMaxRecordLength, 0, SampleBufferWords - 1);
}

inline bool HasGenerator(const TKX520& hw) {
    return hw.bGeneratorEnabled || hw.bGeneratorPresent;
}

// The largest usable input range: ranges 3 to NumberOfRanges + 2 are offered.
inline Extended LargestInputRange(const TKX520& hw) {
    return hw.rInputRanges[std::clamp(hw.NumberOfRanges + 2, 3, 12)];
}

inline TDriverCapabilities Capabilities(const TKX520& hw) {
    TDriverCapabilities caps;
    for (int i = 1; i <= std::clamp(hw.nTopSampleFreqCount, 0, 12); ++i)
        caps.TopSampleFrequencies.push_back(hw.rTopSampleFreqs[i]);
    caps.HighestSampleIndex = HighestSampleIndex(hw);
    for (int r = 3; r <= std::clamp(hw.NumberOfRanges + 2, 3, 12); ++r)
        caps.Ranges.push_back(hw.rInputRanges[r]);
    caps.InterfaceName = hw.sInterface;
    caps.InstrumentType = hw.byInstrumentType;
    return caps;
}

// The live record's acquisition settings kept for the instrument that owns
// them, to be given back when it measures again; with the spectrum analyzer
// showing the record, also the part of it that the spectrum transforms.
inline void KeepAcquisition(const TSettings& live, TAcquisitionRecord& rec,
                            bool spectrumShown = false) {
    rec.rTrigTimeOut = live.rTrigTimeOut();
    rec.rPreTrigValue = live.rPreTrigValue();
    rec.rSampleFrequency = live.rSampleFrequency();
    rec.lRecordLength = live.lRecordLength();
    rec.lSpectrumRecordLength = spectrumShown ? live.lPostSamples() : 0;
    rec.bValid = true;
}

// Runs f only when it still exists and the check passes; an exception while
// hiding a window ends that step silently.
template <class F> void Quietly(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
        // The window stays as it was; the steps after this one still run.
    }
}

inline void SetItemShown(TMenuItem* item, bool shown) {
    item->SetEnabled(shown);
    item->SetVisible(shown);
}

// The live placement of a window for the program ini file, on the screens
// there are (a window the user left partly off them is kept on them).
template <class F> TLivePlacement LivePlacement(F form) {
    return [form]() {
        TWindowPlacementRec rec;
        if (TForm* f = form()) {
            const TRect r = PlaceInWorkArea(f->NormalBounds(), Screen.WorkAreas());
            rec.Left = r.Left;
            rec.Top = r.Top;
            rec.Width = r.Width();
            rec.Height = r.Height();
            rec.State = static_cast<uint8_t>(f->WindowState());
        }
        return rec;
    };
}

// Clears the driver's update bracket when the push into the driver was
// opened, however the handler ends.
class TUpdateBracket {
public:
    TUpdateBracket(TKX520& hw, bool open) : FHardware(hw), FOpen(open) {
        if (FOpen) FHardware.BeginUpdate();
    }
    // Closing while an exception passes: the driver's own report must not
    // replace that exception.
    ~TUpdateBracket() {
        if (!FOpen) return;
        FOpen = false;
        try {
            FHardware.EndUpdate();
        } catch (...) {
            // A destructor may not throw: the exception on its way stands.
        }
    }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;
    // Closes it now; the driver's report may throw.
    void Close() {
        FOpen = false;
        FHardware.EndUpdate();
    }
    // Someone else closed it.
    void Dismiss() { FOpen = false; }

private:
    TKX520& FHardware;
    bool FOpen;
};

} // namespace kardeno::mainlocal
