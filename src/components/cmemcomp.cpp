/*
 * Keeps comment memos pinned to the sample and value they stand at while the display mapping
 * changes, and stores them in ini files. A mapping setter goes through SetMapping, which notes the
 * old value and calls the component's ReanchorHorizontal or ReanchorVertical; these send the memos
 * through the free function of the same name, from old pixel to sample or value and on to the new
 * pixel. The FPrev fields hold the mapping the memos are placed in, and stay put while no usable
 * new one exists. Loading takes the same path: memos are read at the stored screen size, then
 * moved by restoring the present one.
 */
#include "components/cmemcomp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kardeno {

namespace {

// A value that rounds into the int range.
bool FitsInt(Extended v) {
    return std::isfinite(v) && v >= std::numeric_limits<int>::min() &&
           v <= std::numeric_limits<int>::max();
}

// Rounded half to even and held to the int range (0 for NaN).
int RoundHeld(Extended v) {
    // The NaN test comes first because std::clamp hands a NaN through. Clamping before the
    // rounding keeps the conversion in range: 3e9 gives 2147483647.
    if (std::isnan(v)) return 0;
    constexpr Extended lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return RoundTo<int>(std::clamp(v, lo, hi));
}

// Needed beside the range tests of IsUsable, since infinity passes a test such as Gain > 0.
bool AllFinite(std::initializer_list<Extended> values) {
    return std::all_of(values.begin(), values.end(), [](Extended v) { return std::isfinite(v); });
}

// "Previous width" / "Previous height": the stored size, or fallback when the
// key is missing, not a number or 2 and less.
int ReadStoredSize(const TCustomIniFile& ini, const std::string& section, const char* key,
                   int fallback, std::vector<std::string>* faultyKeys) {
    // A missing key is no fault and goes unreported; a key that is there but unusable, such as
    // "abc" or "2", is added to faultyKeys as "section/key".
    if (!ini.ValueExists(section, key)) return fallback;
    int32_t value = 0;
    if (TryStrToInt(ini.ReadString(section, key, ""), value) && value > 2) return value;
    if (faultyKeys) faultyKeys->push_back(section + "/" + key);
    return fallback;
}

} // namespace

// ---------------------------------------------------------------- mapping

bool IsUsable(const THorizontalMapping& m) {
    // Width - 2, Samples and Gain are divisors in the two conversions below, so none may be zero.
    // A negative offset counts as not set, as in SetHorizontalOffset.
    return AllFinite({m.Width, m.Samples, m.Gain, m.Offset}) && m.Width > 2 && m.Samples > 0 &&
           m.Gain > 0 && m.Offset >= 0;
}

bool IsUsable(const TVerticalMapping& m) {
    return AllFinite({m.Height, m.Sensitivity, m.Gain, m.Offset}) && m.Height > 2 &&
           m.Sensitivity > 0 && m.Gain > 0 && m.Offset > VerticalOffsetNotSet;
}

// Width 102, 1000 samples, gain 2 and offset 100 put column 50 at sample 50 * 1000 / 100 / 2 + 100
// = 350.
Extended SampleAtColumn(const THorizontalMapping& m, Extended x) {
    return x * m.Samples / (m.Width - 2) / m.Gain + m.Offset;
}

// Exact inverse of SampleAtColumn, apart from floating-point error: with the same numbers sample
// 350 gives (350 - 100) * 2 * 100 / 1000 = 50. Change both together, or memos drift at every
// mapping change.
Extended ColumnOfSample(const THorizontalMapping& m, Extended s) {
    return (s - m.Offset) * m.Gain * (m.Width - 2) / m.Samples;
}

// Rows grow downwards and values upwards, with the middle row c as zero before the offset. Height
// 202, sensitivity 10, gain 2 and offset 1 give c = 100, and row 50 is (0.5 * 10 - 1) / 2 = 2.
Extended ValueAtRow(const TVerticalMapping& m, Extended y) {
    const Extended c = (m.Height - 2) / 2;
    return ((c - y) / c * m.Sensitivity - m.Offset) / m.Gain;
}

// Inverse of ValueAtRow: value 2 with the same numbers gives 100 - (2 * 2 + 1) / 10 * 100 = row
// 50.
Extended RowOfValue(const TVerticalMapping& m, Extended v) {
    const Extended c = (m.Height - 2) / 2;
    return c - (v * m.Gain + m.Offset) / m.Sensitivity * c;
}

