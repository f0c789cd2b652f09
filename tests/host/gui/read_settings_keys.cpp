/*
 * Scans C++ source text for calls and key-table entries that read a setting, and reports section,
 * key, fallback, kind and line. A text first loses its comments, then yields its definitions; only
 * then is it searched for the known readers, whose arguments are resolved to literals through
 * those definitions and those of the included headers. Offsets tie the steps together: the same
 * positions give line numbers and pick the nearest definition, so blanking comments must not
 * change the length. The folder walk adds a header cache, drops duplicates without regard to case,
 * and fails with a reason rather than return a partial list.
 */
#include "tests/host/gui/read_settings_keys.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <iterator>
#include <string_view>

namespace qel::host::test {
namespace {

namespace fs = std::filesystem;

// Which argument names the file read, when the reader takes one; the
// application's file when it is null or left out.
constexpr std::size_t kNoFileArgument = 99;

// One way to read a setting. `readsOf` looks for `name`, wants `open` after it, and takes the
// first argument as the section, the second as the key and the third as the fallback, so a reader
// with another argument order does not fit this table.
struct Reader {
    std::string_view name;
    // Goes into the result as it is, and also picks the fallback when none can be read from the
    // call: "0" for a number, an empty text otherwise.
    bool number;
    std::size_t fileArgument;  // kNoFileArgument: always the application's file
    bool member;               // a settings object's: `.getInt(`, whose object must not be a definition
    char open;                 // '(' for a call, '{' for a key table's entry
};

// `readsIn` runs through this table from the top, so its order is the order of the keys found
// within one file. File arguments count from 0: index 3 is the fourth argument.
constexpr Reader kReaders[] = {
    {"AfxGetProfileInt", true, 3, false, '('},
    {"AfxGetBoundedProfileInt", true, kNoFileArgument, false, '('},
    {"AfxGetProfileString", false, 5, false, '('},
    {"iniInt", true, kNoFileArgument, false, '('},
    {"iniBoundedInt", true, kNoFileArgument, false, '('},
    {"iniText", false, kNoFileArgument, false, '('},
    {"profileInt", true, kNoFileArgument, false, '('},
    {"getInt", true, kNoFileArgument, true, '('},
    {"getString", false, kNoFileArgument, true, '('},
    {"IntKey", true, kNoFileArgument, false, '{'},
    {"TextKey", false, kNoFileArgument, false, '{'},
};

// The cast is needed here and in the other character tests: where `char` is signed, a byte above
// 127 would be negative, and the <cctype> functions are undefined for that.
bool isIdentifier(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // Still a view into the caller's text, so it lives no longer than that text.
    return text;
}

// A quote that separates digits (1'000) rather than opening a character.
bool isDigitSeparator(std::string_view text, std::size_t at) {
    // Goes back to the start of the whole token. In `1'000'000` the second quote leads back to the
    // 1, a digit, so it separates; in `u'a'` it leads to the u, so it opens a literal. With
    // nothing before the quote `begin` stays at `at`, which is a literal too.
    std::size_t begin = at;
    while (begin > 0 && (isIdentifier(text[begin - 1]) || text[begin - 1] == '\'')) --begin;
    return begin < at && std::isdigit(static_cast<unsigned char>(text[begin]));
}

// The arguments from just after the opening bracket to its match, split at
// commas outside brackets and literals; none when the text ends first.
std::optional<std::vector<std::string_view>> arguments(std::string_view text, std::size_t from) {
    // The views point into `text`. An empty list `()` gives one empty argument, not none, so
    // callers check the contents as well as the size.
    std::vector<std::string_view> found;
    int depth = 0;
    std::size_t start = from;
    for (std::size_t at = from; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' || (c == '\'' && !isDigitSeparator(text, at))) {
            // Leaves `at` on the closing quote, and the outer loop steps past it. A backslash
            // takes the next character with it, so `\"` does not end the literal.
            for (++at; at < text.size() && text[at] != c; ++at)
                if (text[at] == '\\') ++at;
        } else if (c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == '}' || c == ']') && depth-- == 0) {
            found.push_back(trimmed(text.substr(start, at - start)));
            return found;
        } else if (c == ',' && depth == 0) {
            found.push_back(trimmed(text.substr(start, at - start)));
            start = at + 1;
        }
    }
    // No match before the end of the text: the pieces found so far are dropped, as the last one
    // would have no end.
    return std::nullopt;
}

// The contents of an argument that is one plain string literal.
std::optional<std::string> literal(std::string_view argument) {
    if (argument.size() < 2 || argument.front() != '"' || argument.back() != '"') return std::nullopt;
    const std::string_view inside = argument.substr(1, argument.size() - 2);
    // `"A" "B"` and `"A" : "B"` also start and end with a quote; the inner quotes give them away.
    // A backslash is refused because the written characters would differ from the value.
    if (inside.find_first_of("\"\\") != std::string_view::npos) return std::nullopt;
    return std::string(inside);
}

