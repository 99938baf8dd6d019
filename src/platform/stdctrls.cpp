// Standard controls: the shared part, item lists, labels, buttons, check and
// radio boxes, group boxes.
#include "platform/stdctrls.h"

#include "platform/extctrls.h"
#include "platform/fonts.h"
#include "platform/forms.h"
#include "platform/qtstring.h"
#include "platform/stdctrls_qt.h"
#include "platform/sysutils.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>
#include <climits>

namespace kardeno {

// ------------------------------------------------------------ TStdWinControl

TStdWinControl::TStdWinControl(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
}

TStdWinControl::~TStdWinControl() {
    FSignals.reset(); // no handler of this control runs from here on
}

// The context object for Qt connections, made on first use. Their handlers capture this, and Qt
// drops them when the context is destroyed, which the destructor does first.
QObject* TStdWinControl::SignalContext() {
    if (!FSignals) FSignals = std::make_unique<QObject>();
    return FSignals.get();
}

// Runs once the widget exists and does not check for it. Derived classes put their own state into
// the widget and then call this, which reaches their overrides of ApplyAppearance and
// ApplyCaption.
void TStdWinControl::InitWidget() {
    QWidget* w = WidgetIfMade();
    ApplyAppearance(w);
    ApplyCaption(w);
    TWinControl::InitWidget();
}

// Color goes to the background roles and the font's colour to the text roles. Overrides call this
// first and then add the roles their widget paints with.
void TStdWinControl::ApplyAppearance(QWidget* widget) {
    widget->setFont(ToQFont(*Font()));
    SetPaletteRoles(widget, {QPalette::Base, QPalette::Window}, Color());
    SetPaletteRoles(widget, {QPalette::Text, QPalette::WindowText, QPalette::ButtonText},
                    Font()->Color());
}

void TStdWinControl::FontChanged() {
    TWinControl::FontChanged();
    // Before the widget is made there is nothing to update; InitWidget applies the font, colour
    // and caption later.
    if (QWidget* w = WidgetIfMade()) ApplyAppearance(w);
}

void TStdWinControl::ColorChanged() {
    TWinControl::ColorChanged();
    if (QWidget* w = WidgetIfMade()) ApplyAppearance(w);
}

void TStdWinControl::CaptionChanged() {
    TWinControl::CaptionChanged();
    if (QWidget* w = WidgetIfMade()) ApplyCaption(w);
}

// ----------------------------------------------------------- TControlStrings

namespace {
// Compares without regard to case, so "Pear" and "PEAR" are equal for the sort order.
bool LessNoCase(const std::string& a, const std::string& b) {
    return LowerCase(a) < LowerCase(b);
}
} // namespace

// Callers go on to use the index, so this guard rests on IndexError not returning.
void TControlStrings::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
}

std::string TControlStrings::Get(int index) const {
    CheckIndex(index);
    return FItems[static_cast<size_t>(index)];
}

// Finds the place after all items equal to s, so equal items keep the order they were added in. In
// "apple", "Pear" the string "PEAR" gets place 2.
int TControlStrings::SortedPlace(const std::string& s) const {
    auto it = std::upper_bound(FItems.begin(), FItems.end(), s, LessNoCase);
    return static_cast<int>(it - FItems.begin());
}

void TControlStrings::Put(int index, const std::string& s) {
    CheckIndex(index);
    // In a sorted list the new text may belong elsewhere, so the item is removed and added again.
    // Listeners then see Deleted and Inserted rather than Put, and the item's index can change.
    if (FSorted) {
        Delete(index);
        Add(s);
        return;
    }
    FItems[static_cast<size_t>(index)] = s;
    if (FOnChange) FOnChange(TItemsChange::Put, index);
}

void TControlStrings::Insert(int index, const std::string& s) {
    // Count() is allowed and appends. A sorted list still checks the index, but then replaces it
    // with the sorted place.
    if (index < 0 || index > Count()) IndexError(index);
    if (FSorted) index = SortedPlace(s);
    FItems.insert(FItems.begin() + index, s);
    if (FOnChange) FOnChange(TItemsChange::Inserted, index);
}

