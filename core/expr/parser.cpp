/*
 * Parses expression text, line by line, into chains of nodes in postfix order. run drives it: for
 * each line the parse functions call each other from the loosest binding to the tightest and build
 * a tree in tree_, whose nodes refer to each other by index, and emit then flattens that tree.
 * Tokens come from the lexer through the look-ahead buffer that peek fills and take empties. The
 * tree, the depth count and the lexer's texts start afresh for each line, and the chain of the
 * last line is the one returned.
 */
#include "core/expr/parser.h"

#include <array>
#include <cstring>
#include <utility>

#include "core/expr/node_kinds.h"
#include "core/expr/operator_codes.h"

namespace qel::core::expr {
namespace {

// The two throws differ in reach: after a SyntaxError run drops the line and goes on with the
// next, while a StackLimit ends the whole run without a chain.
struct SyntaxError {};
struct StackLimit {};

struct BaseTypeWord {
    std::string_view spelling;
    std::int32_t kind;
};
constexpr std::array<BaseTypeWord, 9> kBaseTypes{{{"void", node::kVoid},
                                                  {"char", node::kChar},
                                                  {"int", node::kInt},
                                                  {"short", node::kShort},
                                                  {"long", node::kLong},
                                                  {"double", node::kDouble},
                                                  {"float", node::kFloat},
                                                  {"bool", node::kBool},
                                                  {"wchar_t", node::kWchar}}};

// Returns 0 for no match, which works as "none" because no node kind is 0; signednessKind and
// tagKind follow the same rule.
std::int32_t baseTypeKind(const Token& t) {
    if (t.kind != TokenKind::Fixed) return 0;
    for (const BaseTypeWord& w : kBaseTypes)
        if (t.text == w.spelling) return w.kind;
    return 0;
}

std::int32_t signednessKind(const Token& t) {
    if (t.is("signed")) return node::kSigned;
    if (t.is("unsigned")) return node::kUnsigned;
    return 0;
}

std::int32_t tagKind(const Token& t) {
    if (t.is("struct")) return node::kStructTag;
    if (t.is("union")) return node::kUnionTag;
    if (t.is("enum")) return node::kEnumTag;
    return 0;
}

// Tokens that begin an operand and are no binary operator: after
// sizeof (type) they make the type a cast of that operand.
bool beginsOperandOnly(const Token& t) {
    switch (t.kind) {
    case TokenKind::Identifier:
    case TokenKind::TypeName:
    case TokenKind::Integer:
    case TokenKind::Floating:
    case TokenKind::Scope:
    case TokenKind::String:
        return true;
    case TokenKind::Fixed:
        return t.is("(") || t.is("!") || t.is("sizeof") || t.is("operator") ||
               baseTypeKind(t) != 0;
    default:
        return false;
    }
}

// Bounds the recursion of the parse functions for as long as a call lasts. One pair of parentheses
// costs seven levels: parseAssign, parseBinary four times, parseUnary and parsePrimary.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) {
        // A throwing constructor gets no destructor call, so depth_ stays one too high here; that
        // does no harm because the throw ends the run.
        if (++depth_ > kMaxParserDepth) throw StackLimit{};
    }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

}  // namespace

// Gives the token that many places ahead and scans only as far as needed. When the line ends
// sooner, its last token stands in for all later places, so peek(2) after "(" and a line break is
// still the line break. The reference is good only until take removes the token.
const Token& Parser::peek(std::size_t ahead) {
    while (ahead_.size() <= ahead) {
        // Never scan past the end of the line: the next line's texts belong
        // to the next line's count.
        if (!ahead_.empty() && (ahead_.back().kind == TokenKind::Newline ||
                                ahead_.back().kind == TokenKind::End))
            return ahead_.back();
        ahead_.push_back(lexer_.next());
    }
    return ahead_[ahead];
}

// Removes the token before judging it, so an unusable one is already gone when the SyntaxError
// reaches run.
Token Parser::take() {
    peek();
    Token t = std::move(ahead_.front());
    ahead_.pop_front();
    switch (t.kind) {
    case TokenKind::BadNumber:
    case TokenKind::HighByte:
    case TokenKind::TooManyTexts:
    case TokenKind::Other:
        throw SyntaxError{};
    default:
        return t;
    }
}

// The kind is compared too, so a string or identifier whose text happens to read like an operator
// doesn't match.
bool Parser::peekIs(std::string_view spelling, std::size_t ahead) {
    return peek(ahead).kind == TokenKind::Fixed && peek(ahead).text == spelling;
}

