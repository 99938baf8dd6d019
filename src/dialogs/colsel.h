// TSelectColorDlg: the colour of each display item chosen from the program's
// 20 colours, with a miniature oscilloscope screen showing the result.
//
// The program settings dialog creates it with the program settings and the
// instrument's channel count, shows it modally and on OK stores ItemColors;
// the dialog itself never writes the settings. A colour used as the
// background cannot be chosen for another item, and no other item's colour
// can become the background: such palette panels carry the blocking item's
// number in their Tag.
//
// The palette is one stop in the tab order, on the chosen colour's panel,
// which shows the focus as a black and white frame: the arrows choose the
// next free colour that way, Space the focused one; Enter stays OK.
//
// Texts come from the general dialogs' language texts (DialogTexts()).
#pragma once

#include "core/global.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"
#include "platform/tabs.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kardeno {

class TApplicationSettings;
class TCanvas;

// ------------------------------------------------------------ items and pages

// The entries of ItemColors, in their order.
enum TColorItem : uint8_t {
    ciCh1 = 1,
    ciCh2,
    ciCh3,
    ciCh4,
    ciRef1,
    ciRef2,
    ciRef3,
    ciRef4,
    ciMath,
    ciBackground,
    ciGrid,
    ciTimeBase,
    ciTrigger,
    ciCursors
};
inline constexpr int ColorItemCount = 14;
using TItemColors = TBoundedArray<TColor, 1, ColorItemCount>;

// One page of the dialog: the item it edits and that item's number in the
// blocked-colour marks and ItemNames.
struct TColorPage {
    TColorItem Item;
    int Number;
    friend bool operator==(const TColorPage&, const TColorPage&) = default;
};

// The pages in tab order for a channel count (1, 2 or 4; 3 counts as 4, any
// other count as 1): 7, 10 or 14 pages.
std::vector<TColorPage> ColorPages(int channels);
// The number of an item for the channel count; 0 when it has no page.
int ColorItemNumber(TColorItem item, int channels);

// The palette's Tag values (palette entry 1..20, as ProgramColors) on a page:
// on the Background page every other item marks its colour with its number
// (the later number where two share a colour); on any other page the
// background colour is marked with number 1. Colours outside the palette
// mark nothing.
TBoundedArray<int, 1, 20> BlockedColorTags(const TItemColors& colors, TColorItem page,
                                           int channels);

// The factory colours.
TItemColors FactoryItemColors();

// ------------------------------------------------------------ preview

// Segments of a seven-segment digit, "a" to "g", and the decimal point as
// "."; each a run of three or four lines relative to the digit's origin.
struct TSegmentLine {
    TPoint From;
    TPoint To;
};
std::vector<TSegmentLine> SegmentLines(char segment);
// The segments a digit lights ("abcdef" for 0); "" for other characters.
std::string DigitSegments(char digit);

// Draws the miniature screen on canvas (w x h) with the item colours; the
// Ch2, Math and Ref2 traces only for more than one channel.
void DrawColorPreview(TCanvas* canvas, int w, int h, const TItemColors& colors, int channels);

// ------------------------------------------------------------ the dialog

class TSelectColorDlg : public TForm {
public:
    // settings: where FormActivate reads the colours (not written);
    // channels: the instrument's channel count.
    TSelectColorDlg(TComponent* AOwner, const TApplicationSettings* settings, int channels);
    const char* ClassName() const override { return "TSelectColorDlg"; }

    TBevel* Bevel1;
    TLabel* Label1;
    TPaintBox* Preview;
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;
    TButton* DefaultBtn;
    TTabSet* TabSet1;
    // The palette, by palette entry (ProgramColors).
    TBoundedArray<TPanel*, 1, 20> ColorPanels{};

    // Names of the items by number, cut to 15 characters ("" past the
    // channel count's items).
    TBoundedArray<std::string, 1, ColorItemCount> ItemNames;
    // The colour of the item on the current page.
    TColor CurrentColor = clBlack;
    TItemColors ItemColors{};

    void FormCreate(TObject* Sender);
    // Loads ItemColors from the settings, once per showing.
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void TabSet1Change(TObject* Sender, int NewTab, bool& AllowChange);
    void TabSet1Click(TObject* Sender);
    void ColorClick(TObject* Sender);
    void ColorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void DefaultBtnClick(TObject* Sender);
    void FocusColor();
    void HandleDisabledColors();
    void DrawPreview();
    void MarkColorUsed(TColor color, int number);

    int Channels() const { return FChannels; }
    // The page shown.
    TColorPage CurrentPage() const;

private:
    std::string ItemName(TColorItem item) const;
    std::string TabCaption(TColorItem item) const;

    const TApplicationSettings* FSettings;
    int FChannels;
    std::vector<TColorPage> FPages;
    // Palette entries by row (upper, lower) and column.
    std::array<std::array<int, 10>, 2> FGrid{};
};

} // namespace kardeno
