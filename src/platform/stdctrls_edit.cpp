// Edits and memos.
#include "platform/stdctrls.h"

#include "platform/forms.h"
#include "platform/qtstring.h"
#include "platform/stdctrls_qt.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace kardeno {

// ---------------------------------------------------------------------- TEdit

TEdit::TEdit(TComponent* AOwner) : TStdWinControl(AOwner) {
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
}

std::string TEdit::Text() const {
    return FText;
}

void TEdit::Change() {
    if (OnChange) OnChange(this);
}

// Stores the text, collapses the selection to the caret and runs Change itself, so callers must
// not call it again. With no widget yet only the fields change, and InitWidget hands them over
// later.
void TEdit::TakeText(const std::string& value, int caret) {
    FText = value;
    FSelStart = caret;
    FSelLength = 0;
    if (auto* e = static_cast<QLineEdit*>(WidgetIfMade())) {
        QSignalBlocker block(e);
        e->setText(ToQString(value));
        // FText has to match what the widget accepted, or later selection arithmetic on FText
        // would be off from the widget's positions.
        FText = FromQString(e->text()); // cut to MaxLength
        e->setCursorPosition(caret);
    }
    Change();
}

// Setting the same text again is no change: OnChange stays silent and the caret keeps its place. A
// different text puts the caret at 0.
void TEdit::SetText(const std::string& value) {
    if (value == FText) return;
    TakeText(value, 0);
}

// Zero means no limit and negative values become zero. Before the widget exists FText keeps its
// full length, and InitWidget does the cutting.
void TEdit::SetMaxLength(int value) {
    FMaxLength = std::max(value, 0);
    if (auto* e = static_cast<QLineEdit*>(WidgetIfMade())) {
        e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
        // QLineEdit truncates text that is over a new limit, so the result is read back. With
        // "abcdef" and a limit of 4 the widget shows "abcd", FText follows and OnChange runs; if
        // nothing was cut, nothing is reported.
        std::string shown = FromQString(e->text());
        if (shown != FText) {
            FText = shown;
            Change();
        }
    }
}

void TEdit::SetReadOnly(bool value) {
    FReadOnly = value;
    if (auto* e = static_cast<QLineEdit*>(WidgetIfMade())) e->setReadOnly(value);
}

// Only zero or nonzero matters to the widget: a nonzero character turns on its password echo,
// which draws a mask of its own.
void TEdit::SetPasswordChar(char value) {
    FPasswordChar = value;
    if (auto* e = static_cast<QLineEdit*>(WidgetIfMade()))
        e->setEchoMode(value ? QLineEdit::Password : QLineEdit::Normal);
}

// Refreshes the cached selection from the widget, which the user may have moved since the last
// call. Without a widget the cached values stand as they are.
void TEdit::ReadSelection() const {
    auto* e = static_cast<QLineEdit*>(WidgetIfMade());
    if (!e) return;
    // selectionStart() gives -1 when nothing is selected, so the caret position has to serve as
    // the start then.
    if (e->hasSelectedText()) {
        FSelStart = e->selectionStart();
        FSelLength = static_cast<int>(e->selectedText().size());
    } else {
        FSelStart = e->cursorPosition();
        FSelLength = 0;
    }
}

int TEdit::SelStart() const {
    ReadSelection();
    return FSelStart;
}

int TEdit::SelLength() const {
    ReadSelection();
    return FSelLength;
}

void TEdit::SetSelStart(int value) {
    // Selection positions count QString characters, not bytes of the std::string, so the length is
    // measured after conversion.
    int length = static_cast<int>(ToQString(FText).size());
    FSelStart = std::clamp(value, 0, length);
    FSelLength = 0;
    if (auto* e = static_cast<QLineEdit*>(WidgetIfMade())) e->setCursorPosition(FSelStart);
}

void TEdit::SetSelLength(int value) {
    int length = static_cast<int>(ToQString(FText).size());
    int start = SelStart();
    // The selection can't run past the end: with 5 characters and a start of 3, a value of 10
    // becomes 2.
    FSelLength = std::clamp(value, 0, length - start);
    if (auto* e = static_cast<QLineEdit*>(WidgetIfMade())) e->setSelection(start, FSelLength);
}

