// Colours, fonts, text at the Qt boundary and the recording canvas.
#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/fonts.h"
#include "platform/qtstring.h"
#include "platform/recordingcanvas.h"
#include "platform/sysutils.h"
#include "support_qtapp.h"

#include <QFontInfo>

using namespace kardeno;

TEST(Colors, NamedAndSystemColourValues) {
    // A TColor keeps red in the low byte and blue in the third, so 0x000080 is a half-bright red,
    // not a blue.
    EXPECT_EQ(clMaroon, 0x000080);
    EXPECT_EQ(clRed, RGB(255, 0, 0));
    // A system colour has its high bit set and carries an index in the low byte, here 0x0F. Read
    // as a signed 32-bit number, 0xFF00000F is -16777201.
    EXPECT_EQ(clBtnFace, -16777201);
    EXPECT_EQ(static_cast<uint32_t>(clBtnFace), 0xFF00000Fu);
    EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
    EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}

// Codes with the high bit set are looked up by their low byte, so 0x80FFFF0F gives the same grey
// as clBtnFace. An index without an entry, such as 200, gives black, and a plain RGB value passes
// through unchanged.
TEST(Colors, SystemColoursResolveThroughTheTable) {
    auto grey = [](int n) { return RGB(n, n, n); };
    struct Case {
        TColor In;
        TColor Out;
    } cases[] = {
        {clBtnFace, grey(240)},
        {clMenu, grey(240)},
        {cl3DLight, grey(227)},
        {clScrollBar, grey(200)},
        {clAppWorkSpace, grey(171)},
        {clBtnShadow, grey(160)},
        {clGrayText, grey(109)},
        {cl3DDkShadow, grey(105)},
        {clBtnHighlight, clWhite},
        {clWindow, clWhite},
        {clHighlightText, clWhite},
        {clHighlight, RGB(51, 153, 255)},
        {clActiveCaption, RGB(153, 180, 209)},
        {clInactiveCaption, RGB(191, 205, 219)},
        {clInactiveCaptionText, RGB(67, 78, 84)},
        {clInfoBk, RGB(255, 255, 225)},
        {clWindowText, clBlack},
        {clBtnText, clBlack},
        {clMenuText, clBlack},
        {clCaptionText, clBlack},
        {clInfoText, clBlack},
        {clBackground, clBlack},
        {SystemColor(200), clBlack},
        {static_cast<TColor>(0x80FFFF0F), grey(240)}, // any high-bit code: by its low byte
        {RGB(1, 2, 3), RGB(1, 2, 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorToRGB(c.In), c.Out) << ColorToString(c.In);
}

TEST(Colors, NamesRoundTrip) {
    EXPECT_EQ(ColorToString(clRed), "clRed");
    EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
    EXPECT_EQ(ColorToString(0x00123456), "$00123456");
    // Names are matched without regard to case. A number may be hexadecimal after a dollar sign or
    // plain decimal: 255 is 0xFF, all red.
    EXPECT_EQ(StringToColor("CLRED"), clRed);
    EXPECT_EQ(StringToColor("$00123456"), 0x123456);
    EXPECT_EQ(StringToColor("255"), clRed);
    // The last value has no name, so it makes the round trip in its hexadecimal form.
    for (TColor c : {clBlack, clMaroon, clAqua, clNone, clDefault, clInfoBk, TColor(0xABCDEF)})
        EXPECT_EQ(StringToColor(ColorToString(c)), c);
    EXPECT_THROW(StringToColor("clNothing"), EConvertError);
}

TEST(Fonts, SizeAndHeightStayConsistent) {
    // The resolution is a global setting that other tests may share, so it is fixed before the
    // first font is made.
    SetScreenPixelsPerInch(96);
    TFont f;
    EXPECT_EQ(f.Size(), 8);
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.PixelSize(), 11);
    // Height is minus the size times the resolution over 72, rounded: 8 points at 120 dpi give
    // 13.33, hence -13. Going back, 13 * 72 / 120 is 7.8, which rounds to 8 again.
    struct Case {
        int Dpi, Size, Height;
    } cases[] = {{96, 8, -11},  {96, 10, -13}, {96, 12, -16},
                 {120, 8, -13}, {600, 8, -67}, {72, 9, -9}};
    for (const Case& c : cases) {
        TFont g;
        g.SetPixelsPerInch(c.Dpi);
        g.SetSize(c.Size);
        EXPECT_EQ(g.Height(), c.Height) << c.Dpi << " " << c.Size;
        EXPECT_EQ(g.Size(), c.Size);
        EXPECT_EQ(g.PixelSize(), -c.Height);
    }
    TFont h;
    h.SetHeight(-16);
    EXPECT_EQ(h.Size(), 12);
    // The sign tells what is measured: negative heights give the character's size, positive ones
    // the whole line cell. The size in points takes the opposite sign, so it is negative here.
    h.SetHeight(15); // a cell height: the character is smaller
    EXPECT_LT(h.PixelSize(), 15);
    EXPECT_LT(h.Size(), 0);
}

TEST(Fonts, ChangesFireOnChangeOnce) {
    TFont f;
    int changes = 0;
    f.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &f);
        ++changes;
    };
    // Both calls set what a new font already has, so neither may fire. The four setters further
    // down each change something and fire once each.
    f.SetSize(8); // unchanged
    f.SetName("MS Sans Serif");
    EXPECT_EQ(changes, 0);
    f.SetSize(10);
    f.SetStyle({fsBold, fsItalic});
    f.SetColor(clRed);
    f.SetName("Arial");
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(f.Style().Contains(fsItalic));
    EXPECT_FALSE(f.Style().Contains(fsUnderline));
}

