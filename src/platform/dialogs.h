// The dialog service: every message box and beep of the program goes through
// one replaceable object, so that tests record (and answer) them instead of
// showing them. The real service uses Qt's message box, modal over the active
// window, with English buttons.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace kardeno {

// Message box flags: buttons (low nibble) and icon.
enum : unsigned {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
};
constexpr unsigned MB_TYPEMASK = 0x0F;
constexpr unsigned MB_ICONMASK = 0xF0;

// Message box results.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

class TDialogService {
public:
    virtual ~TDialogService() = default;
    // Shows text with caption (may be empty) and the flags' buttons and icon;
    // returns the ID* of the button chosen (closing the box counts as Cancel,
    // or as the only button).
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // Rings the bell; type is an MB_ICON* value or 0.
    virtual void MessageBeep(unsigned type) = 0;
};

// The service in use: the real one unless a test installed another.
TDialogService& DialogService();
// Installs service (not owned); nullptr restores the real one.
void SetDialogService(TDialogService* service);

// The first button's result for the flags' button set (IDOK, IDABORT,
// IDYES, IDRETRY).
int DefaultButtonResult(unsigned flags);

// Records every call; message boxes answer from Answers (front first), else
// with DefaultButtonResult.
class TRecordingDialogService : public TDialogService {
public:
    struct TBoxCall {
        std::string Text;
        std::string Caption;
        unsigned Flags = 0;
    };
    std::vector<TBoxCall> Boxes;
    std::vector<unsigned> Beeps;
    std::deque<int> Answers;

    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    void MessageBeep(unsigned type) override { Beeps.push_back(type); }
    void Clear() {
        Boxes.clear();
        Beeps.clear();
        Answers.clear();
    }
};

} // namespace kardeno
