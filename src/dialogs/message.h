// TMessageDialog: the configurable message box (three lines, OK, Cancel and
// Help), and the language texts that the general dialogs, the splash screen
// and the about box read.
//
// The user fills in the caption, the lines and which of them show, the button
// captions and which buttons show, then shows it (usually modally) and reads
// the modal result. It closes only through OK or Cancel (Escape presses
// Cancel); the window's close box does nothing. Hiding it restores the
// defaults for the next user: all lines and buttons visible, screen centre,
// help context 0.
#pragma once

#include "core/global.h"
#include "core/langdef.h"
#include "platform/buttons.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <array>
#include <string>

namespace kardeno {

// ------------------------------------------------------------ shared texts

// The texts and the program's language the dialogs use when they are shown.
// The launcher sets them once the language module is loaded; until then
// every text is empty and the language is English. texts is not owned.
void SetDialogTexts(const TLanguageTexts* texts, TLanguage language);
const TLanguageTexts& DialogTexts();
TLanguage DialogLanguage();
// ProportionalFontName of the dialogs' language.
std::string DialogFontName();

// ------------------------------------------------------------ layout

// What the message dialog's layout needs: the client width, each line's size
// and whether lines 2 and 3 show (line 1 always counts), the OK button's
// height and the buttons' widths and visibility (OK, Cancel, Help).
struct TMessageLayoutInput {
    int ClientWidth = 0;
    std::array<int, 3> LineWidth{};
    std::array<int, 3> LineHeight{};
    std::array<bool, 3> LineVisible{true, true, true};
    int OkHeight = 0;
    std::array<int, 3> ButtonWidth{};
    std::array<bool, 3> ButtonVisible{true, true, true};
};

struct TMessageLayout {
    std::array<TPoint, 3> Line{}; // left, top; a hidden line keeps (0, 0)
    int ClientHeight = 0;
    std::array<bool, 3> ButtonVisible{}; // Cancel shows whenever OK is hidden
    std::array<int, 3> ButtonLeft{};     // hidden buttons: 0
    int ButtonTop = 0;
};

// Lines centred one under the other with 4 pixels between them (line 1 at
// top 4; a shown line 3 goes under the lowest shown line above it), the
// client height ending 8 pixels plus the OK height below the last shown line,
// the shown buttons in one centred row 4 pixels apart, 4 pixels above the
// client bottom.
TMessageLayout LayMessageDialog(const TMessageLayoutInput& in);

// ------------------------------------------------------------ the dialog

class TMessageDialog : public TForm {
public:
    explicit TMessageDialog(TComponent* AOwner);
    const char* ClassName() const override { return "TMessageDialog"; }

    TLabel* MessageLine1;
    TLabel* MessageLine2;
    TLabel* MessageLine3;
    TBitBtn* OKButton;
    TBitBtn* CancelButton;
    TBitBtn* HelpButton;

    // Kept for the caller; 0 after every hide.
    int HelpContext = 0;
    bool ButtonPressed() const { return FButtonPressed; }

    void FormCreate(TObject* Sender);
    // Clears the button-pressed flag and lays the dialog out.
    void FormShow(TObject* Sender);
    // OK and Cancel: the dialog may close now.
    void ButtonClick(TObject* Sender);
    // Refuses unless a button was pressed.
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Everything visible again, screen centre, help context 0.
    void FormHide(TObject* Sender);

private:
    bool FButtonPressed = false;
};

} // namespace kardeno
