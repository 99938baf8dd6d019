/*
 * Draws a scrolling grid of text cells on its own canvas and lets the user edit the current one in
 * a line edit laid over it. Changes of shape go to FLayout and then through LayoutChanged, which
 * recomputes scrolling before it places the editor. The current cell moves through FocusCell: it
 * finishes the edit in the cell left, asks SelectCell, scrolls, and lets UpdateEditor show, move
 * or hide the editor. Text typed there returns through EditorEdited and SetEditText to the cell
 * store, while navigation keys go to the grid's KeyDown. Flags held by TFlagScope keep these round
 * trips from feeding back into themselves.
 */
#include "platform/grids.h"

#include "platform/application.h"
#include "platform/controls_qt.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace kardeno {

namespace {

// Thickness in pixels of both bars. UpdateLayout takes it off the client size, SyncScrollBars
// places the bars with it, and Paint fills the corner square with it, so the three must agree.
constexpr int ScrollBarSize = 16;

// Sets a flag for the life of the object.
class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : FFlag(flag), FOld(flag) { flag = true; }
    // Puts back the former value rather than false, so a nested scope on the same flag leaves it
    // set until the outer one ends.
    ~TFlagScope() { FFlag = FOld; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    // Held by reference: the flag must outlive the scope.
    bool& FFlag;
    bool FOld;
};

// Null until the widget is made. The cast is unchecked and relies on CreateWidget below returning
// a line edit, so pass nothing but a TInplaceEdit.
QLineEdit* LineEditOf(const TWinControl* control) {
    return static_cast<QLineEdit*>(control->WidgetIfMade());
}

} // namespace

// The editor's line edit. The first click into a cell selects the whole text
// once the click is over (the line edit's own release would drop a
// selection that was there before the press).
class TInplaceLineEdit : public TControlWidget<QLineEdit> {
public:
    explicit TInplaceLineEdit(TInplaceEdit* editor) : FEditor(editor) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // The button is tested first, so a right click does not use up the first click of the
        // edit.
        FSelectOnRelease = e->button() == Qt::LeftButton && FEditor->TakeFirstClick();
        QLineEdit::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLineEdit::mouseReleaseEvent(e);
        // Text selected by dragging during this first click is replaced by the full selection as
        // well.
        if (FSelectOnRelease && e->button() == Qt::LeftButton) selectAll();
        FSelectOnRelease = false;
    }

private:
    TInplaceEdit* FEditor;
    bool FSelectOnRelease = false;
};

// --------------------------------------------------------------- TInplaceEdit

TInplaceEdit::TInplaceEdit(TStringGrid* grid) : TWinControl(grid), FGrid(grid) {
    // Stays hidden until UpdateEditor has a cell rectangle to put it in.
    SetVisible(false);
    SetTabStop(false);
    SetParent(grid);
}

QWidget* TInplaceEdit::CreateWidget() {
    auto* edit = new TInplaceLineEdit(this);
    edit->setFrame(false);
    // Qt emits textEdited for the user's changes and not for setText, so SetText does not come
    // back through here. With the line edit as context object, the connection ends together with
    // the widget.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString& text) {
        if (!Destroying()) Edited(FromQtText(text));
    });
    return edit;
}

void TInplaceEdit::InitWidget() {
    TWinControl::InitWidget();
    QLineEdit* edit = LineEditOf(this);
    // Text set before the widget existed was kept in FText and is handed over now. It has to
    // precede selectAll, because setText drops a selection.
    edit->setText(QtText(FText));
    if (FSelectAllPending) edit->selectAll();
    ApplyColors();
}

void TInplaceEdit::ApplyColors() {
    QLineEdit* edit = LineEditOf(this);
    // Colours can change before there is a widget; InitWidget applies them then.
    if (!edit) return;
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor::fromRgb(ColorToQRgb(Color())));
    palette.setColor(QPalette::Text, QColor::fromRgb(ColorToQRgb(Font()->Color())));
    edit->setPalette(palette);
}

void TInplaceEdit::ColorChanged() {
    TWinControl::ColorChanged();
    ApplyColors();
}

void TInplaceEdit::FontChanged() {
    TWinControl::FontChanged();
    ApplyColors();
}

void TInplaceEdit::SetText(const std::string& value) {
    // Written from outside the user's own edit (a new showing, Escape, the
    // owner): the next click or key begins a new edit.
    if (!FInEdited) EditEnded();
    // Tested after the edit has ended, so writing an equal text still ends the edit but leaves the
    // caret alone.
    if (value == FText) return;
    FText = value;
    if (QLineEdit* edit = LineEditOf(this)) edit->setText(QtText(FText));
}

void TInplaceEdit::SelectAll() {
    // Remembered so that InitWidget can select the text if the widget does not exist yet; the
    // user's next edit clears it.
    FSelectAllPending = true;
    if (QLineEdit* edit = LineEditOf(this)) edit->selectAll();
}

