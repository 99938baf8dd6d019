// Fonts across the Qt boundary.
#include "platform/fonts.h"

#include "platform/qtstring.h"
#include "platform/sysutils.h"

#include <QGuiApplication>

namespace kardeno {

void RequireGuiApplication() {
    // The cast also yields null when no application exists or it is a plain QCoreApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw EInvalidOperation("Text drawing needs a QGuiApplication");
}

QFont ToQFont(const TFont& f) {
    RequireGuiApplication();
    QFont q(ToQString(MapFontName(f.Name())));
    // Qt accepts only pixel sizes above zero, hence the floor of 1.
    q.setPixelSize(std::max(1, f.PixelSize()));
    TFontStyles s = f.Style();
    q.setBold(s.Contains(fsBold));
    q.setItalic(s.Contains(fsItalic));
    q.setUnderline(s.Contains(fsUnderline));
    q.setStrikeOut(s.Contains(fsStrikeOut));
    q.setKerning(false);
    q.setHintingPreference(QFont::PreferFullHinting);
    return q;
}

void TFontCache::Update(const TFont& f) {
    // The cheap test: same object, same generation. FSource is only compared, never read through,
    // so it need not stay alive.
    if (FFont && FSource == &f && FGeneration == f.Generation()) return;
    QFont q = ToQFont(f);
    // Noted before the comparison below, so that an equal font takes the cheap path next time.
    FSource = &f;
    FGeneration = f.Generation();
    // The same font assigned again keeps its metrics and measured widths.
    if (FFont && q == *FFont) return;
    FFont = std::move(q);
    // Metrics and widths belong to the old font and go together.
    FMetrics.reset();
    FWidths.clear();
    if (FDevice)
        FMetrics.emplace(*FFont, FDevice);
    else
        FMetrics.emplace(*FFont);
}

const QFont& TFontCache::Font(const TFont& f) {
    Update(f);
    return *FFont;
}

const QFontMetrics& TFontCache::Metrics(const TFont& f) {
    Update(f);
    return *FMetrics;
}

TSize TFontCache::Extent(const TFont& f, const QString& text) {
    // Must come before the lookup, since a changed font empties FWidths here.
    const QFontMetrics& m = Metrics(f);
    auto kept = FWidths.constFind(text);
    if (kept != FWidths.constEnd()) return TSize{kept.value(), m.height()};
    const int width = m.horizontalAdvance(text);
    // At 256 strings all are dropped before the new one goes in, so the table never grows past
    // that.
    if (FWidths.size() >= kKeptWidths) FWidths.clear();
    FWidths.insert(text, width);
    return TSize{width, m.height()};
}

} // namespace kardeno
