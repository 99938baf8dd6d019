// Standard controls: labels, edits, memos, buttons, check and radio boxes,
// group boxes, combo and list boxes, scroll bars.
//
// Windowed controls show a native Qt widget (QPushButton, QCheckBox,
// QRadioButton, QLineEdit, QPlainTextEdit, QComboBox, QListWidget,
// QScrollBar); TGroupBox paints a QGroupBox frame into its own store so that
// window-less children show inside it. The control keeps its state (text,
// check state, items, indices, position) whether or not the widget exists yet
// and pushes it to the widget; what the user does in the widget comes back
// into the control.
//
// Events fire as the framework fired them, also for changes made by code:
//   TCheckBox     Checked/State changed → OnClick
//   TRadioButton  Checked became true → the siblings (radio buttons of the
//                 same parent) are unchecked, then OnClick; unchecking fires
//                 nothing
//   TEdit, TMemo  Text/Lines changed → OnChange
//   TScrollBar    Position moved (clamped to Min..Max) → OnChange
//   TComboBox, TListBox  ItemIndex and Items changes fire nothing; a choice of
//                 the user fires OnClick, then (combo boxes) OnChange
//   TButton       Click(): the parent form's ModalResult := ModalResult, then
//                 OnClick (which may reset it)
// Handlers called for the user's actions run inside Application's exception
// boundary; those called for a change made by code run in the caller.
//
// Input. Mouse and keys reach these controls through the framework's input
// routing (controls.h): the events and OnKeyPress fire first, then the native
// widget gets what the handlers left. Push buttons, check and radio boxes
// take the focus on a left press (so the focused control's OnExit runs
// before their OnClick) and fire OnClick from the widget's click (mouse,
// space bar, mnemonic), not from the release itself. TButton is the form's
// push button for Enter and Escape (Default, Cancel). Edits, memos, combo
// and list boxes and scroll bars keep the arrow keys (memos also Enter).
//
// Labels are window-less and painted with the canvas: "&x" shows an
// underlined x, "&&" an ampersand (ShowAccelChar), LF breaks the line, and
// AutoSize fits the bounds to the text at once.
#pragma once

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/graphics.h"
#include "platform/stringlist.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QObject;
class QWidget;

namespace kardeno {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// ------------------------------------------------------------ native base

// A windowed standard control on a native Qt widget: the widget does its own
// input after the framework's handlers (WidgetTakesInput), shows the
// control's font and colours, and its signal connections end with the
// control, before the widget goes.
class TStdWinControl : public TWinControl {
public:
    explicit TStdWinControl(TComponent* AOwner);
    ~TStdWinControl() override;
    const char* ClassName() const override { return "TStdWinControl"; }

    bool WidgetTakesInput() const override { return true; }

protected:
    // The receiver that widget signal connections use as their context.
    QObject* SignalContext();
    void InitWidget() override;
    void FontChanged() override;
    void ColorChanged() override;
    void CaptionChanged() override;
    // Pushes font and colours to the widget (default: background = Color in
    // the widget's base and window roles, text = Font color).
    virtual void ApplyAppearance(QWidget* widget);
    // Pushes the caption to the widget (buttons and boxes show it).
    virtual void ApplyCaption(QWidget*) {}
    // Runs a handler for an action of the user: not while the control is
    // being freed, exceptions reported by Application.
    template <class F> void UserAction(const char* event, F&& f) {
        if (!Destroying()) Guarded(this, event, std::forward<F>(f));
    }

private:
    std::unique_ptr<QObject> FSignals;
};

// ----------------------------------------------------------------- strings

// What changed in a TControlStrings.
enum class TItemsChange { Inserted, Deleted, Put, Reset };

// The items of a combo box, list box or radio group: a string list that tells
// its control of every change so that the widget follows. Sorted keeps the
// items in ASCII case-insensitive order (Add and Insert put a string in its
// place).
class TControlStrings : public TStrings {
public:
    using TChangeEvent = std::function<void(TItemsChange change, int index)>;
    explicit TControlStrings(TChangeEvent onChange) : FOnChange(std::move(onChange)) {}
    const char* ClassName() const override { return "TControlStrings"; }

    int Count() const override { return static_cast<int>(FItems.size()); }
    std::string Get(int index) const override;
    void Put(int index, const std::string& s) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const std::string& s) override;

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    const std::vector<std::string>& Items() const { return FItems; }

private:
    void CheckIndex(int index) const;
    int SortedPlace(const std::string& s) const;
    std::vector<std::string> FItems;
    bool FSorted = false;
    TChangeEvent FOnChange;
};