// Decimal digits with at most one minus in front. `0x10`, `5u`, a name and a lone `-` are all
// refused, and the caller then keeps its default fallback.
bool isNumberLiteral(std::string_view argument) {
    if (!argument.empty() && argument.front() == '-') argument.remove_prefix(1);
    return !argument.empty() && std::all_of(argument.begin(), argument.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool namesNoFile(std::string_view argument) { return argument == "nullptr" || argument == "NULL" || argument == "0"; }

// The object a member reader is called on, back from the dot: its last
// name and what it is called with ("PrivateProfile(definitionFile)").
std::string_view receiver(std::string_view text, std::size_t dot) {
    std::size_t at = dot;
    int depth = 0;
    // Brackets are counted backwards, so what stands inside a call is taken whole, spaces and
    // commas included. For `app->settings(a, b).getInt` the walk stops at the `>` and gives
    // `settings(a, b)`; for `x.y.getInt` it stops at the dot and gives `y`.
    while (at > 0) {
        const char c = text[at - 1];
        if (c == ')') ++depth;
        else if (c == '(' && depth > 0) --depth;
        else if (depth == 0 && !isIdentifier(c) && c != ':') break;
        --at;
    }
    return text.substr(at, dot - at);
}

// Folded first, so `Def` and `DEF` count as well. The whole receiver is searched, arguments
// included: that is how a plain `PrivateProfile` object is told apart by the file it was made
// with.
bool readsADefinition(std::string_view object) { return foldedName(std::string(object)).find("def") != std::string::npos; }

std::string lineOf(std::string_view text, std::size_t at, const std::string& where) {
    // Counts the line breaks before `at` and adds 1, so lines start at 1. It holds only for a text
    // whose line breaks are where the file has them, which `withoutComments` takes care of.
    return where + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

constexpr std::size_t kNowhere = std::string_view::npos;

// Just past the literal that opens at `at` (a quote), or the text's end.
std::size_t pastLiteral(std::string_view text, std::size_t at) {
    // `at` must be on a quote: its character is what ends the literal.
    const char quote = text[at];
    if (quote == '"' && at > 0 && text[at - 1] == 'R') {
        // R"delimiter( ... )delimiter"
        const std::size_t open = text.find('(', at);
        if (open == std::string_view::npos) return text.size();
        // For `R"x(a"b)x"` the part between the quote and the bracket is `x`, so the end looked
        // for is `)x"`. Quotes and backslashes before that do not count.
        const std::string close = ")" + std::string(text.substr(at + 1, open - at - 1)) + "\"";
        const std::size_t found = text.find(close, open);
        return found == std::string_view::npos ? text.size() : found + close.size();
    }
    // A line break ends the search too, so a stray quote, such as an apostrophe in an `#error`
    // line, swallows at most the rest of its line. An escaped line break is stepped over and the
    // literal goes on.
    for (++at; at < text.size() && text[at] != quote && text[at] != '\n'; ++at)
        if (text[at] == '\\') ++at;
    return std::min(at + 1, text.size());
}

bool opensLiteral(std::string_view text, std::size_t at) {
    return text[at] == '"' || (text[at] == '\'' && !isDigitSeparator(text, at));
}

// The text with its comments blanked out: every other character, and so
// every line number, stays where it was, and a commented-out read or
// constant is no read or constant.
std::string withoutComments(std::string_view text) {
    // Works on a copy and writes blanks over it instead of erasing, so offsets in the result are
    // offsets in the source.
    std::string out(text);
    for (std::size_t at = 0; at < out.size();) {
        if (out.compare(at, 2, "//") == 0) {
            for (; at < out.size() && out[at] != '\n'; ++at) out[at] = ' ';
        } else if (out.compare(at, 2, "/*") == 0) {
            const std::size_t close = out.find("*/", at + 2);
            // A block comment that is never closed runs to the end of the text.
            const std::size_t end = close == std::string::npos ? out.size() : close + 2;
            for (; at < end; ++at)
                if (out[at] != '\n') out[at] = ' ';
        } else if (opensLiteral(out, at)) {
            // Literals are stepped over whole, or the `//` in `"a//b"` would blank the rest of the
            // line.
            at = pastLiteral(out, at);
        } else {
            ++at;
        }
    }
    return out;
}

// The closing bracket that matches the one at `open`, or the text's end.
std::size_t matchingClose(std::string_view text, std::size_t open) {
    // Starts on the opening bracket itself, which brings the depth to 1. The kinds of bracket are
    // not compared, only counted. Callers can use the result in a `substr` or as a loop position
    // even when it is the text's end.
    int depth = 0;
    for (std::size_t at = open; at < text.size();) {
        const char c = text[at];
        if (opensLiteral(text, at)) {
            at = pastLiteral(text, at);
            continue;
        }
        if (c == '(' || c == '{' || c == '[') ++depth;
        else if ((c == ')' || c == '}' || c == ']') && --depth == 0) return at;
        ++at;
    }
    return text.size();
}

// `substr` clamps the length, so a text shorter than `start` compares unequal instead of failing.
bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// What a file defines that a read can name for its section or key: text
// constants and their aliases (`const char* s = kSection;`, a
// `std::string_view`, a `#define`), the data members of its structs in
// order, and the constant objects made of them (`constexpr ListKind
// kCustomWindows{"Custom Window", "Window Cnt", ...}`).
struct Definitions {
    struct Text {
        std::string name;
        std::string value;  // as written: a literal, or a name that leads to one
        std::size_t at;     // where in its file; kNowhere for another file's
    };
    // Its values are kept as written, in order, whether plain or as `.member = value`;
    // `TextResolver` sorts out which when a member is asked for.
    struct Object {
        std::string name;
        std::string type;  // without its scope
        std::vector<std::string> values;
        std::size_t at;
    };
    std::vector<Text> texts;
    std::vector<Object> objects;
    // By the struct's bare name, which is why an object's type is kept without its scope.
    std::map<std::string, std::vector<std::string>> members;
    // Arrays of text constants by name: `const char* kKeys[2] = {"A", "B"};`.
    std::map<std::string, std::vector<std::string>> arrays;

    // Texts and objects pile up, but for members and arrays `insert` keeps an entry already there:
    // of two structs with one name, the one added first stays.
    void add(const Definitions& other) {
        texts.insert(texts.end(), other.texts.begin(), other.texts.end());
        objects.insert(objects.end(), other.objects.begin(), other.objects.end());
        members.insert(other.members.begin(), other.members.end());
        arrays.insert(other.arrays.begin(), other.arrays.end());
    }
};

// The statement a name at `begin` is declared in, up to the name.
std::string_view declarationBefore(std::string_view text, std::size_t begin) {
    // A semicolon, a brace or a `#` ends what came before. `begin` is on the name's first
    // character, which is none of these, so the search cannot stop on the name itself.
    const std::size_t statement = text.find_last_of(";{}#", begin);
    const std::size_t from = statement == std::string_view::npos ? 0 : statement + 1;
    return text.substr(from, begin - from);
}

bool declaresText(std::string_view declaration) {
    // `constexpr` passes as well, since it contains `const`. The test is on substrings of the
    // declaration, not on whole words.
    return declaration.find("const") != std::string_view::npos &&
           (declaration.find("char") != std::string_view::npos ||
            declaration.find("string_view") != std::string_view::npos);
}

std::string_view withoutScope(std::string_view name) {
    // The last `::` counts: `a::b::kName` becomes `kName`. Definitions are stored under bare
    // names, so a lookup has to drop the scope as well.
    const std::size_t scope = name.rfind("::");
    return scope == std::string_view::npos ? name : name.substr(scope + 2);
}

// `constexpr const char* kSection = "ScriptWindow";`, `const char
// kName[] = "...";`, `const char* s = kSection;`.
void assignedTexts(std::string_view text, std::size_t (*where)(std::size_t), Definitions& into) {
    // Starts from each `=` and looks back for the name and forward for the value. `where` turns an
    // offset into the position to store, so one scan serves the file read and its headers.
    for (std::size_t at = text.find('='); at != std::string_view::npos; at = text.find('=', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] == '=') {
            ++at;
            continue;
        }
        // Comparisons and compound assignments such as `<=` or `+=` declare nothing.
        if (at > 0 && std::string_view("=!<>+-*/%&|^").find(text[at - 1]) != std::string_view::npos) continue;
        std::size_t end = at;
        while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
        // An array of texts: `kKeys[kCount] = {"A", "B"}` names each of them.
        if (end > 0 && text[end - 1] == ']') {
            // From the closing bracket back to its opening one, then to the name before it. The
            // array is kept only if its declaration is one of text constants and a brace list
            // follows the `=`.
            const std::size_t open = text.rfind('[', end - 1);
            std::size_t brace = at + 1;
            while (brace < text.size() && std::isspace(static_cast<unsigned char>(text[brace]))) ++brace;
            std::size_t begin = open == std::string_view::npos ? 0 : open;
            while (begin > 0 && isIdentifier(text[begin - 1])) --begin;
            if (open != std::string_view::npos && begin < open && brace < text.size() && text[brace] == '{' &&
                declaresText(declarationBefore(text, begin))) {
                if (const auto values = arguments(text, brace + 1)) {
                    std::vector<std::string> literals;
                    // Elements that are not plain literals are passed over, so the list may be
                    // shorter than the array.
                    for (const std::string_view value : *values)
                        if (auto written = literal(value)) literals.push_back(std::move(*written));
                    if (!literals.empty()) into.arrays[std::string(text.substr(begin, open - begin))] = literals;
                }
            }
            // An array with a bound is done here. One written `[]` goes on, as it may be a single
            // text, `kName[] = "..."`; a brace list stored that way does no harm, since
            // `TextResolver` cannot resolve it and asks `elements` next.
            if (text.substr(end - 2, 2) != "[]") continue;
        }
        if (end >= 2 && text.substr(end - 2, 2) == "[]") end -= 2;
        std::size_t begin = end;
        while (begin > 0 && isIdentifier(text[begin - 1])) --begin;
        if (begin == end || std::isdigit(static_cast<unsigned char>(text[begin]))) continue;
        if (!declaresText(declarationBefore(text, begin))) continue;
        const std::size_t semicolon = text.find(';', at);
        if (semicolon == std::string_view::npos) continue;
        // The value runs from the `=` to the next semicolon and is not checked here: whether it is
        // a literal, an alias or neither shows when it is resolved.
        into.texts.push_back({std::string(text.substr(begin, end - begin)),
                              std::string(trimmed(text.substr(at + 1, semicolon - at - 1))), where(begin)});
    }
}

// `#define SECTION "LINEASM"`, `#define SECTION kLineAsmSection`.
void definedTexts(std::string_view text, std::size_t (*where)(std::size_t), Definitions& into) {
    // Blanks are allowed between the `#` and `define`, as in `#  define`.
    for (std::size_t at = text.find('#'); at != std::string_view::npos; at = text.find('#', at + 1)) {
        std::size_t next = at + 1;
        while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
        if (text.compare(next, 6, "define") != 0) continue;
        next += 6;
        const std::size_t nameBegin = text.find_first_not_of(" \t", next);
        // A name that starts right after the six letters means a longer word, not the directive.
        if (nameBegin == next || nameBegin == std::string_view::npos) continue;
        std::size_t nameEnd = nameBegin;
        while (nameEnd < text.size() && isIdentifier(text[nameEnd])) ++nameEnd;
        // A macro with arguments names no text.
        if (nameEnd == nameBegin || (nameEnd < text.size() && text[nameEnd] == '(')) continue;
        const std::size_t lineEnd = std::min(text.find('\n', nameEnd), text.size());
        // The value is the rest of the line. A macro without one, such as an include guard, is
        // stored with an empty value, which resolves to nothing.
        into.texts.push_back({std::string(text.substr(nameBegin, nameEnd - nameBegin)),
                              std::string(trimmed(text.substr(nameEnd, lineEnd - nameEnd))), where(at)});
    }
}

// The member a declaration in a struct's body declares; empty for a
// function, a static, a type or an alias.
std::string memberNamed(std::string_view statement) {
    // A label has no semicolon of its own, so it stands at the front of the next statement:
    // `private: int a` is cut down to `int a`.
    for (const std::string_view label : {"public:", "protected:", "private:"})
        if (const std::size_t at = statement.rfind(label); at != std::string_view::npos)
            statement.remove_prefix(at + label.size());
    statement = trimmed(statement);
    // Whole words only, so a type called `structure` is not skipped. That is also why
    // `static_assert` has its own entry: `static` does not match it.
    for (const std::string_view skipped : {"static", "using", "typedef", "friend", "enum", "template", "struct", "class",
                                           "union", "static_assert"})
        if (startsWith(statement, skipped) &&
            (statement.size() == skipped.size() || !isIdentifier(statement[skipped.size()])))
            return {};
    // Has to come before the cut at `=` below, which would leave `bool operator` of `bool
    // operator==(...)` and report a member named `operator`.
    for (std::size_t at = statement.find("operator"); at != std::string_view::npos; at = statement.find("operator", at + 1))
        if ((at == 0 || !isIdentifier(statement[at - 1])) &&
            (at + 8 == statement.size() || !isIdentifier(statement[at + 8])))
            return {};
    // The declarator, without its initializer, template arguments and
    // array bounds.
    std::string declarator;
    int angles = 0;
    // Leaves the type and the name: `std::map<int, int> sizes{}` becomes `std::map sizes`, and
    // `int a[4] = {}` becomes `int a`. Brackets inside template arguments vanish with them, so
    // `std::function<void(int)> f` does not look like a function.
    for (std::size_t at = 0; at < statement.size(); ++at) {
        const char c = statement[at];
        if (c == '<') ++angles;
        else if (c == '>' && angles > 0) --angles;
        else if (angles == 0 && (c == '=' || c == '{')) break;
        else if (angles == 0 && c == '[') at = matchingClose(statement, at);
        else if (angles == 0) declarator += c;
    }
    // A pointer to a function, `void (*done)(int)`, is a data member called `done`. It must be
    // tested first, because the next test takes any remaining round bracket for a function.
    if (const std::size_t pointer = declarator.find("(*"); pointer != std::string::npos) {
        std::size_t end = pointer + 2;
        while (end < declarator.size() && isIdentifier(declarator[end])) ++end;
        return declarator.substr(pointer + 2, end - pointer - 2);
    }
    if (declarator.find('(') != std::string::npos) return {};
    // A bit-field's width.
    for (std::size_t colon = declarator.find(':'); colon != std::string::npos; colon = declarator.find(':', colon + 2)) {
        // A double colon is a scope, not a width. In `std::size_t width : 4` the search passes
        // over the `::`, stops at the single colon and leaves `std::size_t width`.
        if (colon + 1 < declarator.size() && declarator[colon + 1] == ':') continue;
        if (colon > 0 && declarator[colon - 1] == ':') continue;
        declarator.resize(colon);
        break;
    }
    const std::string_view name = trimmed(declarator);
    // The name is the last identifier of what is left; something has to stand before it, its type.
    std::size_t begin = name.size();
    while (begin > 0 && isIdentifier(name[begin - 1])) --begin;
    // A type alone (`int;`) declares nothing a brace list fills.
    if (begin == 0 || begin == name.size()) return {};
    return std::string(name.substr(begin));
}

// The data members of a struct's body, in order.
std::vector<std::string> dataMembers(std::string_view body) {
    std::vector<std::string> names;
    // `start` is where the current declaration begins. It moves only when one ends, so a statement
    // reaches `memberNamed` whole, with its initializer.
    std::size_t start = 0;
    for (std::size_t at = 0; at < body.size(); ++at) {
        if (opensLiteral(body, at)) {
            // One less than the end, as the loop adds one.
            at = pastLiteral(body, at) - 1;
        } else if (body[at] == '(' || body[at] == '[') {
            // Skipped whole, so a brace or semicolon within a parameter list is not taken for the
            // end of the declaration.
            at = matchingClose(body, at);
        } else if (body[at] == '{') {
            // What precedes the brace tells a body from an initializer. `int size() {` has a round
            // bracket, so the declaration ends at the closing brace; `int x{3};` has none, so
            // `start` stays and the semicolon hands over all of `int x{3}`.
            const std::string_view before = body.substr(start, at - start);
            at = matchingClose(body, at);
            // A function's body, or a type's, ends its declaration.
            if (before.find('(') != std::string_view::npos || startsWith(trimmed(before), "enum") ||
                startsWith(trimmed(before), "struct") || startsWith(trimmed(before), "class") ||
                startsWith(trimmed(before), "union")) {
                const std::size_t next = body.find_first_not_of(" \t\r\n", at + 1);
                if (next != std::string_view::npos && body[next] == ';') at = next;
                start = at + 1;
            }
        } else if (body[at] == ';') {
            const std::string name = memberNamed(body.substr(start, at - start));
            if (!name.empty()) names.push_back(name);
            start = at + 1;
        }
    }
    return names;
}

void structsIn(std::string_view text, Definitions& into) {
    // The search goes on inside a struct's body too, so nested structs get entries of their own.
    for (const std::string_view word : {"struct", "class"}) {
        for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
            std::size_t next = at + word.size();
            if ((at > 0 && isIdentifier(text[at - 1])) || next >= text.size() ||
                !std::isspace(static_cast<unsigned char>(text[next])))
                continue;
            // `enum class` contains the word `class` but has no data members.
            if (trimmed(declarationBefore(text, at)).substr(0, 4) == "enum") continue;
            while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next]))) ++next;
            std::size_t nameEnd = next;
            while (nameEnd < text.size() && isIdentifier(text[nameEnd])) ++nameEnd;
            if (nameEnd == next) continue;
            // The first of these characters decides: a `;` is a forward declaration, a `>` or `=`
            // a template parameter, a round bracket a parameter or a call. A base list has none of
            // them, so `struct A : B {` is accepted.
            const std::size_t open = text.find_first_of("{;()=<>", nameEnd);
            if (open == std::string_view::npos || text[open] != '{') continue;
            const std::size_t close = matchingClose(text, open);
            // `emplace` keeps the first struct of a name. The members are the body's own; those of
            // a base are not added.
            into.members.emplace(std::string(text.substr(next, nameEnd - next)),
                                 dataMembers(text.substr(open + 1, close - open - 1)));
        }
    }
}

