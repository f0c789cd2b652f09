/*
 * Passes font requests to the core's profile functions, each guarded by a test that a core is
 * bound. Without one, reads give nothing and writes are dropped, and only openingViewFont falls
 * back to a default.
 */
#include "addins/rtos/views/view_fonts.h"

#include "addins/rtos/library/core_functions.h"
#include "addins/rtos/library/rtos_library.h"
#include "host/frame/views/font_description.h"

namespace qel::rtos {

namespace {
// Appends a fixed suffix, so the key "Trace" is stored as "TraceFont".
QByteArray fontKey(const QString& key) { return (key + QStringLiteral("Font")).toLocal8Bit(); }
}  // namespace

std::optional<qel::FontDescription> commonViewFont() {
    if (!rtosLibrary().bound()) return std::nullopt;
    qel::FontDescription common{};
    // The core's call takes a place for the point size, which is not used here.
    std::int32_t points = 0;
    rtosCore().ENV_Read_Font(&common, &points);
    return common;
}

qel::FontDescription openingViewFont() { return commonViewFont().value_or(qel::host::defaultViewFont()); }

std::optional<qel::FontDescription> readOwnViewFont(const QString& section, const QString& key,
                                                    const qel::FontDescription& current) {
    if (!rtosLibrary().bound()) return std::nullopt;
    // Filled beforehand so that the call starts from the current font.
    qel::FontDescription own = current;
    std::int32_t points = 0;
    rtosCore().ENV_Read_PrivateFont2(section.toLocal8Bit().constData(), fontKey(key).constData(), &own, &points);
    return own;
}

void writeOwnViewFont(const QString& section, const QString& key, const qel::FontDescription& font) {
    if (!rtosLibrary().bound()) return;
    rtosCore().ENV_Write_PrivateFont2(section.toLocal8Bit().constData(), fontKey(key).constData(), font, 0);
}

}  // namespace qel::rtos