void Parser::expect(std::string_view spelling) {
    if (!peekIs(spelling)) throw SyntaxError{};
    take();
}

// Hands out an index rather than a pointer, since later additions may move the nodes; -1 stands
// for no child.
int Parser::add(std::int32_t kind, std::uint32_t value, int left, int right) {
    TreeNode n;
    n.kind = kind;
    n.value = value;
    n.left = left;
    n.right = right;
    tree_.push_back(std::move(n));
    return static_cast<int>(tree_.size()) - 1;
}

int Parser::addText(std::int32_t kind, std::string text, int right) {
    const int n = add(kind, 0, -1, right);
    tree_[static_cast<std::size_t>(n)].text = std::move(text);
    return n;
}

// Follows the right links from n to the last node and returns its empty right slot, so that
// writing an index there lengthens the chain. The slot lies inside tree_, so no node may be added
// between taking it and writing to it.
int& Parser::rightmost(int n) {
    while (tree_[static_cast<std::size_t>(n)].right >= 0) n = tree_[static_cast<std::size_t>(n)].right;
    return tree_[static_cast<std::size_t>(n)].right;
}

std::optional<std::vector<ParsedNode>> Parser::run() {
    std::optional<std::vector<ParsedNode>> chain;
    for (;;) {
        if (peek().kind == TokenKind::End) break;
        tree_.clear();
        depth_ = 0;
        try {
            const int root = parseAssign();
            // A line counts only with its line break: an expression that runs into the end of the
            // text is a syntax error and yields no chain.
            if (peek().kind != TokenKind::Newline) throw SyntaxError{};
            take();
            chain = emit(root);
        } catch (const SyntaxError&) {
            chain.reset();
            // Skip to the end of the line; the text ends without a chain
            // when no line break follows.
            for (;;) {
                const TokenKind k = peek().kind;
                // Popped directly and not through take, which would throw again on an unusable
                // token in the rest of the line. The kind is copied first because the pop destroys
                // the token.
                ahead_.pop_front();
                if (k == TokenKind::Newline) break;
                if (k == TokenKind::End) return std::nullopt;
            }
        } catch (const StackLimit&) {
            return std::nullopt;
        }
        tree_.clear();
        // Must come after the line break was taken and before the next peek: nothing of the next
        // line has been scanned yet, so its texts are counted from the start.
        lexer_.resetTexts();
    }
    return chain;
}

int Parser::parseAssign() {
    DepthGuard guard(depth_);
    const int left = parseBinary(0);
    if (!peekIs("=")) return left;
    take();
    // Recursing on the right side makes assignment group from the right: a = b = c comes out as a
    // b c = =.
    return add(node::kAssign, 0, left, parseAssign());
}

// Levels, loosest first: & and |; + and -; * / %; .* and ->*.
int Parser::parseBinary(int level) {
    DepthGuard guard(depth_);
    struct Op {
        std::string_view spelling;
        std::int32_t kind;
    };
    static constexpr std::array<std::array<Op, 3>, 4> kLevels{{
        {{{"&", node::kBitAnd}, {"|", node::kBitOr}, {"", 0}}},
        {{{"+", node::kAdd}, {"-", node::kSubtract}, {"", 0}}},
        {{{"*", node::kMultiply}, {"/", node::kDivide}, {"%", node::kRemainder}}},
        {{{".*", node::kDotStar}, {"->*", node::kArrowStar}, {"", 0}}},
    }};
    // Each level takes its operands from the next tighter one, and level 3 takes them from
    // parseUnary. A new level needs both this 4 and the size of kLevels changed.
    auto operand = [&] { return level + 1 < 4 ? parseBinary(level + 1) : parseUnary(); };
    int left = operand();
    for (;;) {
        std::int32_t kind = 0;
        for (const Op& op : kLevels[static_cast<std::size_t>(level)])
            if (!op.spelling.empty() && peekIs(op.spelling)) kind = op.kind;
        if (kind == 0) return left;
        take();
        // Folding the result back into left groups equal levels from the left: a - b - c comes out
        // as a b - c -.
        left = add(kind, 0, left, operand());
    }
}

