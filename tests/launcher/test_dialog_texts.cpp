// Every dialog of the program lays its texts out whole, in English and in a
// language whose every text is 30 % longer: each dialog made as the program
// makes it, captioned as its caller captions it, shown and activated, and
// every caption, check box, radio button, button, group title and
// drop-down list checked against its text: wide enough, inside its window
// and clear of the control to its right.
#include "platform/support_controls.h"
#include "platform/support_later.h"
#include "program_fixture.h"

#include "components/cmemcomp.h"
#include "dialogs/about.h"
#include "dialogs/colsel.h"
#include "dialogs/comment.h"
#include "dialogs/compdisp.h"
#include "dialogs/confirm.h"
#include "dialogs/memodlg.h"
#include "dialogs/message.h"
#include "dialogs/numinput.h"
#include "dialogs/strinput.h"
#include "dialogs/textdlg.h"
#include "driverdlg/caldlg.h"
#include "driverdlg/missdlg.h"
#include "driverdlg/setioadr.h"
#include "instruments/files/autodsk.h"
#include "instruments/files/printdlg.h"
#include "instruments/generator/sweepset.h"
#include "instruments/recorder/transfr.h"
#include "instruments/scope/pretrigposdlg.h"
#include "instruments/scope/pxiexttrigdlg.h"
#include "instruments/scope/triglevhysdlg.h"
#include "instruments/shared/saveimagedlg.h"
#include "instruments/spectrum/distdlg.h"
#include "instruments/spectrum/fftwin.h"
#include "instruments/voltmeter/chanset.h"
#include "instruments/voltmeter/displset.h"
#include "instruments/voltmeter/hystdial.h"
#include "instruments/voltmeter/soundset.h"
#include "instruments/voltmeter/subvolt.h"
#include "instruments/voltmeter/voltmeter.h"
#include "instruments/voltmeter/volttones.h"
#include "launcher/progset.h"
#include "platform/controls_qt.h"
#include "platform/menus.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "platform/stdctrls.h"
#include "platform/textfit.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Marks a text that is already as long as the language makes it (a zero
// width space: it takes no room).
const std::string kLengthened = "\xE2\x80\x8B";

// s made longer by share of its characters, in letters of average width.
std::string Lengthened(const std::string& s, double share) {
    if (share <= 0 || s.size() < 4 || s.ends_with(kLengthened)) return s;
    const auto extra = static_cast<size_t>(std::ceil(static_cast<double>(CharLength(s)) * share));
    static const std::string letters = "enatoisrh";
    std::string padded = s;
    for (size_t k = 0; k < extra; ++k)
        padded += letters[k % letters.size()];
    return padded + kLengthened;
}

// The English table with every text longer by Share.
class LongerTexts : public TTestTextSource {
public:
    double Share = 0.3;
    std::string AppText(int32_t offset) const override {
        return Lengthened(Bypassed([&] { return BuiltInEnglishTexts().AppTextAt(offset); }), Share);
    }
    std::string MenuText(int32_t offset) const override {
        return Lengthened(Bypassed([&] { return BuiltInEnglishTexts().MenuTextAt(offset); }),
                          Share);
    }

private:
    template <class F> std::string Bypassed(F&& read) const {
        InstallTestTextSource(nullptr);
        std::string text = read();
        InstallTestTextSource(this);
        return text;
    }
};

// Captions a dialog's caller sets lengthened as the language would: every
// caption and list item not lengthened yet.
void LengthenCaptions(TWinControl* container, double share) {
    for (int i = 0; i < container->ControlCount(); ++i) {
        TControl* c = container->Controls(i);
        if (auto* box = dynamic_cast<TComboBox*>(c)) {
            for (int k = 0; k < box->Items()->Count(); ++k)
                box->Items()->Put(k, Lengthened(box->Items()->Strings(k), share));
        } else if (!c->Caption().empty() && TextFitWidth(c) > 0) {
            c->SetCaption(Lengthened(c->Caption(), share));
        }
        if (auto* inner = dynamic_cast<TWinControl*>(c)) LengthenCaptions(inner, share);
    }
}

struct TTextDialogCase {
    const char* Name;
    std::function<TForm*()> Make; // as the program makes it
    bool Owned = false;           // freed by the test
};

