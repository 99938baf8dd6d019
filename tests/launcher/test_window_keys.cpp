// The key tables of the instrument windows, on the program's own forms and
// the simulated instrument: every key typed at the window as the keyboard
// sends it (to the widget that has the window's focus, through the
// application's input router), and again at the window's values window
// where it has one, each checked by what it changes. Each table runs after
// each of the things a user does at the window between keys: a menu opened
// and left by Escape or by a click elsewhere, a dialog opened and closed, a
// control clicked.
#include "components/speedbtn.h"
#include "core/settings.h"
#include "instruments/generator/generator.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/fft.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectrlogic.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/spectrum/spectwnd.h"
#include "instruments/voltmeter/voltmeter.h"
#include "launcher/main.h"
#include "launcher/programforms.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/menus_qt.h"
#include "platform/shell.h"
#include "platform/support_controls.h"
#include "platform/support_later.h"
#include "support_launcher.h"

#include <QApplication>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kardeno::test {
namespace {

// Drives real program forms with synthetic key events and compares the settings, buttons or entry
// text afterwards with what was recorded or set just before. A test opens its window, builds rows
// whose closures share the test's locals by reference, and hands them to the fixture's runner,
// which prepares the window, arranges the state, types the key and runs the row's check. Rows run
// one after another in the same program, so what one leaves behind is the next one's starting
// point; a row therefore sets or records what its check compares with. Help topics, dialogs and
// recordings are observed through fixture members that closures fill while messages are processed.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

// One row of a key table: the state before, the key, and what it changed.
struct TKeyCase {
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Mods;
    // May be empty, for a row that needs no state of its own. It runs after whatever was done at
    // the window beforehand, so a value it sets or records is the one the key meets.
    std::function<void()> Arrange;
    // Must hold a function by the time the table runs, since it is called without a test for
    // empty. It may type further keys itself, for effects that take more than one press to show.
    std::function<void()> Check;
};

// The fixture shared by the key tables. Its members outlive a single row because closures handed
// to the message loop, the shell opener and the pump window write into them after the function
// that set them up has returned.
class WindowKeys : public SimProgramFixture {
protected:
    void SetUp() override {
        SimProgramFixture::SetUp();
        // Takes the place of opening a page on the desktop: the address is only noted in Opened
        // and success is reported. This is how a help key can be checked by the topic it asked
        // for.
        SetShellOpener([this](const std::string& url) {
            Opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The opener's closure and the pump's handler both hold this fixture, so both are taken
        // away before the base class ends the program and the fixture goes out of existence.
        SetShellOpener(nullptr);
        if (Pump) DeallocateHWnd(Pump);
        SimProgramFixture::TearDown();
    }
    // The program started and one instrument window opened from the
    // launcher; help topics go to a help file of this test.
    void Open(TSpeedButton* TLauncherServices::*button) {
        // Main has to exist before the member pointer can be applied to it, so the program starts
        // first and the button is looked up in the launcher afterwards.
        StartProgram();
        Press(Main->*button, true);
        // The page's content does not matter, as nothing renders it. A help file is set so that a
        // help key leads to an address ending in its topic, which HelpShown looks for.
        const std::string help = TempDir + "/help.html";
        std::ofstream(help) << "<html></html>";
        Application.SetHelpFile(help);
        Measure(200);
    }
    TSettings& S() { return *Main->Setting; }
    // A key pressed and released at form, with the text it types.
    static void Type(TForm* form, int key, Qt::KeyboardModifiers mods) {
        // Text goes along only for letters, digits and Space, and not with Ctrl or Alt. Key_C with
        // Shift gives 'A' + 2 = "C", without it "c". Other keys, such as the arrows, Return,
        // Period, Insert or the F keys, carry an empty text and have to be recognised by their key
        // code.
        QString text;
        if (!(mods & (kCtrl | kAlt))) {
            if (key >= Qt::Key_A && key <= Qt::Key_Z)
                text = QString(
                    QChar(static_cast<char16_t>((mods & kShift ? 'A' : 'a') + (key - Qt::Key_A))));
            else if (key >= Qt::Key_0 && key <= Qt::Key_9)
                text = QString(QChar(static_cast<char16_t>('0' + (key - Qt::Key_0))));
            else if (key == Qt::Key_Space)
                text = " ";
        }
        // The target is looked up for each key, because an earlier key, click or dialog may have
        // moved the focus within the window.
        PressKey(KeyTarget(form), key, mods, text);
        Application.ProcessMessages();
    }
    // Where the keyboard sends a key typed at form's window: the widget that
    // has the window's focus, else the window.
    static QWidget* KeyTarget(TForm* form) {
        QWidget* window = form->Widget()->window();
        // A Qt window remembers its focus child even while it is not the active window, so this
        // also finds the right widget for a values window standing beside its instrument.
        QWidget* focus = window->focusWidget();
        return focus ? focus : window;
    }

    // ------------------------------------------------------------ before a key

    // What the user did at a window before typing a key.
    struct TBefore {
        const char* Name;
        // Receives the first form of the run, whichever form the key is typed at later. Empty
        // means that nothing is done.
        std::function<void(TForm*)> Do;
    };
    // A menu of the window's bar opened by a click on its title, as the
    // user opens it; its popup.
    static QWidget* OpenMenu(TForm* form, int index) {
        QMenuBar* bar = FormMenuBar(form);
        EXPECT_NE(bar, nullptr);
        // The expectation above does not end the function, so a missing bar is caught here as
        // well. With nullptr returned, the callers leave out the step that would close the menu.
        if (!bar || index >= bar->actions().size()) return nullptr;
        QAction* title = bar->actions()[index];
        // The title's centre in the bar's own coordinates. The events carry it a second time
        // mapped to the screen, since Qt keeps both positions in a mouse event.
        const QPointF at = bar->actionGeometry(title).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &press);
        // On release the left button is the one that changed, but it is no longer among the
        // buttons held, hence NoButton for the state.
        QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &release);
        QWidget* open = QApplication::activePopupWidget();
        EXPECT_NE(open, nullptr) << "menu " << index << " did not open";
        return open;
    }
    static TBefore MenuLeftByEscape(int index) {
        return {"a menu left by Escape", [index](TForm* form) {
                    // The key goes straight to the popup, as an open popup takes the keyboard. No
                    // popup may be left after it, or the row's own key would be typed with a menu
                    // still open.
                    if (QWidget* open = OpenMenu(form, index)) PressKey(open, Qt::Key_Escape);
                    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
                    Application.ProcessMessages();
                }};
    }
    // The menu closed by a click on the window's client area below it.
    static TBefore MenuLeftByClick(int index) {
        return {"a menu left by a click elsewhere", [index](TForm* form) {
                    QWidget* open = OpenMenu(form, index);
                    if (!open) return;
                    QWidget* client = form->Widget();
                    // Halfway across and 20 pixels above the bottom edge, to be clear of a menu
                    // dropping from the top: a client area of 600 by 400 gives (300, 380).
                    const QPoint at(client->width() / 2, client->height() - 20);
                    const QPoint global = client->mapToGlobal(at);
                    // While a popup is open it gets the mouse presses of the whole application, so
                    // the press is sent to the popup and not to the form. Mapped into the popup's
                    // coordinates the point lies outside its rectangle, which is what makes Qt
                    // close it.
                    SendMouse(open, QEvent::MouseButtonPress, open->mapFromGlobal(global),
                              Qt::LeftButton, Qt::LeftButton);
                    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
                    Application.ProcessMessages();
                }};
    }
    // The next modal dialog, within a few turns of the message loop, closed
    // by Escape typed into it; *shown becomes its window.
    struct TEscaper {
        // Where the dialog's window is reported. It belongs to the one who asked: a local in
        // DialogClosed, where the dialog is over before the function returns, and a fixture member
        // in PrintRow, where the dialog comes only with the key typed afterwards.
        QWidget** Shown;
        int Turn = 0;
    };
    // Looks once for a modal dialog and either closes it and stops, or puts itself off to a later
    // turn. Working from the message loop is what lets it act at all, since the code that opened
    // the dialog is held up in the dialog's own loop until it closes.
    static void EscapeStep(const std::shared_ptr<TEscaper>& e) {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            *e->Shown = modal;
            // The same choice as for a key typed at a form: the dialog's focus widget if it has
            // one, else the dialog itself.
            QWidget* focus = modal->focusWidget();
            PressKey(focus ? focus : modal, Qt::Key_Escape);
            return;
        }
        // Turn is raised before the comparison, so the 49th look still schedules another and the
        // 50th, raising it to 50, does not. The limit ends the chain when no dialog comes, and the
        // caller then finds its pointer still null.
        if (++e->Turn < 50) Later([e] { EscapeStep(e); });
    }
    static void EscapeNextDialog(QWidget** shown) {
        *shown = nullptr;
        // Shared, because this function returns before the first look. Each scheduled closure
        // holds a copy of the pointer, and the state goes away with the last of them.
        auto e = std::make_shared<TEscaper>(TEscaper{shown});
        Later([e] { EscapeStep(e); });
    }
    // A modal dialog that open shows, closed by Escape typed into it.
    static TBefore DialogClosed(std::function<void()> open) {
        return {"a dialog opened and closed", [open](TForm*) {
                    QWidget* shown = nullptr;
                    // Has to come before open(): a modal dialog does not return until it is
                    // closed, so anything meant to close it must already be waiting in the message
                    // loop.
                    EscapeNextDialog(&shown);
                    open();
                    Application.ProcessMessages();
                    // A null pointer here means no dialog was seen, so the row would not have run
                    // after a dialog at all. The line below it makes sure the dialog did not
                    // survive its Escape.
                    EXPECT_NE(shown, nullptr);
                    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
                }};
    }
    // The middle of a form's client area.
    static TPoint Middle(TForm* form) {
        // Worked out when it is called. The tests call it while building the arguments of Run, so
        // the point stays the same for the whole run even if a row resizes the window.
        return TPoint(form->ClientWidth() / 2, form->ClientHeight() / 2);
    }
    // A left click on a control of the window, at p of its client area.
    static TBefore ControlClicked(std::function<TWinControl*()> control, TPoint p) {
        return {"a control clicked", [control, p](TForm*) {
                    // The control is asked for at the time of the click, while the point was fixed
                    // when this entry was made.
                    ClickAt(control(), p);
                    Application.ProcessMessages();
                }};
    }