int Parser::parseUnary() {
    DepthGuard guard(depth_);
    struct Prefix {
        std::string_view spelling;
        std::int32_t kind;
    };
    static constexpr std::array<Prefix, 4> kPrefixes{{{"-", node::kNegate},
                                                      {"&", node::kAddressOf},
                                                      {"*", node::kDereference},
                                                      {"!", node::kLogicalNot}}};
    for (const Prefix& p : kPrefixes) {
        if (peekIs(p.spelling)) {
            take();
            // The operand is a whole unary expression including its postfix chain, so -a.b negates
            // the member and -*p dereferences first.
            return add(p.kind, 0, -1, parseUnary());
        }
    }
    if (peekIs("sizeof")) return parseSizeof();
    if (peekIs("(") && castAhead()) {
        const TypeSpec type = parseCastType();
        return applyCast(type, parseUnary());
    }
    return parsePostfix(parsePrimary());
}

int Parser::parsePostfix(int operand) {
    for (;;) {
        if (peekIs(".") || peekIs("->")) {
            const std::int32_t kind = peekIs(".") ? node::kDot : node::kArrow;
            take();
            operand = add(kind, 0, operand, parseMemberOperand());
        } else if (peekIs("[")) {
            take();
            const int index = parseAssign();
            expect("]");
            operand = add(node::kSubscript, 0, operand, index);
        } else {
            return operand;
        }
    }
}

// The right side of . and -> binds as tightly as they do: a primary, or a
// prefixed operand with its own postfix chain.
int Parser::parseMemberOperand() {
    DepthGuard guard(depth_);
    if (peekIs("-") || peekIs("&") || peekIs("*") || peekIs("!") || peekIs("sizeof") ||
        (peekIs("(") && castAhead()))
        return parseUnary();
    // Returned without its postfix chain, which the loop in parsePostfix picks up: a.b.c becomes a
    // b . c . and not a b c . . as it would if the member took its own suffixes.
    return parsePrimary();
}

int Parser::parsePrimary() {
    DepthGuard guard(depth_);
    // t refers to the buffered token, so each case must finish reading it before take removes it.
    const Token& t = peek();
    switch (t.kind) {
    case TokenKind::Integer: {
        const std::uint32_t v = take().integer;
        return add(node::kInteger, v);
    }
    case TokenKind::Floating: {
        const double d = take().floating;
        const int n = add(node::kFloating);
        tree_[static_cast<std::size_t>(n)].floating = d;
        return n;
    }
    case TokenKind::String:
        return addText(node::kString, take().text);
    case TokenKind::Identifier: {
        const int name = addText(node::kIdentifier, take().text);
        if (!peekIs("(")) return name;
        take();
        // A name followed by "(" is a designator with parameter types, not a call with values. The
        // list can't be empty, since parseParamType refuses ")". For f(int) the chain is 1004 3
        // 1004 1002 1005.
        const int params = parseParamList();
        expect(")");
        return add(node::kFunctionDesignator, 0, params, name);
    }
    case TokenKind::Scope: {
        std::string scope = take().text;
        if (peekIs("operator")) {
            take();
            return parseOperatorDesignator(addText(node::kScope, std::move(scope)));
        }
        if (peek().kind != TokenKind::Identifier) throw SyntaxError{};
        const int name = addText(node::kIdentifier, take().text);
        // The name hangs below its scope and is therefore emitted first: 1002, then 1019.
        const int qualified = addText(node::kScope, std::move(scope), name);
        if (!peekIs("(")) return qualified;
        take();
        const int params = parseParamList();
        expect(")");
        return add(node::kFunctionDesignator, 0, params, qualified);
    }
    case TokenKind::TypeName: {
        std::string name = take().text;
        expect("(");
        const int operand = parseAssign();
        expect(")");
        const int type = add(node::kNamedType, 0, addText(node::kTypeName, std::move(name)));
        return add(node::kNamedCast, 0, operand, type);
    }
    case TokenKind::Fixed: {
        if (t.is("operator")) {
            take();
            return parseOperatorDesignator(-1);
        }
        if (const std::int32_t base = baseTypeKind(t)) {
            take();
            expect("(");
            const int operand = parseAssign();
            expect(")");
            return add(base, 0, -1, operand);
        }
        if (t.is("(")) {
            take();
            const int inner = parseAssign();
            expect(")");
            return inner;
        }
        throw SyntaxError{};
    }
    default:
        throw SyntaxError{};
    }
}

// Looks past the "(" without taking anything. A sign or tag keyword settles it, as neither can
// begin a primary. A type followed by another "(" is no cast: (int)x is one, while (int(x)) is a
// conversion inside parentheses.
bool Parser::castAhead() {
    const Token& first = peek(1);
    if (signednessKind(first) || tagKind(first)) return true;
    if (baseTypeKind(first) || first.kind == TokenKind::TypeName) return !peekIs("(", 2);
    return false;
}

