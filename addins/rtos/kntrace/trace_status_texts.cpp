#include "addins/rtos/kntrace/trace_status_texts.h"

#include <cstdio>

namespace qel::rtos {

std::string scaleText(double scale) {
    // "%f" of the largest double runs to 316 characters.
    char text[400];
    std::snprintf(text, sizeof text, scale < 1000000.0 ? "%f" : "%e", scale);
    return text;
}

std::string areaText(std::int32_t mode) {
    switch (mode) {
    case 265: return "Before";
    case 266: return "After";
    case 267: return "About";
    case 268: return "Break";
    default: return {};
    }
}

}  // namespace qel::rtos