TEST(Fonts, AssignKeepsPointsAcrossResolutions) {
    TFont screen, printer;
    screen.SetName("Courier New");
    screen.SetSize(10);
    screen.SetStyle({fsBold});
    printer.SetPixelsPerInch(600);
    // Assign carries the size in points over and keeps the target's own resolution. 10 points at
    // 600 dpi are 83.33 pixels, hence the height of -83 below.
    printer.Assign(screen);
    EXPECT_EQ(printer.Name(), "Courier New");
    EXPECT_EQ(printer.Size(), 10);
    EXPECT_EQ(printer.Height(), -83);
    EXPECT_EQ(printer.PixelsPerInch(), 600);
    EXPECT_EQ(printer.Style(), TFontStyles({fsBold}));
    // At equal resolutions the pixel height matches as well.
    TFont other;
    other.Assign(screen);
    EXPECT_EQ(other.Height(), screen.Height());
}

TEST(Fonts, NamesMapToInstalledFamilies) {
    // Lookup ignores case and accepts the "cyr" variants; a name that is already an installed
    // family comes back as it is.
    struct Case {
        const char* Name;
        const char* Family;
    } cases[] = {{"Arial", "Liberation Sans"},
                 {"arial cyr", "Liberation Sans"},
                 {"MS Sans Serif", "Liberation Sans"},
                 {"System", "Liberation Sans"},
                 {"Courier New", "Liberation Mono"},
                 {"COURIER NEW CYR", "Liberation Mono"},
                 {"Liberation Serif", "Liberation Serif"}};
    for (const Case& c : cases)
        EXPECT_EQ(MapFontName(c.Name), c.Family) << c.Name;

    // Qt needs an application object before fonts can be used. The mapping above is plain text
    // work and does without it.
    kardeno_test_EnsureQtApp();
    for (const char* name : {"Arial", "Courier New"}) {
        TFont f;
        f.SetName(name);
        f.SetSize(10);
        QFont q = ToQFont(f);
        // QFontInfo reports the family Qt really found, so this fails on a machine without the
        // Liberation fonts.
        EXPECT_EQ(QFontInfo(q).family().toStdString(), MapFontName(name));
        EXPECT_EQ(q.pixelSize(), 13);
    }
}

TEST(QtText, InvalidUtf8BytesReadAsWindows1252) {
    // Bytes that form no valid UTF-8 are read one by one as Windows-1252: the cut-off E2 82
    // becomes two characters. 81 has no character in that code page and keeps its number as
    // U+0081. The literals are split after \x9F because the following "e" would otherwise be read
    // as another hex digit.
    struct Case {
        std::string In;
        QString Out;
    } cases[] = {
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         QString::fromUtf8("Grüße")},
        {"\xE4", QString::fromUtf8("ä")},
        {"\x80 5", QString::fromUtf8("€ 5")},
        {"\xC0\xAF", QString::fromUtf8("À¯")},           // overlong
        {"\xED\xA0\x80", QString::fromUtf8("í\u00A0€")}, // a surrogate half
        {"\xF0\x9F\x98\x80", QString::fromUtf8("😀")},
        {"\xE2\x82", QString::fromUtf8("â‚")}, // cut short
        {"\x81", QString(QChar(0x81))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToQString(c.In), c.Out) << c.In;
    EXPECT_EQ(FromQString(QString::fromUtf8("Grüße 😀")), "Gr\xC3\xBC\xC3\x9F"
                                                         "e \xF0\x9F\x98\x80");
}