// Returns where the string went, which in a sorted list need not be the end.
int TControlStrings::Add(const std::string& s) {
    int index = FSorted ? SortedPlace(s) : Count();
    FItems.insert(FItems.begin() + index, s);
    if (FOnChange) FOnChange(TItemsChange::Inserted, index);
    return index;
}

void TControlStrings::Delete(int index) {
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
    if (FOnChange) FOnChange(TItemsChange::Deleted, index);
}

void TControlStrings::Clear() {
    FItems.clear();
    // The items are changed before the listener is called, here as in the other methods. A Reset
    // concerns the whole list, so its index is -1.
    if (FOnChange) FOnChange(TItemsChange::Reset, -1);
}

void TControlStrings::SetSorted(bool value) {
    if (value == FSorted) return;
    FSorted = value;
    // Turning sorting off keeps the present order, so no change is reported.
    if (!value) return;
    std::stable_sort(FItems.begin(), FItems.end(), LessNoCase);
    if (FOnChange) FOnChange(TItemsChange::Reset, -1);
}

// ------------------------------------------------------------------- captions

namespace {

// Length of a UTF-8 sequence judged by its first byte. Stray continuation bytes and values from
// 0xF8 up count as 1, so a scan over malformed text still moves forward. Callers cap the result at
// the bytes left.
size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Appends text, merging it with the last run when the style is the same. Empty text adds no run,
// so a line without text is an empty vector, which AdjustBounds and WrapLine rely on.
void AppendRun(TTextLine& line, std::string_view text, bool underline) {
    if (text.empty()) return;
    if (!line.empty() && line.back().Underline == underline)
        line.back().Text.append(text);
    else
        line.push_back(TTextRun{std::string(text), underline});
}

// Turns one line into runs, reading "&" as the accelerator mark if accelChars is set. "&Save &&
// Exit" becomes an underlined "S" and a plain "ave & Exit": the doubled mark yields one "&", which
// merges with its neighbours.
TTextLine SplitLine(std::string_view s, bool accelChars) {
    TTextLine line;
    if (!accelChars) {
        AppendRun(line, s, false);
        return line;
    }
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '&') {
            size_t next = s.find('&', i);
            if (next == std::string_view::npos) next = s.size();
            AppendRun(line, s.substr(i, next - i), false);
            i = next;
        } else if (i + 1 >= s.size()) {
            ++i; // a lone "&" at the end shows nothing
        } else if (s[i + 1] == '&') {
            AppendRun(line, "&", false);
            i += 2;
        } else {
            // Underlines a whole code point, not a byte, and stays inside the string if the
            // sequence is cut short.
            size_t n = std::min(Utf8Length(static_cast<unsigned char>(s[i + 1])), s.size() - i - 1);
            AppendRun(line, s.substr(i + 1, n), true);
            i += 1 + n;
        }
    }
    return line;
}

// A line as code points, each with its style, for breaking.
struct TUnit {
    std::string Text;
    bool Underline;
};

// Flattens the runs so that WrapLine can look for spaces without minding run borders; Join turns a
// range back into runs.
std::vector<TUnit> Units(const TTextLine& line) {
    std::vector<TUnit> units;
    for (const TTextRun& run : line)
        for (size_t i = 0; i < run.Text.size();) {
            size_t n =
                std::min(Utf8Length(static_cast<unsigned char>(run.Text[i])), run.Text.size() - i);
            units.push_back(TUnit{run.Text.substr(i, n), run.Underline});
            i += n;
        }
    return units;
}

// Covers from up to but not including to, and AppendRun merges neighbours of one style again.
TTextLine Join(const std::vector<TUnit>& units, size_t from, size_t to) {
    TTextLine line;
    for (size_t i = from; i < to; ++i)
        AppendRun(line, units[i].Text, units[i].Underline);
    return line;
}

// The text of the same half-open range without styles, used for measuring.
std::string Plain(const std::vector<TUnit>& units, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to; ++i)
        s += units[i].Text;
    return s;
}

