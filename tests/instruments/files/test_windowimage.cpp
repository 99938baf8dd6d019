// Window images: the dialog's choices as kinds and sizes, grey values, the
// three writers read back (BMP, JPEG with libjpeg, GIF with Qt's reader) and
// the failures, each reported once with nothing left behind and the colour
// option of the hard copy as it was.
#include "core/fake_services.h"
#include "dialogs/dialog_fixture.h"
#include "instruments/files/hardcopy.h"
#include "instruments/shared/saveimagedlg.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/support_jpeg.h"
#include "platform/sysutils.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Writes window images into a temporary folder and reads them back to check format, size, pixels
// and messages. Two hooks in WindowImageSources() feed the code under test: Window hands over a
// painted form for the screen copy (kind 0), and Render, once FewColourPages has set it, draws the
// pages of kinds 1 to 3 and notes its arguments in Rendered. A test calls MakeWindowImage
// directly, or through the dialog with SaveWindowAsImage, then looks at the file, at Rendered and
// at Dialogs.Boxes. The hooks capture the fixture, so they have to be cleared before it goes.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The buffer only points at data, so data has to live until read() is done. RGB32 turns palette
// indices into plain colours that compare with a bitmap's pixels. Bytes that do not decode give a
// null image, which the caller's size check catches.
QImage DecodeGif(const std::string& bytes) {
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "gif");
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// An image without pixels passes too, so a size or pixel check has to stand beside this one.
bool AllGrey(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) return false;
        }
    return true;
}

// A form painted in four colours, standing in for an instrument window.
class TPaintedWindow : public TForm {
public:
    explicit TPaintedWindow(TComponent* AOwner) : TForm(AOwner) {
        OnPaint = [this](TObject*) {
            TCanvas* c = Canvas();
            const TColor colours[] = {clRed, clLime, clBlue, clSilver};
            for (int i = 0; i < 4; ++i) {
                c->Brush->Color = colours[i];
                // Multiplying before dividing leaves no gap between the stripes when the width is
                // not divisible by 4: 242 gives the borders 0, 60, 121, 181 and 242. At the
                // fixture's width of 240 a stripe is 60 wide, so pixel (10, 10) is red.
                c->FillRect(
                    Rect(i * ClientWidth() / 4, 0, (i + 1) * ClientWidth() / 4, ClientHeight()));
            }
        };
    }
};

class WindowImage : public DialogFixture {
protected:
    // No Render hook is set here. A test that wants the recorded page calls FewColourPages itself;
    // without that call the pages come from the program's own renderer.
    void SetUp() override {
        DialogFixture::SetUp();
        Services.Texts = std::make_unique<TLanguageTexts>(TempDir);
        Window = Create<TPaintedWindow>(nullptr);
        Window->SetClientWidth(240);
        Window->SetClientHeight(130);
        Window->Show();
        WindowImageSources().Window = [this](int code) -> TWinControl* {
            WindowCodes.push_back(code);
            return Window;
        };
    }
    void TearDown() override {
        // Both hooks go before the window and the fixture they refer to. The form was made without
        // an owner, so it is freed by hand.
        WindowImageSources() = {};
        Window->Free();
        DialogFixture::TearDown();
    }
    // A renderer drawing a page of few colours, noting what it was given.
    void FewColourPages() {
        // The colour option is read while the page is being drawn, because MakeWindowImage changes
        // it only for the length of the call; afterwards the old value is back.
        WindowImageSources().Render = [this](uint8_t code, TBitmap* bitmap, uint8_t kind) {
            Rendered.push_back({code, kind, bitmap->Width(), bitmap->Height(),
                                Services.asApplicationSetting->bColorHardcopy()});
            TCanvas* c = bitmap->Canvas;
            c->Brush->Color = clWhite;
            c->FillRect(Rect(0, 0, bitmap->Width(), bitmap->Height()));
            c->Brush->Color = clRed;
            c->FillRect(Rect(10, 10, 60, 40));
            c->Brush->Color = clSilver;
            c->FillRect(Rect(70, 10, 120, 40));
            c->Pen->Color = clBlue;
            c->MoveTo(0, 50);
            c->LineTo(bitmap->Width(), 90);
        };
    }
    std::string Path(const std::string& name) const { return TempDir + "/" + name; }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& box : Dialogs.Boxes)
            texts.push_back(box.Text);
        return texts;
    }
    // FewColourPages fills this by position, so the order of the members has to match the list
    // there.
    struct TRender {
        uint8_t Code, Kind;
        int Width, Height;
        bool Colour;
    };

    TFakeLauncherServices Services;
    TPaintedWindow* Window = nullptr;
    std::vector<int> WindowCodes;
    std::vector<TRender> Rendered;
};

