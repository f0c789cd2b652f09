// How the list views turn a row scroll code into a number of rows to move
// the top row by (positive moves it up): 0 and 1 a line up and down, 2 and
// 3 a page, 4 to the thumb's position, 5 and 6 to the top and the bottom.
#pragma once

#include <optional>

namespace qel::rtos {

// top is the top row the scroll bar shows; rowCount serves as "all the
// way" for the two ends. Nothing for an unknown code.
std::optional<int> rowScrollAmount(int code, int page, int rowCount, int top, int thumb);

}  // namespace qel::rtos
