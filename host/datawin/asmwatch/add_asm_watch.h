// How other windows add to the ASM watch window (the source window's "Add
// ASM Watch..." and "BitAdd ASM Watch..."): the window is opened or brought
// to the front first, then the add dialog asks, preset with the text.
// Nothing is added when the window could not be opened.
#pragma once

#include "platform/portable_types.h"

#include <QString>

QEL_EXPORT void AddAsmWatch(const QString& text);
// The bit-symbol field is preset only where the target knows bit symbols.
QEL_EXPORT void AddBitAsmWatch(const QString& text);