class DialogTexts : public ProgramFormsFixture, public ::testing::WithParamInterface<double> {
protected:
    void SetUp() override {
        Texts.Share = GetParam();
        InstallTestTextSource(&Texts);
        ProgramFormsFixture::SetUp();
    }
    void TearDown() override {
        ProgramFormsFixture::TearDown();
        InstallTestTextSource(nullptr);
    }
    // Shows the dialog (OnShow, the layout of its texts), activates it
    // (OnActivate) and lists what is cut.
    std::vector<std::string> Check(TForm* form) {
        LengthenCaptions(form, Texts.Share);
        form->Show();
        Application.ProcessMessages();
        form->SetActive(true);
        Application.ProcessMessages();
        std::vector<std::string> cuts = CutTexts(form);
        form->Hide();
        Application.ProcessMessages();
        return cuts;
    }
    LongerTexts Texts;
};

TEST_P(DialogTexts, EveryCaptionStandsWhole) {
    TKX520* hw = MainWindow->Hardware;
    const TLanguageTexts* texts = MainWindow->Texts.get();
    const std::vector<TTextDialogCase> cases{
        {"program settings", [&] { return kardeno::Create<TProgramSettingsDialog>(MainWindow); },
         true},
        {"colours",
         [&] {
             return kardeno::Create<TSelectColorDlg>(MainWindow, MainWindow->asApplicationSetting,
                                                     static_cast<int>(hw->nChannels));
         },
         true},
        {"calibration", [] { return CalibrationDialog; }},
        {"instrument not found",
         [&] { return kardeno::Create<TMissingInstrumentDlg>(MainWindow, hw, texts); }, true},
        {"port address", [&] { return kardeno::Create<TSetupIOAddressDlg>(MainWindow, hw, texts); },
         true},
        {"about", [] { return kardeno::Create<TAboutBox>(nullptr); }, true},
        {"confirm", [] { return kardeno::Create<TConfirmDlg>(&Application); }, true},
        {"comment", [] { return kardeno::Create<TInputCommentDlg>(nullptr); }, true},
        {"string input", [] { return StringInputDlg; }},
        {"number input", [] { return NumberInputDlg; }},
        {"text information", [] { return TextInfoDlg; }},
        {"memo colours", [] { return MemoColorDlg; }},
        {"memo text", [] { return MemoTextDlg; }},
        {"message", [] { return kardeno::Create<TMessageDialog>(MainWindow); }, true},
        {"hard copy", [] { return HardcopyDlg; }},
        {"save image", [] { return kardeno::Create<TSaveImageDlg>(&Application); }, true},
        {"pre-trigger", [] { return kardeno::Create<TPreTrigPosDlg>(nullptr); }, true},
        {"trigger level", [] { return kardeno::Create<TTrigLevHysDlg>(nullptr); }, true},
        {"PXI trigger", [] { return kardeno::Create<TPxiExtTrigDlg>(nullptr); }, true},
        {"measuring time", [] { return kardeno::Create<TTransFreqDlg>(&Application); }, true},
        {"FFT window", [] { return kardeno::Create<TFFTWindowDlg>(nullptr); }, true},
        {"harmonic distortion", [] { return kardeno::Create<TTHDDlg>(nullptr); }, true},
        {"channel settings", [] { return ChannelSettingsDialog; }},
        {"display settings", [] { return DisplaySettingsDialog; }},
        {"hysteresis", [] { return kardeno::Create<THysteresisDialog>(VoltMeter); }, true},
        {"sound settings",
         [] {
             auto* d = kardeno::Create<TSoundSettingsDialog>(VoltMeter);
             // The list's text when no output is found.
             d->SoundOutputComboBox->Items()->Add(BuiltInEnglishTexts().MenuText<12363>());
             return d;
         },
         true},
        {"sweep settings", [] { return SweepSetDlg; }},
    };
    // The voltmeter captions its dialogs as it applies its language.
    VoltMeter->ApplyLanguage();
    for (const TTextDialogCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm* form = c.Make();
        ASSERT_NE(form, nullptr);
        for (const std::string& cut : Check(form))
            ADD_FAILURE() << cut;
        if (c.Owned) form->Free();
        Application.ProcessMessages();
    }
}

// The check itself sees a caption cut: a form without a dialog border (not
// fitted) whose label runs into the edit beside it and past its edge.
class DialogTextCheck : public LauncherFixture {};

TEST_F(DialogTextCheck, FindsACaptionThatRunsIntoItsNeighbour) {
    auto* form = kardeno::Create<TForm>(nullptr);
    form->SetClientWidth(200);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(8, 8, 60, 16);
    label->SetCaption("A caption far longer than its room");
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(80, 6, 100, 21);
    EXPECT_FALSE(CutTexts(form).empty());
    FitControlsToTexts(form);
    EXPECT_EQ(CutTexts(form), std::vector<std::string>{});
    EXPECT_GT(edit->Left(), label->Left() + label->Width());
    form->Free();
}