// Words that can stand where `bracedObjects` expects a type or a name, as in `struct Name {`,
// `return value{` or the `const` before a method's body.
bool isKeyword(std::string_view word) {
    static const std::set<std::string_view> keywords{"struct", "class",  "namespace", "enum",     "union",
                                                     "return", "case",   "else",      "do",       "try",
                                                     "const",  "extern", "operator",  "constexpr"};
    return keywords.count(word) != 0;
}

// `inline constexpr ListKind kCustomWindows{"Custom Window", ...};`, also
// with `= {...}`; `constexpr std::string_view kSection{"LINEASM"};`.
void bracedObjects(std::string_view text, std::size_t (*where)(std::size_t), Definitions& into) {
    const auto spaceBefore = [&](std::size_t at) {
        while (at > 0 && std::isspace(static_cast<unsigned char>(text[at - 1]))) --at;
        return at;
    };
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        // Reads backwards from the brace: an optional `=`, the name, blanks, then the type. An
        // array's `]` leaves no name here, so arrays are left to `assignedTexts`.
        std::size_t end = spaceBefore(open);
        if (end > 0 && text[end - 1] == '=') end = spaceBefore(end - 1);
        std::size_t begin = end;
        while (begin > 0 && isIdentifier(text[begin - 1])) --begin;
        if (begin == end || std::isdigit(static_cast<unsigned char>(text[begin]))) continue;
        const std::size_t typeEnd = spaceBefore(begin);
        // Type and name must be separated by a blank; otherwise this is no declaration of the form
        // looked for.
        if (typeEnd == begin) continue;
        std::size_t typeBegin = typeEnd;
        while (typeBegin > 0 && (isIdentifier(text[typeBegin - 1]) || text[typeBegin - 1] == ':')) --typeBegin;
        const std::string_view type = withoutScope(text.substr(typeBegin, typeEnd - typeBegin));
        const std::string_view name = text.substr(begin, end - begin);
        if (type.empty() || isKeyword(type) || isKeyword(name)) continue;
        const std::string_view declaration = declarationBefore(text, begin);
        // Only constants count: a variable's first value need not be the one a read sees.
        if (declaration.find("const") == std::string_view::npos) continue;
        const auto values = arguments(text, open + 1);
        if (!values) continue;
        // A single braced value of a text type is a text, not an object, and is then found by its
        // name alone.
        if (declaresText(declaration) && values->size() == 1) {
            into.texts.push_back({std::string(name), std::string(values->front()), where(begin)});
            continue;
        }
        Definitions::Object object{std::string(name), std::string(type), {}, where(begin)};
        for (const std::string_view value : *values) object.values.emplace_back(value);
        into.objects.push_back(std::move(object));
    }
}

