// The composite display of the oscilloscope, transient recorder and spectrum
// analyzer windows: a panel that builds and owns four vertical axes, the
// horizontal axis (on a 14-pixel bottom panel), the graph, four trigger
// symbols, and on the graph the layers of the measuring cursors, the zoom box
// and the comment memos. It lays these parts out whenever it is resized
// (LayOutDisplay below), keeps the display colours, passes the parts' events
// on to the owning window as its own, and edits the comment memos with the
// mouse and through the memo popup menu.
//
// The memo layer (MemoPaintBox) lies on top of the graph's layers and is
// hidden and disabled until a memo exists; while it shows, the graph has no
// popup menu of its own and what the layer does not take for a memo goes to
// the cursors.
#pragma once

#include "components/cmemcomp.h"
#include "components/commemo.h"
#include "components/graph.h"
#include "components/horaxis.h"
#include "components/trigsymb.h"
#include "components/vertaxis.h"
#include "components/vscursor.h"
#include "components/zoom.h"
#include "core/global.h"
#include "dialogs/memodlg.h"
#include "platform/bitmap.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/menus.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

namespace kardeno {

// ------------------------------------------------------------ layout

// The smallest size of the display.
constexpr int MinDisplayWidth = 311;
constexpr int MinDisplayHeight = 134;

// What the layout reads of the display and its parts (pixels). Index k - 1
// holds vertical axis k or trigger symbol k.
struct TDisplayLayoutInput {
    int Width = 0;                     // W
    int Height = 0;                    // H
    int BottomHeight = 14;             // B
    int AxisWidth = 0;                 // aw: width of vertical axis 1
    int SymbolWidth = 0;               // sw: width of trigger symbol 1
    std::array<int, 4> LabelHeight{};  // h(k): one scale label of axis k
    std::array<int, 4> SymbolWidths{}; // each symbol's own width
    int Axis2Width = 0;                // used by the mask 14 placement
    int HorLabelWidth = 0;             // lw
    int HorDivisions = 10;             // N
    unsigned Mask = 0;                 // bit k - 1: axis k visible
    TDisplayMode DisplayMode = dmYt;
    THorAxisFormat LabelFormat = afSampleTime;
    int NumberOfChannels = 0;
    bool GraphXY = false;
};

// Where the parts go. A left of NoPlace keeps the axis where it is.
struct TDisplayLayout {
    static constexpr int NoPlace = -1000000;
    std::array<int, 4> AxisHeight{};
    std::array<int, 4> AxisLeft{NoPlace, NoPlace, NoPlace, NoPlace};
    int Count = 0; // visible axes
    int HorWidth = 0;
    int HorLeft = 0;
    TRect Graph; // left, top, width and height asked of the graph
};

// Axis heights, axis columns, the horizontal axis and the graph bounds.
TDisplayLayout LayOutDisplay(const TDisplayLayoutInput& in);

// The trigger symbols' lefts (index k - 1) for the graph as it stands after
// the layout: next to the graph, or between the columns by mask.
std::array<int, 4> PlaceTrigSymbols(const TDisplayLayoutInput& in, const TRect& graph);

// ------------------------------------------------------------ memo helpers

// The side of a memo's box whose midpoint lies nearest to the end of its
// pointer (left, top, right, bottom win ties in that order); the pointer end
// stays where it is. Memos without pointer are left alone.
void ChooseLineStartSide(TCommentMemo* memo);
// After a change of text or shape: puts the pointer end back where it was
// before (old start given).
void KeepLineEnd(TCommentMemo* memo, int oldLineTop, int oldLineLeft);

// The lines of a memo text from the text dialog: the pieces before each "|"
// (a piece after the last one is dropped); "\|" and "\\" are a typed "|", "\".
std::vector<std::string> SplitMemoText(const std::string& text);
// The lines joined, each followed by "|", a "|" or "\" in a line escaped.
std::string JoinMemoText(const TStrings& lines);

// ------------------------------------------------------------ the display

class TCompleteDisplay : public TPanel {
public:
    explicit TCompleteDisplay(TComponent* AOwner);
    ~TCompleteDisplay() override;
    const char* ClassName() const override { return "TCompleteDisplay"; }
    void BeforeDestruction() override;