TEST_F(WindowImage, KindsSizesWritersAndGreys) {
    struct Choice {
        int Index;
        uint8_t Kind;
    };
    // Index 0 is the screen copy, and the pages follow from the largest down: index 1 gives kind
    // 3, index 3 gives kind 1. An index off the list, such as 4 or the -1 of a list without a
    // selection, falls back to the screen copy.
    for (Choice c : {Choice{0, 0}, {1, 3}, {2, 2}, {3, 1}, {4, 0}, {-1, 0}})
        EXPECT_EQ(ImageKindOfChoice(c.Index), c.Kind) << c.Index;
    EXPECT_EQ(ImageKindSize(1), (TSize{634, 483}));
    EXPECT_EQ(ImageKindSize(2), (TSize{1267, 965}));
    EXPECT_EQ(ImageKindSize(3), (TSize{1900, 1447}));
    EXPECT_EQ(ImageKindSize(0), (TSize{0, 0}));

    struct Writer {
        const char* Name;
        TImageWriter Writer;
    };
    // Case does not matter, and containing the letters is enough, so .xbmpx counts as a bitmap.
    // The extension .jpeg does not contain jpg and has no writer. Letters in a folder name, as in
    // gif.dir/a, do not count.
    for (Writer w : {Writer{"a.bmp", TImageWriter::Bitmap},
                     {"a.BMP", TImageWriter::Bitmap},
                     {"a.jpg", TImageWriter::Jpeg},
                     {"a.JPG", TImageWriter::Jpeg},
                     {"a.gif", TImageWriter::Gif},
                     {"a.xbmpx", TImageWriter::Bitmap},
                     {"a.jpeg", TImageWriter::None},
                     {"a.png", TImageWriter::None},
                     {"gif.dir/a", TImageWriter::None},
                     {"a", TImageWriter::None}})
        EXPECT_EQ(ImageWriterOfFile(w.Name), w.Writer) << w.Name;

    struct Grey {
        TColor Colour;
        int Value;
    };
    // The values agree with weights of 77, 150 and 29 parts in 256, cut to whole numbers: red
    // gives 255 x 77 / 256 = 76, green 149 and blue 28. These weights add up to 256, so a grey
    // such as 192 maps to itself. clBtnFace is a system colour and has to be resolved before it
    // can be weighed.
    for (Grey g : {Grey{RGB(255, 0, 0), 76},
                   {RGB(0, 255, 0), 149},
                   {RGB(0, 0, 255), 28},
                   {clSilver, 192},
                   {clWhite, 255},
                   {clBlack, 0},
                   {clBtnFace, 240}})
        EXPECT_EQ(ColorToGray(g.Colour), RGB(g.Value, g.Value, g.Value)) << std::hex << g.Colour;

    // The bitmap pass gives every pixel the same grey.
    TBitmap bitmap(3, 1);
    bitmap.ScanLine(0)[0] = 0xFFFF0000u;
    bitmap.ScanLine(0)[1] = 0xFF00FF00u;
    bitmap.ScanLine(0)[2] = 0xFFC0C0C0u;
    MakeBitmapGray(&bitmap);
    EXPECT_EQ(bitmap.ScanLine(0)[0], 0xFF4C4C4Cu);
    EXPECT_EQ(bitmap.ScanLine(0)[1], 0xFF959595u);
    EXPECT_EQ(bitmap.ScanLine(0)[2], 0xFFC0C0C0u);
}

