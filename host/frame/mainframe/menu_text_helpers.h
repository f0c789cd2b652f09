// Menu and text helpers the libraries share: a popup found by its item's
// text, and a text shortened with "..." to fit a width.
#pragma once

#include "platform/portable_types.h"

class QFontMetrics;
class QMenu;
class QWidget;

// The popup of the first item of `menu` (a menu or a menu bar) whose text
// equals `text` exactly, "&" marks and case included; null when there is no
// such item or it has no popup.
QEL_EXPORT QMenu* AfxFindSubMenu(QWidget* menu, const char* text);

// The text itself when it is empty or its width in the font plus `extra` is
// at most `width`; else a copy cut to the longest beginning that fits with
// "..." after it (at least one character is kept). The copy stays valid
// until the next call.
QEL_EXPORT const char* AfxMakeShortString(const QFontMetrics& font, const char* text, int width,
                                          int extra);
