// The about box: layout, texts, the picture cycle with its dissolve on a
// manual clock, the web-site line, the contact file and the key sequence.
#include "dialogs/about.h"

#include "dialog_fixture.h"

#include "platform/bitmap.h"
#include "platform/shell.h"
#include "platform/stringlist.h"
#include "platform/support_controls.h"
#include "platform/support_later.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kardeno;
using namespace kardeno::test;

namespace {

TEST(AboutRules, WebSiteUrls) {
    const std::pair<const char*, const char*> cases[] = {
        {"www.velmor.example", "http://www.velmor.example"},
        {"http://www.velmor.example/x", "http://www.velmor.example/x"},
        {"HTTPS://secure.example", "HTTPS://secure.example"},
        {"ftp://x", ""},
        {"file:///etc/passwd", ""},
        {"javascript://alert", ""},
        {"", ""},
    };
    for (auto [text, url] : cases)
        EXPECT_EQ(WebSiteUrl(text), url) << text;
    // Codes 2 and 31 have words of their own; 5 stands for the rest, where the number itself is
    // shown.
    EXPECT_EQ(WebSiteErrorText(2), "file not found");
    EXPECT_EQ(WebSiteErrorText(31), "Error: No browser");
    EXPECT_EQ(WebSiteErrorText(5), "Error: 5");
}

TEST(AboutRules, ContactFileNames) {
    // Accepted is a plain name ending in .txt, in either case. A separator of either kind, a
    // leading dot, another extension or an empty name is refused, so the name cannot lead out of
    // the contact directory.
    const std::pair<const char*, bool> cases[] = {
        {"contact.txt", true},  {"CONTACT.TXT", true}, {"../x.txt", false},
        {"/etc/x.txt", false},  {"sub\\x.txt", false}, {".hidden.txt", false},
        {"contact.ini", false}, {".txt", false},       {"", false},
    };
    for (auto [name, ok] : cases)
        EXPECT_EQ(IsContactFileName(name), ok) << name;
}

// Each test gets a fresh box that is not yet shown, so it can still change the pictures, the
// contact directory or the texts before Show or ShowModal.
class About : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        Box = Create<TAboutBox>(nullptr);
        // The temporary directory holds no contact file unless a test writes one, so by default
        // the memo falls back to the built-in lines.
        Box->ContactDir = TempDir;
        Box->SetInstrument("KX520", false);
    }
    void TearDown() override {
        // The box goes first, while the dialog texts and the core fixture are still in place. The
        // resource root and the shell opener are set outside the box and would otherwise carry
        // over into the next test.
        if (Box) Box->Free();
        SetResourceRootForTesting("");
        SetShellOpener(nullptr);
        DialogFixture::TearDown();
    }
    // Solid pictures in a resource directory of their own: picture i has
    // colour Colors[i].
    void UseSolidPictures() {
        std::string dir = TempDir + "/res";
        std::filesystem::create_directories(dir);
        const char* names[] = {"ABOUT_VELMOR", "ABOUT_SCOPE", "ABOUT_SPECTR",
                               "ABOUT_VOLT",   "ABOUT_TRANS", "ABOUT_FUNC"};
        for (int i = 0; i < 6; ++i) {
            // One pixel wider and higher than the 249 by 183 bounds of ProgramIcon, so column 249
            // and row 183 exist and can be checked.
            TBitmap b(250, 184);
            // The names count from 0 and the colours from 1: names[0], the logo, is picture 1 and
            // gets Colors[1].
            b.Canvas->Brush->Color = Colors[i + 1];
            b.Canvas->FillRect(TRect(0, 0, 250, 184));
            b.SaveToFile(dir + "/" + names[i] + ".bmp");
        }
        SetResourceRootForTesting(dir);
    }
    // Reads the bitmap the image control holds, not the screen, so the result needs no repaint and
    // pixels beyond the control's bounds can be read too.
    TColor Shown(int x, int y) {
        return Box->ProgramIcon->Picture()->Bitmap()->Canvas->Pixels(x, y);
    }

    // Entry 0 is a filler that lets the index equal CurrentPicture(), which starts at 1.
    const TColor Colors[7] = {0,
                              RGB(200, 0, 0),
                              RGB(0, 200, 0),
                              RGB(0, 0, 200),
                              RGB(200, 200, 0),
                              RGB(0, 200, 200),
                              RGB(200, 0, 200)};
    TAboutBox* Box = nullptr;
};

