// What a value printer wrote for one value (its type, value and detail
// texts) and what it returned.
#pragma once

#include <cstdint>
#include <string>

namespace qel::test {

struct PrintedTexts {
    std::int32_t result;
    std::string type, value, detail;
};

}  // namespace qel::test