// ------------------------------------------------------------------ labels

// A piece of a caption line drawn in one style.
struct TTextRun {
    std::string Text;
    bool Underline = false;
    friend bool operator==(const TTextRun&, const TTextRun&) = default;
};
using TTextLine = std::vector<TTextRun>;

// Splits a caption into lines (at LF; a CR before it is dropped) and each line
// into runs. With accelChars, "&&" shows as "&", "&x" as an underlined x, and
// a single "&" at the end of a line is dropped; without, the text is as given.
// An empty line has no runs.
std::vector<TTextLine> SplitCaption(std::string_view caption, bool accelChars);
// The text a line shows.
std::string LineText(const TTextLine& line);
// The width of a line in the canvas font.
int TextLineWidth(TCanvas* canvas, const TTextLine& line);
// Whether key (a virtual-key code: 'A'..'Z', '0'..'9') is the mnemonic of
// caption ("&x", either case).
bool IsAccel(uint16_t key, std::string_view caption);
// Draws a line with its top left at (x, y) in the canvas font, underlined runs
// underlined; returns the x after it.
int DrawTextLine(TCanvas* canvas, int x, int y, const TTextLine& line);

class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* AOwner);
    ~TCustomLabel() override;
    const char* ClassName() const override { return "TCustomLabel"; }

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    // On by default: the bounds follow the text (width and height, or only the
    // height with WordWrap), at once. A right-justified label keeps its right
    // edge.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    // Off by default: the label fills its rectangle with Color first.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value);
    // The control an accelerator of the caption refers to (kept; cleared when
    // that control is freed).
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);

    // The lines as shown in the current width: the caption split, and with
    // WordWrap broken at spaces to fit. Needs a QGuiApplication.
    std::vector<TTextLine> ShownLines();
    // Draws the label into canvas as Paint does (tests record it).
    void DrawTo(TCanvas* canvas);

    // Alt and the caption's mnemonic focus FocusControl (CM_DIALOGCHAR).
    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void CaptionChanged() override;
    void FontChanged() override;
    void Notification(TComponent* component, TOperation operation) override;
    void AdjustBounds();

private:
    std::vector<TTextLine> LayoutLines(TCanvas* canvas, int maxWidth);
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FShowAccelChar = true;
    TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
public:
    explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
    const char* ClassName() const override { return "TLabel"; }
};

// ----------------------------------------------------------------- buttons

class TButton : public TStdWinControl {
public:
    explicit TButton(TComponent* AOwner);
    const char* ClassName() const override { return "TButton"; }

    // Enter clicks the default button of a form, Escape the cancel button.
    // While a push button has the focus it is the one Enter clicks, and it
    // shows as the default one in place of the Default button.
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }

    // Sets the parent form's ModalResult (when not mrNone), then fires OnClick.
    void Click() override;

    bool IsPushButton() const override { return true; }
    bool IsDefaultButton() const override { return FDefault; }
    bool IsCancelButton() const override { return FCancel; }

protected:
    QWidget* CreateWidget() override;
    void InitWidget() override;
    void ApplyAppearance(QWidget* widget) override;
    void ApplyCaption(QWidget* widget) override;
    void DoEnter() override;
    void DoExit() override;

private:
    // Whether the widget shows as the default button now.
    bool ShownAsDefault() const;
    bool FDefault = false;
    bool FCancel = false;
    int FModalResult = 0;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TStdWinControl {
public:
    explicit TCheckBox(TComponent* AOwner);
    const char* ClassName() const override { return "TCheckBox"; }

    bool Checked() const { return FState == cbChecked; }
    // State cbChecked or cbUnchecked; OnClick when it changes.
    void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState value);
    // With AllowGrayed a click goes unchecked → grayed → checked → unchecked.
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool value);
    // taRightJustify (default): the text right of the box.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

protected:
    QWidget* CreateWidget() override;
    void InitWidget() override;
    void ApplyCaption(QWidget* widget) override;
    void ApplyAppearance(QWidget* widget) override;

private:
    void PushState();
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TAlignment FAlignment = taRightJustify;
};

class TRadioButton : public TStdWinControl {
public:
    explicit TRadioButton(TComponent* AOwner);
    const char* ClassName() const override { return "TRadioButton"; }

