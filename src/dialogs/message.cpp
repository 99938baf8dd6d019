/*
 * Provides the language texts shared by the dialogs and a message box that arranges itself around
 * whatever its caller left visible. On show, FormShow measures the labels and buttons, passes the
 * numbers to LayMessageDialog, which touches no controls, and applies the result. The button
 * handler and FormClose share one flag that decides whether the box may close. FormHide then
 * restores the defaults, so callers must configure the box again before each use.
 */
#include "dialogs/message.h"

#include "platform/sysutils.h"

#include <memory>

namespace kardeno {

// ------------------------------------------------------------ shared texts

namespace {

// Not owned, so the texts must outlive their use by the dialogs or be replaced through
// SetDialogTexts first.
const TLanguageTexts* GTexts = nullptr;
TLanguage GLanguage = lEnglish;

const TLanguageTexts& EmptyTexts() {
    // Built on first use and kept until the program ends, so the reference handed out stays valid.
    static const TLanguageTexts empty("");
    return empty;
}

} // namespace

void SetDialogTexts(const TLanguageTexts* texts, TLanguage language) {
    GTexts = texts;
    GLanguage = language;
}

const TLanguageTexts& DialogTexts() {
    return GTexts ? *GTexts : EmptyTexts();
}

TLanguage DialogLanguage() {
    return GLanguage;
}

std::string DialogFontName() {
    // Arial stands unless ProportionalFontName puts another name in its place.
    std::string name = "Arial";
    ProportionalFontName(GLanguage, name);
    return name;
}

// ------------------------------------------------------------ layout

TMessageLayout LayMessageDialog(const TMessageLayoutInput& in) {
    TMessageLayout out;
    int bottom = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && !in.LineVisible[i]) continue;
        int top = i == 0 ? 4 : bottom + 4;
        out.Line[i] = TPoint((in.ClientWidth - in.LineWidth[i]) / 2, top);
        bottom = top + in.LineHeight[i];
    }
    out.ClientHeight = bottom + in.OkHeight + 8;

    out.ButtonVisible = in.ButtonVisible;
    // OK and Cancel are the buttons that permit closing, so one of them must show. This also keeps
    // count at 1 or more below.
    if (!out.ButtonVisible[0]) out.ButtonVisible[1] = true;
    int total = 0, count = 0;
    for (int i = 0; i < 3; ++i)
        if (out.ButtonVisible[i]) {
            total += in.ButtonWidth[i];
            ++count;
        }
    // Three buttons 75 wide in a client width of 300 take 225 + 8 = 233 pixels, so the row starts
    // at 67 / 2 = 33 and the next lefts are 112 and 191.
    int left = (in.ClientWidth - (total + 4 * (count - 1))) / 2;
    for (int i = 0; i < 3; ++i)
        if (out.ButtonVisible[i]) {
            out.ButtonLeft[i] = left;
            left += in.ButtonWidth[i] + 4;
        }
    out.ButtonTop = out.ClientHeight - in.OkHeight - 4;
    return out;
}

// ------------------------------------------------------------ the dialog

TMessageDialog::TMessageDialog(TComponent* AOwner) : TForm(AOwner) {
    SetName("MessageDialog");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetClientWidth(300);
    SetClientHeight(90);

    auto line = [this](const char* name, int top) {
        auto* label = new TLabel(this);
        label->SetName(name);
        label->SetParent(this);
        label->SetTop(top);
        return label;
    };
    MessageLine1 = line("MessageLine1", 4);
    MessageLine2 = line("MessageLine2", 24);
    MessageLine3 = line("MessageLine3", 44);

    auto button = [this](const char* name, TBitBtnKind kind) {
        auto* b = new TBitBtn(this);
        b->SetName(name);
        b->SetParent(this);
        b->SetKind(kind);
        b->SetBounds(0, 60, 75, 25);
        b->SetTabStop(true);
        return b;
    };
    OKButton = button("OKButton", bkOK);
    CancelButton = button("CancelButton", bkCancel);
    HelpButton = button("HelpButton", bkHelp);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnHide = [this](TObject* s) { FormHide(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    // HelpButton gets no handler here, so pressing it does not set the flag that lets the box
    // close.
    OKButton->OnClick = [this](TObject* s) { ButtonClick(s); };
    CancelButton->OnClick = [this](TObject* s) { ButtonClick(s); };
}

void TMessageDialog::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[9]);
}

void TMessageDialog::FormShow(TObject*) {
    // The font comes first because the label sizes measured below depend on it.
    Font()->SetName(DialogFontName());
    FButtonPressed = false;

    std::array<TLabel*, 3> lines{MessageLine1, MessageLine2, MessageLine3};
    std::array<TBitBtn*, 3> buttons{OKButton, CancelButton, HelpButton};
    TMessageLayoutInput in;
    in.ClientWidth = ClientWidth();
    in.OkHeight = OKButton->Height();
    for (int i = 0; i < 3; ++i) {
        in.LineWidth[i] = lines[i]->Width();
        in.LineHeight[i] = lines[i]->Height();
        in.LineVisible[i] = lines[i]->Visible();
        in.ButtonWidth[i] = buttons[i]->Width();
        in.ButtonVisible[i] = buttons[i]->Visible();
    }
    TMessageLayout out = LayMessageDialog(in);
    for (int i = 0; i < 3; ++i)
        if (i == 0 || in.LineVisible[i]) {
            lines[i]->SetLeft(out.Line[i].X);
            lines[i]->SetTop(out.Line[i].Y);
        }
    SetClientHeight(out.ClientHeight);
    for (int i = 0; i < 3; ++i) {
        // The visibility is written back because the layout may have turned Cancel on.
        buttons[i]->SetVisible(out.ButtonVisible[i]);
        if (out.ButtonVisible[i]) buttons[i]->SetLeft(out.ButtonLeft[i]);
        buttons[i]->SetTop(out.ButtonTop);
    }
}

void TMessageDialog::ButtonClick(TObject*) {
    FButtonPressed = true;
}

void TMessageDialog::FormClose(TObject*, TCloseAction& Action) {
    // caNone cancels the close. The flag is still false when the request comes from the window's
    // close box.
    if (!FButtonPressed) Action = caNone;
}

// Captions and line texts are not reset, so the next caller must set those it shows.
void TMessageDialog::FormHide(TObject*) {
    for (TControl* c : {static_cast<TControl*>(MessageLine1), static_cast<TControl*>(MessageLine2),
                        static_cast<TControl*>(MessageLine3), static_cast<TControl*>(OKButton),
                        static_cast<TControl*>(CancelButton), static_cast<TControl*>(HelpButton)})
        c->SetVisible(true);
    SetPosition(poScreenCenter);
    HelpContext = 0;
}

} // namespace kardeno