TEST_F(WindowImage, KindsGiveTheirSizesAndBlackAndWhiteWritesGreys) {
    TApplicationSettings* app = Services.asApplicationSetting;
    // The option is on while the calls in the loop pass false, so a call that did not put it back
    // would show in the check after the loop.
    app->SetbColorHardcopy(true);
    app->SetclChColor(1, clRed);
    Services.Setting->SetmMeasureMode(mCh1);
    Services.MeasurementSetting->SetmMeasureMode(mCh1);
    // The real page, each size, black and white.
    for (uint8_t kind : {1, 2, 3}) {
        const std::string name = Path("page" + std::to_string(kind) + ".bmp");
        MakeWindowImage(1, kind, name, false);
        const std::string bytes = ReadAll(name);
        // Stops here when nothing was written, since bytes[28] would lie outside an empty string.
        // That offset is the 14-byte file header plus the 14 bytes ahead of the bit count in the
        // info header.
        ASSERT_FALSE(bytes.empty()) << int(kind);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(bytes[28], 24) << "bits per pixel";
        const QImage image = DecodeBmp(bytes);
        const TSize size = ImageKindSize(kind);
        EXPECT_EQ(image.width(), size.cx);
        EXPECT_EQ(image.height(), size.cy);
        EXPECT_TRUE(AllGrey(image)) << int(kind);
    }
    EXPECT_TRUE(app->bColorHardcopy());
    // The screen copy: the window's client area as it paints itself.
    MakeWindowImage(1, 0, Path("screen.bmp"), true);
    const QImage screen = DecodeBmp(ReadAll(Path("screen.bmp")));
    EXPECT_EQ(screen.width(), 240);
    EXPECT_EQ(screen.height(), 130);
    EXPECT_EQ(screen.pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
    EXPECT_FALSE(AllGrey(screen));
    MakeWindowImage(1, 0, Path("screen-bw.bmp"), false);
    const QImage screenGrey = DecodeBmp(ReadAll(Path("screen-bw.bmp")));
    EXPECT_TRUE(AllGrey(screenGrey));
    EXPECT_EQ(screenGrey.pixel(10, 10) & 0xFF, 76u);
    EXPECT_TRUE(Dialogs.Boxes.empty());

    // The page is drawn with the colour flag as the colour option.
    FewColourPages();
    // The option is still on here, so the false that the renderer sees can only come from the flag
    // of this call.
    MakeWindowImage(4, 2, Path("spectrum.bmp"), false);
    MakeWindowImage(3, 1, Path("trans.bmp"), true);
    ASSERT_EQ(Rendered.size(), 2u);
    EXPECT_EQ(Rendered[0].Code, 4);
    EXPECT_EQ(Rendered[0].Kind, 2);
    EXPECT_EQ(Rendered[0].Width, 1267);
    EXPECT_FALSE(Rendered[0].Colour);
    EXPECT_EQ(Rendered[1].Code, 3);
    EXPECT_TRUE(Rendered[1].Colour);
    EXPECT_TRUE(app->bColorHardcopy());
}

TEST_F(WindowImage, JpegGreyHasOneComponentColourThree) {
    FewColourPages();
    for (bool colour : {false, true}) {
        const std::string name = Path(colour ? "colour.jpg" : "grey.jpg");
        MakeWindowImage(1, 1, name, colour);
        const TJpegHeader h = ReadJpegHeader(ReadAll(name));
        EXPECT_EQ(h.Components, colour ? 3 : 1);
        EXPECT_FALSE(h.Progressive);
        // libjpeg scales the first luminance entry, 16, by 200 - 2 x 90 = 20 percent: (16 x 20 +
        // 50) / 100 = 3 in whole numbers.
        EXPECT_EQ(h.FirstLuminanceQuant, 3); // quality 90
        EXPECT_EQ(h.Width, 634);
        EXPECT_EQ(h.Height, 483);
    }
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

// The page holds far fewer colours than the 256 a GIF palette can take, so none has to be
// approximated and the pixels can be compared exactly.
TEST_F(WindowImage, GifOfFewColoursComesBackPixelForPixel) {
    FewColourPages();
    for (bool colour : {true, false}) {
        const std::string name = Path(colour ? "colour.gif" : "grey.gif");
        MakeWindowImage(1, 1, name, colour);
        const std::string bytes = ReadAll(name);
        ASSERT_EQ(bytes.substr(0, 6), "GIF89a");
        const QImage decoded = DecodeGif(bytes);
        // What the renderer drew, made grey without colour.
        TBitmap expected(634, 483);
        // Runs the same hook on a bitmap of kind 1's size to get the reference. This also adds an
        // entry to Rendered, which this test does not check.
        WindowImageSources().Render(1, &expected, 1);
        if (!colour) MakeBitmapGray(&expected);
        ASSERT_EQ(decoded.size(), expected.Image().size());
        for (int y = 0; y < decoded.height(); ++y)
            for (int x = 0; x < decoded.width(); ++x)
                ASSERT_EQ(decoded.pixel(x, y) & 0xFFFFFF, expected.Image().pixel(x, y) & 0xFFFFFF)
                    << colour << " " << x << "," << y;
    }
}

TEST_F(WindowImage, FailuresReportOnceLeaveNoFileAndRestoreTheColourOption) {
    TApplicationSettings* app = Services.asApplicationSetting;
    // A plain file where some cases below want a folder, so nothing can be created under it.
    std::ofstream(Path("plain-file")) << "x";
    auto files = [this] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(TempDir))
            found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> before = files();
    struct Case {
        std::string Name;
        uint8_t Kind;
        bool FailingRender;
        bool NoWindow;
        std::string Message;
    };
    const auto failed = [this](const char* name, const char* why) {
        return "The file " + Path(name) + " could not be written: " + why + ".";
    };
    const std::string memory = "The image could not be made: there is not enough memory for it.";
    // The cases fail at different stages: no writer for the extension, no usable folder, a
    // renderer that throws, and no window to copy. The last two both end in the memory message.
    // The JPEG case has kind 0, so a bad folder is also met with a screen copy.
    const std::vector<Case> cases = {
        {Path("a.png"), 1, false, false, failed("a.png", "the system reported an error")},
        {Path("plain-file/a.bmp"), 1, false, false,
         failed("plain-file/a.bmp", "the folder does not exist")},
        {Path("plain-file/a.gif"), 2, false, false,
         failed("plain-file/a.gif", "the folder does not exist")},
        {Path("plain-file/a.jpg"), 0, false, false,
         failed("plain-file/a.jpg", "the folder does not exist")},
        {Path("missing/a.bmp"), 1, false, false,
         failed("missing/a.bmp", "the folder does not exist")},
        {Path("render.bmp"), 3, true, false, memory},
        {Path("window.bmp"), 0, false, true, memory},
    };
    for (bool colourBefore : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name + (colourBefore ? " colour before" : " b/w before"));
            Dialogs.Clear();
            // Needed in each round, since an earlier case may have left the throwing renderer in
            // place.
            FewColourPages();
            if (c.FailingRender)
                WindowImageSources().Render = [](uint8_t, TBitmap*, uint8_t) {
                    throw std::bad_alloc();
                };
            if (c.NoWindow)
                WindowImageSources().Window = [](int) -> TWinControl* { return nullptr; };
            app->SetbColorHardcopy(colourBefore);
            // The flag is the opposite of the option set just before, so an option left unrestored
            // after the failure cannot go unnoticed.
            MakeWindowImage(1, c.Kind, c.Name, !colourBefore);
            EXPECT_EQ(Messages(), (std::vector<std::string>{c.Message}));
            EXPECT_EQ(app->bColorHardcopy(), colourBefore);
            WindowImageSources().Window = [this](int) -> TWinControl* { return Window; };
        }
    // Nothing written anywhere: no image, no temporary file.
    EXPECT_EQ(files(), before);
}