int TInplaceEdit::SelStart() const {
    QLineEdit* edit = LineEditOf(this);
    // Without a widget the caret counts as standing after the last character. The size is in
    // UTF-16 units, like the positions of QLineEdit, so KeyDown can compare the two.
    if (!edit) return static_cast<int>(ToQString(FText).size());
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

int TInplaceEdit::SelLength() const {
    QLineEdit* edit = LineEditOf(this);
    if (!edit) return 0;
    return edit->hasSelectedText() ? static_cast<int>(edit->selectedText().size()) : 0;
}

// Forgets the edit without reporting it. Where the change must reach CellEditDone, call FinishEdit
// first, since this clears the FModified flag that FinishEdit tests.
void TInplaceEdit::EditEnded() {
    FEditStarted = false;
    FModified = false;
}

// Reports a changed edit once through CellEditDone. It leaves FEditStarted set, so the next key
// does not replace the text unless EditEnded follows.
void TInplaceEdit::FinishEdit() {
    if (!FModified) return;
    // Cleared before the call, because CellEditDone may move the current cell or hide the editor,
    // and both lead back here.
    FModified = false;
    const TGridCoord cell = FGrid->FEditorCell;
    // A negative column means that the editor belongs to no cell.
    if (cell.X < 0) return;
    Guarded(FGrid, "CellEditDone", [&] { FGrid->CellEditDone(cell.X, cell.Y); });
}

void TInplaceEdit::DoExit() {
    FinishEdit();
    TWinControl::DoExit();
}

// Answers true once for each edit and marks it as started, so a key typed after the click goes in
// at the caret instead of replacing the text.
bool TInplaceEdit::TakeFirstClick() {
    if (FEditStarted) return false;
    FEditStarted = true;
    return true;
}

void TInplaceEdit::WndProc(TMessage& Message) {
    // Return is claimed even for unchanged text when it is meant to move on to the next cell.
    const bool moveOn = FGrid->ReturnMovesOn() && FGrid->Options().Contains(goAlwaysShowEditor);
    if (Message.Msg == CM_WANTSPECIALKEY &&
        ((FModified && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) ||
         (moveOn && Message.WParam == VK_RETURN))) {
        // A result of 1 claims the key for the editor. Return and Escape otherwise go the usual
        // way, so an unchanged Escape is left to the base class.
        Message.Result = 1;
        return;
    }
    TWinControl::WndProc(Message);
}

// Goes one row down, and from the last row to the first non-fixed row of the next column. With 3
// columns, 5 rows and 1 fixed row, (1,4) leads to (2,1); in the last column (2,4) also leads to
// (2,1), as there is no column 3.
void TInplaceEdit::MoveOn() {
    const int col = FGrid->Col(), row = FGrid->Row();
    int toCol = col, toRow = row + 1;
    if (toRow >= FGrid->RowCount()) {
        toRow = FGrid->FixedRows();
        toCol = col + 1 < FGrid->ColCount() ? col + 1 : col;
    }
    // The target is already worked out, so a CellEditDone that moves the current cell does not
    // change it. FinishEdit comes before EditEnded, which would discard the change unreported.
    FinishEdit();
    EditEnded();
    // With nowhere else to go, or when the move is refused, the text is selected again as for a
    // fresh cell.
    if ((toCol == col && toRow == row) || !FGrid->FocusCell(toCol, toRow, true)) SelectAll();
}

void TInplaceEdit::Edited(const std::string& text) {
    // Stored before the grid is told, so a handler that writes the same text back finds it equal
    // in SetText and the caret stays put.
    FText = text;
    FSelectAllPending = false;
    FEditStarted = true;
    FModified = true;
    // Covers the handlers run below; their writes to this cell do not end the edit.
    TFlagScope inEdited(FInEdited);
    Guarded(FGrid, "OnSetEditText", [&] { FGrid->EditorEdited(text); });
}

// Enters a character that the grid received while it had the focus itself. The grid calls
// SelectAll first, so the character replaces the old text.
void TInplaceEdit::Type(char c) {
    QLineEdit* edit = LineEditOf(this);
    if (!edit) return;
    if (c == 8)
        edit->backspace();
    else
        edit->insert(QString(QChar(static_cast<char16_t>(static_cast<unsigned char>(c)))));
    Edited(FromQtText(edit->text()));
}

// The editor asks for arrows and characters at all times, since KeyDown decides which arrows
// belong to the grid. Tab is asked for just when goTabs makes it move between cells.
LRESULT TInplaceEdit::DefaultDialogCode() const {
    LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (FGrid->Options().Contains(goTabs)) code |= DLGC_WANTTAB;
    return code;
}

// Decides between moving the caret and moving the cell. Up, Down and the page keys go to the grid
// at any time; Left, Right, Home and End go there just with goAlwaysShowEditor, and otherwise act
// within the text.
void TInplaceEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
    bool forward = FGrid->Options().Contains(goAlwaysShowEditor);
    bool ctrl = Shift.Contains(ssCtrl);
    int length = static_cast<int>(ToQString(FText).size());
    bool send = false;
    switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        send = true;
        break;
    case VK_LEFT:
        // Left leaves the cell with Ctrl, or when the caret is at 0 and nothing is selected. With
        // "abc" fully selected SelStart is 0 but SelLength is 3, so the first Left stays in the
        // text.
        send = forward && (ctrl || (SelStart() == 0 && SelLength() == 0));
        break;
    case VK_RIGHT:
        // The mirror case: in "abc" Right leaves the cell once the caret is at 3.
        send = forward && (ctrl || (SelStart() == length && SelLength() == 0));
        break;
    case VK_HOME:
    case VK_END:
        send = forward && ctrl;
        break;
    case VK_TAB:
        send = !Shift.Contains(ssAlt);
        break;
    default:
        break;
    }
    if (send) {
        FGrid->KeyDown(Key, Shift);
        // Zeroed so that the line edit does not act on a key the grid has handled.
        Key = 0;
        return;
    }
    TWinControl::KeyDown(Key, Shift);
}

