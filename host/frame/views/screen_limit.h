// A saved rectangle as a window of the desktop takes it: no larger than the
// primary screen, its corner where no edge overflows (limitToScreen).
#pragma once

#include <QRect>

#include <cstdint>

namespace qel::host {

QRect limitToPrimaryScreen(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height);

}  // namespace qel::host
