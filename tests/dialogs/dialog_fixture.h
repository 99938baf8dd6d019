// Shared by the tests of the general dialogs, the splash screen and the about
// box: the platform's core fixture with language texts installed for the
// dialogs, and a way to act once a modal loop runs.
#pragma once

#include "core/langdef.h"
#include "dialogs/message.h"
#include "platform/forms.h"
#include "platform/messages.h"
#include "platform/support_core.h"
#include "platform/support_later.h"

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace kardeno::test {

// Writes text into the slot at offset of the application (or menu) record.
inline void PutText(TLanguageTexts& t, bool app, int offset, std::string_view text) {
    uint8_t* r = app ? t.AppStrings().data() : t.MenuStrings().data();
    r[offset] = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        r[offset + 1 + i] = static_cast<uint8_t>(text[i]);
}

// The first form alive of class T (nullptr when none).
template <class T> T* FindForm() {
    for (TForm* f : detail::AllForms())
        if (auto* t = dynamic_cast<T*>(f)) return t;
    return nullptr;
}

// Acts on the first form of class T once it is shown (a modal dialog whose
// loop is about to start), looking on each message-loop turn, 200 at most.
template <class T> void WhenShown(std::function<void(T*)> act, int tries = 200) {
    Later([act = std::move(act), tries]() mutable {
        T* form = FindForm<T>();
        if (form && form->Visible())
            act(form);
        else if (tries > 1)
            WhenShown<T>(std::move(act), tries - 1);
    });
}

class DialogFixture : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        PutText(Texts, true, 31, "kardeno 0.1");
        PutText(Texts, true, 62, "Copyright Kardeno");
        PutText(Texts, true, 157, "www.velmor.example");
        PutText(Texts, true, 188, "info@velmor.example");
        PutText(Texts, true, 219, "contact.txt");
        PutText(Texts, true, 709, "Enter a value");
        PutText(Texts, true, 750, "Input");
        PutText(Texts, true, 873, "Information");
        PutText(Texts, true, 6765, "OK");
        PutText(Texts, true, 6796, "Cancel");
        PutText(Texts, true, 7354, " and ");
        PutText(Texts, true, 8392, "Calibration file: ");
        PutText(Texts, true, 8725, "Between ");
        PutText(Texts, true, 39329, "Comments");
        PutText(Texts, true, 41545, "Confirm");
        PutText(Texts, false, 5978, "&About Kardeno");
        SetDialogTexts(&Texts, lEnglish);
    }
    void TearDown() override {
        SetDialogTexts(nullptr, lEnglish);
        CoreFixture::TearDown();
    }

    TLanguageTexts Texts{"/nonexistent"};
};

} // namespace kardeno::test