// Takes the edges and pointer lengths unrounded, so that a series of mapping changes does not add
// up rounding errors.
TMemoAnchor AnchorOf(const TSampleCommentMemo& memo) {
    TMemoAnchor a;
    a.ShapeLeft = memo.PreciseShapeLeft();
    a.ShapeTop = memo.PreciseShapeTop();
    a.LineWidth = memo.PreciseLineWidth();
    a.LineHeight = memo.PreciseLineHeight();
    a.LineStartPoint = memo.LineStartPoint();
    a.ShapeWidth = memo.ShapeWidth();
    a.ShapeHeight = memo.ShapeHeight();
    a.LineStart = TPoint(memo.LineLeft(), memo.LineTop());
    return a;
}

TMemoAnchor ReanchorHorizontal(const TMemoAnchor& memo, const THorizontalMapping& previous,
                               const THorizontalMapping& current) {
    // Pixel to sample under the old mapping, then sample to pixel under the new one.
    auto move = [&](Extended x) { return ColumnOfSample(current, SampleAtColumn(previous, x)); };
    TMemoAnchor out = memo;
    out.ShapeLeft = move(memo.ShapeLeft);
    const int left = RoundHeld(out.ShapeLeft);
    // The pointer's start is worked out afresh from the moved shape, whose own width and height do
    // not scale with the mapping.
    out.LineStart = LineStartFor(memo.LineStartPoint, left, RoundHeld(memo.ShapeTop),
                                 memo.ShapeWidth, memo.ShapeHeight, memo.LineStart);
    // The start keeps its distance d from the shape's edge, and only the pointer's far end follows
    // its sample. If the scale doubles, left 10, d 5 and line width 30 become left 20 and end 2 *
    // 45 = 90, so the new width is 90 - 25 = 65.
    const Extended d = static_cast<Extended>(out.LineStart.X) - left;
    const Extended end = move(memo.ShapeLeft + d + memo.LineWidth);
    out.LineWidth = end - (d + out.ShapeLeft);
    return out;
}

TMemoAnchor ReanchorVertical(const TMemoAnchor& memo, const TVerticalMapping& previous,
                             const TVerticalMapping& current) {
    auto move = [&](Extended y) { return RowOfValue(current, ValueAtRow(previous, y)); };
    TMemoAnchor out = memo;
    out.ShapeTop = move(memo.ShapeTop);
    const int top = RoundHeld(out.ShapeTop);
    out.LineStart = LineStartFor(memo.LineStartPoint, RoundHeld(memo.ShapeLeft), top,
                                 memo.ShapeWidth, memo.ShapeHeight, memo.LineStart);
    // Without this a level pointer would tilt, since d does not scale: at double scale, top 10 and
    // d 5 give top 20 and end 30, hence a height of 30 - 25 = 5.
    if (RoundHeld(memo.LineHeight) == 0) return out; // a horizontal pointer stays so
    const Extended d = static_cast<Extended>(out.LineStart.Y) - top;
    const Extended end = move(memo.ShapeTop + d + memo.LineHeight);
    out.LineHeight = end - (d + out.ShapeTop);
    return out;
}

// ---------------------------------------------------------------- the component

TCommentMemoComponent::TCommentMemoComponent(TComponent* AOwner) : TComponent(AOwner) {}

TCommentMemoComponent::~TCommentMemoComponent() = default;

// The integers become Extended here, so the products in the conversions cannot overflow int.
THorizontalMapping TCommentMemoComponent::Horizontal() const {
    return {static_cast<Extended>(FScreenWidth), static_cast<Extended>(FTotalSamples),
            FHorizontalGain, static_cast<Extended>(FHorizontalOffset)};
}

THorizontalMapping TCommentMemoComponent::PreviousHorizontal() const {
    return {static_cast<Extended>(FPrevScreenWidth), static_cast<Extended>(FPrevTotalSamples),
            FPrevHorizontalGain, static_cast<Extended>(FPrevHorizontalOffset)};
}

TVerticalMapping TCommentMemoComponent::Vertical() const {
    return {static_cast<Extended>(FScreenHeight), FSensitivity, FVerticalGain, FVerticalOffset};
}

TVerticalMapping TCommentMemoComponent::PreviousVertical() const {
    return {static_cast<Extended>(FPrevScreenHeight), FPrevSensitivity, FPrevVerticalGain,
            FPrevVerticalOffset};
}

// The previous value is the present one when that was set, else the new one
// (a first value moves nothing); while the memos are held at the last usable
// mapping it stays as it is.
template <class T>
void TCommentMemoComponent::SetMapping(T& field, T& previous, T value, bool set, bool horizontal) {
    // The old value must be saved before the field is overwritten. Only this one FPrev field is
    // written, which relies on the others already matching their present fields when nothing is
    // held.
    if (!(horizontal ? FHorizontalHeld : FVerticalHeld)) previous = set ? field : value;
    field = value;
    if (horizontal)
        ReanchorHorizontal();
    else
        ReanchorVertical();
}

void TCommentMemoComponent::SetHorizontalOffset(int value) {
    if (value == FHorizontalOffset) return;
    SetMapping(FHorizontalOffset, FPrevHorizontalOffset, value, FHorizontalOffset >= 0, true);
}