    bool Checked() const { return FChecked; }
    // True: the other radio buttons of the parent are unchecked, then OnClick.
    void SetChecked(bool value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

protected:
    QWidget* CreateWidget() override;
    void InitWidget() override;
    void ApplyCaption(QWidget* widget) override;
    void ApplyAppearance(QWidget* widget) override;

private:
    void PushChecked();
    bool FChecked = false;
    TAlignment FAlignment = taRightJustify;
};

// A frame with a caption around other controls. Window-less children paint
// inside it.
class TCustomGroupBox : public TCustomControl {
public:
    explicit TCustomGroupBox(TComponent* AOwner);
    const char* ClassName() const override { return "TCustomGroupBox"; }

    // Aligned children go inside the frame, below the caption.
    void AdjustClientRect(TRect& rect) const override;

protected:
    QWidget* CreateWidget() override;
    void InitWidget() override;
    void Paint() override;
    void CaptionChanged() override;
    void FontChanged() override;
};

class TGroupBox : public TCustomGroupBox {
public:
    explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
    const char* ClassName() const override { return "TGroupBox"; }
};

// ------------------------------------------------------------------- edits

class TEdit : public TStdWinControl {
public:
    explicit TEdit(TComponent* AOwner);
    const char* ClassName() const override { return "TEdit"; }

    std::string Text() const;
    // OnChange when the text changes.
    void SetText(const std::string& value);
    // 0: no limit. Limits what the user types.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // Selection in characters (UTF-16 units of the text).
    int SelStart() const;
    // Puts the caret there, selecting nothing.
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    std::string SelText() const;
    // Replaces the selection (OnChange) and puts the caret after it.
    void SetSelText(const std::string& value);
    void SelectAll();
    void Clear() { SetText(""); }
    // Shown for every character when not 0 (passwords).
    char PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char value);
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    QWidget* CreateWidget() override;
    void InitWidget() override;
    LRESULT DefaultDialogCode() const override;

private:
    void TakeText(const std::string& value, int caret);
    void ReadSelection() const;
    std::string FText;
    int FMaxLength = 0;
    bool FReadOnly = false;
    char FPasswordChar = 0;
    bool FModified = false;
    mutable int FSelStart = 0;
    mutable int FSelLength = 0;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo;

// The lines of a memo. A memo's text ends with a line break after lines were
// added or inserted, as the framework's memos did; the last line is never an
// empty one left by such a break. Strings with line breaks become several
// lines.
class TMemoLines : public TStrings {
public:
    explicit TMemoLines(TMemo* memo) : FMemo(memo) {}
    const char* ClassName() const override { return "TMemoLines"; }

    int Count() const override { return static_cast<int>(FLines.size()); }
    std::string Get(int index) const override;
    void Put(int index, const std::string& s) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override;

private:
    friend class TMemo;
    void CheckIndex(int index) const;
    void Normalize();
    TMemo* FMemo;
    std::vector<std::string> FLines;
    bool FTrailingBreak = false; // the text ends with a line break
};

class TMemo : public TStdWinControl {
public:
    explicit TMemo(TComponent* AOwner);
    ~TMemo() override;
    const char* ClassName() const override { return "TMemo"; }

    TMemoLines* Lines() const { return FLines.get(); }
    // The lines joined by CR LF (with a final CR LF when the text has one).
    std::string Text() const;
    // OnChange when the text changes.
    void SetText(const std::string& value);
    void Clear() { SetText(""); }
    // On by default: long lines wrap at the widget's width (Lines still holds
    // the unwrapped lines).
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // Scroll bars always shown (ssNone: none).
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    // 0: no limit. Limits what the user types (a line break counts 2).
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value) { FMaxLength = value; }
    // The length of Text() in characters (UTF-16 units, CR LF counting 2).
    int GetTextLen() const;
    // The caret in the same characters; setting it selects nothing (inside a
    // line break it goes before the break).
    int SelStart() const;
    void SetSelStart(int value);

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    QWidget* CreateWidget() override;
    void InitWidget() override;
    LRESULT DefaultDialogCode() const override;
    // Escape that no handler took is the form's: it clicks the Cancel button
    // (or closes a modal form as cancelled) as from any other control.
    void KeyDown(uint16_t& Key, TShiftState Shift) override;

private:
    friend class TMemoLines;
    // After Lines changed: the widget follows, then OnChange.
    void LinesInserted(int index, int count);
    void LineDeleted(int index);
    void LinePut(int index);
    void LinesReset();
    void ReadWidget();
    void ApplyOptions();
    std::unique_ptr<TMemoLines> FLines;
    bool FWordWrap = true;
    bool FReadOnly = false;
    TScrollStyle FScrollBars = ssNone;
    TAlignment FAlignment = taLeftJustify;
    int FMaxLength = 0;
    int FSelStart = 0;
};

