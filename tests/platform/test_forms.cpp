/*
 * Checks how forms and their child controls behave when painted, resized, moved, closed, freed,
 * shown and titled. The tests build a form, act on it, then read back call logs, counters, the
 * pixels of the form's store or the state of its Qt widget. Some effects are expected as soon as
 * the call returns, others only after Application.ProcessMessages, so many tests look at the same
 * state before and after that call. Patch and PaintCounter serve the paint tests, while the other
 * helper types are declared next to the tests that use them.
 */
#include "support_core.h"

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/raster.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kardeno;

namespace {

class Forms : public test::CoreFixture {};

// Full ARGB values with an opaque alpha byte, because the tests compare whole pixels and not just
// their colour part. Face is the background expected wherever nothing has been drawn.
constexpr QRgb Red = 0xFFFF0000, Green = 0xFF00FF00, Blue = 0xFF0000FF, Face = 0xFFF0F0F0;

void FillImage(QImage* image, QRgb colour) {
    image->fill(colour);
}

// A window-less control that fills itself and logs its paints.
struct Patch : TGraphicControl {
    // The log is borrowed, not copied, so the vector must outlive every paint of the patch.
    Patch(TWinControl* parent, QRgb colour, std::vector<std::string>* log, std::string name)
        : TGraphicControl(parent), Colour(colour), Log(log) {
        SetName(name);
        SetParent(parent);
    }
    QRgb Colour;
    std::vector<std::string>* Log;

protected:
    void Paint() override {
        Canvas();
        FillImage(CanvasImage(), Colour);
        // Logged after the fill, so an entry means that this paint ran to its end.
        Log->push_back("paint " + Name());
    }
};

struct PaintCounter : TForm {
    explicit PaintCounter(TComponent* owner) : TForm(owner) {
        OnPaint = [this](TObject*) { ++Paints; };
    }
    int Paints = 0;
};

// The counter is traced through 0 while hidden, 1 on show, still 1 after two invalidates, 2 once
// messages are handled, 3 on Repaint and 4 after the resize.
TEST_F(Forms, PaintRunsOnFirstShowCoalescedInvalidateAndAtOnceOnRepaint) {
    auto* form = Create<PaintCounter>(nullptr);
    form->SetBounds(10, 10, 100, 80);
    Application.ProcessMessages();
    EXPECT_EQ(form->Paints, 0); // hidden: nothing yet
    bool shownBeforeWindow = false;
    form->OnShow = [&](TObject*) {
        // OnShow may run before the widget is made or while it is made but not yet visible; both
        // count as "before the window". The null test must come first, as the second half
        // dereferences the pointer.
        shownBeforeWindow = !form->WidgetIfMade() || !form->WidgetIfMade()->isVisible();
    };
    form->Show();
    EXPECT_TRUE(shownBeforeWindow);
    // No messages are processed between Show and this check, so the first paint has to happen
    // inside Show itself.
    EXPECT_EQ(form->Paints, 1);
    form->Invalidate();
    form->Invalidate();
    EXPECT_EQ(form->Paints, 1);
    Application.ProcessMessages();
    EXPECT_EQ(form->Paints, 2);
    form->Repaint();
    EXPECT_EQ(form->Paints, 3);
    form->SetBounds(10, 10, 120, 80); // a resize paints (coalesced)
    Application.ProcessMessages();
    EXPECT_EQ(form->Paints, 4);
    form->Free();
}

TEST_F(Forms, DrawingOutsidePaintLandsInTheStoreAtOnceAndShows) {
    auto* form = Create<TForm>(nullptr);
    form->SetBounds(0, 0, 60, 40);
    form->Show();
    ASSERT_NE(form->Canvas(), nullptr);
    QImage* store = form->Store();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->size(), QSize(60, 40));
    EXPECT_EQ(store->pixel(5, 5), Face); // cleared to clBtnFace
    // The canvas draws into the very image the window shows.
    auto* canvas = static_cast<TRasterCanvas*>(form->Canvas());
    canvas->Image()->setPixel(5, 5, Red);
    EXPECT_EQ(store->pixel(5, 5), Red);
    QImage shot = form->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(5, 5), Red);
    // The neighbouring pixel keeps the background, which shows that the grab holds the one changed
    // pixel and not a refilled form.
    EXPECT_EQ(shot.pixel(6, 5), Face);
    form->Free();
}