TEST_F(About, FormCreateLaysItOut) {
    EXPECT_EQ(Box->ClientWidth(), 441);
    EXPECT_EQ(Box->ClientHeight(), 252);
    EXPECT_EQ(Box->Bevel1->BoundsRect(), Bounds(8, 8, 425, 201));
    EXPECT_EQ(Box->OKButton->BoundsRect(), Bounds(161, 217, 118, 27));
    EXPECT_EQ(Box->ProgramIcon->BoundsRect(), Bounds(16, 16, 249, 183));
    EXPECT_EQ(Box->LogoImage->BoundsRect(), Bounds(16, 16, 249, 183));
    EXPECT_EQ(Box->ProductName->Left(), 273);
    EXPECT_EQ(Box->ProductName->Top(), 16);
    EXPECT_EQ(Box->ProductName->Width(), 152);
    // The labels in their order from top to bottom. Each must begin one pixel below the end of the
    // one before, so the check follows the real label heights instead of fixed positions.
    TLabel* order[] = {Box->ProductName, Box->Version, Box->Copyright,
                       Box->Comments,    Box->WebSite, Box->Email};
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(order[i]->Left(), 273);
        EXPECT_EQ(order[i]->Width(), 152);
        EXPECT_EQ(order[i]->Top(), order[i - 1]->Top() + order[i - 1]->Height() + 1);
    }
    EXPECT_EQ(Box->Copyright->Height(), 2 * Box->ProductName->Height());
    // The comment line wraps onto a second line rather than being cut off.
    EXPECT_EQ(Box->Comments->Height(), 2 * Box->ProductName->Height());
    EXPECT_TRUE(Box->Comments->WordWrap());
    EXPECT_EQ(Box->Memo1->Top(), Box->Email->Top() + Box->Email->Height() + 2);
    // 199 is also the lower edge of the picture, 16 + 183, so the memo fills the rest of the text
    // column exactly.
    EXPECT_EQ(Box->Memo1->Top() + Box->Memo1->Height(), 199);
    EXPECT_EQ(Box->WebSite->Cursor(), crHand2);
    EXPECT_EQ(Screen.Cursors(crHand2), StandardCursor(crHandPoint));
    // Both timers rest until the box is shown; a box that is only created must not start the
    // cycle.
    EXPECT_FALSE(Box->DissolveTimer->Enabled());
    EXPECT_FALSE(Box->NextImageTimer->Enabled());
}

TEST_F(About, ShowFillsTheTexts) {
    Box->Show();
    EXPECT_EQ(Box->Caption(), "About Kardeno");
    EXPECT_EQ(Box->ProductName->Caption(), "KX520");
    // The fixture installs this text with a small k; the label shows it with a capital. In the
    // caption above, the ampersand of the menu text is gone.
    EXPECT_EQ(Box->Version->Caption(), "Kardeno 0.1");
    EXPECT_EQ(Box->Copyright->Caption(), "Copyright Kardeno");
    EXPECT_EQ(Box->Copyright->Font()->Size(), ScaledFontSizes[8]);
    EXPECT_EQ(Box->Comments->Caption(), "Comments");
    EXPECT_EQ(Box->WebSite->Caption(), "www.velmor.example");
    EXPECT_EQ(Box->Email->Caption(), "info@velmor.example");
    EXPECT_EQ(Box->OKButton->Caption(), "OK");
    EXPECT_TRUE(Box->Memo1->Visible());
    // No contact.txt exists here, so these are the six built-in lines.
    ASSERT_EQ(Box->Memo1->Lines()->Count(), 6);
    EXPECT_EQ(Box->Memo1->Lines()->Get(0), BuiltInContactLines[0]);
    EXPECT_EQ(Box->CurrentPicture(), 1);
    EXPECT_FALSE(Box->ProgramIcon->Picture()->Empty());
    EXPECT_TRUE(Box->NextImageTimer->Enabled());
    Box->Hide();
}

TEST_F(About, TheCycleShowsFivePicturesWithoutAGeneratorAndSixWithOne) {
    // The same box is shown twice, so the second round also proves that Show starts again from the
    // logo after a Close.
    for (bool generator : {false, true}) {
        SCOPED_TRACE(generator);
        Box->SetInstrument("KX520", generator);
        Box->Show();
        std::vector<std::string> seen{Box->PictureName(Box->CurrentPicture())};
        for (int i = 0; i < 6; ++i) {
            // One full step is 2000 ms of waiting plus ten passes of 50 ms. Each advance therefore
            // ends just as a dissolve is complete and the next wait begins.
            Clock.Advance(2500);
            seen.push_back(Box->PictureName(Box->CurrentPicture()));
        }
        // Seven names are recorded, the first and six steps. Five pictures wrap after the fifth
        // and reach the second again; six pictures wrap just once, back to the logo.
        std::vector<std::string> want{"ABOUT_VELMOR", "ABOUT_SCOPE", "ABOUT_SPECTR", "ABOUT_VOLT",
                                      "ABOUT_TRANS"};
        if (generator) want.push_back("ABOUT_FUNC");
        want.push_back("ABOUT_VELMOR");
        if (!generator) want.push_back("ABOUT_SCOPE");
        EXPECT_EQ(seen, want);
        Box->Close();
        EXPECT_FALSE(Box->NextImageTimer->Enabled());
    }
}

