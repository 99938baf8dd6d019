// The memo component of a measurement display: keeps the display's comment
// memos and keeps them on the signal. A memo that points at a sample and a
// level stays on that sample and level when the user zooms, scrolls, changes
// the input range or resizes the window; the memos are stored in a settings
// file in paint-box pixels with the screen size, and rescaled when they are
// read into a display of another size.
//
// Mapping. With W = ScreenWidth, N = TotalSamples, G = HorizontalGain, O =
// HorizontalOffset, pixel column x and sample position s correspond by
//     s = x N / (W - 2) / G + O,    x = (s - O) G (W - 2) / N;
// with H = ScreenHeight, c = (H - 2) / 2, S = Sensitivity, Gv = VerticalGain,
// Ov = VerticalOffset, pixel row y and signal value v by
//     v = ((c - y) / c S - Ov) / Gv,    y = c - (v Gv + Ov) / S c.
// All in long double.
//
// Every change of a mapping property re-anchors the memos at once, from the
// previous mapping to the new one: each memo's shape edge moves with the
// sample (value) under it and its pointer's end with the sample (value) under
// the end; a horizontal pointer (LineHeight 0) stays horizontal. Values start
// out "not yet set" (negative; for VerticalOffset -100,000,000 or below
// -99,999,999), and the first value a property is given moves nothing.
//
// An axis's mapping is usable when every value is finite and set and W (H) is
// above 2. Memos move only from a usable mapping to a usable one; while the
// current mapping is unusable they stay where they are and the last usable
// mapping is kept as the previous one, so that they move from it once the
// mapping is usable again. A change that would move a memo beyond the int
// range is treated the same way.
//
// The component neither repaints nor fires events of its own; the memos'
// OnPosChanged fire while they move. It frees its memos when it goes, and
// must go before the component that owns them (the memo paint box).
#pragma once

#include "components/cmemlist.h"
#include "platform/sysutils.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kardeno {

// ------------------------------------------------------------ mapping

// VerticalOffset at or below this is "not yet set".
constexpr Extended VerticalOffsetNotSet = -99999999.0L;
// LoadMemos reads at most this many memos.
constexpr size_t MaxLoadedMemos = 65535;

struct THorizontalMapping {
    Extended Width = 0;   // W, the paint box's width in pixels
    Extended Samples = 0; // N, samples across the width at gain 1
    Extended Gain = 0;    // G
    Extended Offset = 0;  // O, the sample at the left edge
};
struct TVerticalMapping {
    Extended Height = 0;      // H, the paint box's height in pixels
    Extended Sensitivity = 0; // S, the value of half the height at gain 1
    Extended Gain = 0;        // Gv
    Extended Offset = 0;      // Ov
};

// W > 2, N > 0, G > 0, O >= 0, all finite.
bool IsUsable(const THorizontalMapping& m);
// H > 2, S > 0, Gv > 0, Ov above VerticalOffsetNotSet, all finite.
bool IsUsable(const TVerticalMapping& m);
Extended SampleAtColumn(const THorizontalMapping& m, Extended x);
Extended ColumnOfSample(const THorizontalMapping& m, Extended s);
Extended ValueAtRow(const TVerticalMapping& m, Extended y);
Extended RowOfValue(const TVerticalMapping& m, Extended v);

// What re-anchoring reads of a memo and moves: the precise shape edges and
// pointer vector, and what places the pointer's start in the box.
struct TMemoAnchor {
    Extended ShapeLeft = 0;
    Extended ShapeTop = 0;
    Extended LineWidth = 0;
    Extended LineHeight = 0;
    int LineStartPoint = spNone;
    int ShapeWidth = 20;
    int ShapeHeight = 20;
    TPoint LineStart; // as it stands; kept by spNone and unknown start points
    friend bool operator==(const TMemoAnchor&, const TMemoAnchor&) = default;
};
TMemoAnchor AnchorOf(const TSampleCommentMemo& memo);

// One memo from the previous to the current mapping (both usable). The shape
// edge moves with its sample (value); then, with d the pointer start's offset
// from the edge once the edge sits at its new integer place, the pointer's end
// (edge + d + pointer, taken at the old edge) moves with its sample (value)
// and the pointer becomes the new end - (new edge + d). Vertically a pointer
// whose rounded height is 0 is left alone.
TMemoAnchor ReanchorHorizontal(const TMemoAnchor& memo, const THorizontalMapping& previous,
                               const THorizontalMapping& current);
TMemoAnchor ReanchorVertical(const TMemoAnchor& memo, const TVerticalMapping& previous,
                             const TVerticalMapping& current);

// ------------------------------------------------------------ the component

