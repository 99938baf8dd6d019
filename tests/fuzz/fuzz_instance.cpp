// Reads arbitrary bytes as what other processes send to the instance socket:
// one connection after the other, each received as the server receives it
// (never beyond the bytes its frame still needs). A complete frame goes
// through the program's listener to a form that reads the atoms as the main
// window does; a refused frame ends its connection unanswered. Names and
// lines are cut to their limits, never inside a UTF-8 character.
#include "core/onceonly.h"
#include "platform/forms.h"
#include "platform/instance.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

using namespace kardeno;
using kardeno::fuzz::Check;

namespace {

// A cut text is a prefix of the text that ends on a character boundary.
void CheckCut(const std::string& cut, std::string_view text, size_t limit) {
    Check(cut.size() <= limit && text.substr(0, cut.size()) == cut, "a text cut wrong");
    if (cut.size() < text.size())
        Check(cut.empty() || (uint8_t(text[cut.size()]) & 0xC0) != 0x80,
              "a cut splits a character");
}

class TListenerForm : public TForm {
public:
    TListenerForm() : TForm(nullptr) {}
    std::string Payload;
    int Lines = 0;

protected:
    void WndProc(TMessage& message) override {
        if (message.Msg == WM_ACTIVATEINSTANCE) {
            size_t total = 0;
            HandleInstanceAtom(message, [&](const std::string& line, int number) {
                Check(number == ++Lines, "lines out of order");
                Check(line.find('\n') == std::string::npos, "a line holds a line break");
                total += line.size();
            });
            Check(total <= InstanceLinesLimit, "the lines exceed their limit");
            return;
        }
        TForm::WndProc(message);
    }
    void DefaultHandler(TMessage& message) override {
        if (message.Msg == WM_OPENFILEATOM) {
            std::string name;
            Check(GetInstanceAtomName(LOWORD(message.WParam), OpenFileAtomLimit, name),
                  "the open-file atom is not alive");
            CheckCut(name, Payload, OpenFileAtomLimit);
            return;
        }
        if (message.Msg == FindInstanceMessage()) {
            message.Result = 0x1234;
            return;
        }
        TForm::DefaultHandler(message);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::EnsureApp();
    static TListenerForm* form = new TListenerForm;
    static TInstanceListener* listener = [] {
        auto* l = new TInstanceListener(fuzz::TempDir() + "/instance");
        l->Target = [] { return static_cast<TControl*>(form); };
        return l;
    }();

    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        std::string received;
        size_t need = 0;
        TFrameCheck check;
        while ((check = CheckInstanceFrame(received, need)) == TFrameCheck::Short &&
               !input.empty()) {
            const size_t n = std::min(need, input.size());
            received.append(input.substr(0, n));
            input.remove_prefix(n);
        }
        Check(check != TFrameCheck::Refused || received.size() >= INSTANCE_HEADER_SIZE,
              "a short header refused");
        if (check != TFrameCheck::Complete) continue;
        uint32_t words[3];
        std::memcpy(words, received.data(), sizeof words); // little-endian host
        Check(received.size() == INSTANCE_HEADER_SIZE + words[2], "a frame of another length");
        form->Payload = received.substr(INSTANCE_HEADER_SIZE);
        form->Lines = 0;
        const uint32_t answer = listener->HandleFrame(words[0], words[1], form->Payload);
        Check(answer == (words[0] == INSTANCE_MSG_FIND ? 0x1234u : 0u), "a wrong answer");
    }
    return 0;
}