    // --- the parts
    TPanel* BottomPanel = nullptr;
    THorizontalAxis* HorAxis = nullptr;
    TGraphDisplay* GraphDisplay = nullptr;
    TZoomBox* ZoomBox = nullptr;
    TVoltSampleCursors* Cursors = nullptr;
    TPaintBox* MemoPaintBox = nullptr;
    TCommentMemoComponent* MemoComponent = nullptr;
    TCommentMemo* TemplateMemo = nullptr;
    TPopupMenu* MemoPopupMenu = nullptr;
    // Channels 1..4; ERangeError otherwise.
    TVerticalAxis* VerticalAxis(int ch) const { return FAxes[ch]; }
    TTrigSymbol* TrigSymbol(int ch) const { return FSymbols[ch]; }
    TBitmap* HitBitmap() const { return FHitBitmap.get(); }

    // The program's memo dialogs, handed over by the launcher (not owned).
    TMemoColorDlg* MemoColorDlg = nullptr;
    TMemoTextDlg* MemoTextDlg = nullptr;

    // The instrument's channel count, written by the owning window.
    int32_t NumberOfChannels = 0;
    // Where the last press fell; the owning windows keep it.
    int32_t nClickArea = 0;
    // Hint of the memo layer while the pointer is over a memo.
    std::string hMemosHint;

    // --- colours (a value equal to the present one does nothing)
    TColor clBackColor() const { return FclBackColor; }
    void SetclBackColor(TColor value);
    TColor clGridColor() const { return FclGridColor; }
    void SetclGridColor(TColor value);
    TColor clMathColor() const { return FclMathColor; }
    void SetclMathColor(TColor value);
    TColor clTrigColor() const { return FclTrigColor; }
    void SetclTrigColor(TColor value);
    TColor clHorColor() const { return FclHorColor; }
    void SetclHorColor(TColor value);
    TColor clCursorColor() const { return FclCursorColor; }
    void SetclCursorColor(TColor value);
    TColor clZoomboxColor() const { return FclZoomboxColor; }
    void SetclZoomboxColor(TColor value);
    // Channels 1..4 (vertical axis and trace), references 5..8 (trace);
    // ERangeError outside.
    void SetChannelColor(int n, TColor colour);
    void SetReferenceColor(int n, TColor colour);
    TColor GetChannelColor(int n) const;

    // --- the owning window's popup menus
    TPopupMenu* VertPopupMenu(int ch) const { return FVertPopup[ch]; }
    void SetVertPopupMenu(int ch, TPopupMenu* menu);
    TPopupMenu* HorPopupMenu() const { return FHorPopup; }
    void SetHorPopupMenu(TPopupMenu* menu);
    TPopupMenu* TrigPopupMenu(int ch) const { return FTrigPopup[ch]; }
    void SetTrigPopupMenu(int ch, TPopupMenu* menu);
    // Of the cursors, and of the graph while no memo shows.
    TPopupMenu* CursorPopupMenu() const { return FCursorPopup; }
    void SetCursorPopupMenu(TPopupMenu* menu);

    const std::string& hDblClickHint() const { return FhDblClickHint; }
    void SethDblClickHint(const std::string& value) { FhDblClickHint = value; }

    // --- events for the owning window (see the forwarding in the source)
    TNotifyEvent OnVertAxis1Change; // kept, never fired
    TNotifyEvent OnVertAxis2Change; // kept, never fired
    TNotifyEvent OnVertAxisChange;
    TNotifyEvent OnTrig1Change; // kept, never fired
    TNotifyEvent OnTrig2Change; // kept, never fired
    TNotifyEvent OnTrigChange;
    TNotifyEvent OnCursorsChange;
    TNotifyEvent OnStartAdjust;
    TNotifyEvent OnStopAdjust;
    TNotifyEvent OnStartZoom;
    TNotifyEvent OnStopZoom;

