/*
 * Sets the enabled state of the command in the undo-zoom and remove-memos popups when they open.
 * Both popups belong to the oscilloscope, but buttons of the recorder and the spectrum window can
 * open them too, so each handler finds the window concerned by comparing the popup's opener with
 * that window's button.
 */
#include "menus/refmenu.h"

#include "components/cmemcomp.h"
#include "components/compdisp.h"
#include "menus/menucore.h"
#include "recorder/trans.h"
#include "scope/scope.h"
#include "spectrum/spectrum.h"

namespace kardeno {

namespace {

// A window's tool-bar button by its component name; nullptr without one.
const TComponent* Button(const TComponent* window, const char* name) {
    return window ? window->FindComponent(name) : nullptr;
}

// A window whose display or memo component does not exist counts as having no memos.
bool HasMemos(const TCompleteDisplay* display) {
    return display && display->MemoComponent && display->MemoComponent->MemoCount() > 0;
}

} // namespace

void UndoZoomMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->UndoZoomMenu || !s->Undo1) return;
    const TComponent* opener = s->UndoZoomMenu->PopupComponent();
    // Without this, a window whose zoom button is null would match a null opener.
    if (!opener) return;
    TTrans* t = MenuContext.Trans;
    TSpectrum* sp = MenuContext.Spectrum;
    if (opener == s->ZoomButton)
        s->Undo1->SetEnabled(s->View.nZoomHistoryIndex != 0);
    else if (t && opener == t->ZoomButton)
        s->Undo1->SetEnabled(t->nZoomHistoryIndex != 0);
    else if (sp && opener == sp->ZoomButton)
        s->Undo1->SetEnabled(sp->ZoomLevel != 0);
}

void RemoveMemosMenuPopupHandler(TObject*) {
    TScope* s = MenuContext.Scope;
    if (!s || !s->RemoveMemosMenu || !s->RemoveAllMemos) return;
    s->RemoveAllMemos->SetCaption(MenuTextN(8302));
    const TComponent* opener = s->RemoveMemosMenu->PopupComponent();
    // Unlike Undo1, this item does not keep its earlier state for an unknown opener: it is
    // disabled.
    bool enabled = false;
    if (opener) {
        if (opener == Button(s, "CommentButton"))
            enabled = HasMemos(s->Display);
        else if (MenuContext.Trans && opener == Button(MenuContext.Trans, "CommentButton"))
            enabled = HasMemos(MenuContext.Trans->Display);
        else if (MenuContext.Spectrum && opener == Button(MenuContext.Spectrum, "CommentButton"))
            enabled = HasMemos(MenuContext.Spectrum->Display);
    }
    s->RemoveAllMemos->SetEnabled(enabled);
}

} // namespace kardeno