    // Every row typed at each of the forms, after each of the befores (each
    // done at the first form, the window whose menus and dialogs they are).
    void Run(const std::vector<TKeyCase>& table, const std::vector<TForm*>& at,
             const std::vector<TBefore>& befores = {}) {
        // The plain run without anything done beforehand comes first. With four befores and two
        // forms, a row is typed (1 + 4) * 2 = 10 times, so a check must hold on repetition:
        // toggles are compared with the state just before, not with a fixed value.
        std::vector<TBefore> ways{{"nothing", {}}};
        ways.insert(ways.end(), befores.begin(), befores.end());
        for (const TBefore& before : ways)
            for (TForm* form : at)
                for (const TKeyCase& c : table) {
                    // Names the form, the before and the row in any failure inside this turn,
                    // including those from shared helpers, whose own source position would not
                    // tell which row was running.
                    SCOPED_TRACE(std::string(form->Name()) + " after " + before.Name + ": " +
                                 c.Name);
                    // Comes ahead of Arrange, so that a change the menu, dialog or click makes to
                    // the settings cannot spoil the row's starting state. It acts on the first
                    // form even when the key goes to the values window, so the list of forms must
                    // not be empty.
                    if (before.Do) before.Do(at.front());
                    if (c.Arrange) c.Arrange();
                    Application.ProcessMessages();
                    // Addresses opened by earlier rows or by the preparation are dropped, so that
                    // HelpShown counts only what this key opens.
                    Opened.clear();
                    Type(form, c.Key, c.Mods);
                    c.Check();
                }
    }
    bool HelpShown(const std::string& topic) const {
        // Exactly one address must have been opened, so a key handled twice fails as much as one
        // not handled. Only the end is compared: "#VoltmeterTag" matches whatever folder the help
        // file lies in.
        return Opened.size() == 1 && Opened[0].ends_with("#" + topic);
    }
    // A middle input range of channel ch, with ranges on both sides.
    Extended SetRange(int ch) {
        // The caller compares with the range read back, not with 0.8, so the row does not depend
        // on 0.8 being kept exactly. The range keys must give a strictly smaller or larger value,
        // hence a start away from both ends.
        S().SetSensitivity(ch, 0.8L);
        Application.ProcessMessages();
        return S().GetSensitivity(ch);
    }
    void View(Extended g, int32_t o) {
        // Gain and offset belong together. Without the pause in notifications, listeners could be
        // told of the new gain while the old offset is still set.
        S().DisableNotification();
        S().SetrSpectrumHorGain(g);
        S().SetlSpectrumHorOffset(o);
        S().EnableNotification();
    }

    // The time view at gain 4 from the middle of the record, and an arrow's
    // row: what it changes of the gain and the offset, up (1), down (-1) or
    // nothing (0).
    void TimeView() {
        // Taken anew for each row, since other rows change the record length, and kept in a member
        // because the check needs it after the key. A record of 1000 samples gives 500, with room
        // to move either way; gain 4 likewise can go both up and down.
        ViewOffset = S().lRecordLength() / 2;
        S().DisableNotification();
        S().SetrHorGain(4);
        S().SetlHorOffset(ViewOffset);
        S().EnableNotification();
    }
    TKeyCase TimeArrow(const char* name, int key, Qt::KeyboardModifiers mods, int gain,
                       int offset) {
        return TKeyCase{name, key, mods, [this] { TimeView(); },
                        [this, gain, offset] {
                            // Only the direction is tested, not the size of the step. For
                            // Ctrl+Left the row expects -1 and -1: a gain of 2 gives -1 as it is
                            // below 4, and an offset below ViewOffset gives -1. Shift+Left expects
                            // 0 and 0, so both values must be exactly as arranged.
                            const Extended g = S().rHorGain();
                            const int32_t o = S().lHorOffset();
                            EXPECT_EQ(g > 4 ? 1 : g < 4 ? -1 : 0, gain) << g;
                            EXPECT_EQ(o > ViewOffset ? 1 : o < ViewOffset ? -1 : 0, offset) << o;
                        }};
    }