// The save-image dialog answered through its fields: each image type, colour
// mode and file type, the file name's extension replaced.
TEST_F(WindowImage, SaveWindowAsImageFollowsTheDialog) {
    FewColourPages();
    struct Case {
        int Code, ImageType, ColorBW, FileType;
        std::string Written;
        int Width;
    };
    // The columns are code, ImageType, ColorBW, ImageFileType, file and width. ImageType 1 is kind
    // 3 and so 1900 wide, while 3 is kind 1 with 634. ColorBW 1 is black and white; file types 0,
    // 1 and 2 are GIF, BMP and JPEG.
    const std::vector<Case> cases = {
        {1, 1, 0, 1, "a.bmp", 1900}, {3, 3, 1, 0, "a.gif", 634}, {4, 2, 0, 2, "a.jpg", 1267}};
    for (const Case& c : cases) {
        std::filesystem::remove(Path(c.Written));
        // Queued before SaveWindowAsImage, because that call runs the dialog and returns only once
        // it has a modal result; this code answers it from inside. The reference to c is still
        // valid then, as the loop round has not ended.
        Later([&] {
            auto* dlg = FindForm<TSaveImageDlg>();
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->dtDevice, static_cast<TDeviceType>(c.Code));
            dlg->ImageType->SetItemIndex(c.ImageType);
            dlg->ColorBW->SetItemIndex(c.ColorBW);
            dlg->ImageFileType->SetItemIndex(c.FileType);
            dlg->strFileName = Path("a.txt");
            dlg->SetModalResult(mrOk);
        });
        Rendered.clear();
        SaveWindowAsImage(c.Code);
        EXPECT_TRUE(std::filesystem::exists(Path(c.Written))) << c.Written;
        ASSERT_EQ(Rendered.size(), 1u);
        EXPECT_EQ(Rendered[0].Width, c.Width);
        EXPECT_EQ(Rendered[0].Colour, c.ColorBW != 1);
        EXPECT_FALSE(std::filesystem::exists(Path("a.txt")));
        // The dialog is released after every use.
        Application.ProcessMessages();
        EXPECT_EQ(FindForm<TSaveImageDlg>(), nullptr);
    }
    // Cancel writes nothing.
    Later([] { FindForm<TSaveImageDlg>()->SetModalResult(mrCancel); });
    Rendered.clear();
    SaveWindowAsImage(1);
    EXPECT_TRUE(Rendered.empty());
    EXPECT_EQ(FindForm<TSaveImageDlg>(), nullptr);
}

TEST_F(WindowImage, TheVoltmeterWritesOnlyScreenCopies) {
    FewColourPages();
    Later([&] {
        auto* dlg = FindForm<TSaveImageDlg>();
        ASSERT_NE(dlg, nullptr);
        // The dialog offers the screen copy alone.
        EXPECT_EQ(dlg->ImageType->Items()->Count(), 1);
        // Index 1 is BMP, and the name below has no extension, so volt has to become volt.bmp.
        dlg->ImageFileType->SetItemIndex(1);
        dlg->strFileName = Path("volt");
        dlg->SetModalResult(mrOk);
    });
    SaveWindowAsImage(2);
    EXPECT_TRUE(Rendered.empty());
    const QImage image = DecodeBmp(ReadAll(Path("volt.bmp")));
    EXPECT_EQ(image.width(), 240);
    EXPECT_EQ(image.height(), 130);
    ASSERT_FALSE(WindowCodes.empty());
    EXPECT_EQ(WindowCodes.back(), 2);
    // Asked directly for a page, it is still a page: only the dialog's
    // choice is limited.
    MakeWindowImage(2, 1, Path("volt-page.bmp"), true);
    ASSERT_EQ(Rendered.size(), 1u);
}

} // namespace