void TInplaceEdit::KeyPress(char& Key) {
    // The first key typed into a cell replaces its text.
    const auto typed = static_cast<unsigned char>(Key);
    // Backspace (8) and characters from 32 up count as typing. Other control codes, such as Tab or
    // Return, leave both the text and its selection alone.
    if (!FEditStarted && (typed == 8 || typed >= 32)) {
        FEditStarted = true;
        if (QLineEdit* edit = LineEditOf(this)) edit->selectAll();
    }
    // Read before the grid sees the key, because its handling can finish the edit and clear
    // FModified.
    const bool modified = FModified;
    {
        // Tells the grid's KeyPress that the editor already has the focus and will enter the
        // character itself; without it the character would be sent back through Type.
        TFlagScope fromEditor(FGrid->FKeyFromEditor);
        FGrid->KeyPress(Key);
    }
    switch (Key) {
    case 9:
    case 27:
        // Clears FModified before the editor is hidden, so the FinishEdit in UpdateEditor does not
        // report an abandoned edit.
        if (Key == 27) EditEnded();
        if (Key == 27 && !FGrid->Options().Contains(goAlwaysShowEditor))
            FGrid->SetEditorMode(false);
        else if (Key == 27)
            SelectAll();
        Key = 0;
        break;
    // Without goAlwaysShowEditor, TStringGrid::KeyPress has already toggled editor mode on Return
    // and zeroed the key. With it, Return moves on after a change or when ReturnMovesOn says so,
    // and otherwise finishes the edit in place.
    case 13:
        Key = 0;
        if ((modified || FGrid->ReturnMovesOn()) && FGrid->Options().Contains(goAlwaysShowEditor)) {
            MoveOn();
            break;
        }
        FinishEdit();
        EditEnded();
        SelectAll();
        break;
    default:
        break;
    }
    // A key of 0 has been used up above or by the grid.
    if (Key != 0) TWinControl::KeyPress(Key);
}

// ---------------------------------------------------------------- TStringGrid

TStringGrid::TStringGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    FOptions = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    // The standard click events are switched off because FocusCell calls Click itself when the
    // current cell changes, whether by mouse or by key.
    SetControlStyle((ControlStyle() & ~csClickEvents) | csFocusOnClick);
    SetColor(clWindow);
    SetTabStop(true);
    // Moves the canvas origin inside the border, so that cell coordinates start at 0.
    // SetBorderStyle and Paint must keep to the same offset.
    Canvas()->SetOrigin(Point(BorderWidth(), BorderWidth()));
    SetBounds(0, 0, 320, 120);
    UpdateLayout();
}