    // Paints the graph and the cursors now; with memos, shows the memo
    // layer, paints it and takes the graph's popup menu away.
    void RefreshDisplay();
    // Shows the memo layer (after the owning window added a memo) or hides
    // it when no memo is left, and moves the graph's popup menu accordingly.
    void UpdateMemoLayer();

    // The memo popup commands (items 0, 1.x, 2, 3.x, 4, 6) for the memo in
    // the menu's Tag.
    void MemoPopupMenuPopup(TObject* Sender);
    void EditTextClick(TObject* Sender);
    void ShapeClick(TObject* Sender);
    void LineClick(TObject* Sender);
    void EndPointClick(TObject* Sender);
    void ColorsClick(TObject* Sender);
    void DeleteClick(TObject* Sender);

    // The memo layer's handlers.
    void MemoPaintBoxPaint(TObject* Sender);
    void MemoPaintBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                               int Y);
    void MemoPaintBoxMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void MemoPaintBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // --- editing state, for inspection
    size_t nMemoIndex() const { return FMemoIndex; }
    bool bDragMemo() const { return FDragMemo; }
    bool bDragLineEnd() const { return FDragLineEnd; }
    bool bMouseToCursors() const { return FMouseToCursors; }

    // The registered "WM_TRIGGERRESIZE".
    static UINT TriggerResizeMessage();

    // Keeps the display at least MinDisplayWidth x MinDisplayHeight.
    void WndProc(TMessage& Message) override;

protected:
    // Lays the parts out (LayOutDisplay) and tells the children.
    void Resize() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    LRESULT DefaultDialogCode() const override;
    void Notification(TComponent* component, TOperation operation) override;
    // Pops menu up at a screen point; tests override it to watch.
    virtual void PopupAt(TPopupMenu* menu, TPoint screenPos);

private:
    void FreeParts();
    TCommentMemo* TaggedMemo() const;
    // The memo under (x, y) from the last one down; 0 none.
    size_t MemoAt(int x, int y, int& hit) const;
    TControl* OwnerControl() const;
    void ShowMemoDialog(TForm* dialog);
    void WireAxis(TVerticalAxis* axis);

    bool bResizing = false;
    TColor FclBackColor = clBlack;
    TColor FclGridColor = clGray;
    TBoundedArray<TColor, 1, 8> FChannelColors{};
    TColor FclMathColor = clFuchsia;
    TColor FclHorColor = clYellow;
    TColor FclTrigColor = clWhite;
    TColor FclCursorColor = clBlack;
    TColor FclZoomboxColor = clWhite;
    std::string FhDblClickHint;
    TBoundedArray<TPopupMenu*, 1, 4> FVertPopup{};
    TPopupMenu* FHorPopup = nullptr;
    TBoundedArray<TPopupMenu*, 1, 4> FTrigPopup{};
    TPopupMenu* FCursorPopup = nullptr;
    TBoundedArray<TVerticalAxis*, 1, 4> FAxes{};
    TBoundedArray<TTrigSymbol*, 1, 4> FSymbols{};
    size_t FMemoIndex = 0;
    bool FDragLineEnd = false;
    bool FDragMemo = false;
    int FDragDX = 0;
    int FDragDY = 0;
    std::unique_ptr<TBitmap> FHitBitmap;
    bool FMouseToCursors = false;
};

// Parts the windows that hold a display share.
// A 25 x 25 tool-bar button of form at (left, 4).
TSpeedButton* CreateToolButton(TWinControl* form, int left);
// The four reference buttons, each its own group with all-up allowed, 26
// pixels apart: button i at left + 26 i.
void CreateReferenceButtons(TWinControl* form, int left,
                            TBoundedArray<TSpeedButton*, 1, 4>& buttons);
// The bar along the bottom of the window that shows hints.
TPanel* CreateHintBar(TWinControl* form);
// A hint (or an empty text) into the hint bar. A note the bar shows stays
// until a text with something to read replaces it: the window's
// deactivation and the mouse over a control without a hint do not wipe it.
void WriteHintBar(TPanel* bar, const std::string& text);
// A note into the hint bar (what the program just did, such as the file a
// hard copy was written to).
void WriteHintBarNote(TPanel* bar, const std::string& text);

} // namespace kardeno