// ------------------------------------------------------------ menu items and their dialogs

const std::string kEllipsis = "\xE2\x80\xA6";

// What a click opened: a modal window of the program (a form, or a file,
// font, colour or printer dialog of the window system) and its title.
// Message boxes (a question, a failure) are no dialog of the item.
struct TOpened {
    bool Dialog = false;
    bool OwnTitle = true; // the window system's font and colour dialogs name themselves
    std::string Title;
};

// Every item of the instrument windows' menu bars and of the values
// windows' configuration menus, opened and clicked as the user does, the
// program in English.
class MenuItems : public ProgramFormsFixture {
protected:
    void SetUp() override {
        ProgramFormsFixture::SetUp();
        SetShellOpener([](const std::string&) { return true; });
    }
    void TearDown() override {
        SetShellOpener(nullptr);
        ProgramFormsFixture::TearDown();
    }
    static void Open(TSpeedButton* button) {
        button->SetDown(true);
        button->OnClick(button);
        Application.ProcessMessages();
    }
    // A submenu drops down: the window hears of it and the item is clicked.
    static void DropDown(TForm* window, TMenuItem* item) {
        if (window)
            SendMessage(window->Handle(), WM_INITMENUPOPUP, static_cast<WPARAM>(item->Handle()),
                        MAKELPARAM(std::max(item->MenuIndex(), 0), 0));
        item->Click();
        Application.ProcessMessages();
    }
    // Clicks item; a modal form that opens is cancelled once it has shown
    // (and taken its caption), a dialog of the window system is cancelled
    // by the test's dialog service.
    TOpened Click(TMenuItem* item) {
        auto opened = std::make_shared<TOpened>();
        const size_t before = Dialogs.Calls.size();
        Later([opened] {
            TForm* form = detail::InnermostModalForm();
            if (!form) return;
            opened->Dialog = true;
            Later([opened, form] {
                opened->Title = form->Widget()->windowTitle().toStdString();
                form->SetModalResult(mrCancel);
            });
        });
        item->Click();
        Application.ProcessMessages();
        for (size_t k = before; k < Dialogs.Calls.size(); ++k) {
            const TRecordingDialogService::TCall& call = Dialogs.Calls[k];
            if (call.Kind == TRecordingDialogService::kMessageBox ||
                call.Kind == TRecordingDialogService::kBeep)
                continue;
            opened->Dialog = true;
            opened->Title = call.Caption;
            opened->OwnTitle = call.Kind != TRecordingDialogService::kFont &&
                               call.Kind != TRecordingDialogService::kColor;
        }
        return *opened;
    }
    // Every visible item below item, opened and clicked; f gets each clicked
    // one with its path and what it opened. The last first: the choices that
    // switch commands off (an external trigger, a display hidden) come after
    // those commands.
    void Walk(TForm* window, TMenuItem* item, const std::string& path,
              const std::function<void(const std::string&, TMenuItem*, const TOpened&)>& f) {
        for (int i = item->Count() - 1; i >= 0; --i) {
            TMenuItem* child = item->Items(i);
            if (!child->Visible() || child->Caption() == "-") continue;
            const std::string at = path + "/" + std::to_string(i);
            if (child->Count() > 0) {
                DropDown(window, child);
                Walk(window, child, at, f);
            } else if (child->Enabled()) {
                f(at, child, Click(child));
            }
        }
    }
};

