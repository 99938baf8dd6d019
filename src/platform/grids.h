// TStringGrid: a table of text cells the control draws itself.
//
// The geometry (sizes, fixed cells, scrolling, hit-testing, key moves) is
// TGridLayout's (gridlayout.h); the texts are a sparse store, so writing a
// cell outside the current counts keeps the text, and changing ColCount or
// RowCount at run time never loses a cell.
//
// Shape. FixedCols and FixedRows stay below ColCount and RowCount
// (EInvalidGridOperation); lowering a count to or below them lowers them.
// Setting them puts the current cell and the scroll position on the first
// scrollable cell. DefaultColWidth (DefaultRowHeight) resets every column
// (row); ColWidths and RowHeights set single ones.
//
// Painting. The border (bsSingle: one pixel) surrounds the cell area; the
// canvas origin sits on the cell area's corner, and CellRect, OnDrawCell's
// Rect, MouseToCell and the X, Y of OnMouseDown/Move/Up all use cell-area
// coordinates (Width and ClientWidth include the border). Each shown cell is
// drawn clipped to the cell area: with DefaultDrawing the background
// (FixedColor, Color, or the highlight for selected cells), the text at
// (Left + 2, Top + 2) clipped to the cell and, for fixed cells, a raised
// edge; then OnDrawCell. Lines between cells: black between fixed cells
// (goFixedVertLine, goFixedHorzLine), silver between the others (goVertLine,
// goHorzLine); a line takes GridLineWidth only while its option is on.
//
// Current cell. Col, Row and mouse and key moves ask SelectCell (OnSelectCell
// may veto: the cell stays) before the current cell moves; it then scrolls
// into view. goRangeSelect lets Shift+click, Shift+arrows and dragging extend
// Selection; goRowSelect selects whole rows.
//
// Scrolling. LeftCol/TopRow move the scrollable cells; every change fires
// OnTopLeftChanged (also from the scroll bars, keys and clamping after a
// resize). ScrollBars shows a bar only while the cells do not fit.
// goThumbTracking scrolls while the thumb is dragged, else on its release.
//
// Sizing. With goColSizing (goRowSizing) a press within 3 pixels of the line
// after a shown scrollable column (row), within the fixed rows (columns) or
// anywhere when there are none, drags that line: the width follows the
// pointer at once, down to 0.
//
// Editing. With goEditing the in-place editor (a line edit, TInplaceEdit)
// shows over the current cell: always with goAlwaysShowEditor (not with
// goRowSelect), else after F2, Enter or a typed character (which replaces the
// text) until Enter or Escape. Every change of its text writes the cell and
// fires OnSetEditText(Col, Row, text); writing the edited cell from code (also
// from that handler) puts the text into the editor. Keys typed in the editor
// reach the grid's OnKeyPress first (a handler may drop or change them).
// Editing a cell starts with its whole text selected, also when it starts
// with a click into the shown editor, so that typing replaces the value; a
// later click places the caret. Once the text was changed, Enter and Escape
// belong to the editor, not to the form's Default or Cancel button: Enter
// ends the edit and moves to the cell below (at the bottom, the top of the
// next column), Escape ends it where it is (OnKeyPress may restore the text).
// An edit that changed the text ends with CellEditDone when Enter ends it,
// the editor leaves the cell or the focus, or EndEdit is called (not after
// Escape), so a descendant checks a value once the user is done with it.
// Up, Down, Page Up/Down and (goTabs) Tab move the current cell from the
// editor; Left and Right do at the ends of its text with goAlwaysShowEditor.
// When the grid takes the focus a shown editor takes it over.
//
// Keys (the grid wants arrows, and Tab with goTabs): arrows, Page Up/Down,
// Home/End (Ctrl: first/last cell), Tab/Shift+Tab with goTabs; with
// goRowSelect Left/Right scroll sideways. The wheel moves the current row.
#pragma once

#include "platform/controls.h"
#include "platform/gridlayout.h"
#include "platform/stdctrls.h" // TScrollStyle

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

class QScrollBar;

namespace kardeno {

enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving, // kept, not used
    goColMoving, // kept, not used
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking
};

// A set of grid options.
class TGridOptions {
public:
    constexpr TGridOptions() = default;
    constexpr TGridOptions(std::initializer_list<TGridOption> options) {
        for (TGridOption o : options)
            FBits |= Bit(o);
    }
    constexpr bool Contains(TGridOption o) const { return (FBits & Bit(o)) != 0; }
    constexpr TGridOptions& Include(TGridOption o) {
        FBits |= Bit(o);
        return *this;
    }
    constexpr TGridOptions& Exclude(TGridOption o) {
        FBits &= ~Bit(o);
        return *this;
    }
    friend constexpr bool operator==(TGridOptions, TGridOptions) = default;

private:
    static constexpr uint32_t Bit(TGridOption o) { return 1u << o; }
    uint32_t FBits = 0;
};

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };

