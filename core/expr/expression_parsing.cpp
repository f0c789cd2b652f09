/*
 * Turns an expression text into a linked chain by running it through the lexer and parser and then
 * makeChain. Each refusal sets the current error, and *chain is written only on success.
 */
#include "core/expr/expression_parsing.h"

#include <cstring>
#include <string>

#include "core/api/cppdb.h"
#include "core/expr/eval_errors.h"
#include "core/expr/expression_evaluator.h"
#include "core/expr/lexer.h"
#include "core/expr/parser.h"
#include "core/expr/symbol_chain.h"
#include "core/target/error_state.h"

namespace qel::core::expr {

bool parseExpression(const char* text, Symbol_Node_tag** chain) {
    if (!text || !*text) {
        expressionEvaluator().errorNumber = err::kSymbolNotFound;
        errorState().raise(err::kNoSymbol);
        return false;
    }
    // The scan stops at 2046 characters, enough to tell that a text is too long without reading
    // all of it.
    const std::size_t length = ::strnlen(text, kLongestExpression + 1);
    if (length > kLongestExpression || !chain) {
        errorState().raise(err::kIllegal);
        return false;
    }
    // The last line ends with a line break like every other.
    std::string buffer(text, length);
    buffer += '\n';
    // The lexer asks this callback whether a name is a typedef. The copy supplies the terminating
    // zero that a string_view lacks, and only the low byte of the answer counts.
    Lexer lexer(buffer, [](std::string_view name) {
        const std::string copy(name);
        return (IsTypedef(copy.c_str()) & 0xFF) != 0;
    });
    Parser parser(lexer);
    const std::optional<std::vector<ParsedNode>> nodes = parser.run();
    if (!nodes || nodes->empty()) {
        errorState().raise(err::kIllegal);
        return false;
    }
    *chain = makeChain(*nodes);
    return true;
}

}  // namespace qel::core::expr