TEST_F(Forms, AResizeKeepsThePixelsAndClearsTheRest) {
    auto* form = Create<TForm>(nullptr);
    form->SetBounds(0, 0, 20, 20);
    // The form is never shown here, so the canvas is asked for before the store is written to.
    form->Canvas();
    // (19, 19) is the last pixel of the 20x20 store, so losing even one row or column in the
    // resize would show. After growing to 30x25, (29, 24) is the last pixel of the newly added
    // area.
    form->Store()->setPixel(19, 19, Red);
    form->SetBounds(0, 0, 30, 25);
    EXPECT_EQ(form->Store()->size(), QSize(30, 25));
    EXPECT_EQ(form->Store()->pixel(19, 19), Red);
    EXPECT_EQ(form->Store()->pixel(29, 24), Face);
    form->Free();
}

TEST_F(Forms, WindowlessChildrenPaintAfterTheParentClippedInZOrder) {
    std::vector<std::string> log;
    auto* form = Create<TForm>(nullptr);
    form->SetBounds(0, 0, 50, 50);
    form->OnPaint = [&](TObject*) { log.push_back("paint form"); };
    auto* a = new Patch(form, Red, &log, "A");
    a->SetBounds(10, 10, 20, 20);
    auto* b = new Patch(form, Blue, &log, "B");
    b->SetBounds(20, 20, 40, 40); // overlaps A, runs past the form's edge
    auto* hidden = new Patch(form, Green, &log, "Hidden");
    // Were this patch painted, it would turn pixels 0 to 4 on both axes green; the later check of
    // (0, 0) and the missing log entry both rule that out.
    hidden->SetBounds(0, 0, 5, 5);
    hidden->SetVisible(false);
    form->Show();
    EXPECT_EQ(log, (std::vector<std::string>{"paint form", "paint A", "paint B"}));
    QImage* s = form->Store();
    EXPECT_EQ(s->pixel(9, 9), Face);
    EXPECT_EQ(s->pixel(10, 10), Red);
    // A covers 10 to 29 on both axes and B starts at 20, so (19, 19) is the last diagonal pixel
    // that A keeps.
    EXPECT_EQ(s->pixel(19, 19), Red);
    EXPECT_EQ(s->pixel(20, 20), Blue); // B is on top
    EXPECT_EQ(s->pixel(29, 29), Blue);
    EXPECT_EQ(s->pixel(49, 49), Blue); // clipped at the form's edge
    EXPECT_EQ(s->pixel(0, 0), Face);
    // Drawing at once into a child's canvas lands at its place in the store.
    a->Canvas();
    a->CanvasImage()->setPixel(0, 0, Green);
    // A stands at (10, 10), so its own pixel (0, 0) is the store's (10, 10).
    EXPECT_EQ(s->pixel(10, 10), Green);
    // A move follows the store; a resize of the parent keeps the child bound.
    a->SetBounds(2, 3, 4, 4);
    a->CanvasImage()->setPixel(1, 1, Green);
    // The canvas is not asked for again after the move: A now stands at (2, 3), so its pixel (1,
    // 1) must land at (2 + 1, 3 + 1) = (3, 4).
    EXPECT_EQ(s->pixel(3, 4), Green);
    form->SetBounds(0, 0, 80, 80);
    a->CanvasImage()->setPixel(0, 0, Blue);
    // The store is fetched anew instead of through s, because the resize may have put another
    // image in its place.
    EXPECT_EQ(form->Store()->pixel(2, 3), Blue);
    // Invalidating a child repaints its parent.
    log.clear();
    a->Invalidate();
    Application.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"paint form", "paint A", "paint B"}));
    form->Free();
}

TEST_F(Forms, ControlsListsWindowlessChildrenFirst) {
    std::vector<std::string> log;
    auto* form = Create<TForm>(nullptr);
    auto* panel = new TCustomControl(form);
    panel->SetParent(form);
    // Made after the panel yet expected at index 0, so the order comes from the kind of control
    // and not from the order of creation.
    auto* patch = new Patch(form, Red, &log, "P");
    ASSERT_EQ(form->ControlCount(), 2);
    EXPECT_EQ(form->Controls(0), patch);
    EXPECT_EQ(form->Controls(1), panel);
    // Valid indexes run from 0 to ControlCount() - 1, so 2 is the first one out of range.
    EXPECT_THROW(form->Controls(2), EListError);
    patch->SetParent(nullptr);
    EXPECT_EQ(form->ControlCount(), 1);
    delete patch;
    form->Free();
}

