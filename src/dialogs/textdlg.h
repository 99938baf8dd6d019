// TTextInfoDlg: a text box that informs or asks (OK, Cancel) and doubles as a
// progress window with its gauge.
//
// The caller clears and fills Memo1, chooses which of OKBtn, CancelBtn and
// Gauge1 show, then shows it modally (an information or question box) or
// without a modal loop as a progress window whose gauge it advances and which
// it hides when done. Every activation captions it with the information title
// (a caption set by the caller is replaced) and captions the buttons.
#pragma once

#include "platform/buttons.h"
#include "platform/forms.h"
#include "platform/gauges.h"
#include "platform/stdctrls.h"

#include <initializer_list>
#include <string>

namespace kardeno {

class TTextInfoDlg : public TForm {
public:
    explicit TTextInfoDlg(TComponent* AOwner);
    const char* ClassName() const override { return "TTextInfoDlg"; }

    TMemo* Memo1;
    TGauge* Gauge1; // red bar without text, hidden at start
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
};

// The long-lived instance of the main block's form list.
extern TTextInfoDlg* TextInfoDlg;

// Fills the box: its caption, the lines, OK and Cancel shown as given, no
// modal result yet.
void FillTextInfo(TTextInfoDlg& info, const std::string& caption,
                  std::initializer_list<std::string> lines, bool ok, bool cancel);

} // namespace kardeno