// An item opens a dialog exactly when its caption ends with the mark for it
// ("…"), and every dialog has a title: its own or the program's, never the
// name of the program file. The dialogs' titles as the table says.
TEST_F(MenuItems, AnItemThatOpensADialogSaysSoAndTheDialogHasItsTitle) {
    const std::string program = WindowTitleOf(Application.Title());
    ASSERT_NE(program.find("Kardeno"), std::string::npos) << program;
    // Window, path from the menu's root: the dialog's title.
    const std::map<std::string, std::string> titles{
        {"scope/0/0", "Save settings"},
        {"scope/0/1", "Open settings"},
        {"scope/0/6", "Open data file"},
        {"scope/0/9", "Print"},
        {"scope/0/10", "Save image"},
        {"scope/1/15", "Automatic saving"},
        {"scope/2/2", "Enter a value"},
        {"scope/2/3", "Enter a value"},
        {"scope/2/6/12", "Input"},
        {"scope/6/0/21", "Enter a value"},
        {"scope/6/2/5", "Pre-trigger"},
        {"scope/7/2", program},
        {"scope/7/3", program},
        {"scope/7/6", "Enter a value"},
        {"scope/11/0", "Input"},
        {"scope/12/2", "About Kardeno"},
        {"scope values/7", "Enter a value"},
        {"spectrum/1/13", "Harmonic distortion"},
        {"spectrum/9/2", "Window function"},
        {"volt/0/3", "Save image"},
        {"volt/6/2/1", "Print"},
        {"volt/7/0", "Channel settings"},
        {"volt/7/1", "Display settings"},
        {"volt/7/2", "Sound settings"},
        {"trans/1/14", "Automatic saving"},
        {"trans/6/0", "Measuring time"},
    };
    std::map<std::string, std::string> shown;
    auto check = [&](const std::string& window) {
        return [&, window](const std::string& path, TMenuItem* item, const TOpened& opened) {
            const std::string at = window + path;
            const std::string caption = item->Caption();
            SCOPED_TRACE(at + " '" + caption + "'");
            EXPECT_EQ(caption.ends_with(kEllipsis), opened.Dialog);
            if (!opened.Dialog) return;
            if (opened.OwnTitle) {
                EXPECT_FALSE(opened.Title.empty());
            }
            EXPECT_NE(opened.Title, "kardeno");
            shown[at] = opened.Title;
        };
    };
    struct TWindowCase {
        const char* Name;
        TSpeedButton* Button;
        std::function<TForm*()> Window;
        std::function<TMenuItem*()> Bar;
    };
    const std::vector<TWindowCase> windows{
        {"scope", MainWindow->ScopeButton, [] { return Scope; },
         [] { return Scope->MainMenu->Items(); }},
        {"spectrum", MainWindow->SpectrumButton, [] { return Spectrum; },
         [] { return Spectrum->MainMenu->Items(); }},
        {"volt", MainWindow->VoltButton, [] { return VoltMeter; },
         [] { return VoltMeter->MainMenu->Items(); }},
        {"trans", MainWindow->TransButton, [] { return Trans; },
         [] { return Trans->MainMenu->Items(); }},
    };
    for (const TWindowCase& w : windows) {
        Open(w.Button);
        TMenuItem* bar = w.Bar();
        for (int i = bar->Count() - 1; i >= 0; --i) {
            TMenuItem* top = bar->Items(i);
            if (!top->Visible()) continue;
            DropDown(w.Window(), top);
            Walk(w.Window(), top, "/" + std::to_string(i), check(w.Name));
        }
    }
    // The values windows' configuration menus.
    for (auto [name, popup] : {std::pair<std::string, TPopupMenu*>{
                                   "scope values", Scope->ValuesWindow->DisplayPopupMenu},
                               {"spectrum values", Spectrum->ValuesWindow->DisplayPopupMenu}}) {
        if (popup->OnPopup) popup->OnPopup(popup);
        Walk(nullptr, popup->Items(), "", check(name));
    }
    for (const auto& [at, title] : titles) {
        ASSERT_TRUE(shown.contains(at)) << at << ": no dialog";
        EXPECT_EQ(shown[at], title) << at;
    }
}