    // Ctrl+P with a printer installed: the print dialog of the window's
    // instrument shows (closed here by Escape).
    TKeyCase PrintRow(int instrument) {
        return {"Ctrl+P", Qt::Key_P, kCtrl,
                [this, instrument] {
                    // Set by hand so that the row does not depend on the machine the test runs on
                    // having a printer.
                    Main->bPrinterAvailable = true;
                    // An empty recorder has nothing to print: a short record.
                    if (instrument == dtTrans && !Trans->HoldsRecord()) {
                        // Twenty samples at 0.01 each come to 0.2, short enough to repeat. It is
                        // done only while the recorder holds no record, so later runs of the row
                        // use the one already there.
                        S().SetrTransSampleTime(0.01L);
                        S().SetlRecordLength(20);
                        RecordFromStart();
                    }
                    // Left to the end, after any recording, because the looks for a dialog are
                    // counted in turns of the message loop and a record's own loop could use them
                    // up. The dialog itself appears only when the key is typed.
                    EscapeNextDialog(&ShownDialog);
                },
                [this, instrument] {
                    // Stops this check before the pointer is used. A fatal assertion returns from
                    // the closure only, so the remaining rows still run.
                    ASSERT_NE(HardcopyDlg, nullptr);
                    EXPECT_EQ(ShownDialog, HardcopyDlg->Widget()->window());
                    EXPECT_EQ(HardcopyDlg->nWindowCode, instrument);
                    // The key's call came back with the dialog closed by its Escape; a dialog
                    // still visible would stand in the way of the next row.
                    EXPECT_FALSE(HardcopyDlg->Visible());
                }};
    }

    // A key that starts a recorder record: a short one, the clock moved on
    // by each turn of its loop; the record ran and ended.
    TKeyCase RecordRow(const char* name, int key) {
        return {name, key, kNone,
                [this] {
                    S().SetrTransSampleTime(0.01L);
                    S().SetlRecordLength(20);
                    // Cleared for each row, so that a record seen in an earlier one cannot satisfy
                    // this check.
                    Recorded = false;
                    Pumping = true;
                    // The pump is a message window that posts to itself. The key does not return
                    // until the record has ended, so the test cannot move the clock from outside;
                    // the pump does so from within the record's loop, each message advancing the
                    // clock by 2 and posting the next. One window serves all the rows.
                    if (!Pump)
                        Pump = AllocateHWnd([this](TMessage&) {
                            // Returning without a new post is what ends the chain.
                            if (!Pumping) return;
                            Clock.Wait(2);
                            // Sticks once true. The flag is already false again when the key
                            // returns, so the only time to see it set is from inside the loop.
                            Recorded = Recorded || Main->bTransientRecording;
                            PostMessage(Pump, WM_USER);
                        });
                    PostMessage(Pump, WM_USER);
                },
                [this] {
                    // The flag goes down first and the messages are processed after it, so that
                    // the message still waiting is used up without a successor.
                    Pumping = false;
                    Application.ProcessMessages();
                    EXPECT_TRUE(Recorded);
                    EXPECT_FALSE(Main->bTransientRecording);
                }};
    }

    std::vector<std::string> Opened;
    int32_t ViewOffset = 0;
    QWidget* ShownDialog = nullptr;
    bool Pumping = false, Recorded = false;
    // Zero until the first row that records makes it; TearDown relies on that to know whether
    // there is a window to free.
    HWND Pump = 0;
};

// ------------------------------------------------------------ spectrum analyzer

