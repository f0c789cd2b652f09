// Whether a font is monospaced as a person sees it: the narrowest and the
// widest glyphs advance alike. fontconfig's fixed-pitch flag is not that
// answer: it is unset for some monospaced faces (Noto Sans Mono, the
// desktop's "monospace" wherever that face is installed).
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QLatin1Char>

namespace qel::test {

inline bool drawsWithOneAdvance(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('i'));
    return advance > 0 && metrics.horizontalAdvance(QLatin1Char('W')) == advance &&
           metrics.horizontalAdvance(QLatin1Char('0')) == advance;
}

}  // namespace qel::test