class TGridDrawState {
public:
    constexpr TGridDrawState() = default;
    constexpr TGridDrawState(std::initializer_list<TGridDrawStateItem> items) {
        for (TGridDrawStateItem i : items)
            FBits |= static_cast<uint8_t>(1u << i);
    }
    constexpr bool Contains(TGridDrawStateItem i) const { return (FBits & (1u << i)) != 0; }
    constexpr TGridDrawState& Include(TGridDrawStateItem i) {
        FBits |= static_cast<uint8_t>(1u << i);
        return *this;
    }
    friend constexpr bool operator==(TGridDrawState, TGridDrawState) = default;

private:
    uint8_t FBits = 0;
};

using TDrawCellEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TSetEditEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const std::string& Value)>;
using TGetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, std::string& Value)>;

class TStringGrid;
class TInplaceLineEdit;

// The grid's in-place editor: a windowed child of the grid over the current
// cell. Its text is the edited cell's; the grid moves, fills and shows it.
class TInplaceEdit : public TWinControl {
public:
    explicit TInplaceEdit(TStringGrid* grid);
    const char* ClassName() const override { return "TInplaceEdit"; }

    TStringGrid* Grid() const { return FGrid; }
    const std::string& Text() const { return FText; }
    // Replaces the text without reporting it to the grid.
    void SetText(const std::string& value);
    void SelectAll();
    // Caret position and selection length in characters.
    int SelStart() const;
    int SelLength() const;
    bool WidgetTakesInput() const override { return true; }
    // The user changed the text since editing the cell began.
    bool Modified() const { return FModified; }
    void WndProc(TMessage& Message) override;

protected:
    QWidget* CreateWidget() override;
    void InitWidget() override;
    void ColorChanged() override;
    void FontChanged() override;
    LRESULT DefaultDialogCode() const override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoExit() override;

private:
    friend class TStringGrid;
    friend class TInplaceLineEdit;
    // The widget's background and text in Color and the font's colour.
    void ApplyColors();
    // The user changed the text (every keystroke).
    void Edited(const std::string& text);
    // Types c as the user would (replacing a selection).
    void Type(char c);
    // The editor has come to another cell, or its edit ended.
    void EditEnded();
    // The user's edit of the editor's cell ends (Enter, the editor leaves
    // the cell or loses the focus, the grid ends it): when the text was
    // changed, the grid's CellEditDone runs once for that cell.
    void FinishEdit();
    // Whether a click now begins editing the cell (and selects its text);
    // only the first click does.
    bool TakeFirstClick();
    // Enter in a changed cell: to the next cell down, else of the next
    // column.
    void MoveOn();

    TStringGrid* FGrid;
    std::string FText;
    bool FSelectAllPending = true;
    bool FEditStarted = false; // a click or a key began editing the cell
    bool FModified = false;
    bool FInEdited = false; // the grid hears of a change the user made
};

class TStringGrid : public TCustomControl {
public:
    explicit TStringGrid(TComponent* AOwner);
    ~TStringGrid() override;
    const char* ClassName() const override { return "TStringGrid"; }

    // --- shape (see the header comment)
    int ColCount() const { return FLayout.ColCount(); }
    int RowCount() const { return FLayout.RowCount(); }
    void SetColCount(int value);
    void SetRowCount(int value);
    int FixedCols() const { return FLayout.FixedCols(); }
    int FixedRows() const { return FLayout.FixedRows(); }
    void SetFixedCols(int value);
    void SetFixedRows(int value);
    int DefaultColWidth() const { return FLayout.DefaultColWidth(); }
    int DefaultRowHeight() const { return FLayout.DefaultRowHeight(); }
    void SetDefaultColWidth(int value);
    void SetDefaultRowHeight(int value);
    // EInvalidGridOperation outside the columns (rows).
    int ColWidths(int col) const { return FLayout.ColWidth(col); }
    int RowHeights(int row) const { return FLayout.RowHeight(row); }
    void SetColWidths(int col, int value);
    void SetRowHeights(int row, int value);
    int GridLineWidth() const { return FLayout.GridLineWidth(); }
    void SetGridLineWidth(int value);
    // All columns (rows) with their lines.
    int GridWidth() const { return FLayout.TotalWidth(); }
    int GridHeight() const { return FLayout.TotalHeight(); }

    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions value);
    // With goAlwaysShowEditor: Enter in the editor always moves on to the
    // next cell, also when the text was not changed, and never reaches the
    // form's Default button (a grid of values typed one after the other).
    bool ReturnMovesOn() const { return FReturnMovesOn; }
    void SetReturnMovesOn(bool value) { FReturnMovesOn = value; }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    // bsNone or bsSingle.
    void SetBorderStyle(TBorderStyle value);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor value);

    // --- cells: "" and nullptr where nothing was written; negative indices
    // raise EInvalidGridOperation on writing.
    std::string Cells(int col, int row) const;
    void SetCell(int col, int row, const std::string& value);
    TObject* Objects(int col, int row) const;
    void SetObject(int col, int row, TObject* value);

    // --- current cell, selection, scrolling
    int Col() const { return FCurrent.X; }
    int Row() const { return FCurrent.Y; }
    // EInvalidGridOperation outside the grid; SelectCell may refuse.
    void SetCol(int value);
    void SetRow(int value);
    TGridRect Selection() const;
    // The current cell becomes the top-left corner (SelectCell may refuse).
    void SetSelection(const TGridRect& value);
    int LeftCol() const { return FLayout.LeftCol(); }
    int TopRow() const { return FLayout.TopRow(); }
    void SetLeftCol(int value);
    void SetTopRow(int value);
    int VisibleColCount() const { return FLayout.VisibleColCount(); }
    int VisibleRowCount() const { return FLayout.VisibleRowCount(); }
    TRect CellRect(int col, int row) const { return FLayout.CellRect(col, row); }
    // The cell at a point of the cell area; (-1, -1) when none.
    TGridCoord MouseCoord(int x, int y) const { return FLayout.MouseToCell(x, y); }
    void MouseToCell(int x, int y, int& col, int& row) const;
    // Whether a scroll bar shows now.
    bool HorzScrollBarVisible() const { return FHorzBar; }
    bool VertScrollBarVisible() const { return FVertBar; }
    // The cell area's top-left corner in the control (the border's width).
    int BorderWidth() const { return FBorderStyle == bsSingle ? 1 : 0; }

    // --- editing
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool value);
    // The editor; nullptr until first shown.
    TInplaceEdit* InplaceEditor() const { return FEditor; }
    // Ends the user's edit under way as leaving the cell does (CellEditDone
    // runs when the text was changed); a form calls it before it reads the
    // cells.
    void EndEdit();

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TSetEditEvent OnSetEditText;
    TGetEditEvent OnGetEditText;
    TNotifyEvent OnTopLeftChanged;

    const TGridLayout& Layout() const { return FLayout; }