// "(" basic_type ")" or "(" named_type ")".
Parser::TypeSpec Parser::parseCastType() {
    expect("(");
    TypeSpec written;
    std::uint32_t stars = 0;
    auto countStars = [&] {
        while (peekIs("*")) {
            take();
            ++stars;
        }
    };
    if (const std::int32_t sign = signednessKind(peek())) {
        take();
        written.signedness = add(sign);
    }
    if (const std::int32_t base = baseTypeKind(peek())) {
        take();
        countStars();
        written.node = add(base, stars, -1, written.signedness);
    } else if (written.signedness >= 0) {
        // A sign needs a basic type behind it, so (unsigned)x is refused and (unsigned int)x
        // accepted.
        throw SyntaxError{};
    } else {
        const bool tagged = tagKind(peek()) != 0;
        if (tagged) take();  // the keyword is not kept
        const TokenKind k = peek().kind;
        if (k != TokenKind::TypeName && !(tagged && k == TokenKind::Identifier))
            throw SyntaxError{};
        const int name = addText(node::kTypeName, take().text);
        countStars();
        // A named type keeps its pointer depth in a node of its own, added only when there are
        // stars, whereas a basic type carries it as its value. (S*)p gives p, then 1011, 1012 with
        // value 1, 1010 and 1013.
        const int depth = stars ? add(node::kNamedTypeDepth, stars) : -1;
        written.node = add(node::kNamedType, 0, name, depth);
        written.named = true;
    }
    expect(")");
    return written;
}

int Parser::applyCast(const TypeSpec& type, int operand) {
    if (type.named) return add(node::kNamedCast, 0, operand, type.node);
    // A basic cast has no node above type and operand: the operand goes into the free right slot
    // below the sign, or below the type when there is no sign. Thus (unsigned int)x is emitted as
    // x 1015 3. The slot is still empty because parseCastType leaves it so.
    const int holder = type.signedness >= 0 ? type.signedness : type.node;
    tree_[static_cast<std::size_t>(holder)].right = operand;
    return type.node;
}

int Parser::parseSizeof() {
    DepthGuard guard(depth_);
    expect("sizeof");
    if (!(peekIs("(") && castAhead()))
        return add(node::kSizeofExpression, 0, -1, parseUnary());
    const TypeSpec type = parseCastType();
    // Decides what a type in parentheses means by the token after it: sizeof (int)x measures the
    // cast x, while in sizeof (int) - 1 the minus can be binary, so the size is taken first and 1
    // subtracted from it.
    if (beginsOperandOnly(peek()))
        return add(node::kSizeofExpression, 0, -1, applyCast(type, parseUnary()));
    return add(type.named ? node::kSizeofNamedType : node::kSizeofBasicType, 0, -1, type.node);
}

int Parser::parseOperatorDesignator(int scope) {
    DepthGuard guard(depth_);
    int subject = -1;  // the operator code node or the conversion type
    bool conversion = false;
    const Token& t = peek();
    if (auto code = (t.kind == TokenKind::Fixed) ? operatorCode(t.text) : std::nullopt) {
        take();
        subject = add(*code);
    } else {
        // Whatever is no listed operator must be a type, which makes this a conversion operator
        // such as operator int().
        subject = parseParamType();
        conversion = true;
    }
    if (peekIs("(")) {
        take();
        const int params = parseParamList();
        expect(")");
        // Both forms emit the same run, 1006, subject, 1006, although the brackets nest
        // differently. With parameters the list comes before it: operator+(int) gives 1004 3 1004
        // 1006 101 1006 1016, and a scope would stand just before the 1016.
        int inner = add(node::kOperatorBracket, 0, add(node::kOperatorBracket), subject);
        if (scope >= 0) {
            tree_[static_cast<std::size_t>(scope)].right = inner;
            inner = scope;
        }
        return add(node::kOperatorDesignator, 0, params, inner);
    }
    // A scoped operator must name its parameters, and a conversion without a list must at least
    // show its empty "()".
    if (scope >= 0) throw SyntaxError{};
    if (conversion) expect("()");
    return add(node::kOperatorDesignator, 0, add(node::kOperatorBracket),
               add(node::kOperatorBracket, 0, subject));
}