TStringGrid::~TStringGrid() {
    // The bars' slots hold a pointer to this grid. Cutting them here keeps a late valueChanged
    // from reaching a grid that is being destroyed; without a widget both pointers are null.
    for (QScrollBar* bar : {FHorzScroll, FVertScroll})
        if (bar) QObject::disconnect(bar, nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------- the shape

void TStringGrid::SetColCount(int value) {
    if (value == ColCount()) return;
    FLayout.SetColCount(value);
    // Pulls the current cell and the anchor back to the last column: going from 10 columns to 4
    // turns 7 into 3. Neither SelectCell nor Click runs, and if the cell did change, UpdateEditor
    // finishes its edit.
    FCurrent.X = std::min(FCurrent.X, ColCount() - 1);
    FAnchor.X = std::min(FAnchor.X, ColCount() - 1);
    LayoutChanged();
}

void TStringGrid::SetRowCount(int value) {
    if (value == RowCount()) return;
    FLayout.SetRowCount(value);
    FCurrent.Y = std::min(FCurrent.Y, RowCount() - 1);
    FAnchor.Y = std::min(FAnchor.Y, RowCount() - 1);
    LayoutChanged();
}

void TStringGrid::SetFixedCols(int value) {
    if (value == FixedCols()) return;
    FLayout.SetFixedCols(value);
    // Scrolling, current column and anchor all restart at the first non-fixed column, so none of
    // them is left inside the fixed part.
    FLayout.SetLeftCol(value);
    FCurrent.X = FAnchor.X = value;
    LayoutChanged();
}

void TStringGrid::SetFixedRows(int value) {
    if (value == FixedRows()) return;
    FLayout.SetFixedRows(value);
    FLayout.SetTopRow(value);
    FCurrent.Y = FAnchor.Y = value;
    LayoutChanged();
}

void TStringGrid::SetDefaultColWidth(int value) {
    FLayout.SetDefaultColWidth(value);
    LayoutChanged();
}

void TStringGrid::SetDefaultRowHeight(int value) {
    FLayout.SetDefaultRowHeight(value);
    LayoutChanged();
}

void TStringGrid::SetColWidths(int col, int value) {
    // A negative width counts as 0, so asking for -5 on a column already 0 wide changes nothing.
    if (FLayout.ColWidth(col) == std::max(value, 0)) return;
    FLayout.SetColWidth(col, value);
    LayoutChanged();
}

void TStringGrid::SetRowHeights(int row, int value) {
    if (FLayout.RowHeight(row) == std::max(value, 0)) return;
    FLayout.SetRowHeight(row, value);
    LayoutChanged();
}

void TStringGrid::SetGridLineWidth(int value) {
    if (value == GridLineWidth()) return;
    FLayout.SetGridLineWidth(value);
    LayoutChanged();
}

void TStringGrid::SetOptions(TGridOptions value) {
    if (value == FOptions) return;
    FOptions = value;
    // Otherwise the editor would reappear by itself when goEditing is switched on again.
    if (!FOptions.Contains(goEditing)) FEditorMode = false;
    FLayout.SetLines(FOptions.Contains(goVertLine), FOptions.Contains(goHorzLine));
    // With tracking on, the grid scrolls while the thumb is dragged; with it off, the bar reports
    // its value on release.
    if (QScrollBar* bar = FHorzScroll) bar->setTracking(FOptions.Contains(goThumbTracking));
    if (QScrollBar* bar = FVertScroll) bar->setTracking(FOptions.Contains(goThumbTracking));
    LayoutChanged();
}

void TStringGrid::SetScrollBars(TScrollStyle value) {
    if (value == FScrollBars) return;
    FScrollBars = value;
    LayoutChanged();
}

void TStringGrid::SetBorderStyle(TBorderStyle value) {
    // Folds other styles into bsSingle, so the comparison and the stored value know two cases.
    value = value == bsNone ? bsNone : bsSingle;
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    // The origin depends on the border width and must follow it before the next drawing.
    Canvas()->SetOrigin(Point(BorderWidth(), BorderWidth()));
    LayoutChanged();
}

void TStringGrid::SetDefaultDrawing(bool value) {
    if (value == FDefaultDrawing) return;
    FDefaultDrawing = value;
    Invalidate();
}

void TStringGrid::SetFixedColor(TColor value) {
    if (value == FFixedColor) return;
    FFixedColor = value;
    Invalidate();
}

// The order matters: UpdateEditor takes the cell rectangle from the layout that UpdateLayout has
// just brought up to date.
void TStringGrid::LayoutChanged() {
    UpdateLayout();
    UpdateEditor();
    Invalidate();
}

void TStringGrid::UpdateLayout() {
    int b = BorderWidth();
    int w = std::max(Width() - 2 * b, 0), h = std::max(Height() - 2 * b, 0);
    int oldLeft = LeftCol(), oldTop = TopRow();
    bool allowH = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    bool allowV = FScrollBars == ssVertical || FScrollBars == ssBoth;
    bool hb = false, vb = false;
    // Each bar takes room from the other direction, so showing one can make the other necessary.
    // An area of 320 by 120 shrinks to 304 by 120 with the vertical bar; if the columns need 310,
    // the horizontal bar follows and leaves 304 by 104. The loop stops when the answers repeat,
    // and the pass limit ends it if they keep alternating.
    for (int pass = 0; pass < 4; ++pass) {
        FLayout.SetClientSize(w - (vb ? ScrollBarSize : 0), h - (hb ? ScrollBarSize : 0));
        bool nh = allowH && FLayout.NeedsHorzScroll();
        bool nv = allowV && FLayout.NeedsVertScroll();
        if (nh == hb && nv == vb) break;
        hb = nh;
        vb = nv;
    }
    FHorzBar = hb;
    FVertBar = vb;
    SyncScrollBars();
    // Comes after the bars are in step, so a handler sees a finished layout.
    if (LeftCol() != oldLeft || TopRow() != oldTop) TopLeftChanged();
}

void TStringGrid::SyncScrollBars() {
    // The bars are made together with the widget; InitWidget calls this again once they exist.
    if (!FHorzScroll || !FVertScroll) return;
    // setRange and setValue emit valueChanged, which ScrollBarMoved would take for scrolling by
    // the user.
    TFlagScope syncing(FSyncingBars);
    int b = BorderWidth();
    int w = Width() - 2 * b, h = Height() - 2 * b;
    QScrollBar* hs = FHorzScroll;
    QScrollBar* vs = FVertScroll;
    if (FHorzBar) {
        hs->setGeometry(b, b + h - ScrollBarSize, w - (FVertBar ? ScrollBarSize : 0),
                        ScrollBarSize);
        // The bar counts columns, not pixels: its value is the LeftCol to show, starting after the
        // fixed columns.
        hs->setRange(FixedCols(), FLayout.MaxLeftCol());
        hs->setPageStep(std::max(VisibleColCount(), 1));
        hs->setValue(LeftCol());
    }
    if (FVertBar) {
        vs->setGeometry(b + w - ScrollBarSize, b, ScrollBarSize,
                        h - (FHorzBar ? ScrollBarSize : 0));
        vs->setRange(FixedRows(), FLayout.MaxTopRow());
        vs->setPageStep(std::max(VisibleRowCount(), 1));
        vs->setValue(TopRow());
    }
    hs->setVisible(FHorzBar);
    vs->setVisible(FVertBar);
}

void TStringGrid::ScrollBarMoved(bool vertical, int value) {
    // Ignores changes made by SyncScrollBars, and those that arrive while the grid is being
    // destroyed.
    if (FSyncingBars || Destroying()) return;
    Guarded(this, "scroll", [&] {
        if (vertical)
            SetTopRow(value);
        else
            SetLeftCol(value);
    });
}

QWidget* TStringGrid::CreateWidget() {
    QWidget* w = TCustomControl::CreateWidget();
    for (int i = 0; i < 2; ++i) {
        bool vertical = i == 1;
        // As children of the grid's widget the bars are deleted by Qt along with it.
        auto* bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, w);
        ExcludeFromInputRouting(bar);
        // A click on a bar must not take the keyboard focus from the grid or its editor.
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setSingleStep(1);
        bar->setTracking(FOptions.Contains(goThumbTracking));
        bar->hide();
        QObject::connect(bar, &QScrollBar::valueChanged, bar,
                         [this, vertical](int value) { ScrollBarMoved(vertical, value); });
        (vertical ? FVertScroll : FHorzScroll) = bar;
    }
    return w;
}

void TStringGrid::InitWidget() {
    TCustomControl::InitWidget();
    SyncScrollBars();
}

void TStringGrid::BoundsChanged(bool moved, bool sized) {
    // A mere move leaves the layout alone. After a new size, layout and editor are brought up to
    // date before the base class reports the change.
    if (sized) {
        UpdateLayout();
        UpdateEditor();
    }
    TCustomControl::BoundsChanged(moved, sized);
}

void TStringGrid::FontChanged() {
    TCustomControl::FontChanged();
    Invalidate();
}

// ------------------------------------------------------------------- cells

std::string TStringGrid::Cells(int col, int row) const {
    return FCells.Get(col, row);
}

void TStringGrid::SetCell(int col, int row, const std::string& value) {
    // Text coming from the editor is not written back into it, since GetEditText might return
    // something else and disturb the user's typing.
    const bool editorCell = !FWritingFromEditor && FEditor && FEditorCell == TGridCoord{col, row};
    // Negative indexes do not take this shortcut, so that FCells.Set deals with them even when the
    // text compares equal.
    if (FCells.Get(col, row) == value && col >= 0 && row >= 0) {
        // The same text written again still ends an edit in progress.
        if (editorCell) FEditor->SetText(GetEditText(col, row));
        return;
    }
    FCells.Set(col, row, value);
    if (editorCell) FEditor->SetText(GetEditText(col, row));
    // An empty rectangle means the cell is not on show, so nothing needs repainting.
    if (!CellRect(col, row).IsEmpty()) Invalidate();
}

TObject* TStringGrid::Objects(int col, int row) const {
    return FCells.Object(col, row);
}

void TStringGrid::SetObject(int col, int row, TObject* value) {
    FCells.SetObject(col, row, value);
}

// ------------------------------------------------- current cell, selection

bool TStringGrid::SelectCell(int ACol, int ARow) {
    // Without a handler each cell may be selected.
    bool can = true;
    if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
    return can;
}

// Makes a cell current and scrolls it into view. An index outside the grid throws, a refusal by
// SelectCell returns false with the current cell unchanged, and focusing the current cell again
// succeeds without calling SelectCell or Click.
bool TStringGrid::FocusCell(int col, int row, bool moveAnchor) {
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        throw EInvalidGridOperation("Grid index out of range");
    // In row selection the column is pinned to the first non-fixed one, so moving within a row
    // counts as the same cell.
    if (FOptions.Contains(goRowSelect)) col = FixedCols();
    bool same = col == FCurrent.X && row == FCurrent.Y;
    // The edit of the cell left ends before the next cell is selected.
    if (!same && FEditor) FEditor->FinishEdit();
    if (!same && !SelectCell(col, row)) return false;
    FCurrent = {col, row};
    // Keeping the old anchor stretches the selection; without goRangeSelect the anchor has to
    // follow the current cell.
    if (moveAnchor || !FOptions.Contains(goRangeSelect)) FAnchor = FCurrent;
    if (!same && !FOptions.Contains(goAlwaysShowEditor)) FEditorMode = false;
    AfterTopLeftMove(FLayout.ScrollInView(col, row));
    // Needed even after AfterTopLeftMove, which does nothing when the grid did not have to scroll.
    UpdateEditor();
    Invalidate();
    // Comes last, so a click handler finds the new cell, the scroll position and the editor in
    // place.
    if (!same) Click();
    return true;
}

// Extends the selection. The current cell stays where it is and FAnchor is the end that moves:
// with (2,2) current, an anchor at (4,5) selects columns 2 to 4 and rows 2 to 5.
void TStringGrid::MoveAnchor(TGridCoord anchor) {
    if (!FOptions.Contains(goRangeSelect)) {
        FocusCell(anchor.X, anchor.Y, true);
        return;
    }
    // Out-of-range targets are clamped here, where FocusCell would throw. The clamp needs at least
    // one non-fixed column and row.
    anchor.X = std::clamp(anchor.X, FixedCols(), ColCount() - 1);
    anchor.Y = std::clamp(anchor.Y, FixedRows(), RowCount() - 1);
    if (anchor == FAnchor) return;
    FAnchor = anchor;
    AfterTopLeftMove(FLayout.ScrollInView(anchor.X, anchor.Y));
    Invalidate();
}

void TStringGrid::SetCol(int value) {
    FocusCell(value, FCurrent.Y, true);
}

void TStringGrid::SetRow(int value) {
    FocusCell(FCurrent.X, value, true);
}

// All four sides are inclusive. Minimum and maximum put them in order, as the anchor may lie on
// either side of the current cell.
TGridRect TStringGrid::Selection() const {
    TGridRect r{std::min(FCurrent.X, FAnchor.X), std::min(FCurrent.Y, FAnchor.Y),
                std::max(FCurrent.X, FAnchor.X), std::max(FCurrent.Y, FAnchor.Y)};
    if (FOptions.Contains(goRowSelect)) {
        r.Left = FixedCols();
        r.Right = ColCount() - 1;
    }
    return r;
}

void TStringGrid::SetSelection(const TGridRect& value) {
    // The left top corner becomes the current cell and may throw or be refused. FocusCell also
    // collapses the anchor, so the opposite corner is set afterwards.
    if (!FocusCell(value.Left, value.Top, true)) return;
    if (FOptions.Contains(goRangeSelect)) {
        FAnchor = {std::clamp(value.Right, 0, ColCount() - 1),
                   std::clamp(value.Bottom, 0, RowCount() - 1)};
        Invalidate();
    }
}

void TStringGrid::SetLeftCol(int value) {
    AfterTopLeftMove(FLayout.SetLeftCol(value));
}

void TStringGrid::SetTopRow(int value) {
    AfterTopLeftMove(FLayout.SetTopRow(value));
}

// Follow-up to a layout call that reports whether the first visible cell moved. Bars, editor and
// repaint request come before the event, so its handler sees them in step.
void TStringGrid::AfterTopLeftMove(bool moved) {
    if (!moved) return;
    SyncScrollBars();
    UpdateEditor();
    Invalidate();
    TopLeftChanged();
}

void TStringGrid::TopLeftChanged() {
    if (OnTopLeftChanged && !Destroying()) OnTopLeftChanged(this);
}

void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    TGridCoord c = MouseCoord(x, y);
    col = c.X;
    row = c.Y;
}