TEST_F(WindowKeys, SpectrumAnalyzerTableFromTheWindowAndItsValuesWindow) {
    Open(&TLauncherServices::SpectrumButton);
    ASSERT_TRUE(Spectrum->Visible());
    TSpectrumValuesWindow* values = Spectrum->ValuesWindow;
    values->Show();
    Application.ProcessMessages();
    // The rows with Shift and the F7 and F8 keys work on channel 2, so an instrument with a single
    // channel could not run the table.
    ASSERT_GE(Main->Hardware->nChannels, 2);
    // Ranges picked by the program itself would get mixed up with the steps of F5 to F8.
    for (int ch = 1; ch <= 2; ++ch)
        S().SetAutoRanging(ch, false);
    // With acquisition on hold the record stays the same, so the number of bins the arrow rows
    // calculate with does not change under them.
    S().SetamAcquisitionMode(amHold);
    Application.ProcessMessages();
    // The arrow rows begin at offset 100, which has to lie well inside the spectrum for a scroll
    // or zoom to have somewhere to go.
    ASSERT_GE(SpectrumBins, 256);

    // An arrow's row: the view before and the one the key's step gives on
    // the bins shown.
    const auto arrow = [this](const char* name, int key, Qt::KeyboardModifiers mods,
                              TSpectrumArrow action, Extended g, int32_t o) {
        TKeyCase c{name, key, mods, [this, g, o] { View(g, o); }, {}};
        c.Check = [this, action, g, o] {
            // The expected view comes from the program's own step function, given the arranged
            // view, the bins shown and the largest gain of the scope's scroll bar. The row thus
            // tests that the key and its modifiers lead to the right action and reach the
            // settings, not the arithmetic of the step.
            const auto v = SpectrumArrowStep(action, SpectrumBins, {g, o},
                                             Scope->SizableScrollBar1->rMaxGain());
            // No result from the step means the view stays as arranged. This is how the Shift rows
            // are meant to come out, with gain 2 and offset 100 before and after.
            const TSpectrumHorView after = v ? *v : TSpectrumHorView{g, o};
            EXPECT_NEAR(static_cast<double>(S().rSpectrumHorGain()),
                        static_cast<double>(after.Gain), 1e-9);
            EXPECT_EQ(S().lSpectrumHorOffset(), after.Offset);
        };
        return c;
    };
    // The values found at the start. The F3, F4, F11 and F12 rows set them again before their key,
    // so each repetition steps from the same place instead of drifting to an end of the list.
    const Extended sampleFrequency = S().rSampleFrequency();
    const int32_t recordLength = S().lRecordLength();
    Extended range1 = 0, range2 = 0;
    bool before = false;
    TReferenceMode mode = rmNone;
    // The mode the two reference buttons make.
    const auto referenceMode = [] {
        // Both down gives rmRef12, one alone its own mode, neither rmNone. The rows for 1 and 2
        // compare the setting with this, so a button that moves without the setting following is
        // noticed.
        const bool r1 = Spectrum->RefBtn1->Down(), r2 = Spectrum->RefBtn2->Down();
        return r1 && r2 ? rmRef12 : r1 ? rmRef1 : r2 ? rmRef2 : rmNone;
    };

    // Rows that zoom out start at gain 4 and the other arrows at 2, which leaves a lower gain to
    // reach. F4 starts from a tenth of the original sample frequency for the same reason: there
    // must be a higher one to step to. Coupling rows first set the opposite value, so a key that
    // does nothing fails.
    std::vector<TKeyCase> table = {
        {"Esc", Qt::Key_Escape, kNone, {}, [&] { EXPECT_TRUE(Spectrum->Visible()); }},
        arrow("Shift+Left", Qt::Key_Left, kShift, TSpectrumArrow::None, 2, 100),
        arrow("Ctrl+Left", Qt::Key_Left, kCtrl, TSpectrumArrow::ZoomOutRightEdge, 4, 100),
        arrow("Alt+Left", Qt::Key_Left, kAlt, TSpectrumArrow::ZoomIn, 2, 100),
        arrow("Left", Qt::Key_Left, kNone, TSpectrumArrow::ScrollLeft, 2, 100),
        arrow("Up", Qt::Key_Up, kNone, TSpectrumArrow::ZoomIn, 2, 100),
        arrow("Shift+Right", Qt::Key_Right, kShift, TSpectrumArrow::None, 2, 100),
        arrow("Ctrl+Right", Qt::Key_Right, kCtrl, TSpectrumArrow::ZoomInRightEdge, 2, 100),
        arrow("Alt+Right", Qt::Key_Right, kAlt, TSpectrumArrow::ZoomOut, 4, 100),
        arrow("Right", Qt::Key_Right, kNone, TSpectrumArrow::ScrollRight, 2, 100),
        arrow("Down", Qt::Key_Down, kNone, TSpectrumArrow::ZoomOut, 4, 100),
        {"1", Qt::Key_1, kNone, [&] { before = Spectrum->RefBtn1->Down(); },
         [&] {
             EXPECT_NE(Spectrum->RefBtn1->Down(), before);
             EXPECT_EQ(S().rmReferenceMode(), referenceMode());
         }},
        {"2", Qt::Key_2, kNone, [&] { before = Spectrum->RefBtn2->Down(); },
         [&] {
             EXPECT_NE(Spectrum->RefBtn2->Down(), before);
             EXPECT_EQ(S().rmReferenceMode(), referenceMode());
         }},
        {"A", Qt::Key_A, kNone, [&] { S().SetCoupling(1, 1); },
         [&] { EXPECT_EQ(S().GetCoupling(1), 0); }},
        {"Shift+A", Qt::Key_A, kShift, [&] { S().SetCoupling(2, 1); },
         [&] { EXPECT_EQ(S().GetCoupling(2), 0); }},
        {"D", Qt::Key_D, kNone, [&] { S().SetCoupling(1, 0); },
         [&] { EXPECT_EQ(S().GetCoupling(1), 1); }},
        {"I", Qt::Key_I, kNone, [&] { before = S().GetInvert(1); },
         [&] { EXPECT_NE(S().GetInvert(1), before); }},
        {"Shift+L", Qt::Key_L, kShift, [&] { before = S().GetAxisType(2) != 0; },
         [&] { EXPECT_NE(S().GetAxisType(2) != 0, before); }},
        {"M", Qt::Key_M, kNone, [&] { before = S().bFFTMaxValues(); },
         [&] { EXPECT_NE(S().bFFTMaxValues(), before); }},
        {"O", Qt::Key_O, kNone, [&] { S().SetamAcquisitionMode(amHold); },
         [&] {
             // The mode is put back to hold at once, since a new record would replace the one the
             // other rows work on.
             EXPECT_EQ(S().amAcquisitionMode(), amOneShot);
             S().SetamAcquisitionMode(amHold);
         }},
        {"R", Qt::Key_R, kNone, [&] { before = Spectrum->RefBtn1->Down(); },
         [&] { EXPECT_NE(Spectrum->RefBtn1->Down(), before); }},
        {"Shift+R", Qt::Key_R, kShift,
         [&] {
             before = Spectrum->RefBtn2->Down();
             mode = S().rmReferenceMode();
         },
         [&] {
             // Flipping the second button changes the mode whatever the first one does: rmNone and
             // rmRef2 swap while it is up, rmRef1 and rmRef12 while it is down.
             EXPECT_NE(Spectrum->RefBtn2->Down(), before);
             EXPECT_NE(S().rmReferenceMode(), mode);
         }},
        {"S", Qt::Key_S, kNone, [&] { S().SetamAcquisitionMode(amHold); },
         [&] {
             EXPECT_EQ(S().amAcquisitionMode(), amContinuous);
             S().SetamAcquisitionMode(amHold);
         }},
        PrintRow(dtSpectrum),
        {"F1", Qt::Key_F1, kNone, {}, [&] { EXPECT_TRUE(HelpShown("SpectrumAnalyzerTag")); }},
        {"F3", Qt::Key_F3, kNone, [&] { S().SetrSampleFrequency(sampleFrequency); },
         [&] { EXPECT_LT(S().rSampleFrequency(), sampleFrequency); }},
        {"F4", Qt::Key_F4, kNone, [&] { S().SetrSampleFrequency(sampleFrequency / 10); },
         [&] { EXPECT_GT(S().rSampleFrequency(), sampleFrequency / 10); }},
        {"Shift+F3", Qt::Key_F3, kShift, [&] { S().SetrSampleFrequency(sampleFrequency); },
         [&] { EXPECT_EQ(S().rSampleFrequency(), sampleFrequency); }},
        {"F11", Qt::Key_F11, kNone, [&] { S().SetlRecordLength(recordLength); },
         [&] { EXPECT_LT(S().lRecordLength(), recordLength); }},
        {"F12", Qt::Key_F12, kNone, [&] { S().SetlRecordLength(recordLength); },
         [&] { EXPECT_GT(S().lRecordLength(), recordLength); }},
        {"F5", Qt::Key_F5, kNone, [&] { range1 = SetRange(1); },
         [&] { EXPECT_LT(S().GetSensitivity(1), range1); }},
        {"F6", Qt::Key_F6, kNone, [&] { range1 = SetRange(1); },
         [&] { EXPECT_GT(S().GetSensitivity(1), range1); }},
        {"F7", Qt::Key_F7, kNone, [&] { range2 = SetRange(2); },
         [&] { EXPECT_LT(S().GetSensitivity(2), range2); }},
        {"F8", Qt::Key_F8, kNone, [&] { range2 = SetRange(2); },
         [&] { EXPECT_GT(S().GetSensitivity(2), range2); }},
    };
    // Menus and dialogs are reached by position, counted from 0: here the third item of the
    // eleventh menu. An entry inserted ahead of them makes these befores open something else.
    Run(table, {Spectrum, values},
        {MenuLeftByEscape(1), MenuLeftByClick(1),
         DialogClosed([] { Spectrum->MainMenu->Items()->Items(10)->Items(2)->Click(); }),
         ControlClicked([] { return Spectrum; }, Middle(Spectrum))});
}

