// The memo of a display's memo list: a comment memo that also keeps its
// shape's left and top edges and its pointer vector as long doubles, so that
// the memo component can move it again and again with zoom, scrolling and
// resizing without rounding drift.
//
// After any of this class's setters, its CopyFrom or its readers, each of
// ShapeLeft, ShapeTop, LineWidth and LineHeight equals its precise value
// rounded half to even. The integer setters are virtual in TCommentMemo, so
// they keep the precise values in step also through a TCommentMemo pointer.
// No precise value is ever written to a file.
#pragma once

#include "components/commemo.h"
#include "platform/sysutils.h"

namespace kardeno {

class TSampleCommentMemo : public TCommentMemo {
public:
    explicit TSampleCommentMemo(TComponent* AOwner);
    const char* ClassName() const override { return "TSampleCommentMemo"; }

    // Store the value and set the integer to it rounded; the left and top
    // setters then report the position change (even when the integer stayed).
    // ERangeError for a value that rounds outside the int range.
    Extended PreciseShapeLeft() const { return FPreciseShapeLeft; }
    void SetPreciseShapeLeft(Extended value);
    Extended PreciseShapeTop() const { return FPreciseShapeTop; }
    void SetPreciseShapeTop(Extended value);
    Extended PreciseLineWidth() const { return FPreciseLineWidth; }
    void SetPreciseLineWidth(Extended value);
    Extended PreciseLineHeight() const { return FPreciseLineHeight; }
    void SetPreciseLineHeight(Extended value);

    // A new integer also becomes the precise value.
    void SetShapeLeft(int value) override;
    void SetShapeTop(int value) override;
    void SetLineWidth(int value) override;
    void SetLineHeight(int value) override;

    // The inherited copy, then the precise values from the integers (the
    // source may be a plain TCommentMemo).
    void CopyFrom(TCommentMemo* source) override;
    using TCommentMemo::LoadFromIni;
    using TCommentMemo::LoadShortFromIni;
    void LoadFromIni(const TCustomIniFile& ini, const std::string& section,
                     std::vector<std::string>* faultyKeys = nullptr) override;
    bool LoadShortFromIni(const TCustomIniFile& ini, const std::string& section,
                          std::vector<std::string>* faultyKeys = nullptr) override;

private:
    void PreciseFromIntegers();

    Extended FPreciseLineWidth = 0;
    Extended FPreciseLineHeight = 0;
    Extended FPreciseShapeLeft = 0;
    Extended FPreciseShapeTop = 0;
};

} // namespace kardeno