// The two choices for `where`. With `kNowhere`, the largest offset there is, a header's definition
// never counts as standing before a read.
std::size_t inThisFile(std::size_t at) { return at; }
std::size_t inAnotherFile(std::size_t) { return kNowhere; }

// The definitions of a text without comments; those of another file than
// the one read have no place in it.
Definitions definitionsIn(std::string_view text, bool thisFile) {
    // All four scans need the text without comments, and for the file read its offsets must be
    // those `readsOf` uses.
    const auto where = thisFile ? inThisFile : inAnotherFile;
    Definitions found;
    assignedTexts(text, where, found);
    definedTexts(text, where, found);
    structsIn(text, found);
    bracedObjects(text, where, found);
    return found;
}

// Follows a read's section or key argument to the literal it stands for:
// through aliases, a scope (`lists::kScriptCommands`), an object's member
// (`kCustomWindows.section`) and `.data()`. A name defined more than once
// in the file is the definition nearest before the read.
class TextResolver {
public:
    // Keeps references only, so both sets of definitions must outlive the resolver; `readsIn`
    // holds them for as long as it uses it.
    TextResolver(const Definitions& file, const Definitions& included) : file_(file), included_(included) {}

    std::optional<std::string> text(std::string_view argument, std::size_t at) const {
        return resolve(argument, at, true, 0);
    }