void TEdit::SelectAll() {
    // The start goes first because SetSelLength measures from the current start; from an old start
    // of 3 it would select just the rest.
    SetSelStart(0);
    SetSelLength(static_cast<int>(ToQString(FText).size()));
}

std::string TEdit::SelText() const {
    ReadSelection();
    return FromQString(ToQString(FText).mid(FSelStart, FSelLength));
}

// Replaces the selection, or inserts at the caret when nothing is selected, and leaves the caret
// after the new text. In "abcd" with start 1 and length 2, "X" gives "aXd" with the caret at 2.
void TEdit::SetSelText(const std::string& value) {
    ReadSelection();
    QString text = ToQString(FText);
    QString inserted = ToQString(value);
    text.replace(FSelStart, FSelLength, inserted);
    int caret = FSelStart + static_cast<int>(inserted.size());
    std::string result = FromQString(text);
    // Replacing a selection with the same characters leaves the text as it was, so only the caret
    // moves and OnChange doesn't run.
    if (result == FText) {
        SetSelStart(caret);
        return;
    }
    TakeText(result, caret);
}

QWidget* TEdit::CreateWidget() {
    auto* e = new TControlWidget<QLineEdit>();
    // textEdited comes from the user's editing and not from setText, so text set by code doesn't
    // return through this path or set FModified.
    QObject::connect(e, &QLineEdit::textEdited, SignalContext(), [this](const QString& text) {
        UserAction("OnChange", [this, text] {
            FText = FromQString(text);
            FModified = true;
            Change();
        });
    });
    return e;
}

void TEdit::InitWidget() {
    auto* e = static_cast<QLineEdit*>(WidgetIfMade());
    {
        QSignalBlocker block(e);
        // The limit goes in before the text so that the text is cut to it, and the selection goes
        // in last because setText moves the caret.
        e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
        e->setText(ToQString(FText));
        e->setReadOnly(FReadOnly);
        e->setEchoMode(FPasswordChar ? QLineEdit::Password : QLineEdit::Normal);
        if (FSelLength > 0)
            e->setSelection(FSelStart, FSelLength);
        else
            e->setCursorPosition(FSelStart);
    }
    // Takes back a text the limit may have shortened. Change isn't called, so creating the widget
    // raises no OnChange from here.
    FText = FromQString(e->text());
    TStdWinControl::InitWidget();
}

