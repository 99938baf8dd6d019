/*
 * Works out which strokes of a one-character cell are lit and paints the vertical centre stroke
 * that the inherited cell lacks. FSegmentOn follows from the stored character and the slashed-zero
 * flag, so the setters that change either one recompute it before they redraw. DrawStrokes then
 * reads the centre stroke back as segment 8.
 */
#include "components/seg_8.h"

namespace kardeno {

TSegmentSet EightSegmentGlyph(char c, bool slashedZero) {
    constexpr TSegmentSet centre = SegmentBit(8);
    auto segs = [](std::initializer_list<int> list) {
        TSegmentSet s = 0;
        for (int i : list)
            s = static_cast<TSegmentSet>(s | SegmentBit(i));
        return s;
    };
    switch (SegmentCharacter(c)) {
    case '+':
        return static_cast<TSegmentSet>(segs({7}) | centre);
    case '-':
        return segs({7});
    case '=':
        return segs({4, 7});
    case 'M':
        return static_cast<TSegmentSet>(segs({1, 2, 3, 5, 6}) | centre);
    case 'W':
        return static_cast<TSegmentSet>(segs({2, 3, 4, 5, 6}) | centre);
    case '0':
        return static_cast<TSegmentSet>(SevenSegmentGlyph('0') | (slashedZero ? centre : 0));
    // Letters of the status texts ("HIGH") that the seven-segment table
    // shows as the digits 1 and 9: the centre stroke makes an I, and G is
    // an open 6.
    case 'I':
        return static_cast<TSegmentSet>(segs({1, 4}) | centre);
    case 'G':
        return segs({1, 3, 4, 5, 6});
    default:
        return SevenSegmentGlyph(c);
    }
}

TEightSegment::TEightSegment(TComponent* AOwner) : TSevenSegment(AOwner) {
    FSegmentOn = EightSegmentGlyph(Value(), FSlashedZero);
}

void TEightSegment::SetValue(char c) {
    // The stored character has been through SegmentCharacter but c has not, so a character which
    // that conversion alters passes this test and is drawn again even if the same one is already
    // stored.
    if (c == Value()) return;
    StoreValue(SegmentCharacter(c));
    FSegmentOn = EightSegmentGlyph(Value(), FSlashedZero);
    DrawSegments();
}

void TEightSegment::SetSlashedZero(bool value) {
    if (value == FSlashedZero) return;
    FSlashedZero = value;
    // With another character on show the flag is only stored; SetValue applies it when a '0'
    // arrives.
    if (Value() != '0') return;
    FSegmentOn = EightSegmentGlyph('0', value);
    DrawSegments();
}

void TEightSegment::SetArrow(TArrowType value) {
    if (value == Arrow()) return;
    TSevenSegment::SetArrow(value);
    DrawSegments();
}

void TEightSegment::DrawStrokes(TCanvas* c) {
    const TCentreStroke stroke =
        CentreStrokeShapes(Left(), Top(), Width(), Height(), LineWidth(), SegmentOn(7));
    // An unlit or disabled stroke is not skipped but painted in the disabled colour.
    const TColor color = Enabled() && SegmentOn(8) ? EnabledColor() : DisabledColor();
    for (int i = 0; i < stroke.Count; ++i)
        DrawShape(c, stroke.Pieces[static_cast<size_t>(i)], color);
}

} // namespace kardeno
