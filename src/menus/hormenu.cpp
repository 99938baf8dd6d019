/*
 * Brings the check marks and enabled states of the horizontal and view popups in line with the
 * live settings when one opens. The handlers ignore their sender and reach windows, settings and
 * value tables through MenuContext, so no setting is cached here between openings. The value
 * submenus look a setting up in a table by item index, while the view popups classify a
 * combination of offset, gain and, for the time base, trigger position into one numbered view.
 */
#include "menus/hormenu.h"

#include "menus/menucore.h"
#include "platform/buttons.h"
#include "recorder/trans.h"
#include "scope/scope.h"

#include <cmath>
#include <string>

namespace kardeno {

namespace {

constexpr int kMouseSensItem = 9;

int MouseSensItem(int32_t steps) {
    switch (steps) {
    case 100:
        return 0;
    case 20:
        return 1;
    case 4:
        return 3;
    default:
        return 2;
    }
}

// The channel of the full-view button that opened a popup; 0 for another.
int FullViewChannel(const TComponent* opener) {
    // Needed before the pointer comparisons: a lookup that finds no button gives nullptr, which
    // would equal a null opener and pass for channel 1.
    if (!opener) return 0;
    for (int n = 1; n <= 4; ++n) {
        std::string name = "Ch" + std::to_string(n) + "FullViewBtn";
        if (MenuContext.Scope && opener == MenuContext.Scope->FindComponent(name)) return n;
        if (MenuContext.Trans && opener == MenuContext.Trans->FindComponent(name)) return n;
    }
    return 0;
}

} // namespace

void CheckSampleFrequency(TMenuItem* menu) {
    const auto& table = MenuContext.Tables().SampleFreqMenuValues;
    Extended fs = MenuContext.Settings().rSampleFrequency();
    CheckFirstMatch(
        menu, [&](int i) { return ValueAt(table, i, fs); }, UserItem(table, 0));
}

void CheckRecordLength(TMenuItem* menu) {
    const auto& table = MenuContext.Tables().RecLenMenuValues;
    Extended length = MenuContext.Settings().lRecordLength();
    CheckFirstMatch(menu, [&](int i) { return ValueAt(table, i, length); });
}

void CheckPreTrigger(TMenuItem* menu) {
    const auto& table = MenuContext.Tables().PreTrigMenuValues;
    Extended value = MenuContext.Settings().rPreTrigValue();
    CheckFirstMatch(menu, [&](int i) {
        // HighIndex is the last valid entry; testing it first keeps menu items beyond the table
        // from reading past its end. The tolerance absorbs rounding in fractional settings.
        return i <= table.HighIndex && std::fabs(table[i].Value - value) < 1e-9L;
    });
}

void HorizontalMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->HorizontalMenu) return;
    CheckSampleFrequency(MenuItemAt(s->HorizontalMenu, {0}));
    CheckRecordLength(MenuItemAt(s->HorizontalMenu, {1}));
    CheckPreTrigger(MenuItemAt(s->HorizontalMenu, {2}));
    UpdateHorMouseSensChecks();
}

void UpdateHorMouseSensChecks() {
    TScope* s = MenuContext.Scope;
    if (!s) return;
    int item = MouseSensItem(MenuContext.AppSettings().nMouseAdjustSensHor());
    CheckExactlyOne(MenuItemAt(s->HorizontalMenu, {kMouseSensItem}), item);
    // The main menu holds the same submenu one level deeper; marking both from one computed item
    // keeps them in step.
    CheckExactlyOne(MenuItemAt(s->MainMenu, {6, kMouseSensItem}), item);
}

void TransHorizontalMenuPopupHandler(TObject*) {
    TTrans* t = MenuContext.Trans;
    if (!t || !t->HorizontalMenu) return;
    const auto& table = MenuContext.Tables().TransRecLenMenuValues;
    Extended length = MenuContext.Settings().lRecordLength();
    CheckFirstMatch(MenuItemAt(t->HorizontalMenu, {1}),
                    [&](int i) { return ValueAt(table, i, length); });
    SetEnabledAt(MenuItemAt(t->HorizontalMenu, {3}), MenuContext.Settings().rHorGain() != 1);
}

int TimebaseViewOfSettings() {
    const TSettings& settings = MenuContext.Settings();
    Extended length = settings.lRecordLength();
    // Share of the record before the trigger: 1000 samples with 250 after it give (1000 - 250) /
    // 1000 * 100 = 75, which fits none of the views below and so ends as 5.
    Extended pct = (length - settings.lPostSamples()) / length * 100;
    auto gain = [&](Extended g) { return std::fabs(settings.rHorGain() - g) < 0.01L; };
    auto pre = [&](Extended p) { return std::fabs(pct - p) < 0.1L; };
    Extended offset = settings.lHorOffset();
    if (offset == 0 && gain(1) && pre(50)) return 2;
    // For a 1000-sample record this means offset 500, gain 2 and about 500 post samples.
    if (offset == length * 0.5L && gain(2) && pre(50)) return 1;
    if (offset == 0 && gain(1) && pre(0)) return 3;
    if (offset == 0 && gain(1) && pre(100)) return 4;
    return 5;
}

void HorViewMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->HorViewMenu) return;
    int view = TimebaseViewOfSettings();
    if (s->TimebaseFullViewButton) s->TimebaseFullViewButton->SetTag(view);
    CheckExactlyOne(s->HorViewMenu->Items(), view - 1);
}

void VertViewMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->VertViewMenu) return;
    int ch = FullViewChannel(s->VertViewMenu->PopupComponent());
    if (!ch) ch = 1;
    const TSettings& settings = MenuContext.Settings();
    Extended offset = settings.GetOffset(ch);
    Extended gain = settings.GetGain(ch);
    // Half the sensitivity is the offset that goes with gain 0.5: at sensitivity 8, offset 4
    // checks item 1 and -4 item 2. The comparisons are exact, so a slightly different offset
    // leaves item 3.
    Extended half = settings.GetSensitivity(ch) * 0.5L;
    int item = 3;
    if (offset == 0 && gain == 1)
        item = 0;
    else if (offset == half && gain == 0.5L)
        item = 1;
    else if (offset == -half && gain == 0.5L)
        item = 2;
    CheckExactlyOne(s->VertViewMenu->Items(), item);
}

} // namespace kardeno