// F12 from 256 lines steps up through every length of the spectrum's own
// list to its top, F11 then down through every one to its bottom; a step
// beyond either end changes nothing. The list marks each length stepped to.
// The acquisition holds: the lines stepped to are the next record's, the
// held record keeps its own.
TEST_F(WindowKeys, SpectrumRecordLengthKeysStepThroughItsOwnLengths) {
    Open(&TLauncherServices::SpectrumButton);
    S().SetamAcquisitionMode(amHold);
    Application.ProcessMessages();
    // Also reached by position, as the second item of the seventh menu; its entries stand in the
    // same order as the values of the length table.
    TMenuItem* list = MenuItemAt(Spectrum->MainMenu->Items(), {6, 1});
    ASSERT_NE(list, nullptr);
    const auto& table = Main->MenuTables.FFTLengthMenuValues;
    std::vector<int32_t> lengths; // longest first, as the list shows them
    // The list and the table may differ in size, so the loop ends at whichever is shorter, or at
    // the first value that is not positive. What is left is one length for each menu entry, at the
    // same index.
    for (int i = 0; i < list->Count() && i <= table.HighIndex && table[i].Value > 0; ++i)
        lengths.push_back(static_cast<int32_t>(table[i].Value));
    ASSERT_GE(lengths.size(), 4u);
    // Lengths are in samples and a spectrum has half as many lines, so the start at 256 lines is
    // the entry for 512.
    const auto at = std::find(lengths.begin(), lengths.end(), 512);
    ASSERT_NE(at, lengths.end());
    list->Items(static_cast<int>(at - lengths.begin()))->Click();
    Application.ProcessMessages();
    // Read after the new length was chosen and then expected unchanged at every step, as no new
    // record is taken while the acquisition holds.
    const int32_t held = SpectrumBins;
    // The next record's lines (its samples after the trigger: the spectrum
    // measures from the trigger on) and the one length the list marks.
    const auto shown = [&] {
        EXPECT_EQ(SpectrumBins, held) << "the held record's";
        std::vector<int> marked;
        for (int i = 0; i < list->Count(); ++i)
            if (list->Items(i)->Checked()) marked.push_back(i);
        // Unless exactly one entry is marked, the index becomes the list's size and the second
        // value -1, which cannot equal a number of lines. No mark, two marks and a mark beyond the
        // known lengths all fail the same comparison.
        const size_t i = marked.size() == 1 ? static_cast<size_t>(marked[0]) : lengths.size();
        return std::make_pair(S().lPostSamples() / 2, i < lengths.size() ? lengths[i] / 2 : -1);
    };
    ASSERT_EQ(shown().first, 256);
    std::vector<int32_t> up, down, expectedUp, expectedDown;
    // The reverse iterator made from a position refers to the element before it, so 512 itself is
    // left out. With lengths 4096, 2048, 1024, 512 and 256 this gives 512, 1024 and 2048 lines, in
    // the order F12 should reach them.
    for (auto it = std::make_reverse_iterator(at); it != lengths.rend(); ++it)
        expectedUp.push_back(*it / 2);
    // F11 starts from the longest length, so the first entry is skipped: the same example gives
    // 1024, 512, 256 and 128 lines.
    for (size_t i = 1; i < lengths.size(); ++i)
        expectedDown.push_back(lengths[i] / 2);
    // One press more than there are steps, to try the one beyond the end.
    for (size_t i = 0; i <= expectedUp.size(); ++i) {
        Type(Spectrum, Qt::Key_F12, kNone);
        const auto [bins, marked] = shown();
        if (i < expectedUp.size()) {
            EXPECT_EQ(bins, marked);
        }
        // The extra press adds an entry only if it changed something. Staying at the top leaves
        // the two lists equal, while any move makes this one longer and fails the comparison
        // below.
        if (i < expectedUp.size() || bins != up.back()) up.push_back(bins);
    }
    EXPECT_EQ(up, expectedUp);
    // Goes on from where the upward steps ended, so it depends on the loop before having reached
    // the top.
    for (size_t i = 0; i <= expectedDown.size(); ++i) {
        Type(Spectrum, Qt::Key_F11, kNone);
        const auto [bins, marked] = shown();
        if (i < expectedDown.size()) {
            EXPECT_EQ(bins, marked);
        }
        if (i < expectedDown.size() || bins != down.back()) down.push_back(bins);
    }
    EXPECT_EQ(down, expectedDown);
}

// ------------------------------------------------------------ oscilloscope

