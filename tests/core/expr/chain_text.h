// A parsed chain as one line of words: each node's kind, with its text or
// value in brackets where it has one ("1002[a] 1007[1] 16 21").
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/api/cexp.h"

namespace qel::test {

struct ChainDeleter {
    void operator()(Symbol_Node_tag* c) const { CEXP_Delete_Symbol_Node(c); }
};
using Chain = std::unique_ptr<Symbol_Node_tag, ChainDeleter>;

inline std::string chainText(const Symbol_Node_tag* chain) {
    std::string out;
    for (const Symbol_Node_tag* n = chain; n; n = n->next) {
        if (!out.empty()) out += ' ';
        out += std::to_string(n->kind);
        const std::int32_t k = n->kind;
        if (k == 1002 || k == 1011 || k == 1017 || k == 1019) {
            out += std::string("[") + n->text + "]";
        } else if (k == 1009) {
            const std::uint64_t bits = (std::uint64_t{n->value_high} << 32) | n->value;
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            out += "[" + std::to_string(d) + "]";
        } else if ((k >= 1 && k <= 11) || k == 20 || k == 1007 || k == 1012) {
            out += "[" + std::to_string(n->value) + "]";
        }
    }
    return out;
}

}  // namespace qel::test
