/*
 * Finds the leftmost place where a pattern occurs in a text, either literally or with wildcards.
 * The plain route compares at each start; the wildcard route splits the pattern into tokens, works
 * out for each star what follows it, and tries matchAt from each start until one fits. A match is
 * as short as possible, except that a star with no literal after it takes the rest of the text.
 */
#include "host/srcwin/str_find.h"

#include <optional>
#include <vector>

namespace {

// Only a to z are folded, byte by byte; other characters must be equal as they stand.
char fold(char c, bool foldCase) {
    return foldCase && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::optional<std::size_t> findPlain(std::string_view text, std::string_view pattern,
                                     bool foldCase) {
    if (pattern.size() > text.size()) return std::nullopt;
    for (std::size_t s = 0; s + pattern.size() <= text.size(); ++s) {
        std::size_t i = 0;
        while (i < pattern.size() && fold(text[s + i], foldCase) == fold(pattern[i], foldCase)) ++i;
        if (i == pattern.size()) return s;
    }
    return std::nullopt;
}

struct Token {
    enum Kind { Literal, Any, Star } kind;
    char c = 0;
};

// A backslash makes the next character literal, and one at the very end is dropped. Adjacent stars
// become one: a\*b**? gives literal a, literal *, literal b, Star, Any.
std::vector<Token> tokenize(std::string_view pattern) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            if (++i == pattern.size()) break;
            tokens.push_back({Token::Literal, pattern[i]});
        } else if (c == '*') {
            if (tokens.empty() || tokens.back().kind != Token::Star) tokens.push_back({Token::Star});
        } else if (c == '?') {
            tokens.push_back({Token::Any});
        } else {
            tokens.push_back({Token::Literal, c});
        }
    }
    return tokens;
}

// The length of the shortest beginning of text[start..] the tokens match.
// Lazy stars with a return to the latest star on a mismatch: the segments
// between stars are each placed as early as they fit, which finds a match
// whenever one exists.
std::optional<std::size_t> matchAt(std::string_view text, std::size_t start,
                                   const std::vector<Token>& tokens,
                                   const std::vector<std::size_t>& anysAfterLastLiteral,
                                   bool foldCase) {
    const std::size_t n = text.size();
    std::size_t pos = start;
    std::size_t ti = 0;
    std::optional<std::size_t> starToken;
    std::size_t starPos = 0;
    while (ti < tokens.size()) {
        const Token& t = tokens[ti];
        if (t.kind == Token::Star) {
            // Nothing literal follows: the match takes the rest of the text.
            if (anysAfterLastLiteral[ti] != SIZE_MAX) {
                if (n - pos < anysAfterLastLiteral[ti]) return std::nullopt;
                return n - start;
            }
            starToken = ti;
            starPos = pos;
            ++ti;
            continue;
        }
        if (pos < n && (t.kind == Token::Any || fold(text[pos], foldCase) == fold(t.c, foldCase))) {
            ++pos;
            ++ti;
            continue;
        }
        if (!starToken || starPos >= n) return std::nullopt;
        // The latest star takes one more character and the tokens after it are tried again. For
        // a*bc in "abbc", c fails at index 2, the star moves on to 2, and the match has length 4.
        pos = ++starPos;
        ti = *starToken + 1;
    }
    return pos - start;
}

}  // namespace

int CStrFind::FindString(std::string_view text, std::string_view pattern, std::int32_t flags,
                         std::int32_t* start, std::int32_t* length) const {
    const bool foldCase = (flags & kFoldCase) != 0;
    std::optional<std::size_t> at;
    std::size_t matched = 0;
    if (pattern.empty()) {
    } else if ((flags & kWildcards) == 0) {
        at = findPlain(text, pattern, foldCase);
        matched = pattern.size();
    } else {
        const std::vector<Token> tokens = tokenize(pattern);
        // Per star: the number of "?"s after it when no literal follows it,
        // else SIZE_MAX.
        std::vector<std::size_t> tail(tokens.size(), SIZE_MAX);
        std::size_t anys = 0;
        // Walks back to the last literal: for a*?*? the first star gets 2 and the second 1.
        for (std::size_t i = tokens.size(); i-- > 0;) {
            if (tokens[i].kind == Token::Literal) break;
            if (tokens[i].kind == Token::Any) ++anys;
            else tail[i] = anys;
        }
        if (!tokens.empty()) {
            // The start may equal the text's size, so "*" matches an empty text with length 0.
            for (std::size_t s = 0; s <= text.size() && !at; ++s) {
                if (auto len = matchAt(text, s, tokens, tail, foldCase)) {
                    at = s;
                    matched = *len;
                }
            }
        }
    }
    // Either pointer may be null; a failed search, an empty pattern included, gives -1 and 0.
    if (start) *start = at ? static_cast<std::int32_t>(*at) : -1;
    if (length) *length = at ? static_cast<std::int32_t>(matched) : 0;
    return at ? 1 : 0;
}