// Each item's English text says what the item does: clicked as the user
// clicks it, the item does what its text names (the Reference menus among
// them, whose scaling item once read as showing the references only).
TEST_F(MenuItems, EachItemsTextSaysWhatItDoes) {
    TSettings* s = MainWindow->Setting;
    struct TActionCase {
        const char* Window;
        std::vector<int> Path;
        const char* Caption;
        std::function<bool()> Done;
        std::function<bool()> Checked = {}; // a switch: its state before the click
    };
    size_t memos = 0;
    const std::vector<TActionCase> cases{
        {"scope", {1, 4}, "Ch1 and Ch2", [&] { return s->mMeasureMode() == mCh12; }},
        {"scope", {1, 8}, "Hold", [&] { return s->amAcquisitionMode() == amHold; }},
        {"scope", {1, 16}, "Start auto save on opening", [&] { return s->bScopeAutoStart(); }},
        {"scope", {2, 5, 0}, "On", [&] { return s->GetInvert(1); }},
        {"scope",
         {8, 2},
         "Large cursors",
         [&] { return s->ctScopeCursorType() == ctLargeCursors; }},
        {"scope", {9, 3}, "Ch1-Ch2", [&] { return s->mmMathMode() == mmCh1MinCh2; }},
        {"scope", {10, 2}, "Show reference 1", [&] { return s->rmReferenceMode() == rmRef1; }},
        {"scope", {10, 3}, "Show reference 2", [&] { return s->rmReferenceMode() == rmRef12; }},
        {"scope", {10, 7}, "Scale references", [&] { return s->bScaleReferences(); }},
        {"scope",
         {11, 1},
         "Add comment",
         [&] { return Scope->Display->MemoComponent->MemoCount() == memos + 1; }},
        {"scope", {11, 2}, "Show rise time", [&] { return s->bScopeShowRiseTime(); }},
        {"spectrum", {8, 7}, "Scale references", [&] { return !s->bScaleReferences(); }},
        {"trans", {1, 15}, "Start auto save on opening", [&] { return s->bTransAutoStart(); }},
        {"trans",
         {10, 7},
         "Scale references",
         [&] { return s->bScaleReferences(); },
         [&] { return s->bScaleReferences(); }},
        {"trans",
         {10, 8},
         "Show references while recording",
         [&] { return !s->bTransShowReferences(); },
         [&] { return s->bTransShowReferences(); }},
    };
    ASSERT_TRUE(s->bTransShowReferences());
    for (const TActionCase& c : cases) {
        const std::string window = c.Window;
        SCOPED_TRACE(window + " " + c.Caption);
        TForm* form = window == "scope"      ? static_cast<TForm*>(Scope)
                      : window == "spectrum" ? static_cast<TForm*>(Spectrum)
                                             : static_cast<TForm*>(Trans);
        TSpeedButton* button = window == "scope"      ? MainWindow->ScopeButton
                               : window == "spectrum" ? MainWindow->SpectrumButton
                                                      : MainWindow->TransButton;
        if (!form->Visible()) Open(button);
        TMainMenu* menu = window == "scope"      ? Scope->MainMenu
                          : window == "spectrum" ? Spectrum->MainMenu
                                                 : Trans->MainMenu;
        TMenuItem* item = menu->Items();
        for (int i : c.Path) {
            item = item->Items(i);
            if (item->Count() > 0) DropDown(form, item);
        }
        EXPECT_EQ(StripAmpersands(item->Caption()), c.Caption);
        // A switch shows its state before it is clicked.
        if (c.Checked) {
            EXPECT_EQ(item->Checked(), c.Checked()) << "the check mark";
        }
        memos = Scope->Display->MemoComponent->MemoCount();
        ASSERT_TRUE(item->Enabled());
        item->Click();
        Application.ProcessMessages();
        EXPECT_TRUE(c.Done());
    }
}

// The hint of the graph (what the hint bar shows under the pointer) fits
// what is shown: dragging cursors only while cursors show, in the
// oscilloscope and the spectrum analyzer, from the start and after each
// choice of the Cursors menu.
TEST_F(MenuItems, TheGraphsHintFitsTheCursorsShown) {
    const std::string drag = "Drag the cursors to measure";
    const std::string choose = "Choose cursors in the Cursors menu to measure";
    struct TWindow {
        TSpeedButton* Button;
        TForm* Form;
        TCompleteDisplay* Display;
        TMenuItem* Cursors;
    } windows[] = {
        {MainWindow->ScopeButton, Scope, Scope->Display, Scope->MainMenu->Items()->Items(8)},
        {MainWindow->SpectrumButton, Spectrum, Spectrum->Display,
         Spectrum->MainMenu->Items()->Items(7)},
    };
    for (const TWindow& w : windows) {
        SCOPED_TRACE(w.Form->Name());
        Open(w.Button);
        EXPECT_EQ(w.Display->GraphDisplay->Hint(), w.Display->Cursors->Visible() ? drag : choose);
        for (const auto& [item, hint] : {std::pair{2, drag}, {0, choose}, {3, drag}, {0, choose}}) {
            DropDown(w.Form, w.Cursors);
            w.Cursors->Items(item)->Click();
            Application.ProcessMessages();
            EXPECT_EQ(w.Display->Cursors->Visible(), hint == drag);
            EXPECT_EQ(w.Display->GraphDisplay->Hint(), hint) << item;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EnglishAndLonger, DialogTexts, ::testing::Values(0.0, 0.3),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param > 0 ? std::string("ThirtyPercentLonger")
                                                   : std::string("English");
                         });

} // namespace
