#include "platform/dialogs.h"

#include "platform/controls_qt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kardeno {

namespace {

class TQtDialogService : public TDialogService {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        switch (flags & MB_ICONMASK) {
        case MB_ICONERROR:
            icon = QMessageBox::Critical;
            break;
        case MB_ICONQUESTION:
            icon = QMessageBox::Question;
            break;
        case MB_ICONEXCLAMATION:
            icon = QMessageBox::Warning;
            break;
        case MB_ICONINFORMATION:
            icon = QMessageBox::Information;
            break;
        default:
            break;
        }
        struct TButton {
            const char* Text;
            int Result;
            QMessageBox::ButtonRole Role;
        };
        std::vector<TButton> buttons;
        switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons = {{"OK", IDOK, QMessageBox::AcceptRole},
                       {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
            break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{"&Abort", IDABORT, QMessageBox::RejectRole},
                       {"&Retry", IDRETRY, QMessageBox::AcceptRole},
                       {"&Ignore", IDIGNORE, QMessageBox::AcceptRole}};
            break;
        case MB_YESNOCANCEL:
            buttons = {{"&Yes", IDYES, QMessageBox::YesRole},
                       {"&No", IDNO, QMessageBox::NoRole},
                       {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
            break;
        case MB_YESNO:
            buttons = {{"&Yes", IDYES, QMessageBox::YesRole}, {"&No", IDNO, QMessageBox::NoRole}};
            break;
        case MB_RETRYCANCEL:
            buttons = {{"&Retry", IDRETRY, QMessageBox::AcceptRole},
                       {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
            break;
        default:
            buttons = {{"OK", IDOK, QMessageBox::AcceptRole}};
            break;
        }
        QMessageBox box(icon, QtText(caption), QtText(text), QMessageBox::NoButton,
                        QApplication::activeWindow());
        std::vector<QAbstractButton*> made;
        for (const TButton& b : buttons)
            made.push_back(box.addButton(b.Text, b.Role));
        box.setDefaultButton(static_cast<QPushButton*>(made.front()));
        // Escape and the close box: Cancel where there is one, else the only button.
        QAbstractButton* escape = made.size() == 1 ? made.front() : nullptr;
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].Result == IDCANCEL) escape = made[i];
        if (escape) box.setEscapeButton(escape);
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        for (size_t i = 0; i < made.size(); ++i)
            if (made[i] == clicked) return buttons[i].Result;
        return escape ? IDCANCEL : DefaultButtonResult(flags);
    }

    void MessageBeep(unsigned) override { QApplication::beep(); }
};

TQtDialogService g_qtService;
TDialogService* g_service = &g_qtService;

} // namespace

TDialogService& DialogService() {
    return *g_service;
}
void SetDialogService(TDialogService* service) {
    g_service = service ? service : &g_qtService;
}

int DefaultButtonResult(unsigned flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDRETRY;
    default:
        return IDOK;
    }
}

int TRecordingDialogService::MessageBox(const std::string& text, const std::string& caption,
                                        unsigned flags) {
    Boxes.push_back(TBoxCall{text, caption, flags});
    if (Answers.empty()) return DefaultButtonResult(flags);
    int answer = Answers.front();
    Answers.pop_front();
    return answer;
}

} // namespace kardeno
