// The expression grammar: reads the scanner's tokens line by line, builds a
// small tree for each line and emits it in postfix order. The result is the
// chain of the last line; a line that fails discards any earlier chain.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/expr/lexer.h"
#include "core/expr/parsed_node.h"

namespace qel::core::expr {

// The most nested grammar steps of one line; deeper texts fail as the
// parser's stacks would overflow.
inline constexpr int kMaxParserDepth = 10000;

class Parser {
public:
    explicit Parser(Lexer& lexer) : lexer_(lexer) {}

    // The postfix nodes of the last line, or nothing when the text fails.
    std::optional<std::vector<ParsedNode>> run();

private:
    struct TreeNode {
        std::int32_t kind = 0;
        std::uint32_t value = 0;
        double floating = 0.0;
        std::string text;
        int left = -1;
        int right = -1;
    };
    struct TypeSpec {
        int node = -1;        // the type node (base kind, or 1010)
        int signedness = -1;  // 1014/1015 under a base-type node
        bool named = false;
    };

    const Token& peek(std::size_t ahead = 0);
    Token take();
    bool peekIs(std::string_view spelling, std::size_t ahead = 0);
    void expect(std::string_view spelling);

    int add(std::int32_t kind, std::uint32_t value = 0, int left = -1, int right = -1);
    int addText(std::int32_t kind, std::string text, int right = -1);
    int& rightmost(int node);

    int parseAssign();
    int parseBinary(int level);
    int parseUnary();
    int parsePostfix(int operand);
    int parseMemberOperand();
    int parsePrimary();
    int parseSizeof();
    int parseOperatorDesignator(int scope);
    int parseParamList();
    int parseParamType();
    int parseTypeSuffix();
    bool castAhead();
    TypeSpec parseCastType();
    int applyCast(const TypeSpec& type, int operand);

    std::vector<ParsedNode> emit(int root) const;

    Lexer& lexer_;
    std::deque<Token> ahead_;
    std::vector<TreeNode> tree_;
    int depth_ = 0;
};

}  // namespace qel::core::expr