// The next picture fades in over the shown one in ten passes of 50 ms, the
// whole picture alike at every pass (no stripes of the one over the other),
// and stands whole at the end, its last column and row too.
TEST_F(About, EachPassFadesTheWholePictureATenthFurther) {
    UseSolidPictures();
    Box->Show();
    const TColor first = Colors[1], next = Colors[2]; // red 200, then green 200
    EXPECT_EQ(Shown(0, 0), first);
    // The wait ends here. The picture number changes at once, while the pixels still show the old
    // picture.
    Clock.Advance(2000);
    EXPECT_EQ(Box->CurrentPicture(), 2);
    EXPECT_EQ(Shown(0, 0), first); // the first pass comes 50 ms later
    for (int p = 0; p < 10; ++p) {
        SCOPED_TRACE(p);
        Clock.Advance(50);
        EXPECT_EQ(Box->DissolvePass(), p + 1);
        // After the first pass this is RGB(180, 20, 0), after the fifth RGB(100, 100, 0) and after
        // the tenth RGB(0, 200, 0), the new picture unmixed.
        const TColor mixed = RGB(200 - 20 * (p + 1), 20 * (p + 1), 0);
        // The columns near p move along with the pass, so a dissolve that worked in stripes would
        // be caught at its edge; the others sample the middle and the last columns.
        for (int x : {0, p, p + 1, p + 10, 125, 247, 248, 249})
            for (int y : {0, 91, 181, 182, 183})
                EXPECT_EQ(Shown(x, y), mixed) << x << "," << y;
        if (p < 9) {
            EXPECT_FALSE(Box->DissolveDone());
        }
    }
    EXPECT_TRUE(Box->DissolveDone());
    EXPECT_FALSE(Box->DissolveTimer->Enabled());
    EXPECT_TRUE(Box->NextImageTimer->Enabled());
    EXPECT_EQ(Shown(249, 183), next);
    // The next picture waits 2 s after the end of the dissolve.
    Clock.Advance(1999);
    EXPECT_EQ(Box->CurrentPicture(), 2);
    Clock.Advance(1);
    EXPECT_EQ(Box->CurrentPicture(), 3);
    Box->Hide();
}

TEST_F(About, OkInTheMiddleOfADissolveClosesAtOnceAndStopsTheTimers) {
    UseSolidPictures();
    // ShowModal blocks until the box closes, so the click has to be queued beforehand and runs
    // inside the modal loop.
    Later([&] {
        Clock.Advance(2120); // two passes done
        EXPECT_EQ(Box->DissolvePass(), 2);
        Box->OKButton->Click();
    });
    EXPECT_EQ(Box->ShowModal(), mrOk);
    // Closing counts the dissolve as done although only two of ten passes ran; the pass number
    // below stays at 2 to show that it was cut off, not hurried to its end.
    EXPECT_TRUE(Box->DissolveDone());
    EXPECT_FALSE(Box->DissolveTimer->Enabled());
    EXPECT_FALSE(Box->NextImageTimer->Enabled());
    // Long enough for several pictures, had a timer been left running.
    Clock.Advance(10000);
    EXPECT_EQ(Box->DissolvePass(), 2);
    EXPECT_EQ(Box->CurrentPicture(), 2);
}

// The box opens with its OK button focused: Enter closes it, as Escape
// does, and never ends in the contact lines' memo.
TEST_F(About, EnterAndEscapeCloseTheBox) {
    for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        bool open = false;
        Later([&] {
            EXPECT_EQ(Box->ActiveControl(), Box->OKButton);
            PressKey(Box->Widget(), key, {}, key == Qt::Key_Return ? "\r" : "\x1b");
            // Looks one turn later, when the key has been handled. If the box is still open it is
            // cancelled, so a failure shows as a wrong result and not as a test that hangs.
            Later([&] {
                open = Box->ModalResult() == mrNone;
                if (open) Box->SetModalResult(mrCancel);
            });
        });
        // Escape gives mrOk as well, not mrCancel, which leaves mrCancel to mark the rescue above.
        EXPECT_EQ(Box->ShowModal(), mrOk);
        EXPECT_FALSE(open);
    }
}