protected:
    void Paint() override;
    // Default drawing and OnDrawCell for one cell.
    virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
    // OnSelectCell; true when the cell may become current.
    virtual bool SelectCell(int ACol, int ARow);
    // Writes the cell, then OnSetEditText.
    virtual void SetEditText(int ACol, int ARow, const std::string& Value);
    // The user's edit of a cell ended after the text was changed (see
    // TInplaceEdit::FinishEdit); the cell holds the edited text. Nothing here.
    virtual void CellEditDone(int ACol, int ARow);
    // The editor's text for a cell: the cell, then OnGetEditText.
    virtual std::string GetEditText(int ACol, int ARow);
    virtual void TopLeftChanged();

    QWidget* CreateWidget() override;
    void InitWidget() override;
    void BoundsChanged(bool moved, bool sized) override;
    void FontChanged() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    LRESULT DefaultDialogCode() const override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoEnter() override;
    // The focused cell's frame goes with the focus.
    void DoExit() override;

private:
    friend class TInplaceEdit;
    enum TGridState { gsNormal, gsSelecting, gsColSizing, gsRowSizing };

    // Moves the current cell (after SelectCell); moveAnchor: the selection
    // collapses onto it. Returns false when refused.
    bool FocusCell(int col, int row, bool moveAnchor);
    void MoveAnchor(TGridCoord anchor);
    // Lays the cell area and the scroll bars out again; fires
    // OnTopLeftChanged when the scroll position had to move.
    void UpdateLayout();
    void SyncScrollBars();
    void ScrollBarMoved(bool vertical, int value);
    void AfterTopLeftMove(bool moved);
    void LayoutChanged();
    // The editor follows the options, the current cell and its text.
    bool EditorWanted() const;
    void UpdateEditor();
    void EditorEdited(const std::string& text);
    bool GridFocused() const;
    void DrawBorder();
    void DrawLines(const TRect& r, bool fixed);
    TGridDrawState StateOf(int col, int row) const;

    TGridLayout FLayout;
    TGridCells FCells;
    TGridOptions FOptions;
    TScrollStyle FScrollBars = ssBoth;
    TBorderStyle FBorderStyle = bsSingle;
    bool FDefaultDrawing = true;
    TColor FFixedColor = clBtnFace;
    TGridCoord FCurrent{1, 1};
    TGridCoord FAnchor{1, 1};
    TGridState FState = gsNormal;
    int FSizingIndex = -1;
    int FSizingOffset = 0;
    int FSizingStart = 0; // the sized column's (row's) left (top) edge
    bool FSizingCursor = false;
    bool FKeyFromEditor = false;
    bool FReturnMovesOn = false;
    bool FHorzBar = false;
    bool FVertBar = false;
    QScrollBar* FHorzScroll = nullptr; // children of the widget
    QScrollBar* FVertScroll = nullptr;
    bool FSyncingBars = false;
    bool FEditorMode = false;
    TInplaceEdit* FEditor = nullptr;
    TGridCoord FEditorCell{-1, -1};
    bool FWritingFromEditor = false;
    bool FPainting = false;
};

} // namespace kardeno