    // The texts an element of an array of texts may be (`kKeys[i]`): each
    // of the array's; none for any other argument.
    std::vector<std::string> elements(std::string_view argument) const {
        argument = trimmed(argument);
        const std::size_t open = argument.find('[');
        if (open == std::string_view::npos || argument.back() != ']') return {};
        const std::string name(withoutScope(trimmed(argument.substr(0, open))));
        // The file's own array hides one of the same name from a header. Unlike for texts, the
        // position of the read plays no part.
        for (const Definitions* definitions : {&file_, &included_})
            if (const auto found = definitions->arrays.find(name); found != definitions->arrays.end()) return found->second;
        return {};
    }

private:
    static constexpr int kDeepest = 16;  // aliases of aliases; a loop ends here

    template <class Entry>
    static const Entry* nearest(const std::vector<Entry>& entries, std::string_view name, std::size_t at) {
        // With definitions at 100 and 500, a read at 300 gets the one at 100 and a read at 600 the
        // one at 500. A read at 50 has none before it and gets the first in the list, as do names
        // from headers, whose position is `kNowhere`.
        const Entry* before = nullptr;
        const Entry* first = nullptr;
        for (const Entry& entry : entries) {
            if (entry.name != name) continue;
            if (!first) first = &entry;
            if (entry.at < at && (!before || entry.at > before->at)) before = &entry;
        }
        return before ? before : first;
    }