TEST_F(WindowKeys, OscilloscopeTableFromTheWindowAndItsValuesWindow) {
    Open(&TLauncherServices::ScopeButton);
    ASSERT_TRUE(Scope->Visible());
    TForm* values = Scope->ValuesWindow;
    values->Show();
    Application.ProcessMessages();
    ASSERT_GE(Main->Hardware->nChannels, 2);
    for (int ch = 1; ch <= 2; ++ch)
        S().SetAutoRanging(ch, false);
    // Keeps the record still while the view, range and mode rows change the settings around it;
    // the rows for O and S return to this mode when they are done.
    S().SetamAcquisitionMode(amHold);
    Application.ProcessMessages();
    const auto view = [this] { TimeView(); };
    const auto arrow = [this](const char* name, int key, Qt::KeyboardModifiers mods, int gain,
                              int offset) { return TimeArrow(name, key, mods, gain, offset); };
    const Extended sampleFrequency = S().rSampleFrequency();
    const int32_t recordLength = S().lRecordLength();
    Extended range = 0;
    bool before = false;

    // F12 starts from half the original record length so that a longer one is available, while F11
    // steps down from the full length. X and Y each begin in the mode the other one makes.
    std::vector<TKeyCase> table = {
        arrow("Left", Qt::Key_Left, kNone, 0, -1),
        arrow("Alt+Left", Qt::Key_Left, kAlt, 1, 0),
        arrow("Ctrl+Left", Qt::Key_Left, kCtrl, -1, -1),
        arrow("Shift+Left", Qt::Key_Left, kShift, 0, 0),
        arrow("Up", Qt::Key_Up, kNone, 1, 0),
        arrow("Right", Qt::Key_Right, kNone, 0, 1),
        arrow("Alt+Right", Qt::Key_Right, kAlt, -1, 0),
        arrow("Ctrl+Right", Qt::Key_Right, kCtrl, 1, 1),
        arrow("Down", Qt::Key_Down, kNone, -1, 0),
        {"0", Qt::Key_0, kNone, [&] { S().SetrTrigTimeOut(1.5L); },
         [&] {
             // The key is a toggle with a memory: 1.5 becomes 0, and a second press brings 1.5
             // back. The second press goes to the scope itself even when the first was typed at
             // the values window, so both must work on the same remembered value.
             EXPECT_EQ(S().rTrigTimeOut(), 0);
             Type(Scope, Qt::Key_0, kNone);
             EXPECT_EQ(S().rTrigTimeOut(), 1.5L);
         }},
        {"W", Qt::Key_W, kNone, [&] { S().SetrTrigTimeOut(1.5L); },
         [&] {
             // The same pair of presses for W, with -1 as the value in between: 1.5, then -1, then
             // 1.5 again.
             EXPECT_EQ(S().rTrigTimeOut(), -1);
             Type(Scope, Qt::Key_W, kNone);
             EXPECT_EQ(S().rTrigTimeOut(), 1.5L);
         }},
        {"1", Qt::Key_1, kNone, [&] { before = Scope->RefButtons[1]->Down(); },
         [&] { EXPECT_NE(Scope->RefButtons[1]->Down(), before); }},
        {"2", Qt::Key_2, kNone, [&] { before = Scope->RefButtons[2]->Down(); },
         [&] { EXPECT_NE(Scope->RefButtons[2]->Down(), before); }},
        {"R", Qt::Key_R, kNone, [&] { before = Scope->RefButtons[1]->Down(); },
         [&] { EXPECT_NE(Scope->RefButtons[1]->Down(), before); }},
        {"Shift+R", Qt::Key_R, kShift, [&] { before = Scope->RefButtons[2]->Down(); },
         [&] { EXPECT_NE(Scope->RefButtons[2]->Down(), before); }},
        {"A", Qt::Key_A, kNone, [&] { S().SetCoupling(1, 1); },
         [&] { EXPECT_EQ(S().GetCoupling(1), 0); }},
        {"Shift+A", Qt::Key_A, kShift, [&] { S().SetCoupling(2, 1); },
         [&] { EXPECT_EQ(S().GetCoupling(2), 0); }},
        {"D", Qt::Key_D, kNone, [&] { S().SetCoupling(1, 0); },
         [&] { EXPECT_EQ(S().GetCoupling(1), 1); }},
        {"E", Qt::Key_E, kNone, [&] { before = S().bEnvelopeMode(); },
         [&] { EXPECT_NE(S().bEnvelopeMode(), before); }},
        {"Shift+I", Qt::Key_I, kShift, [&] { before = S().GetInvert(2); },
         [&] { EXPECT_NE(S().GetInvert(2), before); }},
        {"O", Qt::Key_O, kNone, [&] { S().SetamAcquisitionMode(amHold); },
         [&] {
             EXPECT_EQ(S().amAcquisitionMode(), amOneShot);
             S().SetamAcquisitionMode(amHold);
         }},
        {"S", Qt::Key_S, kNone, [&] { S().SetamAcquisitionMode(amHold); },
         [&] {
             EXPECT_EQ(S().amAcquisitionMode(), amContinuous);
             S().SetamAcquisitionMode(amHold);
         }},
        {"T", Qt::Key_T, kNone, view,
         [&] {
             // The row starts from gain 4 in the middle of the record, so both values have to
             // change for the whole record to be back in view from its start.
             EXPECT_EQ(S().rHorGain(), 1);
             EXPECT_EQ(S().lHorOffset(), 0);
         }},
        {"X", Qt::Key_X, kNone, [&] { S().SetmMeasureMode(mCh12); },
         [&] { EXPECT_EQ(S().mMeasureMode(), mXY); }},
        {"Y", Qt::Key_Y, kNone, [&] { S().SetmMeasureMode(mXY); },
         [&] { EXPECT_EQ(S().mMeasureMode(), mCh12); }},
        PrintRow(dtScope),
        {"F1", Qt::Key_F1, kNone, {}, [&] { EXPECT_TRUE(HelpShown("OscilloscopeTag")); }},
        {"F3", Qt::Key_F3, kNone, [&] { S().SetrSampleFrequency(sampleFrequency); },
         [&] { EXPECT_LT(S().rSampleFrequency(), sampleFrequency); }},
        {"F4", Qt::Key_F4, kNone, [&] { S().SetrSampleFrequency(sampleFrequency / 10); },
         [&] { EXPECT_GT(S().rSampleFrequency(), sampleFrequency / 10); }},
        {"F11", Qt::Key_F11, kNone, [&] { S().SetlRecordLength(recordLength); },
         [&] { EXPECT_LT(S().lRecordLength(), recordLength); }},
        {"F12", Qt::Key_F12, kNone, [&] { S().SetlRecordLength(recordLength / 2); },
         [&] { EXPECT_GT(S().lRecordLength(), recordLength / 2); }},
        {"F5", Qt::Key_F5, kNone, [&] { range = SetRange(1); },
         [&] { EXPECT_LT(S().GetSensitivity(1), range); }},
        {"F6", Qt::Key_F6, kNone, [&] { range = SetRange(1); },
         [&] { EXPECT_GT(S().GetSensitivity(1), range); }},
        {"F7", Qt::Key_F7, kNone, [&] { range = SetRange(2); },
         [&] { EXPECT_LT(S().GetSensitivity(2), range); }},
        {"F8", Qt::Key_F8, kNone, [&] { range = SetRange(2); },
         [&] { EXPECT_GT(S().GetSensitivity(2), range); }},
    };
    // Each row is typed at the scope and again at its values window, but the menus, the dialog and
    // the click belong to the scope in both cases.
    Run(table, {Scope, values},
        {MenuLeftByEscape(1), MenuLeftByClick(1),
         DialogClosed([] { Scope->MainMenu->Items()->Items(12)->Items(2)->Click(); }),
         ControlClicked([] { return Scope; }, Middle(Scope))});
}

// ------------------------------------------------------------ voltmeter

TEST_F(WindowKeys, VoltmeterTable) {
    Open(&TLauncherServices::VoltButton);
    ASSERT_TRUE(VoltMeter->Visible());
    // Both channels measured: their buttons take the keys.
    S().SetmMeasureMode(mCh12);
    for (int ch = 1; ch <= 2; ++ch)
        S().SetAutoRanging(ch, false);
    Application.ProcessMessages();
    Extended range = 0;
    const auto hold = [this] { S().SetamAcquisitionMode(amHold); };
    // Shared by the rows for Space and O, which must have the same effect. It ends in hold, where
    // both rows also begin.
    const auto oneShot = [this] {
        EXPECT_EQ(S().amAcquisitionMode(), amOneShot);
        S().SetamAcquisitionMode(amHold);
    };
    std::vector<TKeyCase> table = {
        // The driver's Escape mode lets Escape pass: the window stays.
        {"Esc", Qt::Key_Escape, kNone, {}, [&] { EXPECT_TRUE(VoltMeter->Visible()); }},
        {"Space", Qt::Key_Space, kNone, hold, oneShot},
        {"O", Qt::Key_O, kNone, hold, oneShot},
        {"A", Qt::Key_A, kNone, [&] { S().SetCoupling(1, 1); },
         [&] { EXPECT_EQ(S().GetCoupling(1), 0); }},
        {"Shift+A", Qt::Key_A, kShift, [&] { S().SetCoupling(2, 1); },
         [&] { EXPECT_EQ(S().GetCoupling(2), 0); }},
        {"D", Qt::Key_D, kNone, [&] { S().SetCoupling(1, 0); },
         [&] { EXPECT_EQ(S().GetCoupling(1), 1); }},
        {"S", Qt::Key_S, kNone, hold,
         [&] {
             EXPECT_EQ(S().amAcquisitionMode(), amContinuous);
             // S works both ways here: from hold to continuous, and with the second press back to
             // hold. That also leaves the mode as the row found it, with no need to set it.
             Type(VoltMeter, Qt::Key_S, kNone);
             EXPECT_EQ(S().amAcquisitionMode(), amHold);
         }},
        {"F1", Qt::Key_F1, kNone, {}, [&] { EXPECT_TRUE(HelpShown("VoltmeterTag")); }},
        {"F5", Qt::Key_F5, kNone, [&] { range = SetRange(1); },
         [&] { EXPECT_LT(S().GetSensitivity(1), range); }},
        {"F6", Qt::Key_F6, kNone, [&] { range = SetRange(1); },
         [&] { EXPECT_GT(S().GetSensitivity(1), range); }},
        {"F7", Qt::Key_F7, kNone, [&] { range = SetRange(2); },
         [&] { EXPECT_LT(S().GetSensitivity(2), range); }},
        {"F8", Qt::Key_F8, kNone, [&] { range = SetRange(2); },
         [&] { EXPECT_GT(S().GetSensitivity(2), range); }},
    };
    // Only one form takes the keys, so a row runs five times, once for each way of preparing the
    // window.
    Run(table, {VoltMeter},
        {MenuLeftByEscape(1), MenuLeftByClick(1),
         DialogClosed([] { VoltMeter->MainMenu->Items()->Items(8)->Items(2)->Click(); }),
         ControlClicked([] { return VoltMeter; }, Middle(VoltMeter))});
}

