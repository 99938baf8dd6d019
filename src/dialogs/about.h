// TAboutBox: the program's information dialog.
//
// A picture area cycles through pictures of the instruments (2 s each) and
// fades every new picture in over the one shown in ten passes, a tenth more
// each, one pass each 50 ms (passes of every tenth column would show the two
// pictures as stripes, the logo as grey bars over the picture before). Beside it: the connected
// instrument's model name, the version, copyright and comment lines, a clickable web-site line, the
// e-mail line and the maker's contact details (from the contact file when there is a safe one, else
// built-in lines). Six keys typed in order bring back the maker's logo and the contact lines.
//
// The cycle never waits: NextImageTimer loads the next picture and starts the
// dissolve; each DissolveTimer tick blends one pass, and the tenth switches
// NextImageTimer on again. OK and closing stop both timers at once.
#pragma once

#include "core/global.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"
#include "platform/timer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kardeno {

// The screen cursor id of the pointing hand over the web-site line.
constexpr TCursor crHand2 = 1;

// The six keys of the sequence, in order.
inline constexpr std::array<uint16_t, 6> AboutKeySequence{'V', 'E', 'L', 'M', 'O', 'R'};

// The address the web-site text opens: the text with "http://" in front when
// it has no "://"; "" (nothing may be opened) unless the scheme is http or
// https, or for an empty text.
std::string WebSiteUrl(const std::string& text);
// What the user is told when opening failed with a shell result of 32 or
// less: 2 "file not found", 31 "Error: No browser", else "Error: " and the
// number.
std::string WebSiteErrorText(int shellResult);

// True for a contact-file name that may be read: a bare name (no "/" or "\",
// not starting with ".") ending in ".txt" (any case).
bool IsContactFileName(const std::string& name);
// The built-in contact lines: the maker's name, postal address (three lines),
// telephone and fax.
extern const std::array<const char*, 6> BuiltInContactLines;
// Fills lines from the contact file `name` in dir when the name may be read
// and the file can be; else with the built-in lines.
void FillContactLines(TStrings* lines, const std::string& name, const std::string& dir);

class TAboutBox : public TForm {
public:
    explicit TAboutBox(TComponent* AOwner);
    const char* ClassName() const override { return "TAboutBox"; }

    TBevel* Bevel1;
    TImage* ProgramIcon; // the picture shown (stretched)
    TImage* LogoImage;   // the next picture (hidden)
    TLabel* ProductName;
    TLabel* Version;
    TLabel* Copyright;
    TLabel* Comments;
    TLabel* WebSite;
    TLabel* Email;
    TMemo* Memo1;
    TButton* OKButton;
    TTimer* DissolveTimer;  // 50 ms, off
    TTimer* NextImageTimer; // 2000 ms, off

    // The connected instrument: its model name and whether it has a function
    // generator (six pictures instead of five). Set before showing.
    void SetInstrument(const std::string& modelName, bool hasFunctionGenerator);

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void NextImageTimerTimer(TObject* Sender);
    void DissolveTimerTimer(TObject* Sender);
    void OKButtonClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void WebSiteClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

    // The state of the cycle and the key sequence.
    int PictureCount() const { return FPictureCount; }
    int CurrentPicture() const { return FCurrentPicture; }
    const std::string& PictureName(int index) const { return FPictureNames[index]; }
    bool DissolveDone() const { return FDissolveDone; }
    int DissolvePass() const { return FDissolvePass; }
    int KeyState() const { return FKeyState; }

    // The directory the contact file is read from (default: the program's).
    std::string ContactDir;

private:
    void LoadPicture(int index);
    void ShowFirstPicture();
    void FillMemo();

    std::string FModelName;
    bool FHasFunctionGenerator = false;
    int32_t FPictureCount = 5;
    bool FDissolveDone = true;
    uint8_t FDissolvePass = 0;
    // The picture shown when the dissolve began (rows of 0xFFRRGGBB).
    std::vector<uint32_t> FDissolveFrom;
    uint8_t FCurrentPicture = 1;
    TBoundedArray<std::string, 1, 10> FPictureNames{};
    uint8_t FKeyState = 1;
};

// Makes an about box over `over` (nullptr: screen centre) for the instrument,
// shows it modally and frees it.
void ShowAboutBox(TControl* over, const std::string& modelName, bool hasFunctionGenerator);

} // namespace kardeno
