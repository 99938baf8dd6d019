// Combo boxes, list boxes and scroll bars.
#include "platform/stdctrls.h"

#include "platform/qtstring.h"
#include "platform/stdctrls_qt.h"
#include "platform/sysutils.h"

#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QValidator>

#include <algorithm>

namespace kardeno {

// ------------------------------------------------------------------ TComboBox

namespace {

// Refuses typing that makes the text longer than Max characters (0: no
// limit); text set from code, such as a chosen item's, is never checked.
class TTypedLengthValidator : public QValidator {
public:
    TTypedLengthValidator(int max, QObject* parent) : QValidator(parent), Max(max) {}
    State validate(QString& input, int&) const override {
        // Invalid makes the edit refuse the keystroke: with Max 3, "abc" stands and a fourth
        // character isn't taken.
        return Max > 0 && input.size() > Max ? Invalid : Acceptable;
    }
    int Max;
};

void ApplyTypedLength(QComboBox* cb, int max) {
    // A combo box that isn't editable has no line edit; SetupEditor calls this again once there is
    // one.
    if (!cb || !cb->lineEdit()) return;
    cb->setValidator(max > 0 ? new TTypedLengthValidator(max, cb) : nullptr);
}

// A combo box that reports its list opening.
class TComboWidget : public TControlWidget<QComboBox> {
public:
    std::function<void()> OnPopup;

protected:
    void showPopup() override {
        // The handler runs before the list is shown, so items it adds are there when the list
        // opens.
        if (OnPopup) OnPopup();
        QComboBox::showPopup();
    }
};

} // namespace

TComboBox::TComboBox(TComponent* AOwner)
    : TStdWinControl(AOwner),
      FItems(std::make_unique<TControlStrings>(
          [this](TItemsChange change, int index) { ItemsChanged(change, index); })) {
    SetControlStyle(ControlStyle() & ~csClickEvents); // OnClick: a choice of the user
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox() = default;

void TComboBox::Change() {
    if (OnChange) OnChange(this);
}

// Runs after FItems has changed: it adjusts FItemIndex and FText, then makes the same change in
// the widget. The final PushSelection is needed because QComboBox moves its current index by
// itself, for example to the first item added to an empty list. OnChange isn't raised.
void TComboBox::ItemsChanged(TItemsChange change, int index) {
    auto* cb = static_cast<QComboBox*>(WidgetIfMade());
    switch (change) {
    case TItemsChange::Inserted:
        // The chosen item keeps its choice as it moves down: with index 1, an insertion at 0 or 1
        // gives 2. With no choice, -1 stays.
        if (FItemIndex >= index) ++FItemIndex;
        if (cb) {
            QSignalBlocker block(cb);
            cb->insertItem(index, ToQString(FItems->Get(index)));
        }
        break;
    case TItemsChange::Deleted:
        if (FItemIndex == index) {
            FItemIndex = -1;
            // An editable combo keeps the text of a deleted item as plain text; a drop-down list
            // can show only items, so its text goes too.
            if (FStyle == csDropDownList) FText.clear();
        } else if (FItemIndex > index) {
            --FItemIndex;
        }
        if (cb) {
            QSignalBlocker block(cb);
            cb->removeItem(index);
        }
        break;
    case TItemsChange::Put:
        // Renaming the chosen item carries its new text into the shown text.
        if (index == FItemIndex) FText = FItems->Get(index);
        if (cb) {
            QSignalBlocker block(cb);
            cb->setItemText(index, ToQString(FItems->Get(index)));
        }
        break;
    case TItemsChange::Reset:
        if (FItems->Count() == 0) {
            FItemIndex = -1;
            FText.clear();
        } else if (FItemIndex >= 0) {
            // Finds the chosen item again by its text: if "b" was at 1 and the new list is "b",
            // "c", the index becomes 0, or -1 if "b" is gone.
            FItemIndex = FItems->IndexOf(FText);
        }
        PushItems();
        break;
    }
    PushSelection();
}

// Refilling disturbs the widget's current index and edit text, so PushSelection has to follow.
void TComboBox::PushItems() {
    auto* cb = static_cast<QComboBox*>(WidgetIfMade());
    if (!cb) return;
    QSignalBlocker block(cb);
    cb->clear();
    QStringList list;
    for (const std::string& s : FItems->Items())
        list << ToQString(s);
    cb->addItems(list);
}

void TComboBox::PushSelection() {
    auto* cb = static_cast<QComboBox*>(WidgetIfMade());
    if (!cb) return;
    QSignalBlocker block(cb);
    cb->setCurrentIndex(FItemIndex);
    // Comes after setCurrentIndex, which writes the item's text into the edit; text that matches
    // no item has index -1 and would be lost.
    if (cb->isEditable()) cb->setEditText(ToQString(FText));
}

void TComboBox::SetItemIndex(int value) {
    // An index out of range means no choice instead of an error, and that empties the text in the
    // editable styles too.
    if (value < -1 || value >= FItems->Count()) value = -1;
    FItemIndex = value;
    FText = value >= 0 ? FItems->Get(value) : std::string();
    PushSelection();
}

// With items "Red" and "Blue", setting "Green" gives index -1 in both cases; a drop-down list then
// shows nothing, while an editable combo keeps "Green".
void TComboBox::SetText(const std::string& value) {
    int index = FItems->IndexOf(value);
    FItemIndex = index;
    if (FStyle == csDropDownList)
        FText = index >= 0 ? FItems->Get(index) : std::string();
    else
        FText = value;
    PushSelection();
}

void TComboBox::SetStyle(TComboBoxStyle value) {
    if (value == FStyle) return;
    FStyle = value;
    // Text typed earlier may match no item; going through SetText picks the matching item or
    // clears the text.
    if (FStyle == csDropDownList) SetText(FText);
    if (QWidget* w = WidgetIfMade()) {
        // Turning editing on makes a new, empty line edit, so the text is pushed after the editor
        // is set up.
        SetupEditor();
        ApplyAppearance(w);
        PushSelection();
    }
}

void TComboBox::SetDropDownCount(int value) {
    FDropDownCount = std::max(value, 1);
    if (auto* cb = static_cast<QComboBox*>(WidgetIfMade())) cb->setMaxVisibleItems(FDropDownCount);
}

void TComboBox::SetMaxLength(int value) {
    // Zero means no limit. Text already present isn't cut, as only typing is checked.
    FMaxLength = std::max(value, 0);
    ApplyTypedLength(static_cast<QComboBox*>(WidgetIfMade()), FMaxLength);
}

QWidget* TComboBox::CreateWidget() {
    auto* cb = new TComboWidget();
    cb->OnPopup = [this] {
        UserAction("OnDropDown", [this] {
            if (OnDropDown) OnDropDown(this);
        });
    };
    // Keeps Enter in the edit from adding an item to the widget that FItems doesn't have.
    cb->setInsertPolicy(QComboBox::NoInsert);
    // activated comes from the user's choice, even of the item already chosen, and not from
    // setCurrentIndex, so PushSelection doesn't lead back here.
    QObject::connect(cb, &QComboBox::activated, SignalContext(), [this](int index) {
        UserAction("OnClick", [this, index] {
            FItemIndex = index >= 0 && index < FItems->Count() ? index : -1;
            FText = FItemIndex >= 0 ? FItems->Get(FItemIndex) : std::string();
            // Index, text and widget agree before any handler runs; Click comes first, then
            // Change.
            PushSelection();
            Click();
            Change();
        });
    });
    return cb;
}

// Editability by Style; the edit of a drop-down reports the user's typing.
void TComboBox::SetupEditor() {
    auto* cb = static_cast<QComboBox*>(WidgetIfMade());
    QSignalBlocker block(cb);
    bool editable = FStyle != csDropDownList;
    if (cb->isEditable() != editable) cb->setEditable(editable);
    if (!editable || !cb->lineEdit()) return;
    ApplyTypedLength(cb, FMaxLength);
    // Qt's own completion would add characters the user didn't type.
    cb->setCompleter(nullptr);
    QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, SignalContext(),
                     [this](const QString& text) {
                         UserAction("OnChange", [this, text] {
                             FText = FromQString(text);
                             // Typing an item's full text chooses that item, and anything else
                             // gives -1. Nothing is pushed back to the widget, because setting the
                             // edit's text would move the caret while the user types.
                             FItemIndex = FItems->IndexOf(FText);
                             Change();
                         });
                     });
}

void TComboBox::InitWidget() {
    auto* cb = static_cast<QComboBox*>(WidgetIfMade());
    // The editor must exist before PushSelection can fill in its text, and the items before it can
    // set the index.
    SetupEditor();
    cb->setMaxVisibleItems(FDropDownCount);
    PushItems();
    PushSelection();
    TStdWinControl::InitWidget();
}

LRESULT TComboBox::DefaultDialogCode() const {
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

// ------------------------------------------------------------------- TListBox

TListBox::TListBox(TComponent* AOwner)
    : TStdWinControl(AOwner),
      FItems(std::make_unique<TControlStrings>(
          [this](TItemsChange change, int index) { ItemsChanged(change, index); })) {
    SetControlStyle(ControlStyle() & ~csClickEvents); // OnClick: a choice of the user
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

TListBox::~TListBox() = default;

// Keeps FSelected at one flag for each item, in the same order as FItems, which the unchecked
// indexing elsewhere relies on. The widget gets the same change, and then the selection is pushed
// again as a whole.
void TListBox::ItemsChanged(TItemsChange change, int index) {
    auto* list = static_cast<QListWidget*>(WidgetIfMade());
    switch (change) {
    case TItemsChange::Inserted:
        // A new item starts unselected, and the flags after it move along with their items.
        FSelected.insert(FSelected.begin() + index, false);
        if (FItemIndex >= index) ++FItemIndex;
        if (list) {
            QSignalBlocker block(list);
            list->insertItem(index, ToQString(FItems->Get(index)));
        }
        break;
    case TItemsChange::Deleted:
        FSelected.erase(FSelected.begin() + index);
        if (FItemIndex == index)
            FItemIndex = -1;
        else if (FItemIndex > index)
            --FItemIndex;
        if (list) {
            QSignalBlocker block(list);
            // takeItem hands ownership to the caller, so the item has to be deleted here.
            delete list->takeItem(index);
        }
        break;
    case TItemsChange::Put:
        if (list) list->item(index)->setText(ToQString(FItems->Get(index)));
        break;
    case TItemsChange::Reset:
        // The old flags say nothing about the new rows, so a reset drops the selection; the combo
        // box looks up its old text instead.
        FSelected.assign(static_cast<size_t>(FItems->Count()), false);
        FItemIndex = -1;
        PushItems();
        break;
    }
    PushSelection();
}

void TListBox::PushItems() {
    auto* list = static_cast<QListWidget*>(WidgetIfMade());
    if (!list) return;
    QSignalBlocker block(list);
    list->clear();
    QStringList items;
    for (const std::string& s : FItems->Items())
        items << ToQString(s);
    list->addItems(items);
}

void TListBox::PushSelection() {
    auto* list = static_cast<QListWidget*>(WidgetIfMade());
    if (!list) return;
    QSignalBlocker block(list);
    QItemSelectionModel* model = list->selectionModel();
    // The selection model sends signals of its own, and blocking the list alone would let a change
    // made by code arrive as a user's click.
    QSignalBlocker blockModel(model);
    model->clearSelection();
    for (size_t i = 0; i < FSelected.size(); ++i)
        if (FSelected[i]) list->item(static_cast<int>(i))->setSelected(true);
    QModelIndex current = FItemIndex >= 0 ? list->model()->index(FItemIndex, 0) : QModelIndex();
    // NoUpdate moves the current row without touching the selection just restored.
    model->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    // With the model's signals blocked the view isn't told of the new selection, so the repaint is
    // asked for here.
    list->viewport()->update();
}

// The opposite of PushSelection: copies the user's selection from the widget into FSelected and
// FItemIndex.
void TListBox::ReadSelection() {
    auto* list = static_cast<QListWidget*>(WidgetIfMade());
    if (!list) return;
    for (int i = 0; i < list->count() && i < FItems->Count(); ++i)
        FSelected[static_cast<size_t>(i)] = list->item(i)->isSelected();
    int row = list->currentRow();
    FItemIndex = row >= 0 && row < FItems->Count() ? row : -1;
    // The current row can be left unselected, for example after a Ctrl click. With single
    // selection that counts as no choice; with multiple selection FItemIndex is the current row,
    // selected or not.
    if (!FMultiSelect && FItemIndex >= 0 && !FSelected[static_cast<size_t>(FItemIndex)])
        FItemIndex = -1;
}

void TListBox::SetItemIndex(int value) {
    if (value < -1 || value >= FItems->Count()) value = -1;
    FItemIndex = value;
    // With single selection the index and the one flag move together; with multiple selection only
    // the current row moves and the flags stay.
    if (!FMultiSelect) {
        std::fill(FSelected.begin(), FSelected.end(), false);
        if (value >= 0) FSelected[static_cast<size_t>(value)] = true;
    }
    PushSelection();
}

void TListBox::SetMultiSelect(bool value) {
    if (value == FMultiSelect) return;
    FMultiSelect = value;
    // Going back to single selection keeps just the item at FItemIndex: with 1 and 3 selected and
    // the index at 3, only 3 stays.
    if (!value) {
        std::fill(FSelected.begin(), FSelected.end(), false);
        if (FItemIndex >= 0) FSelected[static_cast<size_t>(FItemIndex)] = true;
    }
    if (auto* list = static_cast<QListWidget*>(WidgetIfMade()))
        list->setSelectionMode(value ? QAbstractItemView::ExtendedSelection
                                     : QAbstractItemView::SingleSelection);
    PushSelection();
}

bool TListBox::Selected(int index) const {
    if (index < 0 || index >= FItems->Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FSelected[static_cast<size_t>(index)];
}

void TListBox::SetSelected(int index, bool value) {
    // Throws for a bad index, so the flags are not touched then.
    Selected(index); // range check
    if (!FMultiSelect) {
        if (value)
            SetItemIndex(index);
        else if (FItemIndex == index)
            SetItemIndex(-1);
        return;
    }
    FSelected[static_cast<size_t>(index)] = value;
    PushSelection();
}

int TListBox::SelCount() const {
    // With single selection there is no count to give, and -1 tells this apart from zero selected
    // items.
    if (!FMultiSelect) return -1;
    return static_cast<int>(std::count(FSelected.begin(), FSelected.end(), true));
}

QWidget* TListBox::CreateWidget() {
    auto* list = new TControlWidget<QListWidget>();
    QObject::connect(list, &QListWidget::itemSelectionChanged, SignalContext(), [this] {
        UserAction("OnClick", [this] {
            // The fields are read first so that an OnClick handler sees the new selection.
            ReadSelection();
            Click();
        });
    });
    return list;
}

void TListBox::InitWidget() {
    auto* list = static_cast<QListWidget*>(WidgetIfMade());
    // The mode must be set before the selection is pushed, since single selection, the widget's
    // default, would keep just one of several selected items.
    list->setSelectionMode(FMultiSelect ? QAbstractItemView::ExtendedSelection
                                        : QAbstractItemView::SingleSelection);
    PushItems();
    PushSelection();
    TStdWinControl::InitWidget();
}

LRESULT TListBox::DefaultDialogCode() const {
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

// ----------------------------------------------------------------- TScrollBar

TScrollBar::TScrollBar(TComponent* AOwner) : TStdWinControl(AOwner) {
    SetControlStyle(ControlStyle() & ~csClickEvents);
    SetColor(clScrollBar);
    SetBounds(0, 0, 121, 16);
}

void TScrollBar::Change() {
    if (OnChange) OnChange(this);
}

void TScrollBar::SetKind(TScrollBarKind value) {
    if (value == FKind) return;
    FKind = value;
    if (auto* sb = static_cast<QScrollBar*>(WidgetIfMade()))
        sb->setOrientation(value == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    // Passes height as width and width as height, so a bar of 121 by 16 turns into one of 16 by
    // 121.
    SetBounds(Left(), Top(), Height(), Width());
}

void TScrollBar::SetParams(int position, int min, int max) {
    // Throws before any field is set, so a bad range leaves the bar as it was.
    if (max < min) throw EInvalidOperation("Scroll bar property out of range");
    position = std::clamp(position, min, max);
    FMin = min;
    FMax = max;
    // A new range alone can move the position: 50 with a new maximum of 20 becomes 20 and raises
    // OnChange. If the position stays, only the range is pushed.
    bool moved = position != FPosition;
    FPosition = position;
    PushRange();
    if (moved) Change();
}

void TScrollBar::SetSmallChange(int value) {
    FSmallChange = value;
    if (auto* sb = static_cast<QScrollBar*>(WidgetIfMade())) sb->setSingleStep(value);
}

void TScrollBar::SetLargeChange(int value) {
    FLargeChange = value;
    if (auto* sb = static_cast<QScrollBar*>(WidgetIfMade())) sb->setPageStep(value);
}

void TScrollBar::PushRange() {
    auto* sb = static_cast<QScrollBar*>(WidgetIfMade());
    if (!sb) return;
    QSignalBlocker block(sb);
    // The range goes first, as the widget would clamp a new value to its old range.
    sb->setRange(FMin, FMax);
    sb->setValue(FPosition);
}

void TScrollBar::Scroll(TScrollCode code, int pos) {
    // A step past an end stops there: from 98 with a step of 5 and a maximum of 100 the handler
    // gets 100. OnScroll runs before the position is set, and also when it won't change.
    int scrollPos = std::clamp(pos, FMin, FMax);
    if (OnScroll) OnScroll(this, code, scrollPos);
    SetPosition(scrollPos);
}

namespace {

// A scroll bar that shows the keyboard's focus: a dotted frame just inside
// its edges while it has the focus and its window shows the focus.
class TScrollBarWidget : public TControlWidget<QScrollBar> {
protected:
    void paintEvent(QPaintEvent* e) override {
        // The bar is painted first, or it would cover the frame.
        QScrollBar::paintEvent(e);
        if (!Control || !Control->FocusShown()) return;
        QPainter p(this);
        QPen pen(palette().color(QPalette::WindowText));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        // A one-pixel pen draws the right and bottom lines just outside the rectangle, so it is
        // made one pixel smaller to keep them visible.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

QWidget* TScrollBar::CreateWidget() {
    auto* sb = new TScrollBarWidget();
    // Qt sends actionTriggered before it takes over the new value, which leaves room to work out
    // the position here. Steps start from FPosition: at 10 with FSmallChange 3, a line down asks
    // Scroll for 13.
    QObject::connect(sb, &QScrollBar::actionTriggered, SignalContext(), [this, sb](int action) {
        UserAction("OnScroll", [this, sb, action] {
            int pos = FPosition;
            TScrollCode code;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd:
                code = scLineDown;
                pos += FSmallChange;
                break;
            case QAbstractSlider::SliderSingleStepSub:
                code = scLineUp;
                pos -= FSmallChange;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                code = scPageDown;
                pos += FLargeChange;
                break;
            case QAbstractSlider::SliderPageStepSub:
                code = scPageUp;
                pos -= FLargeChange;
                break;
            case QAbstractSlider::SliderToMinimum:
                code = scTop;
                pos = FMin;
                break;
            case QAbstractSlider::SliderToMaximum:
                code = scBottom;
                pos = FMax;
                break;
            case QAbstractSlider::SliderMove:
                code = scTrack;
                // While dragging, the slider's own position is the one wanted; FPosition still
                // holds the last accepted one.
                pos = sb->sliderPosition();
                break;
            default:
                return;
            }
            Scroll(code, pos);
        });
        // Qt takes the slider position as the value after this signal, so setting it here makes
        // the bar end where FPosition is.
        sb->setSliderPosition(FPosition); // what the handlers made of it
    });
    QObject::connect(sb, &QScrollBar::sliderReleased, SignalContext(), [this, sb] {
        UserAction("OnScroll", [this, sb] {
            // The end of a drag reports the final position first and then the end of scrolling, by
            // which time FPosition holds the result.
            Scroll(scPosition, sb->sliderPosition());
            Scroll(scEndScroll, FPosition);
        });
    });
    return sb;
}

void TScrollBar::InitWidget() {
    auto* sb = static_cast<QScrollBar*>(WidgetIfMade());
    sb->setOrientation(FKind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    sb->setSingleStep(FSmallChange);
    sb->setPageStep(FLargeChange);
    PushRange();
    TStdWinControl::InitWidget();
}

bool TScrollBar::WidgetEvent(QEvent* e) {
    // The end of an arrow or page click (a drag ends with sliderReleased).
    if (e->type() == QEvent::MouseButtonRelease) {
        auto* sb = static_cast<QScrollBar*>(WidgetIfMade());
        // While the slider is down, sliderReleased reports the end, so reporting it here too would
        // give scEndScroll twice.
        if (sb && !sb->isSliderDown()) Scroll(scEndScroll, FPosition);
    }
    return TStdWinControl::WidgetEvent(e);
}

LRESULT TScrollBar::DefaultDialogCode() const {
    // Arrow keys move the bar; characters aren't asked for, as it takes no typing.
    return DLGC_WANTARROWS;
}

} // namespace kardeno