// Breaks a line between words so that each piece fits maxWidth; a word wider
// than that stays whole. Spaces at a break are dropped.
void WrapLine(const TTextLine& line, TCanvas* canvas, int maxWidth, std::vector<TTextLine>& out) {
    std::vector<TUnit> u = Units(line);
    size_t n = u.size();
    // An empty line still yields one empty piece, so blank lines in a caption keep their height.
    if (n == 0) {
        out.push_back({});
        return;
    }
    size_t i = 0;
    while (i < n) {
        size_t best = 0;
        // Here e is the end, exclusive, of a candidate piece: the end of the line or a space right
        // after a word. With 10 pixels a character and maxWidth 50, "aa bb cc" tries "aa", then
        // "aa bb" at 50, which fits, and stops at 80; the next piece is "cc".
        for (size_t e = i + 1; e <= n; ++e) {
            if (e < n && u[e].Text != " ") continue;
            if (u[e - 1].Text == " ") continue; // ends inside a run of spaces
            // The first candidate is taken unmeasured. This keeps an overlong word whole and makes
            // sure each pass gets ahead.
            if (best != 0 && canvas->TextWidth(Plain(u, i, e)) > maxWidth) break;
            best = e;
        }
        if (best == 0) best = n; // only spaces left
        out.push_back(Join(u, i, best));
        i = best;
        // Skips the spaces after a piece, so trailing spaces make no piece of their own. Leading
        // spaces of the line are not skipped and belong to the first piece.
        while (i < n && u[i].Text == " ")
            ++i;
    }
}

} // namespace