TEST(RecordingCanvas, WritesEachCallWithItsState) {
    // The size matters further down: the clip rectangle, asked for 200 wide, is recorded as 100.
    TRecordingCanvas c(100, 50);
    c.MoveTo(1, 2);
    // Setting a property writes no line of its own. The new value shows up with the next call that
    // uses it, so this red first appears in the LineTo entry.
    c.Pen->Color = clRed;
    c.LineTo(5, 6);
    c.Pen->Mode = pmXor;
    c.Pen->Style = psDot;
    c.Brush->Style = bsClear;
    // The corners are given in reverse and recorded that way, without being sorted.
    c.Rectangle(9, 8, 1, 2);
    // An open line uses no brush, so its entry lists the pen alone.
    c.Polyline({{0, 0}, {3, 4}});
    c.Brush->Style = bsSolid;
    c.Brush->Color = clBtnFace;
    c.FillRect(Rect(0, 0, 4, 4));
    c.Pie(0, 0, 10, 10, 10, 5, 5, 0);
    c.Font->SetName("Arial");
    c.Font->SetStyle({fsBold, fsUnderline});
    // Quotes and line breaks are escaped, which keeps each entry on one line of the record. In the
    // font part, BU stands for the bold and underline set above.
    c.TextOut(3, 4, "say \"hi\"\n");
    c.SetPixels(1, 1, 0x00123456);
    c.SetClipRect(Rect(0, 0, 200, 20));
    TBitmap bmp(3, 2);
    c.CopyMode = cmSrcInvert;
    c.Draw(1, 2, &bmp);
    // The source canvas is recorded by its class and the bitmap in Draw by its size; neither entry
    // holds any pixels.
    c.CopyRect(Rect(0, 0, 2, 2), bmp.Canvas, Rect(0, 0, 2, 2));
    EXPECT_EQ(c.Text(), "MoveTo(1,2)\n"
                        "LineTo(5,6) pen=clRed/1/psSolid/pmCopy\n"
                        "Rectangle(9,8,1,2) pen=clRed/1/psDot/pmXor brush=clWhite/bsClear\n"
                        "Polyline((0,0),(3,4)) pen=clRed/1/psDot/pmXor\n"
                        "FillRect(0,0,4,4) brush=clBtnFace/bsSolid\n"
                        "Pie(0,0,10,10,10,5,5,0) pen=clRed/1/psDot/pmXor brush=clBtnFace/bsSolid\n"
                        "TextOut(3,4,\"say \\\"hi\\\"\\n\") font=Arial/-11/BU/clWindowText "
                        "brush=clBtnFace/bsSolid\n"
                        "SetPixels(1,1,$00123456)\n"
                        "ClipRect(0,0,100,20) origin=(0,0)\n"
                        "Draw(1,2,3x2) copymode=cmSrcInvert\n"
                        "CopyRect(0,0,2,2,TRasterCanvas,0,0,2,2) copymode=cmSrcInvert\n");
}

TEST(RecordingCanvas, FixedTextMetricsAndPenPos) {
    TRecordingCanvas c;
    SetScreenPixelsPerInch(96);
    // Text is measured by fixed numbers instead of a real font, so records are the same on every
    // machine.
    c.Font->SetSize(8); // 11 pixels: 6 per character, 13 high
    EXPECT_EQ(c.TextExtent("abc").cx, 18);
    EXPECT_EQ(c.TextHeight(""), 13);
    // Two bytes in UTF-8 but one character, so the width counts characters, not bytes.
    EXPECT_EQ(c.TextWidth("\xC3\xBC"), 6); // one character
    c.TextOut(10, 20, "abcd");
    // TextOut moves the pen to the end of the text: 10 plus 4 characters of 6 pixels is 34. The
    // height stays at 20.
    EXPECT_EQ(c.PenPos(), TPoint(34, 20));
    // A pixel that was never set reads as -1, which no RGB colour equals; one that was set is
    // remembered.
    EXPECT_EQ(c.Pixels(1, 1), -1);
    c.SetPixels(1, 1, clRed);
    EXPECT_EQ(c.Pixels(1, 1), clRed);
}