// ------------------------------------------------------------------ editing

bool TStringGrid::EditorWanted() const {
    if (Destroying() || !FOptions.Contains(goEditing) || FOptions.Contains(goRowSelect))
        return false;
    // goAlwaysShowEditor stands in for editor mode, so either of them is enough.
    if (!FOptions.Contains(goAlwaysShowEditor) && !FEditorMode) return false;
    // No editor appears over fixed cells or when the current cell lies outside the grid.
    return FCurrent.X >= FixedCols() && FCurrent.Y >= FixedRows() && FCurrent.X < ColCount() &&
           FCurrent.Y < RowCount();
}

void TStringGrid::SetEditorMode(bool value) {
    if (value && !FOptions.Contains(goEditing)) return;
    if (value == FEditorMode) return;
    FEditorMode = value;
    UpdateEditor();
}

std::string TStringGrid::GetEditText(int ACol, int ARow) {
    std::string text = Cells(ACol, ARow);
    if (OnGetEditText) OnGetEditText(this, ACol, ARow, text);
    return text;
}

// Stores the text first, then calls the handler, even when the cell already held that text.
void TStringGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
    if (Cells(ACol, ARow) != Value) {
        // Keeps SetCell from writing the text back into the editor it came from.
        TFlagScope writing(FWritingFromEditor);
        SetCell(ACol, ARow, Value);
    }
    if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
}