// Breaks at each line feed and drops a carriage return at the end of a line. The result has at
// least one line, even for an empty caption, and "a\n" gives two, the second empty; the group box
// takes front() without a check.
std::vector<TTextLine> SplitCaption(std::string_view caption, bool accelChars) {
    std::vector<TTextLine> lines;
    size_t start = 0;
    while (true) {
        size_t lf = caption.find('\n', start);
        std::string_view line = caption.substr(
            start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(SplitLine(line, accelChars));
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

std::string LineText(const TTextLine& line) {
    std::string s;
    for (const TTextRun& run : line)
        s += run.Text;
    return s;
}

// Adds up the runs one by one, as DrawTextLine advances, so that aligned text ends where it was
// reckoned to.
int TextLineWidth(TCanvas* canvas, const TTextLine& line) {
    int width = 0;
    for (const TTextRun& run : line)
        width += canvas->TextWidth(run.Text);
    return width;
}

// Tells whether key is the caption's accelerator. Only the first single "&" decides, and doubled
// ones are skipped: "A && &B" answers to 'B'. The caption's letter is raised to upper case but key
// is not, so key must be an upper-case letter or a digit.
bool IsAccel(uint16_t key, std::string_view caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        const char c = caption[i + 1];
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        // The range test comes before the cast, since 0x153 cut to a char would otherwise pass for
        // 'S'.
        return key < 128 && upper == static_cast<char>(key) &&
               ((upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9'));
    }
    return false;
}

// Draws the runs side by side and returns the x after the last one. Underlining is added to the
// font's own style, which is put back at the end.
int DrawTextLine(TCanvas* canvas, int x, int y, const TTextLine& line) {
    TFontStyles base = canvas->Font->Style();
    for (const TTextRun& run : line) {
        TFontStyles style = base;
        if (run.Underline) style.Include(fsUnderline);
        canvas->Font->SetStyle(style);
        canvas->TextOut(x, y, run.Text);
        x += canvas->TextWidth(run.Text);
    }
    canvas->Font->SetStyle(base);
    return x;
}

// --------------------------------------------------------------- TCustomLabel

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 65, 17);
}

TCustomLabel::~TCustomLabel() {
    // Withdraws the free notification, so that the focus control does not go on to notify a label
    // that is gone.
    SetFocusControl(nullptr);
}

void TCustomLabel::SetAlignment(TAlignment value) {
    if (value == FAlignment) return;
    FAlignment = value;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout value) {
    if (value == FLayout) return;
    FLayout = value;
    Invalidate();
}

void TCustomLabel::SetAutoSize(bool value) {
    if (value == FAutoSize) return;
    FAutoSize = value;
    // Turning it on fits the label at once; when it is off AdjustBounds returns directly and the
    // bounds stay.
    AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool value) {
    if (value == FWordWrap) return;
    FWordWrap = value;
    AdjustBounds();
    // Repaints as well, since without AutoSize AdjustBounds does nothing although the lines have
    // changed.
    Invalidate();
}

void TCustomLabel::SetTransparent(bool value) {
    if (value == FTransparent) return;
    FTransparent = value;
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
    if (value == FShowAccelChar) return;
    FShowAccelChar = value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* value) {
    if (value == FFocusControl) return;
    // Notifications follow the pointer: the old control's is dropped and the new one's requested,
    // so that Notification can clear FFocusControl when that control is destroyed.
    if (FFocusControl) RemoveFreeNotification(FFocusControl);
    FFocusControl = value;
    if (value) FreeNotification(value);
}

// An accelerator typed in the dialog moves the focus to FFocusControl. Result 1 marks the message
// as handled and the base class does not see it; if one condition fails, the message goes on as
// usual.
void TCustomLabel::WndProc(TMessage& Message) {
    if (Message.Msg == CM_DIALOGCHAR && FShowAccelChar && FFocusControl && Visible() &&
        FFocusControl->CanFocus() && IsAccel(static_cast<uint16_t>(Message.WParam), Caption())) {
        FFocusControl->SetFocus();
        Message.Result = 1;
        return;
    }
    TGraphicControl::WndProc(Message);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::CaptionChanged() {
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::FontChanged() {
    AdjustBounds();
    Invalidate();
}

// AdjustBounds, ShownLines and DrawTo all break the caption here, so the measured, reported and
// drawn lines follow the same rules. Without word wrap maxWidth is ignored.
std::vector<TTextLine> TCustomLabel::LayoutLines(TCanvas* canvas, int maxWidth) {
    std::vector<TTextLine> lines = SplitCaption(Caption(), FShowAccelChar);
    if (!FWordWrap) return lines;
    std::vector<TTextLine> wrapped;
    for (const TTextLine& line : lines)
        WrapLine(line, canvas, maxWidth, wrapped);
    return wrapped;
}

std::vector<TTextLine> TCustomLabel::ShownLines() {
    TCanvas* c = MeasureCanvas();
    c->Font->Assign(*Font());
    return LayoutLines(c, Width());
}

void TCustomLabel::AdjustBounds() {
    if (!FAutoSize || Destroying()) return;
    try {
        TCanvas* c = MeasureCanvas();
        // The measuring canvas needs the label's font set before any width or height is asked of
        // it.
        c->Font->Assign(*Font());
        std::vector<TTextLine> lines = LayoutLines(c, FWordWrap ? Width() : INT_MAX);
        int lineHeight = c->TextHeight("W");
        int w = 0;
        for (const TTextLine& line : lines)
            w = std::max(w, c->TextWidth(LineText(line)));
        // An empty caption is given the width of one space instead of 0.
        if (lines.size() == 1 && lines[0].empty()) w = c->TextWidth(" ");
        int h = lineHeight * static_cast<int>(lines.size());
        int x = Left();
        // Keeps the right edge in place: at Left 100 and Width 65, a new width of 40 moves x to
        // 125, and the edge stays at 165.
        if (FAlignment == taRightJustify) x += Width() - w;
        SetBounds(x, Top(), w, h);
    } catch (const EInvalidOperation&) {
        // No GUI application: without text metrics the bounds stay.
    }
}

void TCustomLabel::DrawTo(TCanvas* canvas) {
    canvas->Font->Assign(*Font());
    TRect r = ClientRect();
    if (!FTransparent) {
        canvas->Brush->Style = bsSolid;
        canvas->Brush->Color = Color();
        canvas->FillRect(r);
    }
    // Text is drawn without its own background, so that the second pass for a disabled label does
    // not wipe out the first.
    canvas->Brush->Style = bsClear;
    std::vector<TTextLine> lines = LayoutLines(canvas, r.Width());
    int lineHeight = canvas->TextHeight("W");
    int total = lineHeight * static_cast<int>(lines.size());
    // Text taller than the label gets a negative y when centred or at the bottom and starts above
    // it. Centred, two lines of 13 in a height of 41 start at (41 - 26) / 2 = 7.
    int y = FLayout == tlTop      ? 0
            : FLayout == tlBottom ? r.Height() - total
                                  : (r.Height() - total) / 2;
    for (const TTextLine& line : lines) {
        int width = TextLineWidth(canvas, line);
        int x = FAlignment == taLeftJustify    ? 0
                : FAlignment == taRightJustify ? r.Width() - width
                                               : (r.Width() - width) / 2;
        if (Enabled()) {
            DrawTextLine(canvas, x, y, line);
        } else {
            // A disabled label looks engraved: a light copy one pixel down and right, then the
            // dark text over it. The reverse order would cover the dark text.
            canvas->Font->SetColor(clBtnHighlight);
            DrawTextLine(canvas, x + 1, y + 1, line);
            canvas->Font->SetColor(clBtnShadow);
            DrawTextLine(canvas, x, y, line);
        }
        y += lineHeight;
    }
    // Undoes the colours set for a disabled label.
    canvas->Font->Assign(*Font());
}

void TCustomLabel::Paint() {
    DrawTo(Canvas());
}

// -------------------------------------------------------------------- TButton

// Clicks come from the widget (mouse, space bar, mnemonic); a left press
// takes the focus first.
TButton::TButton(TComponent* AOwner) : TStdWinControl(AOwner) {
    SetControlStyle((ControlStyle() & ~csClickEvents) | csFocusOnClick);
    SetBounds(0, 0, 75, 25);
}

namespace {

// The push button Enter clicks: the focused one, else the Default ones.
bool ShowsAsDefault(const TButton* b) {
    const TForm* form = GetParentForm(b);
    const TWinControl* focused = form ? form->ActiveControl() : nullptr;
    // A focused push button is the only one shown as default. With the focus elsewhere or no form,
    // the button's own Default property counts.
    if (focused && focused->IsPushButton()) return focused == b;
    return b->Default();
}

// Shows each push button under parent as the default one or not.
void ShowDefaultButtons(TWinControl* parent) {
    // Walks the whole tree, since buttons may sit inside group boxes and panels. Buttons without a
    // widget are passed over; InitWidget sets their look later.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(parent->Controls(i));
        if (!w) continue;
        if (auto* b = dynamic_cast<TButton*>(w))
            if (auto* q = static_cast<QPushButton*>(b->WidgetIfMade()))
                q->setDefault(ShowsAsDefault(b));
        ShowDefaultButtons(w);
    }
}

} // namespace

// On a 75 by 25 face at 0, 0 this gives a rectangle at 4, 4 of 66 by 16. A one-pixel pen draws it
// one pixel wider and higher, on columns 4 to 70, which leaves four pixels free on each side.
QRect FocusFrameRect(const QRect& face) {
    return face.adjusted(4, 4, -5, -5);
}

void DrawFocusFrame(QPainter& painter, const QRect& r, const QColor& colour) {
    QPen pen(colour); // one dot on, one off
    pen.setWidth(1);
    pen.setCosmetic(true);
    pen.setDashPattern({1, 1});
    painter.save();
    // Smoothing would blur the single-pixel dots. The save and restore around this keep the
    // caller's painter settings.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    painter.restore();
}

namespace {

// A push button drawn by draw without the focus look of the style, which is
// the default button's, and its focus shown as the dotted frame inside the
// face.
template <class Draw>
void DrawWithDottedFocus(QPainter& painter, const QStyleOptionButton& button, Draw draw) {
    // Only the copy loses the focus flag; the original is still needed to decide on the frame,
    // which is drawn last so that it lies over the face.
    QStyleOptionButton plain(button);
    plain.state &= ~QStyle::State_HasFocus;
    draw(plain);
    if (button.state & QStyle::State_HasFocus)
        DrawFocusFrame(painter, FocusFrameRect(button.rect),
                       button.palette.color(QPalette::ButtonText));
}

// Fusion, but a focused push button shows its focus as a dotted frame
// inside the face, as the program's own buttons do: Fusion draws the focus
// as it draws the default button. The window system's dialogs (font,
// colour, files, messages) are made of such buttons too.
class TProgramStyle : public QProxyStyle {
public:
    // The proxy style takes ownership of the Fusion style it wraps.
    TProgramStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* button = element == CE_PushButton
                                 ? qstyleoption_cast<const QStyleOptionButton*>(option)
                                 : nullptr;
        // Other elements, unfocused buttons and options of another type, for which the cast gives
        // null, are drawn by Fusion unchanged.
        if (!button || !(button->state & State_HasFocus)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        DrawWithDottedFocus(*painter, *button, [&](const QStyleOptionButton& plain) {
            QProxyStyle::drawControl(element, &plain, painter, widget);
        });
    }
};

} // namespace

QStyle* NewProgramStyle() {
    // The caller takes over the new style.
    return new TProgramStyle;
}

namespace {

// The style draws a focused push button as it draws the default one; this
// one shows the focus as a dotted frame inside the face instead, and the
// default button keeps its frame.
class TPushButtonWidget : public TControlWidget<QPushButton> {
protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // The option passed on has no focus flag, so even when the style in use is TProgramStyle
        // it takes its plain path and the frame is not drawn twice.
        DrawWithDottedFocus(painter, option, [&painter](const QStyleOptionButton& plain) {
            painter.drawControl(QStyle::CE_PushButton, plain);
        });
    }
};

} // namespace

bool TButton::ShownAsDefault() const {
    return ShowsAsDefault(this);
}

// Changes only this button's look; Default on other buttons is left alone, and a focused push
// button still takes precedence.
void TButton::SetDefault(bool value) {
    if (value == FDefault) return;
    FDefault = value;
    if (auto* b = static_cast<QPushButton*>(WidgetIfMade())) b->setDefault(ShownAsDefault());
}

void TButton::DoEnter() {
    TStdWinControl::DoEnter();
    // Focus on one push button takes the default look from the others, so the whole form is
    // updated and not just this button.
    if (TForm* form = GetParentForm(this)) ShowDefaultButtons(form);
}

void TButton::DoExit() {
    TStdWinControl::DoExit();
    if (TForm* form = GetParentForm(this)) ShowDefaultButtons(form);
}

void TButton::Click() {
    // The result is set before the inherited Click, so code run from there already finds it on the
    // form and may change it.
    if (FModalResult != 0)
        if (TForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
    TStdWinControl::Click();
}

QWidget* TButton::CreateWidget() {
    auto* b = new TPushButtonWidget();
    // Qt would otherwise let buttons in a dialog become the default by themselves; here
    // ShowsAsDefault alone decides.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, SignalContext(),
                     [this] { UserAction("OnClick", [this] { Click(); }); });
    return b;
}

void TButton::InitWidget() {
    static_cast<QPushButton*>(WidgetIfMade())->setDefault(ShownAsDefault());
    TStdWinControl::InitWidget();
}

void TButton::ApplyAppearance(QWidget* widget) {
    TStdWinControl::ApplyAppearance(widget);
    // The face is painted with the Button role, which the base class does not set.
    SetPaletteRoles(widget, {QPalette::Button}, Color());
}

void TButton::ApplyCaption(QWidget* widget) {
    static_cast<QPushButton*>(widget)->setText(ToQString(Caption()));
}

// ------------------------------------------------------------------ TCheckBox

namespace {
// The layout direction decides the side of the mark: right to left puts the text left of it, as
// taLeftJustify asks.
void ApplyTextSide(QWidget* w, TAlignment alignment) {
    w->setLayoutDirection(alignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}
} // namespace

TCheckBox::TCheckBox(TComponent* AOwner) : TStdWinControl(AOwner) {
    SetControlStyle((ControlStyle() & ~csClickEvents) | csFocusOnClick);
    SetBounds(0, 0, 97, 17);
}

// A change made by the program also ends in Click, as the user's does. The same value again does
// nothing.
void TCheckBox::SetState(TCheckBoxState value) {
    if (value == FState) return;
    FState = value;
    PushState();
    Click();
}

void TCheckBox::SetAllowGrayed(bool value) {
    if (value == FAllowGrayed) return;
    FAllowGrayed = value;
    if (auto* b = static_cast<QCheckBox*>(WidgetIfMade())) {
        QSignalBlocker block(b);
        b->setTristate(value);
        // Shows FState again after the switch, still without signals, so that changing the mode is
        // not taken for a click.
        PushState();
    }
}

void TCheckBox::SetAlignment(TAlignment value) {
    if (value == FAlignment) return;
    FAlignment = value;
    if (QWidget* w = WidgetIfMade()) ApplyTextSide(w, value);
}

void TCheckBox::PushState() {
    auto* b = static_cast<QCheckBox*>(WidgetIfMade());
    if (!b) return;
    // Without the blocker stateChanged would pass a change made by the program to UserAction as if
    // the user had made it.
    QSignalBlocker block(b);
    b->setCheckState(FState == cbChecked  ? Qt::Checked
                     : FState == cbGrayed ? Qt::PartiallyChecked
                                          : Qt::Unchecked);
}

QWidget* TCheckBox::CreateWidget() {
    auto* b = new TControlWidget<QCheckBox>();
    b->setAutoFillBackground(true);
    QObject::connect(b, &QCheckBox::stateChanged, SignalContext(), [this](int state) {
        UserAction("OnClick", [this, state] {
            TCheckBoxState s = state == Qt::Checked            ? cbChecked
                               : state == Qt::PartiallyChecked ? cbGrayed
                                                               : cbUnchecked;
            // FState is set before Click, so handlers read the new state. The widget already shows
            // it, and no push is needed.
            if (s == FState) return;
            FState = s;
            Click();
        });
    });
    return b;
}

void TCheckBox::InitWidget() {
    auto* b = static_cast<QCheckBox*>(WidgetIfMade());
    {
        QSignalBlocker block(b);
        b->setTristate(FAllowGrayed);
    }
    // The state follows the mode, so that a grayed box is set on a widget that already has its
    // tristate setting.
    PushState();
    ApplyTextSide(b, FAlignment);
    TStdWinControl::InitWidget();
}

void TCheckBox::ApplyCaption(QWidget* widget) {
    static_cast<QCheckBox*>(widget)->setText(ToQString(Caption()));
}

void TCheckBox::ApplyAppearance(QWidget* widget) {
    TStdWinControl::ApplyAppearance(widget);
    SetPaletteRoles(widget, {QPalette::Window}, Color());
}

// --------------------------------------------------------------- TRadioButton

TRadioButton::TRadioButton(TComponent* AOwner) : TStdWinControl(AOwner) {
    SetControlStyle((ControlStyle() & ~csClickEvents) | csFocusOnClick);
    SetTabStop(false); // only the checked button of a group is a tab stop
    SetBounds(0, 0, 113, 17);
}

// Checking one button unchecks the other radio buttons directly under the same parent. With A
// checked, B.SetChecked(true) marks B, then calls A.SetChecked(false), which returns before Click,
// and last raises B's Click, when the group is already consistent. Unchecking by the program can
// leave a group with none checked.
void TRadioButton::SetChecked(bool value) {
    if (value == FChecked) return;
    FChecked = value;
    SetTabStop(value);
    PushChecked();
    if (!value) return;
    if (TWinControl* parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i));
            if (sibling && sibling != this) sibling->SetChecked(false);
        }
    Click();
}

void TRadioButton::SetAlignment(TAlignment value) {
    if (value == FAlignment) return;
    FAlignment = value;
    if (QWidget* w = WidgetIfMade()) ApplyTextSide(w, value);
}

void TRadioButton::PushChecked() {
    auto* b = static_cast<QRadioButton*>(WidgetIfMade());
    if (!b) return;
    QSignalBlocker block(b);
    b->setChecked(FChecked);
}

QWidget* TRadioButton::CreateWidget() {
    auto* b = new TControlWidget<QRadioButton>();
    b->setAutoExclusive(false); // the siblings are unchecked by SetChecked
    b->setAutoFillBackground(true);
    QObject::connect(b, &QRadioButton::clicked, SignalContext(), [this] {
        UserAction("OnClick", [this] {
            // Without auto-exclusion Qt switches a checked button off when it is clicked. FChecked
            // is still true then, so SetChecked returns early, no Click is raised, and the push
            // below restores the mark.
            SetChecked(true);
            PushChecked(); // a click on a checked button leaves it checked
        });
    });
    return b;
}

void TRadioButton::InitWidget() {
    PushChecked();
    ApplyTextSide(WidgetIfMade(), FAlignment);
    TStdWinControl::InitWidget();
}

void TRadioButton::ApplyCaption(QWidget* widget) {
    static_cast<QRadioButton*>(widget)->setText(ToQString(Caption()));
}

void TRadioButton::ApplyAppearance(QWidget* widget) {
    TStdWinControl::ApplyAppearance(widget);
    SetPaletteRoles(widget, {QPalette::Window}, Color());
}

// ------------------------------------------------------------ TCustomGroupBox

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(ControlStyle() | csAcceptsControls);
    SetBounds(0, 0, 185, 105);
}