TEST_F(Forms, BoundsChangesRunTheirStepsAtOnceAlsoWhenHidden) {
    // Logs the two messages and the event in the order they arrive. Each message is logged before
    // the base class handles it, so anything the base class sets off while handling it comes later
    // in the log.
    struct Watcher : TForm {
        explicit Watcher(TComponent* owner) : TForm(owner) {
            OnResize = [this](TObject*) {
                Log.push_back("OnResize " + std::to_string(ClientWidth()));
            };
        }
        std::vector<std::string> Log;
        void WndProc(TMessage& m) override {
            if (m.Msg == WM_WINDOWPOSCHANGED) Log.push_back("WM_WINDOWPOSCHANGED");
            // WM_SIZE packs the client size into LParam, width in the low word and height in the
            // high word: 200x100 arrives as 100 * 65536 + 200 = 6553800.
            if (m.Msg == WM_SIZE)
                Log.push_back("WM_SIZE " +
                              std::to_string(LOWORD(static_cast<uintptr_t>(m.LParam))) + "x" +
                              std::to_string(HIWORD(static_cast<uintptr_t>(m.LParam))));
            TForm::WndProc(m);
        }
    };
    auto* form = Create<Watcher>(nullptr);
    // Drops whatever creating the form has logged, so that only the steps of the next call are
    // compared.
    form->Log.clear();
    form->SetBounds(5, 5, 200, 100);
    EXPECT_EQ(form->Log,
              (std::vector<std::string>{"WM_WINDOWPOSCHANGED", "WM_SIZE 200x100", "OnResize 200"}));
    form->Log.clear();
    form->SetLeft(50); // a pure move
    EXPECT_EQ(form->Log, std::vector<std::string>{"WM_WINDOWPOSCHANGED"});
    form->Log.clear();
    form->SetBounds(50, 5, 200, 100); // unchanged: nothing
    EXPECT_TRUE(form->Log.empty());
    // A size the window system makes is taken over, with the same steps.
    form->Show();
    form->Log.clear();
    // Resizes the Qt widget directly, past SetBounds, to stand in for a size that comes from
    // outside the form.
    form->Widget()->resize(150, 90);
    QCoreApplication::sendPostedEvents();
    Application.ProcessMessages();
    EXPECT_EQ(form->ClientWidth(), 150);
    EXPECT_EQ(form->ClientHeight(), 90);
    EXPECT_EQ(form->Log,
              (std::vector<std::string>{"WM_WINDOWPOSCHANGED", "WM_SIZE 150x90", "OnResize 150"}));
    form->Free();
}

TEST_F(Forms, CloseFollowsTheActionOfOnClose) {
    struct Case {
        TCloseAction Action;
        bool Visible;
        bool Freed;
    };
    for (Case c :
         {Case{caHide, false, false}, Case{caNone, true, false}, Case{caFree, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.Action));
        auto* form = Create<TForm>(nullptr);
        bool destroyed = false, hidden = false;
        form->OnDestroy = [&](TObject*) { destroyed = true; };
        form->OnHide = [&](TObject*) { hidden = true; };
        form->OnClose = [&](TObject*, TCloseAction& a) {
            // The handler receives caHide as the preset action and overwrites it through the
            // reference; what it leaves there decides what Close does.
            EXPECT_EQ(a, caHide);
            a = c.Action;
        };
        form->Show();
        // Taken before Close, because with caFree the form is gone by the time IsWindow is asked
        // and must not be touched any more.
        HWND h = form->Handle();
        form->Close();
        EXPECT_FALSE(destroyed); // a free waits for the handlers to return
        Application.ProcessMessages();
        EXPECT_EQ(destroyed, c.Freed);
        EXPECT_EQ(IsWindow(h), !c.Freed);
        // Only a form that survived may be read and freed here. OnHide is expected for caHide
        // alone, as caNone leaves the form visible.
        if (!c.Freed) {
            EXPECT_EQ(form->Visible(), c.Visible);
            EXPECT_EQ(hidden, !c.Visible);
            form->Free();
        }
    }
}