LRESULT TEdit::DefaultDialogCode() const {
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

// ----------------------------------------------------------------- TMemoLines

namespace {

// Pieces of s between line breaks (CR LF, LF or CR); at least one.
std::vector<std::string> SplitBreaks(std::string_view s) {
    // Starting with one empty part makes the empty string give one part, and "a\n" give "a" and
    // "".
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\r' || c == '\n') {
            // CR LF is one break, so its LF is skipped; LF CR would count as two.
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// Text to lines: a final line break leaves no empty line but is remembered.
void ParseText(std::string_view text, std::vector<std::string>& lines, bool& trailing) {
    lines.clear();
    trailing = false;
    // Empty text means no lines at all, while SplitBreaks would give one empty line.
    if (text.empty()) return;
    lines = SplitBreaks(text);
    trailing = text.back() == '\n' || text.back() == '\r';
    // Drops the empty part after the final break: "a\r\nb\r\n" becomes "a" and "b" with trailing
    // set, and "\n" becomes one empty line with trailing set.
    if (trailing) lines.pop_back();
}

// Joins the half-open range from..to with LF, the document's break, and puts none after the last
// line.
QString JoinLines(const std::vector<std::string>& lines, size_t from, size_t to) {
    QString s;
    for (size_t i = from; i < to; ++i) {
        if (i > from) s += QLatin1Char('\n');
        s += ToQString(lines[i]);
    }
    return s;
}

} // namespace

// A final empty line without a break after it is the break of the line
// before (text "a\n" is the line "a" and a final break).
void TMemoLines::Normalize() {
    // Keeps the form ParseText produces, so SetText can compare lines directly. The lines "a" and
    // "" become "a" with a final break; a lone "" becomes no lines and no break.
    if (FTrailingBreak || FLines.empty() || !FLines.back().empty()) return;
    FLines.pop_back();
    FTrailingBreak = !FLines.empty();
}

void TMemoLines::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
}

std::string TMemoLines::Get(int index) const {
    CheckIndex(index);
    return FLines[static_cast<size_t>(index)];
}

// A string with breaks becomes several lines: putting "x\ny" at 0 into "a", "b" gives "x", "y",
// "b".
void TMemoLines::Put(int index, const std::string& s) {
    CheckIndex(index);
    std::vector<std::string> parts = SplitBreaks(s);
    if (parts.size() == 1 && parts[0] == FLines[static_cast<size_t>(index)]) return;
    FLines[static_cast<size_t>(index)] = parts[0];
    FLines.insert(FLines.begin() + index + 1, parts.begin() + 1, parts.end());
    // The memo reads the new text out of FLines, so FLines must be updated first. Normalize waits
    // until the widget calls are done, as it may remove a line they index; it changes the form of
    // the lines, not the text.
    FMemo->LinePut(index);
    if (parts.size() > 1) FMemo->LinesInserted(index + 1, static_cast<int>(parts.size()) - 1);
    Normalize();
    FMemo->Change();
}

void TMemoLines::Insert(int index, const std::string& s) {
    int n = Count();
    if (index < 0 || index > n) IndexError(index);
    std::vector<std::string> parts = SplitBreaks(s);
    FLines.insert(FLines.begin() + index, parts.begin(), parts.end());
    // The first line put into an empty memo gets a final break, as in "a\r\n". Appending to text
    // without one keeps it without: "a" plus "b" gives "a\r\nb".
    if (index == n) FTrailingBreak = FTrailingBreak || n == 0;
    FMemo->LinesInserted(index, static_cast<int>(parts.size()));
    Normalize();
    FMemo->Change();
}

void TMemoLines::Delete(int index) {
    CheckIndex(index);
    bool last = index == Count() - 1;
    FMemo->LineDeleted(index);
    FLines.erase(FLines.begin() + index);
    // Without its last line the text ends in the break that stood before that line, so "a\r\nb"
    // becomes "a\r\n". If no line is left there is no break either.
    if (last) FTrailingBreak = !FLines.empty();
    FMemo->Change();
}

void TMemoLines::Clear() {
    if (FLines.empty() && !FTrailingBreak) return;
    FLines.clear();
    FTrailingBreak = false;
    FMemo->LinesReset();
    FMemo->Change();
}

// ---------------------------------------------------------------------- TMemo

TMemo::TMemo(TComponent* AOwner)
    : TStdWinControl(AOwner), FLines(std::make_unique<TMemoLines>(this)) {
    SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() = default;

void TMemo::Change() {
    if (OnChange) OnChange(this);
}

// Builds the text anew on each call, with CR LF between lines and, if remembered, at the end.
std::string TMemo::Text() const {
    std::string s;
    const auto& lines = FLines->FLines;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) s += "\r\n";
        s += lines[i];
    }
    if (FLines->FTrailingBreak) s += "\r\n";
    return s;
}

void TMemo::SetText(const std::string& value) {
    std::vector<std::string> lines;
    bool trailing;
    ParseText(value, lines, trailing);
    // The parsed forms are compared, so a text that differs only in its kind of line break counts
    // as unchanged.
    if (lines == FLines->FLines && trailing == FLines->FTrailingBreak) return;
    FLines->FLines = std::move(lines);
    FLines->FTrailingBreak = trailing;
    LinesReset();
    Change();
}