void TStringGrid::EditorEdited(const std::string& text) {
    if (FEditorCell.X < 0) return;
    SetEditText(FEditorCell.X, FEditorCell.Y, text);
}

// Focus in the editor counts as focus in the grid, so StateOf marks the current cell as focused
// during an edit.
bool TStringGrid::GridFocused() const {
    return Focused() || (FEditor && FEditor->Focused());
}

// Does nothing here; FinishEdit calls it with the cell once a changed edit is over.
void TStringGrid::CellEditDone(int, int) {}

void TStringGrid::EndEdit() {
    if (FEditor) FEditor->FinishEdit();
}

// Brings the editor into line with the current cell, options and scroll position. It can be called
// again at any time: as long as the cell is the same and visible, the text being edited is left
// alone.
void TStringGrid::UpdateEditor() {
    // Empty when no editor is wanted, or when the current cell is scrolled out of view.
    TRect r = EditorWanted() ? CellRect(FCurrent.X, FCurrent.Y) : TRect();
    // Leaving the cell (or hiding the editor) ends the edit there.
    if (FEditor && (r.IsEmpty() || !(FEditorCell == FCurrent))) FEditor->FinishEdit();
    if (r.IsEmpty()) {
        if (FEditor && FEditor->Visible()) {
            // Asked before hiding, since a hidden control loses the focus; the grid then takes it
            // over so that keys keep working.
            bool hadFocus = FEditor->Focused();
            FEditor->Hide();
            if (hadFocus) SetFocus();
        }
        // Marks the editor as belonging to no cell, so the next showing loads the text afresh.
        FEditorCell = {-1, -1};
        return;
    }
    if (!FEditor) FEditor = new TInplaceEdit(this);
    if (!(FEditorCell == FCurrent)) {
        FEditorCell = FCurrent;
        FEditor->SetText(GetEditText(FCurrent.X, FCurrent.Y));
        // SetText leaves the flags alone when it runs inside Edited, so a new cell needs this call
        // to start with a clean edit.
        FEditor->EditEnded();
        FEditor->SelectAll();
    }
    // Cuts a partly visible cell to the client area, so that the editor does not cover a scroll
    // bar. With a client width of 304, a cell from 280 to 344 gets an editor 24 wide.
    r = IntersectRect(r, Rect(0, 0, FLayout.ClientWidth(), FLayout.ClientHeight()));
    int b = BorderWidth();
    // The editor is placed in the grid's own coordinates, to which the canvas origin does not
    // apply, so the border is added here.
    FEditor->SetBounds(b + r.Left, b + r.Top, r.Width(), r.Height());
    FEditor->SetColor(Color());
    // A focused grid hands its focus on to the editor; an unfocused one does not pull the focus to
    // itself.
    bool hadFocus = Focused();
    if (!FEditor->Visible()) FEditor->Show();
    if (hadFocus) FEditor->SetFocus();
}

// ------------------------------------------------------------------ painting

TGridDrawState TStringGrid::StateOf(int col, int row) const {
    TGridDrawState state;
    // Fixed cells return at once and so are not marked as selected or focused.
    if (col < FixedCols() || row < FixedRows()) return state.Include(gdFixed);
    if (Selection().Contains(col, row)) state.Include(gdSelected);
    if (col == FCurrent.X && row == FCurrent.Y && GridFocused()) state.Include(gdFocused);
    return state;
}

void TStringGrid::DrawBorder() {
    if (FBorderStyle != bsSingle) return;
    TCanvas* c = Canvas();
    TPoint origin = c->Origin();
    // The frame lies outside the cell area, so it is drawn with origin and clipping reset; the
    // origin is put back afterwards.
    c->SetOrigin(Point(0, 0));
    c->ResetClipRect();
    c->Brush->Style = bsSolid;
    c->Brush->Color = clBtnShadow;
    c->FrameRect(Rect(0, 0, Width(), Height()));
    c->SetOrigin(origin);
}

// Fills the strips to the right of and below the cell, both including the corner. For a cell of 64
// by 24 at the origin and a line width of 1, the vertical strip runs from x 64 to 65 and y 0 to
// 25.
void TStringGrid::DrawLines(const TRect& r, bool fixed) {
    TCanvas* c = Canvas();
    int vw = FLayout.VertLineWidth(), hw = FLayout.HorzLineWidth();
    c->Brush->Style = bsSolid;
    if (vw > 0) {
        bool on = FOptions.Contains(fixed ? goFixedVertLine : goVertLine);
        // A line switched off by its option still occupies its strip, which then takes the
        // background colour.
        c->Brush->Color = on ? (fixed ? clBlack : clSilver) : (fixed ? FFixedColor : Color());
        c->FillRect(Rect(r.Right, r.Top, r.Right + vw, r.Bottom + hw));
    }
    if (hw > 0) {
        bool on = FOptions.Contains(fixed ? goFixedHorzLine : goHorzLine);
        c->Brush->Color = on ? (fixed ? clBlack : clSilver) : (fixed ? FFixedColor : Color());
        c->FillRect(Rect(r.Left, r.Bottom, r.Right + vw, r.Bottom + hw));
    }
}

