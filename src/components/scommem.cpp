/*
 * Keeps four long double values beside the integer geometry of a comment memo. The precise setters
 * round into the inherited integers, and the integer setters overwrite the precise values when the
 * integer really changes. Copying and loading let the inherited code fill the integers and then
 * take the precise values from them.
 */
#include "components/scommem.h"

namespace kardeno {

TSampleCommentMemo::TSampleCommentMemo(TComponent* AOwner) : TCommentMemo(AOwner) {}

void TSampleCommentMemo::SetPreciseShapeLeft(Extended value) {
    // Rounding comes before any assignment, so a value out of the int range throws with the memo
    // unchanged.
    const int rounded = RoundTo<int>(value);
    FPreciseShapeLeft = value;
    // The qualified call passes by this class's own override, which would replace a precise 10.4
    // by 10.
    TCommentMemo::SetShapeLeft(rounded);
    DoPosChanged();
}

void TSampleCommentMemo::SetPreciseShapeTop(Extended value) {
    const int rounded = RoundTo<int>(value);
    FPreciseShapeTop = value;
    TCommentMemo::SetShapeTop(rounded);
    DoPosChanged();
}

// The pointer vector is no position, so neither this setter nor the one for the height calls
// DoPosChanged.
void TSampleCommentMemo::SetPreciseLineWidth(Extended value) {
    const int rounded = RoundTo<int>(value);
    FPreciseLineWidth = value;
    TCommentMemo::SetLineWidth(rounded);
}

void TSampleCommentMemo::SetPreciseLineHeight(Extended value) {
    const int rounded = RoundTo<int>(value);
    FPreciseLineHeight = value;
    TCommentMemo::SetLineHeight(rounded);
}

void TSampleCommentMemo::SetShapeLeft(int value) {
    // An unchanged integer keeps the fraction: with a precise 10.4 shown as 10, setting 10 leaves
    // 10.4.
    if (value == ShapeLeft()) return;
    TCommentMemo::SetShapeLeft(value);
    FPreciseShapeLeft = value;
}

void TSampleCommentMemo::SetShapeTop(int value) {
    if (value == ShapeTop()) return;
    TCommentMemo::SetShapeTop(value);
    FPreciseShapeTop = value;
}

void TSampleCommentMemo::SetLineWidth(int value) {
    if (value == LineWidth()) return;
    TCommentMemo::SetLineWidth(value);
    FPreciseLineWidth = value;
}

void TSampleCommentMemo::SetLineHeight(int value) {
    if (value == LineHeight()) return;
    TCommentMemo::SetLineHeight(value);
    FPreciseLineHeight = value;
}

// Needed even though the integer setters keep step: where the new integer equals the old one they
// return early and an old fraction would stay.
void TSampleCommentMemo::PreciseFromIntegers() {
    SetPreciseShapeLeft(ShapeLeft());
    SetPreciseShapeTop(ShapeTop());
    SetPreciseLineWidth(LineWidth());
    SetPreciseLineHeight(LineHeight());
}

void TSampleCommentMemo::CopyFrom(TCommentMemo* source) {
    if (!source || source == this) return;
    TCommentMemo::CopyFrom(source);
    PreciseFromIntegers();
    // The reports inside PreciseFromIntegers come before the pointer vector is renewed; this one
    // comes with all four values in step.
    DoPosChanged();
}

void TSampleCommentMemo::LoadFromIni(const TCustomIniFile& ini, const std::string& section,
                                     std::vector<std::string>* faultyKeys) {
    TCommentMemo::LoadFromIni(ini, section, faultyKeys);
    PreciseFromIntegers();
    DoPosChanged();
}

bool TSampleCommentMemo::LoadShortFromIni(const TCustomIniFile& ini, const std::string& section,
                                          std::vector<std::string>* faultyKeys) {
    const bool hasText = TCommentMemo::LoadShortFromIni(ini, section, faultyKeys);
    PreciseFromIntegers();
    DoPosChanged();
    return hasText;
}

} // namespace kardeno