class TCommentMemoComponent : public TComponent {
public:
    explicit TCommentMemoComponent(TComponent* AOwner);
    ~TCommentMemoComponent() override;
    const char* ClassName() const override { return "TCommentMemoComponent"; }

    // Mapping properties; each setter ignores its present value (VerticalOffset
    // anything within 1e-6 of it) and re-anchors otherwise.
    int HorizontalOffset() const { return FHorizontalOffset; }
    void SetHorizontalOffset(int value);
    Extended HorizontalGain() const { return FHorizontalGain; }
    void SetHorizontalGain(Extended value);
    Extended VerticalOffset() const { return FVerticalOffset; }
    void SetVerticalOffset(Extended value);
    Extended VerticalGain() const { return FVerticalGain; }
    void SetVerticalGain(Extended value);
    int TotalSamples() const { return FTotalSamples; }
    void SetTotalSamples(int value);
    Extended Sensitivity() const { return FSensitivity; }
    void SetSensitivity(Extended value);
    int ScreenHeight() const { return FScreenHeight; }
    void SetScreenHeight(int value);
    int ScreenWidth() const { return FScreenWidth; }
    void SetScreenWidth(int value);

    // The mappings as they stand, and the ones the memos were last placed by.
    THorizontalMapping Horizontal() const;
    THorizontalMapping PreviousHorizontal() const;
    TVerticalMapping Vertical() const;
    TVerticalMapping PreviousVertical() const;

    // Short key set in files (the default); the full set when false.
    bool ShortForm() const { return FShortForm; }
    void SetShortForm(bool value) { FShortForm = value; }

    TCommentMemoList& MemoList() { return FMemoList; }
    // A new memo owned by owner (the memo paint box), with ShapeHeight 1; the
    // caller copies the template into it, gives it text and position and
    // repaints.
    TSampleCommentMemo* AddMemo(TComponent* owner);
    // 1-based; 0 and positions above MemoCount are ignored (nullptr).
    void DeleteMemo(size_t index);
    TSampleCommentMemo* GetMemo(size_t index) const;
    size_t MemoCount() const { return FMemoList.Count(); }
    void Clear();

    // Move every memo from the previous mapping to the current one (see
    // above), then make the current mapping the previous one.
    void ReanchorHorizontal();
    void ReanchorVertical();

    // Nothing without memos; else "Previous width" and "Previous height" in
    // section, then memo k in section prefix + k (each section erased first).
    // The file form writes the file once; EIniFileException when it cannot.
    void SaveMemos(TCustomIniFile& ini, const std::string& section, const std::string& prefix);
    void SaveMemos(const std::string& section, const std::string& fileName,
                   const std::string& prefix);
    // Replaces the memos with those of sections prefix + 1, prefix + 2, ...
    // up to the first missing or textless one (at most MaxLoadedMemos), each
    // owned by owner and a copy of templ before it reads its section, then
    // moves them from the stored screen size ("Previous width" and "Previous
    // height" in section; missing, not a number or 2 and less: the present
    // size) to the present one. Faulty values are added to faultyKeys as
    // "Section/Key" when it is given.
    void LoadMemos(const TCustomIniFile& ini, const std::string& section, const std::string& prefix,
                   TComponent* owner, TCommentMemo* templ,
                   std::vector<std::string>* faultyKeys = nullptr);
    void LoadMemos(const std::string& section, const std::string& fileName,
                   const std::string& prefix, TComponent* owner, TCommentMemo* templ);

private:
    template <class T> void SetMapping(T& field, T& previous, T value, bool set, bool horizontal);
    // Moves every memo by move (old anchor to new) and apply (new anchor into
    // the memo), or none when one would leave the int range in the edge or
    // pointer field; whether they moved.
    template <class Move, class Apply>
    bool MoveAllOrNone(Extended TMemoAnchor::*edge, Extended TMemoAnchor::*pointer, Move move,
                       Apply apply);

    int FHorizontalOffset = -1;
    Extended FHorizontalGain = -1;
    Extended FVerticalOffset = -100000000.0L;
    Extended FVerticalGain = -1;
    int FTotalSamples = -1;
    Extended FSensitivity = -1;
    int FScreenHeight = -1;
    int FScreenWidth = -1;
    int FPrevHorizontalOffset = 0;
    Extended FPrevHorizontalGain = 0;
    Extended FPrevVerticalOffset = 0;
    Extended FPrevVerticalGain = 0;
    int FPrevTotalSamples = 0;
    Extended FPrevSensitivity = 0;
    int FPrevScreenHeight = 0;
    int FPrevScreenWidth = 0;
    // The memos stay at the previous mapping until the present one is usable.
    bool FHorizontalHeld = false;
    bool FVerticalHeld = false;
    TCommentMemoList FMemoList;
    bool FShortForm = true;
};

} // namespace kardeno