void TStringGrid::Paint() {
    TCanvas* c = Canvas();
    TFlagScope painting(FPainting);
    c->Font->Assign(*Font());
    DrawBorder();
    c->SetOrigin(Point(BorderWidth(), BorderWidth()));
    TRect area = Rect(0, 0, FLayout.ClientWidth(), FLayout.ClientHeight());
    c->SetClipRect(area);
    // The cells shown: the fixed ones, then from LeftCol (TopRow) on while
    // they start inside the area.
    std::vector<int> cols, rows;
    for (int i = 0; i < ColCount(); ++i) {
        if (i >= FixedCols() && i < LeftCol()) continue;
        if (FLayout.ColLeft(i) < 0) {
            // Once a scrolling column has no place, the later ones have none either. For a fixed
            // column the search goes on. With 1 fixed column and LeftCol 5, the list is 0, 5, 6
            // and so on.
            if (i >= FixedCols()) break;
            continue;
        }
        cols.push_back(i);
    }
    for (int i = 0; i < RowCount(); ++i) {
        if (i >= FixedRows() && i < TopRow()) continue;
        if (FLayout.RowTop(i) < 0) {
            if (i >= FixedRows()) break;
            continue;
        }
        rows.push_back(i);
    }
    // Lines go in a pass of their own before the cells, so that what OnDrawCell paints is not
    // overdrawn by a neighbour's lines.
    for (int row : rows)
        for (int col : cols)
            DrawLines(CellRect(col, row), col < FixedCols() || row < FixedRows());
    for (int row : rows)
        for (int col : cols)
            DrawCell(col, row, CellRect(col, row), StateOf(col, row));
    c->ResetClipRect();
    // The square where the two bars meet is covered by neither and has to be filled here.
    if (FHorzBar && FVertBar) {
        int b = BorderWidth();
        c->SetOrigin(Point(0, 0));
        c->Brush->Style = bsSolid;
        c->Brush->Color = clBtnFace;
        c->FillRect(Rect(Width() - b - ScrollBarSize, Height() - b - ScrollBarSize, Width() - b,
                         Height() - b));
        c->SetOrigin(Point(b, b));
    }
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    TCanvas* c = Canvas();
    bool fixed = AState.Contains(gdFixed);
    if (FDefaultDrawing) {
        c->Font->Assign(*Font());
        c->Brush->Style = bsSolid;
        if (fixed) {
            c->Brush->Color = FFixedColor;
        } else if (AState.Contains(gdSelected) &&
                   (!AState.Contains(gdFocused) || FOptions.Contains(goDrawFocusSelected) ||
                    FOptions.Contains(goRowSelect))) {
            c->Brush->Color = clHighlight;
            c->Font->SetColor(clHighlightText);
        } else {
            c->Brush->Color = Color();
        }
        c->FillRect(ARect);
        c->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Cells(ACol, ARow));
    }
    // Runs over the default background and text but before the raised edge and focus frame.
    // Without default drawing it does all the drawing of the cell's inside.
    if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
    if (!FDefaultDrawing) return;
    if (fixed && FOptions.Contains(goFixedVertLine) && FOptions.Contains(goFixedHorzLine) &&
        ARect.Width() > 1 && ARect.Height() > 1) {
        // A raised edge inside the cell.
        c->Brush->Style = bsSolid;
        c->Brush->Color = clBtnHighlight;
        // The light edges stop one pixel short, leaving the corners they share with the shadow to
        // the dark edges.
        c->FillRect(Rect(ARect.Left, ARect.Top, ARect.Right - 1, ARect.Top + 1));
        c->FillRect(Rect(ARect.Left, ARect.Top, ARect.Left + 1, ARect.Bottom - 1));
        c->Brush->Color = clBtnShadow;
        c->FillRect(Rect(ARect.Left, ARect.Bottom - 1, ARect.Right, ARect.Bottom));
        c->FillRect(Rect(ARect.Right - 1, ARect.Top, ARect.Right, ARect.Bottom));
    } else if (AState.Contains(gdFocused) && !FOptions.Contains(goRowSelect) &&
               !(FEditor && FEditor->Visible())) {
        // The focus frame: dotted, inverting what lies under it.
        TPenStyle style = c->Pen->Style;
        // The canvas is shared by all cells, so pen and brush style are saved here and put back
        // after the frame.
        TPenMode mode = c->Pen->Mode;
        TColor colour = c->Pen->Color;
        TBrushStyle brush = c->Brush->Style;
        c->Pen->Style = psDot;
        c->Pen->Mode = pmXor;
        c->Pen->Color = clWhite;
        c->Brush->Style = bsClear;
        c->Rectangle(ARect);
        c->Pen->Style = style;
        c->Pen->Mode = mode;
        c->Pen->Color = colour;
        c->Brush->Style = brush;
    }
}

// ------------------------------------------------------------ mouse, keys

void TStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    int b = BorderWidth();
    // Works in cell coordinates, with the border taken off; the base class is given these as well.
    int x = X - b, y = Y - b;
    // The second press of a double click starts neither sizing nor selecting and goes straight to
    // the base class.
    if (Button == mbLeft && !Shift.Contains(ssDouble)) {
        TGridSizingHit hit = FLayout.SizingHitAt(x, y, FOptions.Contains(goColSizing),
                                                 FOptions.Contains(goRowSizing));
        if (hit.Kind == TGridSizingHit::Column) {
            FState = gsColSizing;
            FSizingIndex = hit.Index;
            FSizingOffset = hit.Offset;
            FSizingStart = FLayout.ColLeft(hit.Index);
        } else if (hit.Kind == TGridSizingHit::Row) {
            FState = gsRowSizing;
            FSizingIndex = hit.Index;
            FSizingOffset = hit.Offset;
            FSizingStart = FLayout.RowTop(hit.Index);
        } else {
            TGridCoord cell = MouseCoord(x, y);
            if (cell.X >= FixedCols() && cell.Y >= FixedRows()) {
                // Read before FocusCell changes the current cell. A first click thus just selects,
                // and a click on the cell already current opens the editor.
                bool onCurrent = cell == FCurrent;
                if (FOptions.Contains(goRangeSelect) && Shift.Contains(ssShift)) {
                    MoveAnchor(cell);
                } else {
                    FocusCell(cell.X, cell.Y, true);
                    if (onCurrent && FOptions.Contains(goEditing)) SetEditorMode(true);
                }
                if (FOptions.Contains(goRangeSelect) && !FOptions.Contains(goRowSelect))
                    FState = gsSelecting;
            }
        }
    }
    TCustomControl::MouseDown(Button, Shift, x, y);
}