TEST_F(About, ClosingDuringADissolveStopsBothTimers) {
    UseSolidPictures();
    Box->Show();
    // 2000 ms of waiting and one pass at 2050, so the box closes with nine passes to go.
    Clock.Advance(2060);
    EXPECT_FALSE(Box->DissolveDone());
    Box->Close();
    EXPECT_FALSE(Box->Visible());
    EXPECT_TRUE(Box->DissolveDone());
    Clock.Advance(10000);
    EXPECT_EQ(Box->DissolvePass(), 1);
}

TEST_F(About, TheWebSiteLineOpensOnlyWebAddresses) {
    std::vector<std::string> opened;
    bool opens = true;
    // Stands in for the system's opener: it records the address, starts no browser and reports
    // success or failure as the test sets it. It refers to locals of this test, so TearDown has to
    // remove it.
    SetShellOpener([&](const std::string& url) {
        opened.push_back(url);
        return opens;
    });
    Box->Show();
    Box->WebSite->Click();
    EXPECT_EQ(opened, std::vector<std::string>{"http://www.velmor.example"});
    EXPECT_TRUE(Dialogs.Boxes.empty());

    // A refused scheme gives the message for code 2 and never reaches the opener, as the count of
    // two at the end confirms.
    Box->WebSite->SetCaption("ftp://x");
    Box->WebSite->Click();
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "file not found");

    // An allowed address that the opener fails on is still recorded, and the box then shows the
    // text for code 31.
    opens = false;
    Box->WebSite->SetCaption("https://www.velmor.example");
    Box->WebSite->Click();
    ASSERT_EQ(Dialogs.Boxes.size(), 2u);
    EXPECT_EQ(Dialogs.Boxes[1].Text, "Error: No browser");

    // An empty line is no error: neither the opener is called nor a box shown.
    Box->WebSite->SetCaption("");
    Box->WebSite->Click();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(Dialogs.Boxes.size(), 2u);
    Box->Hide();
}

TEST_F(About, APresentContactFileFillsTheMemo) {
    {
        std::ofstream out(TempDir + "/contact.txt");
        // With Windows line ends, the comparison below also proves that no carriage return stays
        // in the line.
        out << "Velmor service\r\nopen on weekdays\r\n";
    }
    Box->Show();
    ASSERT_EQ(Box->Memo1->Lines()->Count(), 2);
    EXPECT_EQ(Box->Memo1->Lines()->Get(1), "open on weekdays");
    Box->Hide();
}

TEST_F(About, AContactNameOutsideTheDirectoryGivesTheBuiltInLines) {
    {
        // The file really exists one level above the contact directory. The built-in lines thus
        // come from refusing the name, not from a missing file.
        std::ofstream out(TempDir + "/x.txt");
        out << "outside\n";
    }
    std::filesystem::create_directories(TempDir + "/prog");
    Box->ContactDir = TempDir + "/prog";
    PutText(Texts, true, 219, "../x.txt");
    Box->Show();
    ASSERT_EQ(Box->Memo1->Lines()->Count(), 6);
    EXPECT_EQ(Box->Memo1->Lines()->Get(5), BuiltInContactLines[5]);
    Box->Hide();
}

TEST_F(About, TheKeySequenceBringsBackTheLogo) {
    Box->Show();
    // Two steps of 2500 ms, which leaves picture 3 standing whole.
    Clock.Advance(5000);
    ASSERT_EQ(Box->CurrentPicture(), 3);
    // Hidden by hand so that the end of the sequence has something visible to bring back.
    Box->Copyright->Hide();
    Box->Memo1->Hide();
    auto type = [&](std::vector<uint16_t> keys) {
        for (uint16_t k : keys)
            Box->Perform(WM_KEYDOWN, k, 0);
    };
    // The second V is not the expected E, so the state falls back to 1 and that V does not count
    // as a new beginning. The remaining letters then match nothing, and picture 3 stays.
    type({'V', 'V', 'E', 'L', 'M', 'O', 'R'});
    EXPECT_EQ(Box->KeyState(), 1);
    EXPECT_EQ(Box->CurrentPicture(), 3);
    EXPECT_FALSE(Box->Copyright->Visible());

    // Five right keys take the state from 1 to 6; the sixth completes the word and sets it back to
    // 1.
    type({'V', 'E', 'L', 'M', 'O'});
    EXPECT_EQ(Box->KeyState(), 6);
    type({'R'});
    EXPECT_EQ(Box->KeyState(), 1);
    EXPECT_EQ(Box->CurrentPicture(), 1);
    EXPECT_EQ(Box->PictureName(1), "ABOUT_VELMOR");
    EXPECT_TRUE(Box->Copyright->Visible());
    EXPECT_TRUE(Box->Memo1->Visible());
    Clock.Advance(2500);
    EXPECT_EQ(Box->CurrentPicture(), 2); // the cycle goes on from the logo
    Box->Hide();
}

} // namespace
