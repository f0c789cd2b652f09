// The caller-owned chain of Symbol_Node_tag nodes a parse produces: each
// node and each text a separate block, freed together.
#pragma once

#include <memory>
#include <vector>

#include "core/api/cexp.h"
#include "core/expr/parsed_node.h"

namespace qel::core::expr {

Symbol_Node_tag* makeChain(const std::vector<ParsedNode>& nodes);
void deleteChain(Symbol_Node_tag* chain);

struct ChainDeleter {
    void operator()(Symbol_Node_tag* chain) const { deleteChain(chain); }
};
using OwnedChain = std::unique_ptr<Symbol_Node_tag, ChainDeleter>;

}  // namespace qel::core::expr
