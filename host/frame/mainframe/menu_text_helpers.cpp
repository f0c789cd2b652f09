/*
 * Finds a popup by comparing item texts, and shortens a text by measuring ever shorter beginnings
 * of it.
 */
#include "host/frame/mainframe/menu_text_helpers.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

#include <cstring>
#include <string>

QMenu* AfxFindSubMenu(QWidget* menu, const char* text) {
    if (!menu || !text) return nullptr;
    const QString wanted = QString::fromUtf8(text);
    for (QAction* action : menu->actions())
        if (action->text() == wanted) return action->menu();
    return nullptr;
}

const char* AfxMakeShortString(const QFontMetrics& font, const char* text, int width, int extra) {
    // Shared by all calls, as callers expect; it grows to any length.
    static std::string shortened;
    if (!text || !*text) return text;
    if (font.horizontalAdvance(QString::fromUtf8(text)) + extra <= width) return text;
    // Copied before `shortened` is written, because `text` may be the pointer an earlier call
    // returned.
    const std::string full = text;
    const int dots = font.horizontalAdvance(QStringLiteral("..."));
    std::size_t keep = full.size() - 1;
    // `keep` counts bytes, and full[keep] is the first byte cut off. With letters 10 wide, dots 15
    // and a width of 45, "abcdef" is tried at 5 (65) and 4 (55) and fits at 3 (45), giving
    // "abc...".
    for (; keep > 1; --keep) {
        // Never cut inside a UTF-8 sequence.
        if ((static_cast<unsigned char>(full[keep]) & 0xC0) == 0x80) continue;
        const QString head = QString::fromUtf8(full.data(), static_cast<qsizetype>(keep));
        if (font.horizontalAdvance(head) + dots <= width) break;
    }
    while (keep > 1 && (static_cast<unsigned char>(full[keep]) & 0xC0) == 0x80) --keep;
    shortened = full.substr(0, keep) + "...";
    return shortened.c_str();
}
