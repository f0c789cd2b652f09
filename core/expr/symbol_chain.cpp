/*
 * Converts parsed nodes into a doubly linked chain of heap blocks and frees such a chain again.
 * Both directions ask holdsText whether a node owns a text, so a node's kind must not change in
 * between.
 */
#include "core/expr/symbol_chain.h"

#include <cstring>
#include <memory>

#include "core/expr/node_kinds.h"

namespace qel::core::expr {
Symbol_Node_tag* makeChain(const std::vector<ParsedNode>& nodes) {
    // Owns the part built so far, so an allocation that throws frees it. An empty list returns
    // null.
    OwnedChain first;
    Symbol_Node_tag* last = nullptr;
    for (const ParsedNode& p : nodes) {
        auto node = std::make_unique<Symbol_Node_tag>();
        node->kind = p.kind;
        if (node::holdsText(p.kind)) {
            auto text = std::make_unique<char[]>(p.text.size() + 1);
            std::memcpy(text.get(), p.text.c_str(), p.text.size() + 1);
            node->text = text.release();
        } else {
            node->value = p.value;
        }
        node->value_high = p.valueHigh;
        node->previous = last;
        Symbol_Node_tag* raw = node.release();
        if (last)
            last->next = raw;
        else
            first.reset(raw);
        last = raw;
    }
    return first.release();
}

void deleteChain(Symbol_Node_tag* chain) {
    while (chain) {
        std::unique_ptr<Symbol_Node_tag> node(chain);
        // The next link is taken before node goes out of scope and frees its block.
        chain = chain->next;
        if (node::holdsText(node->kind)) std::unique_ptr<char[]> text(node->text);
    }
}

}  // namespace qel::core::expr