TEST_F(Forms, TheCloseBoxAndClosingTheMainForm) {
    TForm* main = nullptr;
    Application.CreateForm(main);
    bool canClose = false;
    // canClose is captured by reference, so the same handler refuses the first close event and
    // allows the second.
    main->OnCloseQuery = [&](TObject*, bool& can) { can = canClose; };
    main->Show();
    QCloseEvent refused;
    QCoreApplication::sendEvent(main->Widget(), &refused);
    EXPECT_FALSE(refused.isAccepted()); // Qt never closes the window itself
    EXPECT_TRUE(main->Visible());
    EXPECT_FALSE(Application.Terminated());
    canClose = true;
    QCloseEvent asked;
    QCoreApplication::sendEvent(main->Widget(), &asked);
    // Closing the main form ends the application, whereas the refused attempt above left it
    // running.
    EXPECT_TRUE(Application.Terminated());
}

TEST_F(Forms, AnExceptionInPaintIsReportedAndThePaintGoesOn) {
    std::vector<std::string> log;
    auto* form = Create<TForm>(nullptr);
    form->SetBounds(0, 0, 30, 30);
    // The throw comes from the form's own paint, which runs before its window-less children. The
    // patch's log entry therefore shows that painting went on after the exception, which is
    // reported in one message box and one crash log line.
    form->OnPaint = [](TObject*) { throw Exception("paint failed"); };
    auto* patch = new Patch(form, Red, &log, "P");
    patch->SetBounds(0, 0, 10, 10);
    form->Show();
    EXPECT_EQ(log, std::vector<std::string>{"paint P"});
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "paint failed");
    EXPECT_EQ(CrashLogLines().size(), 1u);
    form->Free();
}

TEST_F(Forms, AFormFreesItsChildrenBeforeItsWidget) {
    // Its destructor records whether the parent's widget still exists at that moment. QPointer
    // turns null by itself when its widget is destroyed, so the test needs no access to a dead
    // object. ParentWidgetAlive is written without a null check and must be set before the child
    // is destroyed.
    struct Child : TCustomControl {
        using TCustomControl::TCustomControl;
        QPointer<QWidget> ParentWidget;
        bool* ParentWidgetAlive = nullptr;
        ~Child() override { *ParentWidgetAlive = !ParentWidget.isNull(); }
    };
    auto* form = Create<TForm>(nullptr);
    bool alive = false;
    auto* child = new Child(nullptr); // not owned: the parent frees it anyway
    child->ParentWidgetAlive = &alive;
    child->SetParent(form);
    child->SetBounds(1, 1, 10, 10);
    form->Show();
    // Read after Show, when the form has its widget; an empty pointer here would make the
    // destructor report a dead parent.
    child->ParentWidget = form->Widget();
    QPointer<QWidget> childWidget = child->Widget();
    EXPECT_EQ(childWidget->parentWidget(), form->Widget());
    EXPECT_TRUE(childWidget->isVisible());
    form->Free();
    EXPECT_TRUE(alive);
    EXPECT_TRUE(childWidget.isNull());
}

TEST_F(Forms, ReleaseInTheFormsOwnHandlerFreesItAfterwards) {
    auto* form = Create<TForm>(nullptr);
    bool destroyed = false;
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    // Changing the width runs this handler inside SetWidth, so the form has to survive both the
    // rest of the handler and the return from SetWidth. It is destroyed once messages are handled,
    // which is why the test does not call Free.
    form->OnResize = [&](TObject* sender) {
        static_cast<TForm*>(sender)->Release();
        EXPECT_FALSE(destroyed);
    };
    form->SetWidth(400);
    EXPECT_FALSE(destroyed);
    Application.ProcessMessages();
    EXPECT_TRUE(destroyed);
}

} // namespace