// ------------------------------------------------------------ transient recorder

TEST_F(WindowKeys, TransientRecorderTableFromTheWindowAndItsValuesWindow) {
    Open(&TLauncherServices::TransButton);
    ASSERT_TRUE(Trans->Visible());
    TForm* values = Trans->ValuesWindow;
    values->Show();
    Application.ProcessMessages();
    for (int ch = 1; ch <= 2; ++ch)
        S().SetAutoRanging(ch, false);
    Application.ProcessMessages();
    const auto view = [this] { TimeView(); };
    const auto arrow = [this](const char* name, int key, Qt::KeyboardModifiers mods, int gain,
                              int offset) { return TimeArrow(name, key, mods, gain, offset); };
    // Read before any row runs, because the recording rows set the length to 20. F11 and F12 put
    // this value back before their step.
    const int32_t recordLength = S().lRecordLength();
    Extended range = 0;
    bool before = false;
    // The two recording rows stand last and set 20 samples, so when the table starts over, the
    // arrow rows take the middle of a short record: 20 / 2 = 10.
    std::vector<TKeyCase> table = {
        arrow("Up", Qt::Key_Up, kNone, 1, 0),
        arrow("Down", Qt::Key_Down, kNone, -1, 0),
        arrow("Shift+Left", Qt::Key_Left, kShift, 0, 0),
        arrow("Ctrl+Left", Qt::Key_Left, kCtrl, -1, -1),
        arrow("Alt+Left", Qt::Key_Left, kAlt, 1, 0),
        arrow("Left", Qt::Key_Left, kNone, 0, -1),
        arrow("Shift+Right", Qt::Key_Right, kShift, 0, 0),
        arrow("Ctrl+Right", Qt::Key_Right, kCtrl, 1, 1),
        arrow("Alt+Right", Qt::Key_Right, kAlt, -1, 0),
        arrow("Right", Qt::Key_Right, kNone, 0, 1),
        {"1", Qt::Key_1, kNone, [&] { before = Trans->RefButtons[1]->Down(); },
         [&] { EXPECT_NE(Trans->RefButtons[1]->Down(), before); }},
        {"2", Qt::Key_2, kNone, [&] { before = Trans->RefButtons[2]->Down(); },
         [&] { EXPECT_NE(Trans->RefButtons[2]->Down(), before); }},
        {"A", Qt::Key_A, kNone, [&] { S().SetCoupling(1, 1); },
         [&] { EXPECT_EQ(S().GetCoupling(1), 0); }},
        {"Shift+A", Qt::Key_A, kShift, [&] { S().SetCoupling(2, 1); },
         [&] { EXPECT_EQ(S().GetCoupling(2), 0); }},
        {"D", Qt::Key_D, kNone, [&] { S().SetCoupling(1, 0); },
         [&] { EXPECT_EQ(S().GetCoupling(1), 1); }},
        {"I", Qt::Key_I, kNone, [&] { before = S().GetInvert(1); },
         [&] { EXPECT_NE(S().GetInvert(1), before); }},
        {"R", Qt::Key_R, kNone, [&] { before = Trans->RefButtons[1]->Down(); },
         [&] { EXPECT_NE(Trans->RefButtons[1]->Down(), before); }},
        {"Shift+R", Qt::Key_R, kShift, [&] { before = Trans->RefButtons[2]->Down(); },
         [&] { EXPECT_NE(Trans->RefButtons[2]->Down(), before); }},
        {"T", Qt::Key_T, kNone, view,
         [&] {
             // Gain 1 from offset 0 is expected after a start at gain 4 and the middle of the
             // record, so neither value can pass by having been right already.
             EXPECT_EQ(S().rHorGain(), 1);
             EXPECT_EQ(S().lHorOffset(), 0);
         }},
        PrintRow(dtTrans),
        {"F1", Qt::Key_F1, kNone, {}, [&] { EXPECT_TRUE(HelpShown("TransientRecorderTag")); }},
        {"F5", Qt::Key_F5, kNone, [&] { range = SetRange(1); },
         [&] { EXPECT_LT(S().GetSensitivity(1), range); }},
        {"F6", Qt::Key_F6, kNone, [&] { range = SetRange(1); },
         [&] { EXPECT_GT(S().GetSensitivity(1), range); }},
        {"F7", Qt::Key_F7, kNone, [&] { range = SetRange(2); },
         [&] { EXPECT_LT(S().GetSensitivity(2), range); }},
        {"F8", Qt::Key_F8, kNone, [&] { range = SetRange(2); },
         [&] { EXPECT_GT(S().GetSensitivity(2), range); }},
        {"F11", Qt::Key_F11, kNone, [&] { S().SetlRecordLength(recordLength); },
         [&] { EXPECT_LT(S().lRecordLength(), recordLength); }},
        {"F12", Qt::Key_F12, kNone, [&] { S().SetlRecordLength(recordLength); },
         [&] { EXPECT_GT(S().lRecordLength(), recordLength); }},
        RecordRow("S", Qt::Key_S),
        RecordRow("Space", Qt::Key_Space),
    };
    Run(table, {Trans, values},
        {MenuLeftByEscape(1), MenuLeftByClick(1),
         DialogClosed([] { Trans->MainMenu->Items()->Items(12)->Items(2)->Click(); }),
         ControlClicked([] { return Trans; }, Middle(Trans))});
}

// ------------------------------------------------------------ function generator