    // The entry of the name in the file (when `inFile`), else in what it
    // includes; `inFile` says where it was found.
    template <class Entry>
    const Entry* find(std::vector<Entry> Definitions::*entries, std::string_view name, std::size_t at,
                      bool& inFile) const {
        if (inFile)
            if (const Entry* found = nearest(file_.*entries, name, at)) return found;
        // Once a name is found among the headers, the search stays there: an alias defined in a
        // header must not lead back to a name of the including file.
        inFile = false;
        return nearest(included_.*entries, name, at);
    }

    const std::vector<std::string>* membersOf(const std::string& type) const {
        for (const Definitions* definitions : {&file_, &included_})
            if (const auto found = definitions->members.find(type); found != definitions->members.end())
                return &found->second;
        return nullptr;
    }

    std::optional<std::string> resolve(std::string_view argument, std::size_t at, bool inFile, int depth) const {
        argument = trimmed(argument);
        // Tested before the depth, so a literal at the end of a chain is still taken. Two aliases
        // that name each other never reach one and stop at the depth limit.
        if (auto written = literal(argument)) return written;
        if (depth > kDeepest) return std::nullopt;
        for (const std::string_view call : {".data()", ".c_str()"})
            if (argument.size() > call.size() && argument.substr(argument.size() - call.size()) == call) {
                argument.remove_suffix(call.size());
                break;
            }
        argument = trimmed(argument);
        // Only names, scopes and dots from here on. An expression, a call or a parameter
        // declaration such as `const char* section` has other characters and resolves to nothing.
        if (argument.empty() || !std::all_of(argument.begin(), argument.end(),
                                             [](char c) { return isIdentifier(c) || c == ':' || c == '.'; }))
            return std::nullopt;
        const std::size_t dot = argument.find('.');
        const std::string_view name = withoutScope(argument.substr(0, dot));
        if (name.empty()) return std::nullopt;
        if (dot == std::string_view::npos) {
            const Definitions::Text* named = find(&Definitions::texts, name, at, inFile);
            if (!named) return std::nullopt;
            // Goes on from where the alias is defined, not from the read, so a name redefined
            // between the two does not change what the alias stands for.
            return resolve(named->value, named->at, inFile, depth + 1);
        }
        const std::string_view member = argument.substr(dot + 1);
        // One level of member only: a second dot, as in `a.b.c`, fails this test.
        if (member.empty() || !std::all_of(member.begin(), member.end(), isIdentifier)) return std::nullopt;
        const Definitions::Object* object = find(&Definitions::objects, name, at, inFile);
        if (!object) return std::nullopt;
        // Designated initializers name their members: `.section = "..."`.
        for (const std::string& value : object->values) {
            if (value.empty() || value.front() != '.') continue;
            const std::size_t equals = value.find('=');
            // For `.section = "X"` the `=` is at 9, so the eight characters after the dot,
            // trimmed, give `section`.
            if (equals != std::string::npos && trimmed(std::string_view(value).substr(1, equals - 1)) == member)
                return resolve(std::string_view(value).substr(equals + 1), object->at, inFile, depth + 1);
        }
        const std::vector<std::string>* members = membersOf(object->type);
        if (!members) return std::nullopt;
        const auto place = std::find(members->begin(), members->end(), member);
        // Without designators the place in the struct gives the place in the list: for a struct
        // with the members `section` and `count`, `kList{"A", "B"}` has "B" for `kList.count`,
        // index 1.
        const auto index = static_cast<std::size_t>(place - members->begin());
        // A list shorter than the struct leaves its last members without a text. A value that
        // starts with a dot belongs to the member it names, so its place in the list says nothing.
        if (place == members->end() || index >= object->values.size() || startsWith(object->values[index], "."))
            return std::nullopt;
        return resolve(object->values[index], object->at, inFile, depth + 1);
    }