// ------------------------------------------------------------------- lists

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

class TComboBox : public TStdWinControl {
public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;
    const char* ClassName() const override { return "TComboBox"; }

    TControlStrings* Items() const { return FItems.get(); }
    // csDropDown (default): an edit with a list; csDropDownList: a choice of
    // the items only. csSimple behaves as csDropDown.
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle value);
    // -1: no item. An index outside the items gives -1; the text becomes the
    // item's (empty for -1). Fires nothing.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    std::string Text() const { return FText; }
    // Drop-down list: selects the item equal to value (without regard to
    // ASCII case), else ItemIndex -1 and no text. Drop-down: the edit shows
    // value and ItemIndex is the item equal to it, or -1. Fires nothing.
    void SetText(const std::string& value);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int value);
    // Characters the user may type into the edit (csDropDown); 0: no limit.
    // Text set from code or by choosing an item is never cut.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    bool Sorted() const { return FItems->Sorted(); }
    void SetSorted(bool value) { FItems->SetSorted(value); }
    void Clear() { FItems->Clear(); }

    // The user chose an item (after OnClick) or edited the text.
    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;

protected:
    virtual void Change();
    QWidget* CreateWidget() override;
    void InitWidget() override;
    LRESULT DefaultDialogCode() const override;

private:
    void ItemsChanged(TItemsChange change, int index);
    void SetupEditor();
    void PushItems();
    void PushSelection();
    std::unique_ptr<TControlStrings> FItems;
    TComboBoxStyle FStyle = csDropDown;
    int FItemIndex = -1;
    std::string FText;
    int FDropDownCount = 8;
    int FMaxLength = 0;
};

class TListBox : public TStdWinControl {
public:
    explicit TListBox(TComponent* AOwner);
    ~TListBox() override;
    const char* ClassName() const override { return "TListBox"; }

    TControlStrings* Items() const { return FItems.get(); }
    // The selected item (MultiSelect: the item with the caret); -1: none. An
    // index outside the items gives -1. Fires nothing.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    // Several items may be selected (Shift and Ctrl extend the selection).
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    // EListError outside the items.
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    int SelCount() const;
    bool Sorted() const { return FItems->Sorted(); }
    void SetSorted(bool value) { FItems->SetSorted(value); }
    void Clear() { FItems->Clear(); }

protected:
    QWidget* CreateWidget() override;
    void InitWidget() override;
    LRESULT DefaultDialogCode() const override;

private:
    void ItemsChanged(TItemsChange change, int index);
    void PushItems();
    void PushSelection();
    void ReadSelection();
    std::unique_ptr<TControlStrings> FItems;
    std::vector<bool> FSelected;
    int FItemIndex = -1;
    bool FMultiSelect = false;
};

// ------------------------------------------------------------ scroll bars

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode {
    scLineUp,
    scLineDown,
    scPageUp,
    scPageDown,
    scPosition,
    scTrack,
    scTop,
    scBottom,
    scEndScroll
};

using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

class TScrollBar : public TStdWinControl {
public:
    explicit TScrollBar(TComponent* AOwner);
    const char* ClassName() const override { return "TScrollBar"; }

    TScrollBarKind Kind() const { return FKind; }
    // Swaps width and height when the kind changes.
    void SetKind(TScrollBarKind value);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    void SetMin(int value) { SetParams(FPosition, value, FMax); }
    void SetMax(int value) { SetParams(FPosition, FMin, value); }
    // Clamped to Min..Max; OnChange when it moves.
    void SetPosition(int value) { SetParams(value, FMin, FMax); }
    // EInvalidOperation when max < min. The position is clamped; OnChange
    // when it moves.
    void SetParams(int position, int min, int max);
    int SmallChange() const { return FSmallChange; }
    void SetSmallChange(int value);
    int LargeChange() const { return FLargeChange; }
    void SetLargeChange(int value);

    // A scroll action of the user: what it is and where it goes (clamped);
    // OnScroll may change ScrollPos, and Position then becomes it.
    void Scroll(TScrollCode code, int pos);

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

protected:
    virtual void Change();
    QWidget* CreateWidget() override;
    void InitWidget() override;
    bool WidgetEvent(QEvent* e) override;
    LRESULT DefaultDialogCode() const override;

private:
    void PushRange();
    TScrollBarKind FKind = sbHorizontal;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FSmallChange = 1;
    int FLargeChange = 1;
};

} // namespace kardeno
