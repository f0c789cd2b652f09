#include "host/frame/views/fixed_font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>

#include <array>

namespace qel::host {

namespace {
// Monospaced families common on Linux desktops, the set-up script's first.
constexpr std::array kMonospacedFamilies{"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono",
                                         "Noto Mono", "FreeMono"};
}  // namespace

bool hasEqualAdvances(const QFont& font) {
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(QLatin1Char('i'));
    for (const char glyph : {'W', 'M', '0'})
        if (metrics.horizontalAdvance(QLatin1Char(glyph)) != advance) return false;
    return advance > 0;
}

QStringList familiesWithEqualAdvances(const QStringList& families) {
    static QHash<QString, bool> measured;
    QStringList kept;
    for (const QString& family : families) {
        auto known = measured.find(family);
        if (known == measured.end()) known = measured.insert(family, hasEqualAdvances(QFont(family)));
        if (*known) kept << family;
    }
    return kept;
}

QFont fixedPitchFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (hasEqualAdvances(font)) return font;
    const QStringList installed = QFontDatabase::families();
    for (const char* family : kMonospacedFamilies) {
        // Only a family that is there: asking for another falls back to the
        // same substitute the desktop's fixed font came from.
        if (!installed.contains(QLatin1String(family), Qt::CaseInsensitive)) continue;
        QFont candidate = font;
        candidate.setFamilies({QString::fromLatin1(family)});
        if (hasEqualAdvances(candidate)) return candidate;
    }
    font.setFamilies({});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

}  // namespace qel::host
