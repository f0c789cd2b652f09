// The helpers every data window uses to put a dragged selection into drag
// data and take it out of dropped data: the text for any program, and the
// address record for our own windows.
#pragma once

#include "platform/portable_types.h"

#include <QString>

#include <cstdint>

class QMimeData;

// The address record's format number for index 0; 0 for any other index.
extern "C" QEL_EXPORT std::uint32_t GetPClipFormat(std::uint32_t index);

// Offers the text as plain text; 1, or 0 without data to put it in.
QEL_EXPORT int Cache_GlobalData_Text(QMimeData* data, const QString& text);
// The offered text up to its first zero byte; 1, or 0 when no text is offered.
QEL_EXPORT int Get_GlobalData_Text(const QMimeData* data, QString* out);
// Offers the address record; 1, or 0 without data to put it in.
QEL_EXPORT int Cache_GlobalData_Addr(QMimeData* data, std::uint32_t kind, std::uint32_t first,
                                     std::uint32_t last);
// The offered address record; 1, or 0 when none (or a block of the wrong
// size) is offered, the outputs then untouched.
QEL_EXPORT int Get_GlobalData_Addr(const QMimeData* data, std::uint32_t* kind,
                                   std::uint32_t* first, std::uint32_t* last);