// Leaves room for the caption line and a border of two pixels. With a text height of 13, a
// rectangle of 0, 0, 185, 105 becomes 2, 15, 183, 103.
void TCustomGroupBox::AdjustClientRect(TRect& rect) const {
    TCustomControl::AdjustClientRect(rect);
    int textHeight;
    try {
        TFontCache metrics;
        textHeight = metrics.Extent(*Font(), QString()).cy;
    } catch (const EInvalidOperation&) {
        // Estimates the height as 1.15 times the pixel size, rounded: 11 pixels give (253 + 10) /
        // 20 = 13.
        textHeight = (Font()->PixelSize() * 23 + 10) / 20; // no GUI application
    }
    rect = Rect(rect.Left + 2, rect.Top + textHeight + 2, rect.Right - 2, rect.Bottom - 2);
}

QWidget* TCustomGroupBox::CreateWidget() {
    auto* g = new TControlWidget<QGroupBox>();
    // Both attributes keep Qt from clearing the background before the control paints.
    g->setAttribute(Qt::WA_OpaquePaintEvent);
    g->setAttribute(Qt::WA_NoSystemBackground);
    return g;
}

void TCustomGroupBox::InitWidget() {
    auto* g = static_cast<QGroupBox*>(WidgetIfMade());
    g->setTitle(ToQString(Caption()));
    g->setFont(ToQFont(*Font()));
    TCustomControl::InitWidget();
}