namespace {

// A form class that names itself, made both ways.
struct NamedDialog : TForm {
    explicit NamedDialog(TComponent* owner) : TForm(owner) {
        OnCreate = [this](TObject*) { ++Creates; };
        OnShow = [this](TObject*) { ++Shows; };
    }
    // Gives the error message a name the test can look for.
    const char* ClassName() const override { return "TNamedDialog"; }
    int Creates = 0;
    int Shows = 0;
};

// A form whose OnCreate never ran cannot be shown in any way: the error names
// its class and nothing of the showing happens. Made with Create<T> or
// CreateForm, the same form shows (also from inside its own OnCreate).
TEST_F(Forms, AFormMadeWithoutItsCreationCannotBeShown) {
    const std::vector<std::pair<const char*, std::function<void(TForm*)>>> ways = {
        {"Show", [](TForm* f) { f->Show(); }},
        {"Visible", [](TForm* f) { f->SetVisible(true); }},
        {"ShowModal", [](TForm* f) { f->ShowModal(); }},
    };
    for (const auto& [name, show] : ways) {
        SCOPED_TRACE(name);
        // Plain new runs the constructor, which only assigns OnCreate; nothing calls it, so
        // Creates stays 0.
        auto* bare = new NamedDialog(nullptr);
        try {
            show(bare);
            // Reached only if the call returns without throwing. The failure is not fatal, so the
            // checks below and the remaining ways still run.
            ADD_FAILURE() << "shown";
        } catch (const EInvalidOperation& e) {
            EXPECT_NE(std::string(e.Message).find("TNamedDialog"), std::string::npos) << e.Message;
        }
        EXPECT_FALSE(bare->Visible());
        EXPECT_FALSE(bare->Modal());
        EXPECT_EQ(bare->Shows, 0);
        EXPECT_EQ(bare->Creates, 0);
        bare->Free();
    }

    auto* made = Create<NamedDialog>(nullptr);
    EXPECT_EQ(made->Creates, 1);
    made->Show();
    EXPECT_TRUE(made->Visible());
    EXPECT_EQ(made->Shows, 1);
    made->Free();

    NamedDialog* byApplication = nullptr;
    Application.CreateForm(byApplication);
    EXPECT_EQ(byApplication->Creates, 1);
    byApplication->Show();
    EXPECT_TRUE(byApplication->Visible());

    struct ShownInCreate : TForm {
        explicit ShownInCreate(TComponent* owner) : TForm(owner) {
            // Show is called while creation is still under way, so the form must already count as
            // created when its OnCreate handler starts.
            OnCreate = [this](TObject*) { Show(); };
        }
    };
    auto* early = Create<ShownInCreate>(nullptr);
    EXPECT_TRUE(early->Visible());
    early->Free();
}

} // namespace

// A caption put together from parts that may be empty shows no doubled and
// no trailing blanks in the window's title; the caption itself stays. A
// window without a caption shows the application's title, also when that
// changes while it shows, and not the name of the program file.
TEST_F(Forms, TheWindowTitleShowsTheCaptionWithoutRunsOfBlanks) {
    Application.SetTitle("KX520 (LPT1) Kardeno");
    // Title is what WindowTitleOf returns, Shown is what the window displays. They differ only
    // where the caption has nothing but blanks or is empty: "   " gives "", and the window falls
    // back to the application's title.
    const struct {
        const char* Caption;
        const char* Title;
        const char* Shown;
    } cases[] = {
        {"Oscilloscope  [SN# 10200]  ", "Oscilloscope [SN# 10200]", "Oscilloscope [SN# 10200]"},
        {"  Spectrum analyzer   (a.dat)", "Spectrum analyzer (a.dat)", "Spectrum analyzer (a.dat)"},
        {"Voltmeter", "Voltmeter", "Voltmeter"},
        {"   ", "", "KX520 (LPT1) Kardeno"},
        {"", "", "KX520 (LPT1) Kardeno"},
    };
    TForm* form = nullptr;
    Application.CreateForm(form);
    for (const auto& c : cases) {
        EXPECT_EQ(WindowTitleOf(c.Caption), c.Title);
        form->SetCaption(c.Caption);
        form->Show();
        EXPECT_EQ(form->Widget()->windowTitle().toStdString(), c.Shown);
        // The caption is compared with its blanks intact, so the tidying may affect the window's
        // title only.
        EXPECT_EQ(form->Caption(), c.Caption);
    }
    // The last case left the caption empty, so the window must follow the new application title
    // without another SetCaption or Show.
    Application.SetTitle("KX520 (USB, SN# 10200) Kardeno");
    EXPECT_EQ(form->Widget()->windowTitle().toStdString(), "KX520 (USB, SN# 10200) Kardeno");
    form->SetCaption("Voltmeter");
    // With a caption set, a change of the application's title must leave the window's title alone.
    Application.SetTitle("Kardeno");
    EXPECT_EQ(form->Widget()->windowTitle().toStdString(), "Voltmeter");
}