TEST_F(WindowKeys, FunctionGeneratorEntryKeys) {
    Open(&TLauncherServices::GeneratorButton);
    TFunctionGenerator* g = FunctionGenerator;
    ASSERT_TRUE(g->Visible());
    // The entry keys are tried on working controls; with the generator's controls disabled, the
    // rows would fail for a reason that has nothing to do with the keys.
    ASSERT_TRUE(g->ControlsEnabled());
    // The select buttons' accelerators: the letter after their "&".
    const auto accelerator = [](const TOwnSpeedButton* b) {
        const std::string& caption = b->Caption();
        const size_t amp = caption.find('&');
        EXPECT_NE(amp, std::string::npos) << caption;
        // std::toupper takes only values of unsigned char, which a plain char with a negative
        // value is not, hence the inner cast. The letter is made a capital because the key code
        // below is counted from 'A'.
        const char c =
            static_cast<char>(std::toupper(static_cast<unsigned char>(caption[amp + 1])));
        // Qt numbers its letter keys in sequence from Key_A. An F after the "&" gives 'F' - 'A' =
        // 5, and Key_A + 5 is Key_F.
        return static_cast<int>(Qt::Key_A + (c - 'A'));
    };
    // Taken from the captions, so the table follows a button whose accelerator letter is changed.
    const int sym = accelerator(g->SelectSymBtn), offset = accelerator(g->SelectOffsetBtn);
    const int freq = accelerator(g->SelectFreqBtn), amp = accelerator(g->SelectAmpBtn);
    // State 0 means no entry is open. Many rows leave theirs open, and the next one closes it
    // here; Escape is typed only when there is something to cancel.
    const auto idle = [g] {
        if (g->EntryState() != 0) Type(g, Qt::Key_Escape, kNone);
    };
    const auto typed = [g](std::initializer_list<int> keys) {
        for (int k : keys)
            Type(g, k, kNone);
    };
    Extended amplitude = 0;
    // The entry state tells which value is being typed: 1 symmetry, 2 offset, 3 amplitude, 4
    // frequency, and 0 for none. Rows that edit first go idle and then select a value, so they
    // begin with a fresh entry and not with the text of the row before.
    std::vector<TKeyCase> table = {
        {"symmetry", sym, kNone, idle, [&] { EXPECT_EQ(g->EntryState(), 1); }},
        {"offset", offset, kNone, idle, [&] { EXPECT_EQ(g->EntryState(), 2); }},
        {"amplitude", amp, kNone, idle, [&] { EXPECT_EQ(g->EntryState(), 3); }},
        {"frequency", freq, kNone, idle,
         [&] {
             EXPECT_EQ(g->EntryState(), 4);
             EXPECT_TRUE(g->SelectFreqBtn->Down());
         }},
        // Digits, the decimal point, the sign and Backspace edit the text.
        {"digits", Qt::Key_1, kNone, [&] { idle(), Type(g, freq, kNone); },
         [&] {
             // A row types a single key, so the rest of the number is typed here. The first digit
             // takes the place of the entry's initial 0: the text must be "120", not "0120".
             typed({Qt::Key_2, Qt::Key_0});
             EXPECT_EQ(g->EntryText(), "120");
         }},
        {"0 on 0", Qt::Key_0, kNone, [&] { idle(), Type(g, freq, kNone); },
         [&] { EXPECT_EQ(g->EntryText(), "0"); }},
        {"point", Qt::Key_Period, kNone,
         [&] { idle(), Type(g, offset, kNone), typed({Qt::Key_1}); },
         [&] { EXPECT_EQ(g->EntryText(), "1."); }},
        {"Delete", Qt::Key_Delete, kNone,
         [&] { idle(), Type(g, offset, kNone), typed({Qt::Key_1}); },
         [&] { EXPECT_EQ(g->EntryText(), "1."); }},
        {"Insert", Qt::Key_Insert, kNone,
         [&] { idle(), Type(g, offset, kNone), typed({Qt::Key_1}); },
         [&] {
             // Insert switches the sign, so it puts the minus in front of the digits already typed
             // and takes it away again on the second press.
             EXPECT_EQ(g->EntryText(), "-1");
             Type(g, Qt::Key_Insert, kNone);
             EXPECT_EQ(g->EntryText(), "1");
         }},
        {"Backspace", Qt::Key_Backspace, kNone,
         [&] {
             idle(), Type(g, freq, kNone), typed({Qt::Key_1, Qt::Key_2});
         },
         [&] {
             // From "12" the row's own Backspace leaves "1". Deleting the last digit as well gives
             // "0", so the text does not become empty.
             EXPECT_EQ(g->EntryText(), "1");
             Type(g, Qt::Key_Backspace, kNone);
             EXPECT_EQ(g->EntryText(), "0");
         }},
        // Enter commits, Esc and C cancel.
        {"Enter", Qt::Key_Return, kNone,
         [&] {
             idle(), Type(g, freq, kNone), typed({Qt::Key_1, Qt::Key_2, Qt::Key_3});
         },
         [&] {
             // Committing does three things that are checked apart: the entry closes, the value
             // reaches the settings as 123, and the select button comes up again.
             EXPECT_EQ(g->EntryState(), 0);
             EXPECT_NEAR(static_cast<double>(g->Settings->Frequency()), 123, 1e-9);
             EXPECT_FALSE(g->SelectFreqBtn->Down());
         }},
        {"Esc", Qt::Key_Escape, kNone,
         [&] {
             // Any open entry is closed before the amplitude is noted, so the value compared later
             // is the one in force when this entry begins.
             idle();
             amplitude = g->Settings->Amplitude();
             Type(g, amp, kNone);
             typed({Qt::Key_1});
         },
         [&] {
             // The digit typed must have gone no further than the entry's text: the amplitude in
             // the settings is exactly the one noted before.
             EXPECT_EQ(g->EntryState(), 0);
             EXPECT_EQ(g->Settings->Amplitude(), amplitude);
             EXPECT_FALSE(g->SelectAmpBtn->Down());
         }},
        {"C", Qt::Key_C, kNone,
         [&] {
             idle();
             amplitude = g->Settings->Amplitude();
             Type(g, amp, kNone);
             typed({Qt::Key_1});
         },
         [&] {
             // C has to do the same as Escape, although it arrives as an ordinary letter with a
             // text of its own.
             EXPECT_EQ(g->EntryState(), 0);
             EXPECT_EQ(g->Settings->Amplitude(), amplitude);
         }},
        // Shift with comma and period narrow and widen the window.
        {"Shift+comma", Qt::Key_Less, kShift, idle, [&] { EXPECT_EQ(g->Width(), 501); }},
        {"Shift+period", Qt::Key_Greater, kShift, idle, [&] { EXPECT_EQ(g->Width(), 684); }},
    };
    // The sweep button opens the dialog for this window, and no menu is among the befores. The
    // click point is fixed here at the present width, while the last two rows set the width to 501
    // and 684, so later clicks are not necessarily in the middle.
    Run(table, {g},
        {DialogClosed([g] { g->SweepButton->Click(); }),
         ControlClicked([g] { return g; }, Middle(g))});
}

} // namespace
} // namespace kardeno::test