void TCustomGroupBox::CaptionChanged() {
    if (auto* g = static_cast<QGroupBox*>(WidgetIfMade())) g->setTitle(ToQString(Caption()));
    Invalidate();
}

void TCustomGroupBox::FontChanged() {
    if (QWidget* w = WidgetIfMade()) w->setFont(ToQFont(*Font()));
    TCustomControl::FontChanged();
}

// Draws into the image from Store(), and does nothing without one. With a widget the Qt style
// draws the box; before that the frame and caption are drawn by hand.
void TCustomGroupBox::Paint() {
    QImage* store = Store();
    auto* g = static_cast<QGroupBox*>(WidgetIfMade());
    if (!store) return;
    if (!g) {
        // Before the widget exists: an etched frame with the caption on it.
        TCanvas* c = Canvas();
        c->Font->Assign(*Font());
        // The frame starts at half the text height, so its top line runs through the middle of the
        // caption; a height of 13 puts it at 6. Without a caption it starts at 0.
        int h = Caption().empty() ? 0 : c->TextHeight("W");
        TRect r = Rect(0, h / 2, Width(), Height());
        // Two one-pixel frames with their colours swapped make the etched line.
        Frame3D(c, r, clBtnShadow, clBtnHighlight, 1);
        Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
        if (h) {
            // Shows the first line only, with the accelerator marks taken out but no underline.
            std::string text = LineText(SplitCaption(Caption(), true).front());
            // The solid brush paints behind the text and so interrupts the frame line there.
            c->Brush->Style = bsSolid;
            c->Brush->Color = Color();
            c->TextOut(8, 0, text);
        }
        return;
    }
    QPainter p(store);
    QStyleOptionGroupBox opt;
    // Takes state and palette from the widget; the settings that follow replace what must come
    // from this control, so they have to come after it.
    opt.initFrom(g);
    opt.rect = QRect(0, 0, Width(), Height());
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = Qt::AlignLeft;
    opt.subControls = QStyle::SC_GroupBoxFrame;
    // The label part is asked for only with a title, so that an empty one leaves no gap in the
    // frame.
    if (!opt.text.isEmpty()) opt.subControls |= QStyle::SC_GroupBoxLabel;
    opt.textColor = ToQColor(Enabled() ? Font()->Color() : clGrayText);
    opt.palette.setColor(QPalette::Window, ToQColor(Color()));
    p.setFont(ToQFont(*Font()));
    g->style()->drawComplexControl(QStyle::CC_GroupBox, &opt, &p, g);
}

} // namespace kardeno
