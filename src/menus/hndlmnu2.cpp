/*
 * Refreshes the spectrum analyzer's menus as they open, using the same scheme of handle, position
 * path and matching block as the scope's bar. Channel, file and cursor checks come from the
 * routines shared with the scope, while measuring mode, harmonics, sample frequency, FFT length
 * and axis type are handled locally, the last three also for the horizontal popup. The channel of
 * an opened menu is kept in the scope's MenuChannel, not in the spectrum window.
 */
#include "menus/hndlmnu2.h"

#include "driver/adkx520.h"
#include "menus/cursmenu.h"
#include "menus/hndlmenu.h"
#include "menus/menucore.h"
#include "scope/scope.h"
#include "spectrum/fft.h"
#include "spectrum/spectrum.h"

#include <cmath>
#include <vector>

namespace kardeno {

namespace {

// The spectrum bar's items.
enum : int {
    kFile = 0,
    kMeasure = 1,
    kChannel1 = 2,
    kHorizontal = 6,
    kCursors = 7,
    kReferences = 8,
    kSettings = 9,
};

// Without a scope the channel is not recorded, but the callers still set their marks.
void SetMenuChannel(int ch) {
    if (MenuContext.Scope) MenuContext.Scope->MenuChannel = ch;
}

// The layout depends on the channel count, taken as two without a driver. Up to two channels,
// items 0, 1 and 4 form one choice in which mCh12 and mXY share item 4, and any mode outside the
// four cases leaves the marks alone. With more channels, items 0 to 3 are marked independently and
// item 4 is hidden.
void CheckMeasure(TMenuItem* menu) {
    const TSettings& settings = MenuContext.Settings();
    const TKX520* driver = MenuContext.Driver();
    int channels = driver ? driver->nChannels : 2;
    if (channels <= 2) {
        SetVisibleAt(MenuItemAt(menu, {4}), true);
        int item = -1;
        switch (settings.mMeasureMode()) {
        case mCh1:
            item = 0;
            break;
        case mCh2:
            item = 1;
            break;
        case mCh12:
        case mXY:
            item = 4;
            break;
        default:
            break;
        }
        if (item >= 0)
            for (int i : {0, 1, 4})
                SetCheckedAt(MenuItemAt(menu, {i}), i == item);
    } else {
        for (int ch = 1; ch <= 4; ++ch)
            SetCheckedAt(MenuItemAt(menu, {ch - 1}), MenuContext.ChannelInMeasureMode(ch));
        SetVisibleAt(MenuItemAt(menu, {4}), false);
    }
    SetCheckedAt(MenuItemAt(menu, {11}), settings.bFFTMaxValues());
    SetCheckedAt(MenuItemAt(menu, {17}), settings.bIsolateHarmonics());
}

// Needs a non-null MenuContext.Spectrum, which the caller has already tested. Each choice is
// rounded to a whole number before it is compared with the integer setting, and the index is
// checked against the table's end first.
void CheckHarmonics(TMenuItem* menu) {
    const TSpectrum* f = MenuContext.Spectrum;
    int32_t count = MenuContext.Settings().nNrHarmonics();
    CheckFirstMatch(
        menu,
        [&](int i) {
            return i <= f->HarmonicChoices.HighIndex &&
                   std::llround(f->HarmonicChoices[i].Value) == count;
        },
        8);
}

void CheckSpectrumSampleFrequency(TMenuItem* menu) {
    const auto& table = MenuContext.Tables().SampleFreqMenuValues;
    Extended fs = MenuContext.Settings().rSampleFrequency();
    CheckFirstMatch(
        menu, [&](int i) { return ValueAt(table, i, fs); }, UserItem(table, 0));
}

void CheckFFTLength(TMenuItem* menu) {
    const auto& table = MenuContext.Tables().FFTLengthMenuValues;
    Extended length = FFTLength;
    CheckFirstMatch(menu, [&](int i) { return ValueAt(table, i, length); });
}

// The type's value doubles as the item position; a value above atThirdOctaves leaves the marks
// unchanged.
void CheckAxisType(TMenuItem* menu) {
    TSpectrumAxisType type = MenuContext.Settings().atSpectrumHorAxisType();
    if (type <= atThirdOctaves) CheckExactlyOne(menu, static_cast<int>(type));
}

} // namespace

// Each axis type sets the shortest FFT length it allows. For atOctaves that is 2048, so a length
// of 1024 is disabled and 2048 stays enabled; atThirdOctaves starts at 8192. Both also disable
// item 0, the sample frequency submenu. Length items beyond the table's end are disabled for every
// handled type, and an unknown type changes nothing.
void EnableSpectrumHorizontalItems(TMenuItem* menu) {
    if (!menu) return;
    TSpectrumAxisType type = MenuContext.Settings().atSpectrumHorAxisType();
    Extended least = 0;
    switch (type) {
    case atLinear:
    case atLogarithmic:
        least = 0;
        break;
    case atOctaves:
        least = 2048;
        break;
    case atThirdOctaves:
        least = 8192;
        break;
    default:
        return;
    }
    SetEnabledAt(MenuItemAt(menu, {0}), least == 0);
    const auto& table = MenuContext.Tables().FFTLengthMenuValues;
    TMenuItem* lengths = MenuItemAt(menu, {1});
    for (int i = 0; lengths && i < lengths->Count(); ++i)
        lengths->Items(i)->SetEnabled(i <= table.HighIndex && table[i].Value >= least);
}

void UpdateSpectrumMenuPopup(HMENU handle) {
    TSpectrum* f = MenuContext.Spectrum;
    if (!f || !f->MainMenu) return;
    TMenuItem* bar = f->MainMenu->Items();
    SetEnabledAt(MenuItemAt(bar, {kFile, 9}), MenuContext.bPrinterPresent());

    std::vector<int> path = HandlePath(bar, handle);
    if (path.empty() || path.size() > 2) return;
    TMenuItem* menu = MenuItemAt(bar, std::span<const int>(path));
    const TSettings& settings = MenuContext.Settings();
    const TApplicationSettings& app = MenuContext.AppSettings();
    const TKX520* driver = MenuContext.Driver();
    int channels = driver ? driver->nChannels : 2;
    int top = path[0];
    int ch = top - kChannel1 + 1; // a channel menu's channel
    // A channel the driver lacks is not treated as a channel menu: with two channels, bar position
    // 4 gives channel 3 and is ignored. Horizontal gives 5 and drops out as well.
    bool channelMenu = ch >= 1 && ch <= 4 && ch <= channels;

    if (path.size() == 1) {
        switch (top) {
        case kMeasure:
            CheckMeasure(menu);
            break;
        case kHorizontal:
            EnableSpectrumHorizontalItems(menu);
            break;
        case kCursors:
            CheckExactlyOne(menu, CursorItem(settings.ctSpectrumCursorType()));
            break;
        case kReferences:
            for (int n = 1; n <= 4; ++n)
                SetCheckedAt(MenuItemAt(menu, {n + 1}), MenuContext.ReferenceInReferenceMode(n));
            SetEnabledAt(MenuItemAt(menu, {6}), MenuContext.ReferencesFromFile());
            SetCheckedAt(MenuItemAt(menu, {7}), settings.bScaleReferences());
            break;
        default:
            if (channelMenu) SetMenuChannel(ch);
            break;
        }
        return;
    }

    int sub = path[1];
    if (top == kFile && sub == 3) {
        CheckFileType(menu);
    } else if (top == kFile && sub == 4) {
        CheckReadMode(menu);
    } else if (top == kMeasure && sub == 9) {
        CheckExactlyOne(menu, settings.nFFTAveragingNumber());
    } else if (top == kMeasure && sub == 14) {
        CheckHarmonics(menu);
    } else if (top == kMeasure && sub == 15) {
        bool dB = settings.THDPresentation() == tpdB;
        SetCheckedAt(MenuItemAt(menu, {0}), dB);
        SetCheckedAt(MenuItemAt(menu, {1}), !dB);
    } else if (channelMenu) {
        switch (sub) {
        case 0:
            SetMenuChannel(ch);
            CheckInputRange(menu, ch);
            break;
        case 1:
            SetMenuChannel(ch);
            CheckCoupling(menu, ch);
            break;
        // Position 5 holds the axis type here, whereas the scope's channel menu has invert there.
        // Values above 1 leave both marks as they were.
        case 5: {
            SetMenuChannel(ch);
            uint8_t type = settings.GetAxisType(ch);
            if (type <= 1) {
                SetCheckedAt(MenuItemAt(menu, {0}), type == 0);
                SetCheckedAt(MenuItemAt(menu, {1}), type == 1);
            }
            break;
        }
        case 6:
            CheckUnits(menu, ch);
            break;
        case 10:
            SetMenuChannel(ch);
            CheckMouseSens(menu, ch);
            break;
        default:
            break;
        }
    } else if (top == kHorizontal && sub == 0) {
        CheckSpectrumSampleFrequency(menu);
    } else if (top == kHorizontal && sub == 1) {
        CheckFFTLength(menu);
    } else if (top == kHorizontal && sub == 5) {
        CheckAxisType(menu);
    } else if (top == kSettings && sub == 3) {
        SetCheckedAt(MenuItemAt(menu, {0}), app.bRealisticLogRange());
        SetCheckedAt(MenuItemAt(menu, {1}), !app.bRealisticLogRange());
    } else if (top == kSettings && sub == 4) {
        TInterpolationType type = app.itSpectrumInterpolation();
        // Only these two types have an item here; with any other type the existing marks remain.
        if (type == itStep || type == itLinear) CheckExactlyOne(menu, type == itStep ? 0 : 1);
    }
}

// Takes the popup from Sender, so a null sender or one of another class ends the call. Positions
// 0, 1 and 5 match the bar's horizontal menu, but all three submenus are updated at once instead
// of as each opens.
void SpectrumHorizontalMenuPopupHandler(TObject* Sender) {
    auto* popup = dynamic_cast<TPopupMenu*>(Sender);
    if (!popup || !MenuContext.Spectrum) return;
    TMenuItem* items = popup->Items();
    EnableSpectrumHorizontalItems(items);
    CheckSpectrumSampleFrequency(MenuItemAt(items, {0}));
    CheckFFTLength(MenuItemAt(items, {1}));
    CheckAxisType(MenuItemAt(items, {5}));
}

} // namespace kardeno