    const Definitions& file_;
    const Definitions& included_;
};

void readsOf(const Reader& reader, std::string_view text, const std::string& where, const TextResolver& resolver,
             std::vector<ReadSettingsKey>& keys) {
    for (std::size_t at = text.find(reader.name); at != std::string_view::npos; at = text.find(reader.name, at + 1)) {
        // The name must not be the tail of a longer identifier. Its other end is checked by the
        // opening bracket wanted further down.
        if (at > 0 && isIdentifier(text[at - 1])) continue;
        // Works both ways: a member reader needs a dot before it, and a free function or key type
        // must not have one.
        if (reader.member != (at > 0 && text[at - 1] == '.')) continue;
        std::size_t next = at + reader.name.size();
        if (reader.open == '{') {
            // A key table's entry: `IntKey kName{"SECTION", "KEY", 8}`.
            while (next < text.size() && (std::isspace(static_cast<unsigned char>(text[next])) || isIdentifier(text[next])))
                ++next;
        }
        if (next >= text.size() || text[next] != reader.open) continue;
        const auto args = arguments(text, next + 1);
        // Section and key are the least a read has. The function's own declaration gets past this,
        // but its parameters resolve to no text and it drops out below.
        if (!args || args->size() < 2) continue;
        const auto section = resolver.text((*args)[0], at);
        std::vector<std::string> names;
        // One read may stand for several keys: `kKeys[i]` is no single text, so all the texts of
        // its array are reported, with the same section, fallback and line.
        if (const auto key = resolver.text((*args)[1], at)) names.push_back(*key);
        else names = resolver.elements((*args)[1]);
        if (!section || names.empty()) continue;
        // For `AfxGetProfileInt` with three arguments 3 < 3 is false and the read counts; with a
        // fourth it counts only when that one is null. `kNoFileArgument` is meant to be above any
        // argument count, which switches the test off.
        if (reader.fileArgument < args->size() && !namesNoFile((*args)[reader.fileArgument])) continue;
        // `at - 1` is the dot; the member test above has made sure there is one.
        if (reader.member && readsADefinition(receiver(text, at - 1))) continue;
        // Replaced only by a fallback written out in the call. One given as a name or an
        // expression is not followed, so the default stays.
        std::string fallback = reader.number ? "0" : "";
        // A text key table's third number is how many characters it reads.
        if (args->size() > 2 && (reader.number || reader.open == '(')) {
            if (const auto given = literal((*args)[2])) fallback = *given;
            else if (isNumberLiteral((*args)[2])) fallback = std::string((*args)[2]);
        }
        for (const std::string& key : names) keys.push_back({*section, key, fallback, reader.number, lineOf(text, at, where)});
    }
}

// The project's headers a file includes: by their path from the file's
// folder or from the root.
std::vector<fs::path> includedFiles(std::string_view text, const fs::path& file, const fs::path& root) {
    std::vector<fs::path> found;
    for (std::size_t at = text.find('#'); at != std::string_view::npos; at = text.find('#', at + 1)) {
        std::size_t next = text.find_first_not_of(" \t", at + 1);
        if (next == std::string_view::npos || text.compare(next, 7, "include") != 0) continue;
        next = text.find_first_not_of(" \t", next + 7);
        // Only the quoted form is followed, so headers in angle brackets add no definitions.
        if (next == std::string_view::npos || text[next] != '"') continue;
        const std::size_t close = text.find_first_of("\"\n", next + 1);
        if (close == std::string_view::npos || text[close] != '"') continue;
        const fs::path named(std::string(text.substr(next + 1, close - next - 1)));
        std::error_code error;
        // The file's own folder comes first, and the first match wins. A header found in neither
        // place is left out without an error.
        for (const fs::path& candidate : {file.parent_path() / named, root / named})
            if (fs::is_regular_file(candidate, error)) {
                // Normalized so that one header reached by two spellings, such as `a/../b.h` and
                // `b.h`, is the same path to the cache and to the set of headers seen.
                found.push_back(candidate.lexically_normal());
                break;
            }
    }
    return found;
}

std::optional<std::string> fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // An empty file reads as an empty text (streaming its buffer would fail).
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

std::vector<ReadSettingsKey> readsIn(std::string_view text, const std::string& where, const Definitions& included) {
    // Definitions and reads must come from this one text: the resolver compares their offsets.
    const std::string code = withoutComments(text);
    const Definitions own = definitionsIn(code, true);
    const TextResolver resolver(own, included);
    std::vector<ReadSettingsKey> keys;
    for (const Reader& reader : kReaders) readsOf(reader, code, where, resolver, keys);
    return keys;
}