void TCommentMemoComponent::SetHorizontalGain(Extended value) {
    if (value == FHorizontalGain) return;
    SetMapping(FHorizontalGain, FPrevHorizontalGain, value, FHorizontalGain > 0, true);
}

void TCommentMemoComponent::SetTotalSamples(int value) {
    if (value == FTotalSamples) return;
    SetMapping(FTotalSamples, FPrevTotalSamples, value, FTotalSamples > 0, true);
}

void TCommentMemoComponent::SetScreenWidth(int value) {
    if (value == FScreenWidth) return;
    SetMapping(FScreenWidth, FPrevScreenWidth, value, FScreenWidth > 0, true);
}

void TCommentMemoComponent::SetVerticalOffset(Extended value) {
    // An ignored value is not stored, so small steps still add up: from 0, 0.0000006 is dropped
    // but a following 0.0000012 is taken.
    if (std::fabs(value - FVerticalOffset) <= 1e-6L) return;
    SetMapping(FVerticalOffset, FPrevVerticalOffset, value, FVerticalOffset > VerticalOffsetNotSet,
               false);
}

void TCommentMemoComponent::SetVerticalGain(Extended value) {
    if (value == FVerticalGain) return;
    SetMapping(FVerticalGain, FPrevVerticalGain, value, FVerticalGain > 0, false);
}

void TCommentMemoComponent::SetSensitivity(Extended value) {
    if (value == FSensitivity) return;
    SetMapping(FSensitivity, FPrevSensitivity, value, FSensitivity > 0, false);
}

void TCommentMemoComponent::SetScreenHeight(int value) {
    if (value == FScreenHeight) return;
    SetMapping(FScreenHeight, FPrevScreenHeight, value, FScreenHeight > 0, false);
}

template <class Move, class Apply>
bool TCommentMemoComponent::MoveAllOrNone(Extended TMemoAnchor::*edge,
                                          Extended TMemoAnchor::*pointer, Move move, Apply apply) {
    // The first pass only computes. A single result outside int, such as column 5000 at a million
    // times the gain, ends it before any memo has been touched.
    std::vector<TMemoAnchor> moved;
    moved.reserve(MemoCount());
    for (size_t i = 1; i <= MemoCount(); ++i) {
        moved.push_back(move(AnchorOf(*GetMemo(i))));
        if (!FitsInt(moved.back().*edge) || !FitsInt(moved.back().*pointer)) return false;
    }
    // A memo's OnPosChanged handler might delete memos: never read past the end.
    for (size_t i = 1; i <= moved.size() && i <= MemoCount(); ++i)
        apply(*GetMemo(i), moved[i - 1]);
    return true;
}

void TCommentMemoComponent::ReanchorHorizontal() {
    // Copies, so both mappings stay fixed for the whole move even if the fields change meanwhile.
    const THorizontalMapping previous = PreviousHorizontal(), current = Horizontal();
    if (IsUsable(previous)) {
        // Either all memos move or none does.
        FHorizontalHeld = true;
        // Returning with the flag set keeps the FPrev fields as they are. Width 500, then 0, then
        // 800 thus moves the memos straight from 500 to 800.
        if (!IsUsable(current)) return;
        // The kardeno:: prefix is needed, because the member of the same name hides the free
        // function.
        const bool moved = MoveAllOrNone(
            &TMemoAnchor::ShapeLeft, &TMemoAnchor::LineWidth,
            [&](const TMemoAnchor& a) { return kardeno::ReanchorHorizontal(a, previous, current); },
            [](TSampleCommentMemo& memo, const TMemoAnchor& a) {
                memo.SetPreciseShapeLeft(a.ShapeLeft);
                memo.SetPreciseLineWidth(a.LineWidth);
            });
        // The memos still stand in the previous mapping, so it stays held and the next change
        // starts from there.
        if (!moved) return;
    }
    // Reached after a full move, or when there was no usable previous mapping to move from. All
    // four fields are brought level, as SetMapping expects.
    FPrevScreenWidth = FScreenWidth;
    FPrevTotalSamples = FTotalSamples;
    FPrevHorizontalGain = FHorizontalGain;
    FPrevHorizontalOffset = FHorizontalOffset;
    FHorizontalHeld = false;
}