void TStringGrid::MouseMove(TShiftState Shift, int X, int Y) {
    int b = BorderWidth();
    int x = X - b, y = Y - b;
    switch (FState) {
    case gsColSizing:
        // The offset keeps the edge at the same distance from the pointer. With the column
        // starting at 100 and an offset of 2, x 162 gives a width of 64 and x 182 gives 84. The
        // index is checked because columns may be removed during the drag.
        if (FSizingIndex < ColCount())
            SetColWidths(FSizingIndex, std::max(x + FSizingOffset - FSizingStart, 0));
        break;
    case gsRowSizing:
        if (FSizingIndex < RowCount())
            SetRowHeights(FSizingIndex, std::max(y + FSizingOffset - FSizingStart, 0));
        break;
    case gsSelecting: {
        TGridCoord cell = MouseCoord(x, y);
        // Positions over fixed cells leave the selection as it was.
        if (cell.X >= FixedCols() && cell.Y >= FixedRows()) MoveAnchor(cell);
        break;
    }
    default:
        if (QWidget* w = WidgetIfMade()) {
            TGridSizingHit hit = FLayout.SizingHitAt(x, y, FOptions.Contains(goColSizing),
                                                     FOptions.Contains(goRowSizing));
            if (hit.Kind != TGridSizingHit::None) {
                w->setCursor(hit.Kind == TGridSizingHit::Column ? Qt::SplitHCursor
                                                                : Qt::SplitVCursor);
                FSizingCursor = true;
            } else if (FSizingCursor) {
                // Restores the normal pointer once on leaving the edge, instead of on each move.
                FSizingCursor = false;
                detail::ApplyPointerShape(this, this);
            }
        }
        break;
    }
    TCustomControl::MouseMove(Shift, x, y);
}

void TStringGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Releasing another button does not end a drag made with the left one.
    if (Button == mbLeft) FState = gsNormal;
    TCustomControl::MouseUp(Button, Shift, X - BorderWidth(), Y - BorderWidth());
}

bool TStringGrid::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    int steps = WheelDelta / 120;
    // A turn too small for a full step still moves one row: 40 / 120 is 0 and becomes 1.
    if (steps == 0) steps = WheelDelta > 0 ? 1 : -1;
    // The wheel moves the current cell, and FocusCell scrolls as needed. Turning up lowers the
    // row: 240 makes 2 steps, so row 10 becomes 8.
    int row = std::clamp(FCurrent.Y - steps, FixedRows(), RowCount() - 1);
    if (row != FCurrent.Y) FocusCell(FCurrent.X, row, true);
    return true;
}

LRESULT TStringGrid::DefaultDialogCode() const {
    LRESULT code = DLGC_WANTARROWS;
    if (FOptions.Contains(goTabs)) code |= DLGC_WANTTAB;
    // Characters are wanted so that typing on a cell can open the editor.
    if (FOptions.Contains(goEditing)) code |= DLGC_WANTCHARS;
    return code;
}

void TStringGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // The base class goes first and can use up the key by zeroing it.
    if (Key == 0) return;
    if (Key == VK_F2) {
        SetEditorMode(true);
        if (FEditor && FEditor->Visible()) FEditor->SetFocus();
        return;
    }
    if (FOptions.Contains(goRowSelect) && (Key == VK_LEFT || Key == VK_RIGHT)) {
        // The column is pinned in row selection, so Left and Right scroll sideways instead.
        SetLeftCol(LeftCol() + (Key == VK_RIGHT ? 1 : -1));
        return;
    }
    // Shift with Tab is left to MoveTarget as a move and does not extend the selection.
    bool extend = Shift.Contains(ssShift) && Key != VK_TAB && FOptions.Contains(goRangeSelect) &&
                  !FOptions.Contains(goRowSelect);
    // When extending, the step starts from the anchor, because that is the end MoveAnchor moves.
    TGridCoord from = extend ? FAnchor : FCurrent;
    TGridCoord to = FLayout.MoveTarget(Key, Shift, from, FOptions.Contains(goTabs));
    if (to == from) return;
    if (extend)
        MoveAnchor(to);
    else
        FocusCell(to.X, to.Y, true);
}

void TStringGrid::KeyPress(char& Key) {
    TCustomControl::KeyPress(Key);
    if (Key == 0) return;
    if (!FOptions.Contains(goAlwaysShowEditor) && Key == 13) {
        // Return opens the editor or closes it again. Without goEditing the mode stays off, but
        // the key is still used up.
        SetEditorMode(!FEditorMode);
        if (FEditorMode && FEditor && FEditor->Visible() && !FKeyFromEditor) FEditor->SetFocus();
        Key = 0;
        return;
    }
    // The editor enters its own characters; going on would add them a second time.
    if (FKeyFromEditor) return;
    auto u = static_cast<unsigned char>(Key);
    if (FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && (u == 8 || u >= 32)) {
        SetEditorMode(true);
        if (FEditor && FEditor->Visible()) {
            FEditor->SetFocus();
            // Selected first, so the character typed replaces the cell's text. Type then marks the
            // edit as started, and later keys add to it.
            FEditor->SelectAll();
            FEditor->Type(Key);
        }
        Key = 0;
    }
}

void TStringGrid::DoEnter() {
    TCustomControl::DoEnter();
    // When the grid itself receives the focus, a visible editor takes it over.
    if (FEditor && FEditor->Visible() && Focused()) FEditor->SetFocus();
    // The focused state of the current cell depends on GridFocused, so gaining or losing focus
    // needs a repaint.
    Invalidate();
}

void TStringGrid::DoExit() {
    TCustomControl::DoExit();
    Invalidate();
}

} // namespace kardeno
