// Fonts across the Qt boundary. Only code inside src/platform/ includes this
// header.
#pragma once

#include "platform/graphics.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>

#include <optional>

class QPaintDevice;

namespace kardeno {

// The Qt font for f: the mapped family (MapFontName), f.PixelSize() pixels,
// the style flags, no kerning. Raises EInvalidOperation when no
// QGuiApplication exists, since Qt's font database needs one.
QFont ToQFont(const TFont& f);
// EInvalidOperation unless a QGuiApplication exists.
void RequireGuiApplication();

// The Qt font and metrics of one canvas font, rebuilt when the font changes
// to another Qt font. Text widths are kept for the strings measured lately,
// as long as the Qt font stays the same (shaping a text is the costly part of
// measuring it, and a canvas measures the same lines again and again).
class TFontCache {
public:
    // device: where the text is drawn (metrics follow its resolution), or
    // nullptr for screen pixels.
    explicit TFontCache(QPaintDevice* device = nullptr) : FDevice(device) {}
    const QFont& Font(const TFont& f);
    const QFontMetrics& Metrics(const TFont& f);
    // Width and height of the text cell; the height is the font's whole cell
    // (ascent + descent) whatever the text.
    TSize Extent(const TFont& f, const QString& text);

private:
    static constexpr qsizetype kKeptWidths = 256;
    void Update(const TFont& f);
    QPaintDevice* FDevice;
    const TFont* FSource = nullptr;
    uint64_t FGeneration = 0;
    std::optional<QFont> FFont;
    std::optional<QFontMetrics> FMetrics;
    QHash<QString, int> FWidths;
};

} // namespace kardeno