int Parser::parseParamList() {
    DepthGuard guard(depth_);
    auto param = [&] {
        const int type = parseParamType();
        // Assignment evaluates its right side first, so the bracket is already in tree_ when
        // rightmost takes its reference; the order matters if this is split up.
        rightmost(type) = add(node::kParameterBracket);
        return add(node::kParameterBracket, 0, -1, type);
    };
    const int list = param();
    while (peekIs(",")) {
        take();
        const int next = param();
        // Later parameters hang below earlier ones, so the chain holds them in reverse: for (int,
        // char) it reads 1004 2 1004 1004 3 1004, char first.
        rightmost(list) = next;
    }
    return list;
}

// Pointer and array depth ("*" then "[]", their sum as one 20 node) or a
// trailing "&"; -1 for none.
int Parser::parseTypeSuffix() {
    std::uint32_t count = 0;
    while (peekIs("*")) {
        take();
        ++count;
    }
    while (peekIs("[]")) {
        take();
        ++count;
    }
    // Depth and reference exclude each other: char*[] gives one node with value 2, and an "&"
    // after stars is left unread, at which the caller's expect fails.
    if (count) return add(node::kDereference, count);
    if (peekIs("&")) {
        take();
        return add(node::kAddressOf);
    }
    return -1;
}

int Parser::parseParamType() {
    DepthGuard guard(depth_);
    if (const std::int32_t sign = signednessKind(peek())) {
        take();
        const std::int32_t base = baseTypeKind(peek());
        if (!base) throw SyntaxError{};
        take();
        // The suffix goes below the type and the type below the sign, one line of right links that
        // rightmost can follow to append the closing bracket. Emitted, it reads backwards:
        // unsigned int* gives 20 3 1015.
        const int plain = add(base, 0, -1, parseTypeSuffix());
        return add(sign, 0, -1, plain);
    }
    if (const std::int32_t base = baseTypeKind(peek())) {
        take();
        return add(base, 0, -1, parseTypeSuffix());
    }
    if (const std::int32_t tag = tagKind(peek())) {
        take();
        if (peek().kind != TokenKind::Identifier) throw SyntaxError{};
        const int name = addText(node::kIdentifier, take().text);
        tree_[static_cast<std::size_t>(name)].right = parseTypeSuffix();
        return add(tag, 0, -1, name);
    }
    if (peekIs("class")) {
        take();
        int name = -1;
        if (peek().kind == TokenKind::Scope) {
            std::string scope = take().text;
            if (peek().kind != TokenKind::Identifier) throw SyntaxError{};
            const int id = addText(node::kIdentifier, take().text);
            // Attached to the identifier and not to the scope, whose right slot the identifier
            // needs; this keeps the parameter a single line of right links.
            tree_[static_cast<std::size_t>(id)].right = parseTypeSuffix();
            name = addText(node::kScope, std::move(scope), id);
        } else if (peek().kind == TokenKind::Identifier) {
            name = addText(node::kIdentifier, take().text);
            tree_[static_cast<std::size_t>(name)].right = parseTypeSuffix();
        } else {
            throw SyntaxError{};
        }
        return add(node::kClassParameter, 0, -1, name);
    }
    throw SyntaxError{};
}

// The loops over binary operators, postfixes and parameters deepen the tree without holding more
// guards, so kMaxParserDepth doesn't limit its depth; a recursive walk could run out of stack on a
// long sum.
std::vector<ParsedNode> Parser::emit(int root) const {
    std::vector<ParsedNode> out;
    // Post-order without recursion: a node is emitted after both subtrees.
    std::vector<std::pair<int, bool>> stack{{root, false}};
    while (!stack.empty()) {
        auto [index, childrenDone] = stack.back();
        stack.pop_back();
        if (index < 0) continue;
        const TreeNode& n = tree_[static_cast<std::size_t>(index)];
        if (!childrenDone) {
            // The stack gives back the last entry first, so the left side is emitted first, then
            // the right, then the node itself: a + 1 becomes a 1 +.
            stack.push_back({index, true});
            stack.push_back({n.right, false});
            stack.push_back({n.left, false});
            continue;
        }
        ParsedNode p;
        p.kind = n.kind;
        if (n.kind == node::kFloating) {
            std::uint64_t bits = 0;
            // Copies the bit pattern and splits it into two words: 1.0 is 0x3FF0000000000000, so
            // value is 0 and valueHigh 0x3FF00000.
            std::memcpy(&bits, &n.floating, sizeof bits);
            p.value = static_cast<std::uint32_t>(bits);
            p.valueHigh = static_cast<std::uint32_t>(bits >> 32);
        } else {
            p.value = n.value;
        }
        p.text = n.text;
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace qel::core::expr
