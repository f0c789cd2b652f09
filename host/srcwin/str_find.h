// Finds a pattern in one line of text, literally or with the wildcards "*"
// and "?", with or without case folding. Used by the source view's find
// command and by its edit control.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <string_view>

class QEL_EXPORT CStrFind {
public:
    // Flag values of FindString.
    static constexpr std::int32_t kFoldCase = 1;
    static constexpr std::int32_t kWildcards = 2;

    // 1 and the match's start and length in `text`, or 0 with start -1 and
    // length 0. Either output may be null. An empty pattern never matches.
    // With wildcards the leftmost start wins and, from it, the shortest
    // match; a pattern that ends in stars and "?"s runs to the end of the
    // text. "\" takes the next character literally; a "\" at the end of the
    // pattern ends it.
    int FindString(std::string_view text, std::string_view pattern, std::int32_t flags,
                   std::int32_t* start, std::int32_t* length) const;
};
