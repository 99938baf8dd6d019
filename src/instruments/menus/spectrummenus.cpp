/*
 * Builds and captions the spectrum window's menu bar, partly from copies of the oscilloscope's
 * popups and partly from new entries. The bar's empty top items are created first, then filled,
 * then captioned, and the steps find entries purely by position, so a changed order in one must be
 * followed in the others. Clicks go to members of either window, depending on the entry. Many
 * captions are copied from the oscilloscope's menus, which must therefore already carry their
 * texts in the current language. Filling and captioning both do nothing unless both windows exist.
 */
#include "instruments/menus/spectrummenus.h"

#include "core/global.h"
#include "driver/adkx520.h"
#include "instruments/scope/scope.h"
#include "instruments/spectrum/spectrum.h"
#include "menucore/menucore.h"

#include <string>

namespace kardeno {

namespace {

using TScopeHandler = void (TScope::*)(TObject*);
using TSpectrumHandler = void (TSpectrum::*)(TObject*);

// The returned event holds a plain pointer to the window and does not own it. Entries of the
// spectrum's bar bound this way call into the oscilloscope window, so that window must still exist
// whenever one of them is clicked.
TNotifyEvent Bind(TScope* scope, TScopeHandler handler) {
    return [scope, handler](TObject* sender) { (scope->*handler)(sender); };
}

TNotifyEvent Bind(TSpectrum* spectrum, TSpectrumHandler handler) {
    return [spectrum, handler](TObject* sender) { (spectrum->*handler)(sender); };
}

// Takes the text number at run time, which lets callers pick it from an array or compute it in a
// loop, as the horizontal axis types do.
std::string M(int32_t offset) {
    return MenuTextN(offset);
}
std::string A(int32_t offset) {
    return AppTextN(offset);
}

constexpr size_t kJoinedLength = 54;

// text without its first (UTF-8) character.
std::string WithoutFirstCharacter(const std::string& text) {
    // The first byte is skipped, then every continuation byte (binary 10xxxxxx) that follows it.
    // For "µV", bytes C2 B5 56, next goes from 1 to 2 and stops at 56, leaving "V". Empty text
    // gives empty text.
    size_t next = text.empty() ? 0 : 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
        ++next;
    return text.substr(next);
}

// The channel menus' coupling and axis-type suffixes, per channel.
constexpr int32_t kAcSuffix[4] = {150, 290, 430, 510};
constexpr int32_t kDcSuffix[4] = {170, 310, 450, 530};
constexpr int32_t kAxisSuffix[4] = {230, 350, 490, 570};

// Captions one channel's menu in layers: first the texts the oscilloscope's bar shows for the same
// channel, then the submenus from the shared channel popup, then the texts that differ here. The
// later steps overwrite earlier ones, so their order must stay. ch runs from 1 to 4, as the suffix
// arrays are read at ch - 1.
void CaptionChannel(TScope* s, TMenuItem* menu, int ch, const TMenuTables& tables) {
    if (!menu) return;
    TMenuItem* scopeMenu = MenuItemAt(s->MainMenu, {ch + 1});
    // Entry 5 is left out because it means the axis type in this window and gets its own text
    // below.
    for (int i = 0; i <= 10; ++i)
        if (i != 5)
            if (TMenuItem* from = MenuItemAt(scopeMenu, {i}))
                SetCaptionAt(MenuItemAt(menu, {i}), from->Caption());
    TMenuItem* popup = s->ChannelAdjustMenu->Items();
    // These two submenus are matched by position up to the shorter count; surplus entries keep the
    // caption they have.
    for (int sub : {0, 10})
        if (TMenuItem* from = MenuItemAt(popup, {sub}))
            if (TMenuItem* to = MenuItemAt(menu, {sub}))
                for (int j = 0; j < from->Count() && j < to->Count(); ++j)
                    to->Items(j)->SetCaption(from->Items(j)->Caption());
    SetCaptionAt(MenuItemAt(menu, {1, 0}), JoinCut(M(2591), M(kAcSuffix[ch - 1]), kJoinedLength));
    SetCaptionAt(MenuItemAt(menu, {1, 1}), JoinCut(M(2627), M(kDcSuffix[ch - 1]), kJoinedLength));
    SetCaptionAt(MenuItemAt(menu, {5}), JoinCut(M(3506), M(kAxisSuffix[ch - 1]), kJoinedLength));
    SetCaptionAt(MenuItemAt(menu, {5, 0}), M(3542));
    SetCaptionAt(MenuItemAt(menu, {5, 1}), M(3578));
    SetCaptionAt(MenuItemAt(menu, {6}), M(2879));
    if (TMenuItem* units = MenuItemAt(menu, {6}); units && units->Count() > 0) {
        const auto& table = tables.UnitsMenuTexts;
        const int last = units->Count() - 1;
        int i = 0;
        // Stops at the end of the table, at the first empty caption or at the last entry, and the
        // entry reached becomes the user-defined one. With 8 entries and captions in table
        // positions 0 to 4 only, entries 0 to 4 take them, entry 5 becomes user-defined, and 6 and
        // 7 stay as they are. Because i never passes last, the access after the loop is in range,
        // and a single entry is simply the user-defined one.
        while (i <= table.HighIndex && !table[i].Caption.empty() && i != last) {
            units->Items(i)->SetCaption(table[i].Caption);
            ++i;
        }
        units->Items(i)->SetCaption(UserDefinedItemCaption());
    }
    // Hidden instead of removed, so positions in this menu stay those of the popup it was copied
    // from.
    SetVisibleAt(MenuItemAt(menu, {11}), false);
    SetVisibleAt(MenuItemAt(menu, {12}), false);
}

} // namespace

// Makes the eleven top items without captions or entries. Their order is the contract for the
// rest: 0 is File, 1 Measure, 2 to 5 the channels, 6 horizontal, 7 cursors, 8 reference, 9
// settings and 10 help. Inserting one shifts the fixed indexes below.
void CreateSpectrumMainMenu(TSpectrum* f) {
    f->MainMenu = new TMainMenu(f);
    f->MainMenu->SetName("MainMenu");
    for (const char* name : {"File1", "M1", "C11", "C21", "Ch31", "Ch41", "T1", "Cursors1",
                             "References1", "Settings1", "Help1"}) {
        auto* item = new TMenuItem(f);
        item->SetName(name);
        f->MainMenu->Items()->Add(item);
    }
}

// Needs the top items from CreateSpectrumMainMenu and filled oscilloscope popups. Entries are
// appended without looking for earlier ones, so it is meant to run once per bar.
void BuildSpectrumMainMenu() {
    TSpectrum* f = MenuContext.Spectrum;
    TScope* s = MenuContext.Scope;
    if (!f || !s) return;
    TMainMenu* owner = f->MainMenu;
    TMenuItem* bar = owner->Items();

    // 1. File, without its export item.
    CopyMenuItems(owner, s->FileMenu->Items(), bar->Items(0));
    SetVisibleAt(MenuItemAt(bar, {0, 7}), false);
    // 2. Measure.
    TMenuItem* measure = bar->Items(1);
    // The 18 entries must exist before the next three lines hang submenus on positions 14, 9 and
    // 15. The 9 entries under 14 are the harmonic choices plus a user-defined one at position 8.
    AddNewMenuItems(owner, measure, 18, Bind(s, &TScope::MeasureMenuItemClick));
    AddNewMenuItems(owner, measure->Items(14), 9, Bind(f, &TSpectrum::THDMenuItemClick));
    AddNewMenuItems(owner, measure->Items(9), 20, Bind(f, &TSpectrum::AverageMenuClick));
    AddNewMenuItems(owner, measure->Items(15), 2, Bind(f, &TSpectrum::THDPresentMenuItemClick));
    // 3. Channels; item 5 chooses the vertical axis type here.
    for (int ch = 1; ch <= 4; ++ch) {
        TMenuItem* menu = bar->Items(ch + 1);
        // One shared popup is copied four times, with the channel number passed along. Channel 1
        // lands on top item 2 and channel 4 on top item 5.
        CopyMenuItems(owner, s->ChannelAdjustMenu->Items(), menu, ch);
        for (int i = 0; i < 2; ++i)
            if (TMenuItem* axis = MenuItemAt(menu, {5, i}))
                axis->OnClick = Bind(f, &TSpectrum::AxisTypeMenuClick);
    }
    // 4. Horizontal.
    TMenuItem* horizontal = bar->Items(6);
    CopyMenuItems(owner, s->HorizontalMenu->Items(), horizontal);
    if (TMenuItem* axis = MenuItemAt(horizontal, {5}))
        AddNewMenuItems(owner, axis, 4, Bind(f, &TSpectrum::HorAxisTypeMenuClick));
    // Both entries lose their submenus and are hidden, but stay in place so that the positions
    // after them do not move.
    for (int i : {2, 9})
        if (TMenuItem* item = MenuItemAt(horizontal, {i})) {
            while (item->Count() > 0)
                item->Remove(item->Items(item->Count() - 1));
            item->SetVisible(false);
        }
    // One item per FFT length, no user-defined item.
    if (TMenuItem* lengths = MenuItemAt(horizontal, {1})) {
        const auto& table = MenuContext.Tables().FFTLengthMenuValues;
        // Trims from the end while the last entry has no table row or its row holds 0. With 10
        // entries, a HighIndex of 8 and a 0 in row 8, entries 9 and 8 go and 8 entries remain. The
        // range test comes first, so the table is never read past its end. Freeing an entry must
        // also take it out of its parent, or the count would not fall.
        while (lengths->Count() > 0 &&
               (lengths->Count() - 1 > table.HighIndex || table[lengths->Count() - 1].Value == 0))
            lengths->Items(lengths->Count() - 1)->Free();
    }
    // 5., 6. Cursors and Reference, top items only.
    for (int i = 0; i < s->CursorsMenu->Items()->Count(); ++i)
        bar->Items(7)->Add(CopyMenuItem(owner, s->CursorsMenu->Items()->Items(i)));
    for (int i = 0; i < s->ReferenceMenu->Items()->Count(); ++i)
        bar->Items(8)->Add(CopyMenuItem(owner, s->ReferenceMenu->Items()->Items(i)));
    // 7. Settings.
    TMenuItem* settings = bar->Items(9);
    // The entries themselves are handled by the oscilloscope window; only the choices below
    // positions 3 and 4 belong to the spectrum.
    AddNewMenuItems(owner, settings, 6, Bind(s, &TScope::SettingsMenuItemClick));
    AddNewMenuItems(owner, settings->Items(3), 2, Bind(f, &TSpectrum::LogRangeMenuClick));
    AddNewMenuItems(owner, settings->Items(4), 2, Bind(f, &TSpectrum::InterpolationMenuClick));
    // 8. Help.
    AddNewMenuItems(owner, bar->Items(10), 3, Bind(s, &TScope::HelpMenuItemClick));
}

// Can be run again after a language change, since it only sets captions and visibility and adds no
// entries. The oscilloscope's menus have to be captioned before it.
void SetSpectrumMenuCaptions() {
    TSpectrum* f = MenuContext.Spectrum;
    TScope* s = MenuContext.Scope;
    if (!f || !s) return;
    TMenuItem* bar = f->MainMenu->Items();
    const TMenuTables& tables = MenuContext.Tables();

    // 1. Bar items.
    const int32_t top[] = {914, 950, 986, 986, 986, 986, 1058, 1130, 1202, 1238, 1274};
    for (int i = 0; i < 11; ++i) {
        std::string text = M(top[i]);
        // The four channel items share one text whose channel mark is replaced: index 2 gives
        // channel 1, index 5 gives channel 4.
        if (i >= 2 && i <= 5) text = ReplaceChannelMark(text, i - 1);
        SetCaptionAt(MenuItemAt(bar, {i}), text);
    }
    // 2. File.
    CopyCaptions(s->FileMenu->Items(), MenuItemAt(bar, {0}), true);

    // 3. Measure.
    TMenuItem* measure = MenuItemAt(bar, {1});
    for (int ch = 1; ch <= 4; ++ch)
        SetCaptionAt(MenuItemAt(measure, {ch - 1}), ReplaceChannelMark(M(2000), ch));
    SetCaptionAt(MenuItemAt(measure, {4}), M(2036));
    for (int i : {5, 8, 10, 12, 16})
        SetCaptionAt(MenuItemAt(measure, {i}), M(0));
    SetCaptionAt(MenuItemAt(measure, {6}), M(2144));
    SetCaptionAt(MenuItemAt(measure, {7}), M(2180));
    SetCaptionAt(MenuItemAt(measure, {9}), M(7291));
    // The count is followed by one text for exactly 1 and another for all other numbers.
    for (int i = 0; i <= AveragingNumbers.HighIndex; ++i)
        SetCaptionAt(MenuItemAt(measure, {9, i}), std::to_string(AveragingNumbers[i]) +
                                                      (AveragingNumbers[i] == 1 ? M(734) : M(770)));
    SetCaptionAt(MenuItemAt(measure, {11}), M(878));
    SetCaptionAt(MenuItemAt(measure, {13}), DialogItemCaption(A(18382)));
    SetCaptionAt(MenuItemAt(measure, {14}), M(7613));
    for (int i = 0; i <= f->HarmonicChoices.HighIndex; ++i)
        SetCaptionAt(MenuItemAt(measure, {14, i}), f->HarmonicChoices[i].Caption);
    SetCaptionAt(MenuItemAt(measure, {14, 8}), UserDefinedItemCaption());
    SetCaptionAt(MenuItemAt(measure, {15}), M(7659));
    SetCaptionAt(MenuItemAt(measure, {15, 0}), WithoutFirstCharacter(JoinCut(A(6610), "", 35)));
    SetCaptionAt(MenuItemAt(measure, {15, 1}), A(5237));
    SetCaptionAt(MenuItemAt(measure, {17}), M(2447));
    SetVisibleAt(MenuItemAt(measure, {16}), false);
    SetVisibleAt(MenuItemAt(measure, {17}), true);

    // 4. Channels.
    for (int ch = 1; ch <= 4; ++ch)
        CaptionChannel(s, MenuItemAt(bar, {ch + 1}), ch, tables);

    // 5. Horizontal: half the sample frequencies; their visibility stays.
    TMenuItem* horizontal = MenuItemAt(bar, {6});
    SetCaptionAt(MenuItemAt(horizontal, {0}), JoinCut(M(3686), M(70), kJoinedLength));
    SetCaptionAt(MenuItemAt(horizontal, {1}), M(3722));
    SetCaptionAt(MenuItemAt(horizontal, {3}), DialogCaption(3794, kJoinedLength));
    SetCaptionAt(MenuItemAt(horizontal, {4}), DialogCaption(3845, kJoinedLength));
    SetCaptionAt(MenuItemAt(horizontal, {5}), M(3896));
    for (int i = 0; i < 4; ++i)
        SetCaptionAt(MenuItemAt(horizontal, {5, i}), M(3932 + 36 * i));
    if (TMenuItem* frequencies = MenuItemAt(horizontal, {0})) {
        const auto& table = tables.SampleFreqMenuValues;
        // A spectrum reaches up to half the sample rate, so a table value of 50,000,000 is shown
        // as 25,000,000 with its SI prefix.
        for (int i = 0; i < frequencies->Count() && i <= table.HighIndex; ++i)
            frequencies->Items(i)->SetCaption(FormatSIQuantity(2, table[i].Value / 2, A(6548)));
        // Must follow the loop above, which has already written a formatted zero there. Only the
        // first row holding 0 becomes the user-defined entry: for 100, 50, 0, 0 that is position
        // 2.
        for (int i = 0; i <= table.HighIndex; ++i)
            if (table[i].Value == 0) {
                SetCaptionAt(MenuItemAt(frequencies, {i}), UserDefinedItemCaption());
                break;
            }
    }
    // A record-length submenu longer than the table keeps the rest as it is.
    if (TMenuItem* lengths = MenuItemAt(horizontal, {1})) {
        const auto& table = tables.FFTLengthMenuValues;
        for (int i = 0; i < lengths->Count() && i <= table.HighIndex; ++i)
            lengths->Items(i)->SetCaption(table[i].Caption);
    }

    // 6. Cursors and Reference.
    CopyCaptions(s->CursorsMenu->Items(), MenuItemAt(bar, {7}), false);
    CopyCaptions(s->ReferenceMenu->Items(), MenuItemAt(bar, {8}), false);

    // 7. Settings and Help.
    TMenuItem* settings = MenuItemAt(bar, {9});
    SetCaptionAt(MenuItemAt(settings, {0}), DialogCaption(7075, 39));
    SetCaptionAt(MenuItemAt(settings, {1}), M(7700));
    SetCaptionAt(MenuItemAt(settings, {2}), DialogCaption(7255, 39));
    SetCaptionAt(MenuItemAt(settings, {3}), M(7327));
    SetCaptionAt(MenuItemAt(settings, {3, 0}), M(7388));
    SetCaptionAt(MenuItemAt(settings, {3, 1}), M(7449));
    SetCaptionAt(MenuItemAt(settings, {4}), M(5798));
    SetCaptionAt(MenuItemAt(settings, {4, 0}), M(5834));
    SetCaptionAt(MenuItemAt(settings, {4, 1}), M(5870));
    SetCaptionAt(MenuItemAt(settings, {5}), M(6014));
    TMenuItem* help = MenuItemAt(bar, {10});
    SetCaptionAt(MenuItemAt(help, {0}), M(5942));
    SetCaptionAt(MenuItemAt(help, {1}), M(0));
    SetCaptionAt(MenuItemAt(help, {2}), DialogCaption(5978, kJoinedLength));

    // 8. No DC level.
    const TKX520* driver = MenuContext.Driver();
    // Without a driver nothing is known about the instrument and the entries stay as they are.
    // Nothing in this function shows them again once hidden.
    if (driver && !driver->bHasDCLevel)
        for (int ch = 1; ch <= 4; ++ch)
            SetVisibleAt(MenuItemAt(bar, {ch + 1, 2}), false);
}

} // namespace kardeno