// A header's definitions and the headers it includes, read once a scan.
struct Header {
    Definitions definitions;
    std::vector<fs::path> includes;
};

// Caches what each header holds, so one included by many files is read and scanned once. The cache
// is never refreshed, so an instance suits a single scan.
class Headers {
public:
    explicit Headers(fs::path root) : root_(std::move(root)) {}

    // What the headers define that the file includes, directly or through
    // other headers.
    Definitions includedBy(const fs::path& file, std::string_view text) {
        // Walks the includes with a stack, taking the last one added first. Where two headers
        // define one name, the header visited first wins, both in `Definitions::add` and in the
        // resolver's search.
        Definitions included;
        std::vector<fs::path> pending = includedFiles(withoutComments(text), file, root_);
        std::set<fs::path> seen;
        while (!pending.empty()) {
            const fs::path header = pending.back();
            pending.pop_back();
            // Besides saving work, this ends the walk when headers include each other.
            if (!seen.insert(header).second) continue;
            const Header& entry = read(header);
            included.add(entry.definitions);
            pending.insert(pending.end(), entry.includes.begin(), entry.includes.end());
        }
        return included;
    }

private:
    const Header& read(const fs::path& header) {
        // The entry is made before the header is read, so one that cannot be read stays as an
        // empty entry and is not tried again. References into a `std::map` survive later
        // insertions, so the result can be handed out.
        auto [known, added] = headers_.try_emplace(header);
        if (added)
            if (const auto text = fileText(header)) {
                const std::string code = withoutComments(*text);
                known->second.definitions = definitionsIn(code, false);
                known->second.includes = includedFiles(code, header, root_);
            }
        return known->second;
    }

    fs::path root_;
    std::map<fs::path, Header> headers_;
};

}  // namespace

std::string foldedName(std::string text) {
    // Takes the characters as `unsigned char`, because `std::tolower` is undefined for negative
    // values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::vector<ReadSettingsKey> readSettingsKeysIn(const std::string& text, const std::string& where,
                                                const NamedTexts& included) {
    Definitions given;
    // Put in quotes because the resolver expects a value as it is written in source. The includes
    // in `text` itself are not followed; these names take their place.
    for (const auto& [name, value] : included) given.texts.push_back({name, "\"" + value + "\"", kNowhere});
    return readsIn(text, where, given);
}

std::optional<std::vector<ReadSettingsKey>> readSettingsKeys(const fs::path& root, std::string& why) {
    // Counts per folder, so that the check at the end can tell a folder without sources from one
    // whose sources have no reads.
    struct Folder {
        const char* name;
        std::size_t files = 0;
        std::size_t reads = 0;
    };
    Folder folders[] = {{"host"}, {"addins"}, {"targetgui"}, {"core"}};
    // Points into `folders`, an array of fixed size, so the pointers stay good while the files are
    // worked through.
    std::vector<std::pair<fs::path, Folder*>> files;
    for (Folder& folder : folders) {
        std::error_code error;
        const fs::path path = root / folder.name;
        if (!fs::is_directory(path, error)) {
            why = path.string() + " is no folder";
            return std::nullopt;
        }
        // Uses the error code instead of exceptions for opening and advancing; either failure ends
        // the loop, and the test after it tells that from a normal end.
        for (auto it = fs::recursive_directory_iterator(path, error); !error && it != fs::end(it); it.increment(error)) {
            const std::string extension = it->path().extension().string();
            if (it->is_regular_file() && (extension == ".cpp" || extension == ".h")) files.emplace_back(it->path(), &folder);
        }
        if (error) {
            why = "cannot read " + path.string() + ": " + error.message();
            return std::nullopt;
        }
    }
    // The same order on every run, whatever the file system's.
    std::sort(files.begin(), files.end());
    std::vector<ReadSettingsKey> keys;
    // Section and key folded to lower case, so two spellings that differ only in case are one key.
    // The first in file order is kept, with its fallback and line, which is why the files are
    // sorted.
    std::set<std::pair<std::string, std::string>> seen;
    Headers headers(root);
    for (const auto& [file, folder] : files) {
        const std::optional<std::string> text = fileText(file);
        if (!text) {
            why = "cannot read " + file.string();
            return std::nullopt;
        }
        ++folder->files;
        std::vector<ReadSettingsKey> read = readsIn(*text, fs::relative(file, root).string(), headers.includedBy(file, *text));
        // Counted before duplicates are dropped: a folder whose keys were all found in earlier
        // files still has reads.
        folder->reads += read.size();
        for (ReadSettingsKey& key : read)
            if (seen.insert({foldedName(key.section), foldedName(key.key)}).second) keys.push_back(std::move(key));
    }
    // Every folder of the program reads settings: one where none is found
    // was missed, or lost its sources, and its keys would go untried.
    for (const Folder& folder : folders) {
        if (folder.reads != 0) continue;
        why = (root / folder.name).string() +
              (folder.files == 0 ? " holds no C++ source"
                                 : ": no read of a settings key found in its " + std::to_string(folder.files) +
                                       (folder.files == 1 ? " C++ file" : " C++ files"));
        return std::nullopt;
    }
    return keys;
}

}  // namespace qel::host::test