void TCommentMemoComponent::ReanchorVertical() {
    const TVerticalMapping previous = PreviousVertical(), current = Vertical();
    if (IsUsable(previous)) {
        // Either all memos move or none does.
        FVerticalHeld = true;
        if (!IsUsable(current)) return;
        const bool moved = MoveAllOrNone(
            &TMemoAnchor::ShapeTop, &TMemoAnchor::LineHeight,
            [&](const TMemoAnchor& a) { return kardeno::ReanchorVertical(a, previous, current); },
            [](TSampleCommentMemo& memo, const TMemoAnchor& a) {
                memo.SetPreciseShapeTop(a.ShapeTop);
                // Matches the free function, which leaves the height of a level pointer alone.
                if (memo.LineHeight() != 0) memo.SetPreciseLineHeight(a.LineHeight);
            });
        if (!moved) return;
    }
    FPrevSensitivity = FSensitivity;
    FPrevScreenHeight = FScreenHeight;
    FPrevVerticalGain = FVerticalGain;
    FPrevVerticalOffset = FVerticalOffset;
    FVerticalHeld = false;
}

// ---------------------------------------------------------------- memos

TSampleCommentMemo* TCommentMemoComponent::AddMemo(TComponent* owner) {
    TSampleCommentMemo* memo = FMemoList.Add(owner);
    memo->SetShapeHeight(1);
    return memo;
}

void TCommentMemoComponent::DeleteMemo(size_t index) {
    FMemoList.Delete(index);
}

TSampleCommentMemo* TCommentMemoComponent::GetMemo(size_t index) const {
    return FMemoList.Get(index);
}

void TCommentMemoComponent::Clear() {
    FMemoList.Clear();
}

// ---------------------------------------------------------------- files

void TCommentMemoComponent::SaveMemos(TCustomIniFile& ini, const std::string& section,
                                      const std::string& prefix) {
    if (MemoCount() == 0) return;
    // The stored pixel positions belong to this screen size; LoadMemos needs it to convert them.
    ini.WriteInteger(section, "Previous width", FScreenWidth);
    ini.WriteInteger(section, "Previous height", FScreenHeight);
    for (size_t k = 1; k <= MemoCount(); ++k) {
        // Sections are numbered from 1 without gaps (prefix "M" gives "M1", "M2"), because
        // LoadMemos stops at the first one that yields no memo.
        const std::string memoSection = prefix + std::to_string(k);
        if (FShortForm)
            GetMemo(k)->SaveShortToIni(ini, memoSection);
        else
            GetMemo(k)->SaveToIni(ini, memoSection);
    }
}

void TCommentMemoComponent::SaveMemos(const std::string& section, const std::string& fileName,
                                      const std::string& prefix) {
    if (MemoCount() == 0) return;
    TMemIniFile ini(fileName);
    SaveMemos(ini, section, prefix);
    // TMemIniFile keeps the changes in memory; this call writes them to the file.
    ini.UpdateFile();
}

void TCommentMemoComponent::LoadMemos(const TCustomIniFile& ini, const std::string& section,
                                      const std::string& prefix, TComponent* owner,
                                      TCommentMemo* templ, std::vector<std::string>* faultyKeys) {
    // Emptied before the size changes below, so that they do not move the old memos.
    Clear();
    const int w0 = FScreenWidth, h0 = FScreenHeight;
    // Takes on the size the memos were saved at, so that their positions are read in the mapping
    // they belong to. A missing or bad size falls back to the present one, and the setter then
    // does nothing.
    SetScreenWidth(ReadStoredSize(ini, section, "Previous width", w0, faultyKeys));
    SetScreenHeight(ReadStoredSize(ini, section, "Previous height", h0, faultyKeys));
    try {
        for (size_t k = 1; k <= MaxLoadedMemos; ++k) {
            TSampleCommentMemo* memo = FMemoList.Add(owner);
            // Must precede the load, or the template would overwrite what was read.
            if (templ) memo->CopyFrom(templ);
            const std::string memoSection = prefix + std::to_string(k);
            bool more;
            if (FShortForm) {
                more = memo->LoadShortFromIni(ini, memoSection, faultyKeys);
            } else {
                memo->LoadFromIni(ini, memoSection, faultyKeys);
                // In the long form a memo without caption lines marks the end.
                more = memo->Caption()->Count() > 0;
            }
            if (!more) {
                // Removes the memo added on trial for this section, which is the last in the list.
                FMemoList.Delete(FMemoList.Count());
                break;
            }
        }
    } catch (...) {
        // The present size comes back on failure too; memos read so far stay in the list.
        SetScreenWidth(w0);
        SetScreenHeight(h0);
        throw;
    }
    // Going back through the setters is what moves the loaded memos from the stored size to the
    // present one.
    SetScreenWidth(w0);
    SetScreenHeight(h0);
}

void TCommentMemoComponent::LoadMemos(const std::string& section, const std::string& fileName,
                                      const std::string& prefix, TComponent* owner,
                                      TCommentMemo* templ) {
    // The temporary lives until the call returns. Faulty keys are not collected on this path.
    LoadMemos(TIniFile(fileName), section, prefix, owner, templ);
}

} // namespace kardeno
