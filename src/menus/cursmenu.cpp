/*
 * Sets the check marks of the cursor and math popups as they open. Two mapping functions turn a
 * setting into an item position, and other menu code can call them so that its marks agree. The
 * cursor handler also works out which window the popup was opened over, keeps the result in the
 * popup's Tag, and picks that window's cursor type.
 */
#include "menus/cursmenu.h"

#include "components/compdisp.h"
#include "menus/menucore.h"
#include "recorder/trans.h"
#include "scope/scope.h"
#include "spectrum/spectrum.h"

namespace kardeno {

namespace {

// Compares addresses only. The opener is tested for null first, because a null opener would
// otherwise match a display part that is null.
bool OpenedOver(const TComponent* opener, const TCompleteDisplay* display) {
    return opener && display &&
           (opener == display->GraphDisplay || opener == display->Cursors ||
            opener == display->ZoomBox);
}

} // namespace

int CursorItem(TCursor2Type type) {
    switch (type) {
    case ctNoCursors:
        return 0;
    case ctLargeCursors:
        return 2;
    case ctSmallCursors:
        return 3;
    }
    return -1;
}

int MathItem(TMathMode mode) {
    switch (mode) {
    case mmNone:
        return 0;
    case mmCh1plusCh2:
        return 2;
    case mmCh1MinCh2:
        return 3;
    case mmCh2MinCh1:
        return 4;
    default:
        return -1;
    }
}

void CursorsMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->CursorsMenu) return;
    TPopupMenu* popup = s->CursorsMenu;
    // Has to be read before the end of the handler, where the record is cleared.
    const TComponent* opener = popup->PopupComponent();
    const TSettings& settings = MenuContext.Settings();
    int item = -1;
    intptr_t window = 0;
    if (OpenedOver(opener, s->Display)) {
        window = 1;
        item = CursorItem(settings.ctScopeCursorType());
    } else if (MenuContext.Trans && OpenedOver(opener, MenuContext.Trans->Display)) {
        window = 3;
        item = CursorItem(settings.ctTransCursorType());
    } else if (MenuContext.Spectrum && OpenedOver(opener, MenuContext.Spectrum->Display)) {
        window = 4;
        item = CursorItem(settings.ctSpectrumCursorType());
    }
    popup->SetTag(window);
    CheckExactlyOne(popup->Items(), item);
    popup->SetPopupComponent(nullptr);
}

void MathMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->MathMenu) return;
    CheckExactlyOne(s->MathMenu->Items(), MathItem(MenuContext.Settings().mmMathMode()));
}

} // namespace kardeno