namespace {

void ReplaceRange(QPlainTextEdit* e, int from, int to, const QString& text) {
    // Without the blocker textChanged would take this edit for the user's, read the widget back
    // and run OnChange a second time.
    QSignalBlocker block(e);
    QTextCursor c(e->document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    if (text.isEmpty())
        c.removeSelectedText();
    else
        c.insertText(text);
}

int BlockStart(QTextDocument* doc, int i) {
    return doc->findBlockByNumber(i).position();
}

int BlockEnd(QTextDocument* doc, int i) {
    QTextBlock b = doc->findBlockByNumber(i);
    // A block's length includes its separator, hence the 1 taken off. In "a\nbc" block 1 starts at
    // 2, has length 3 and ends at 4.
    return b.position() + b.length() - 1;
}

} // namespace

// The widget's text always equals Text() (with LF breaks): each change of the
// lines is made to the document as the same edit.
void TMemo::LinesInserted(int index, int count) {
    auto* e = static_cast<QPlainTextEdit*>(WidgetIfMade());
    if (!e) return;
    QTextDocument* doc = e->document();
    QString s =
        JoinLines(FLines->FLines, static_cast<size_t>(index), static_cast<size_t>(index + count));
    // A block at index is pushed down by the new lines and their break. After a final break that
    // block is the empty last one, so the text still ends in a break.
    if (index < doc->blockCount()) {
        int at = BlockStart(doc, index);
        ReplaceRange(e, at, at, s + QLatin1Char('\n'));
    } else {
        // characterCount() includes the separator after the last block. With no final break to
        // build on, the new lines bring the break in front of them.
        int end = doc->characterCount() - 1;
        ReplaceRange(e, end, end, QLatin1Char('\n') + s);
    }
}

void TMemo::LineDeleted(int index) {
    auto* e = static_cast<QPlainTextEdit*>(WidgetIfMade());
    if (!e) return;
    QTextDocument* doc = e->document();
    // A block with another after it goes together with its break. The last block loses only its
    // characters, and the break before it becomes the final one, as TMemoLines::Delete records.
    if (index + 1 < doc->blockCount())
        ReplaceRange(e, BlockStart(doc, index), BlockStart(doc, index + 1), QString());
    else
        ReplaceRange(e, BlockStart(doc, index), BlockEnd(doc, index), QString());
}

void TMemo::LinePut(int index) {
    auto* e = static_cast<QPlainTextEdit*>(WidgetIfMade());
    if (!e) return;
    QTextDocument* doc = e->document();
    // The range leaves out the separator, so the number of blocks stays the same; the line itself
    // holds no break because Put has split it.
    ReplaceRange(e, BlockStart(doc, index), BlockEnd(doc, index),
                 ToQString(FLines->FLines[static_cast<size_t>(index)]));
}

void TMemo::LinesReset() {
    auto* e = static_cast<QPlainTextEdit*>(WidgetIfMade());
    if (!e) return;
    QSignalBlocker block(e);
    QString s = JoinLines(FLines->FLines, 0, FLines->FLines.size());
    if (FLines->FTrailingBreak) s += QLatin1Char('\n');
    // Replaces the whole document, which also resets the caret and the undo history; changes to
    // single lines go through ReplaceRange instead.
    e->setPlainText(s);
}

void TMemo::ReadWidget() {
    auto* e = static_cast<QPlainTextEdit*>(WidgetIfMade());
    if (!e) return;
    // ParseText already gives the normalized form, so Normalize isn't needed here.
    ParseText(FromQString(e->toPlainText()), FLines->FLines, FLines->FTrailingBreak);
}

void TMemo::SetWordWrap(bool value) {
    FWordWrap = value;
    ApplyOptions();
}

void TMemo::SetReadOnly(bool value) {
    FReadOnly = value;
    ApplyOptions();
}

void TMemo::SetScrollBars(TScrollStyle value) {
    FScrollBars = value;
    ApplyOptions();
}

void TMemo::SetAlignment(TAlignment value) {
    FAlignment = value;
    ApplyOptions();
}

void TMemo::ApplyOptions() {
    auto* e = static_cast<QPlainTextEdit*>(WidgetIfMade());
    if (!e) return;
    e->setLineWrapMode(FWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // setReadOnly sets the interaction flags itself, so the read-only flags below must come after
    // it. Turning read-only off restores the editing flags the same way.
    e->setReadOnly(FReadOnly);
    // A read-only memo keeps its caret, so that the keyboard that reached it
    // shows where it is, moves in the text and selects.
    if (FReadOnly)
        e->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    bool h = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    bool v = FScrollBars == ssVertical || FScrollBars == ssBoth;
    e->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    e->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Starts from the document's present option so that only the alignment changes.
    QTextOption option = e->document()->defaultTextOption();
    option.setAlignment(FAlignment == taLeftJustify    ? Qt::AlignLeft
                        : FAlignment == taRightJustify ? Qt::AlignRight
                                                       : Qt::AlignHCenter);
    e->document()->setDefaultTextOption(option);
}

int TMemo::GetTextLen() const {
    return static_cast<int>(ToQString(Text()).size());
}

int TMemo::SelStart() const {
    auto* e = static_cast<QPlainTextEdit*>(WidgetIfMade());
    if (!e) return FSelStart;
    // The document breaks lines with one character, the text with two.
    const int position = e->textCursor().position();
    // In "a\nb" a caret before "b" is at 2 in the document and at 3 in the text.
    return position + static_cast<int>(e->toPlainText().left(position).count(QLatin1Char('\n')));
}

void TMemo::SetSelStart(int value) {
    const QString text = ToQString(Text());
    FSelStart = std::clamp(value, 0, static_cast<int>(text.size()));
    // A position between CR and LF has no place in the document and moves before the CR: in
    // "a\r\nb" 2 becomes 1.
    if (FSelStart > 0 && text[FSelStart - 1] == QLatin1Char('\r')) --FSelStart;
    auto* e = static_cast<QPlainTextEdit*>(WidgetIfMade());
    if (!e) return;
    QTextCursor c = e->textCursor();
    // Each CR before the position is one character the document lacks, so 3 in "a\r\nb" becomes 2.
    c.setPosition(FSelStart - static_cast<int>(text.left(FSelStart).count(QLatin1Char('\r'))));
    e->setTextCursor(c);
}

// Takes back what the user typed beyond MaxLength, before the caret.
static void LimitTyping(QPlainTextEdit* e, int maxLength) {
    if (maxLength <= 0) return;
    const QString text = e->toPlainText();
    // Each break counts as two, as in Text(): "ab\ncd" has length 6, so a limit of 5 leaves an
    // excess of 1.
    int excess = static_cast<int>(text.size() + text.count(QLatin1Char('\n'))) - maxLength;
    if (excess <= 0) return;
    QSignalBlocker block(e);
    QTextCursor c = e->textCursor();
    while (excess > 0 && c.position() > 0) {
        // The text was copied before the deletions, but these only go left from the caret, so the
        // positions still to be read match it.
        const bool lineBreak = text[c.position() - 1] == QLatin1Char('\n');
        c.deletePreviousChar();
        excess -= lineBreak ? 2 : 1;
    }
    e->setTextCursor(c);
}

QWidget* TMemo::CreateWidget() {
    auto* e = new TControlWidget<QPlainTextEdit>();
    QObject::connect(e, &QPlainTextEdit::textChanged, SignalContext(), [this, e] {
        // Trims first so that ReadWidget sees the text within the limit; textChanged also fires
        // for edits made by code, which is why those block signals.
        LimitTyping(e, FMaxLength);
        UserAction("OnChange", [this] {
            ReadWidget();
            Change();
        });
    });
    return e;
}

void TMemo::InitWidget() {
    // The text must be in place before the caret, since setting it moves the caret to the start.
    LinesReset();
    ApplyOptions();
    SetSelStart(FSelStart);
    TStdWinControl::InitWidget();
}

LRESULT TMemo::DefaultDialogCode() const {
    // Asking for all keys keeps keys such as Enter and Tab in the memo, and is why KeyDown has to
    // pass Escape on.
    return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
}

void TMemo::KeyDown(uint16_t& Key, TShiftState Shift) {
    TStdWinControl::KeyDown(Key, Shift);
    // Goes on only with a plain Escape that the inherited handling left in Key.
    if (Key != VK_ESCAPE || !Shift.Empty()) return;
    TForm* form = GetParentForm(this);
    // A nonzero result means the form used the key, and zeroing Key stops further handling.
    if (form && form->Perform(CM_DIALOGKEY, VK_ESCAPE, 0) != 0) Key = 0;
}

} // namespace kardeno
