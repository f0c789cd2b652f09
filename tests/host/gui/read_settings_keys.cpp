#include "tests/host/gui/read_settings_keys.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

namespace qel::host::test {
namespace {

namespace fs = std::filesystem;

// Which argument names the file read, when the reader takes one; the
// application's file when it is null or left out.
constexpr std::size_t kNoFileArgument = 99;

struct Reader {
    std::string_view name;
    bool number;
    std::size_t fileArgument;  // kNoFileArgument: always the application's file
    bool member;               // a settings object's: `.getInt(`, whose object must not be a definition
    char open;                 // '(' for a call, '{' for a key table's entry
};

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

bool isIdentifier(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// The arguments from just after the opening bracket to its match, split at
// commas outside brackets and literals; none when the text ends first.
std::optional<std::vector<std::string_view>> arguments(std::string_view text, std::size_t from) {
    std::vector<std::string_view> found;
    int depth = 0;
    std::size_t start = from;
    for (std::size_t at = from; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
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
    return std::nullopt;
}

// The contents of an argument that is one plain string literal.
std::optional<std::string> literal(std::string_view argument) {
    if (argument.size() < 2 || argument.front() != '"' || argument.back() != '"') return std::nullopt;
    const std::string_view inside = argument.substr(1, argument.size() - 2);
    if (inside.find_first_of("\"\\") != std::string_view::npos) return std::nullopt;
    return std::string(inside);
}

// A plain string literal, or the name of a text constant that holds one.
std::optional<std::string> textOf(std::string_view argument, const NamedTexts& named) {
    if (const auto written = literal(argument)) return written;
    if (argument.empty() || !std::all_of(argument.begin(), argument.end(), isIdentifier)) return std::nullopt;
    const auto found = named.find(std::string(argument));
    if (found == named.end()) return std::nullopt;
    return found->second;
}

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
    while (at > 0) {
        const char c = text[at - 1];
        if (c == ')') ++depth;
        else if (c == '(' && depth > 0) --depth;
        else if (depth == 0 && !isIdentifier(c) && c != ':') break;
        --at;
    }
    return text.substr(at, dot - at);
}

bool readsADefinition(std::string_view object) { return foldedName(std::string(object)).find("def") != std::string::npos; }

std::string lineOf(std::string_view text, std::size_t at, const std::string& where) {
    return where + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

void readsOf(const Reader& reader, std::string_view text, const std::string& where, const NamedTexts& named,
             std::vector<ReadSettingsKey>& keys) {
    for (std::size_t at = text.find(reader.name); at != std::string_view::npos; at = text.find(reader.name, at + 1)) {
        if (at > 0 && isIdentifier(text[at - 1])) continue;
        if (reader.member != (at > 0 && text[at - 1] == '.')) continue;
        std::size_t next = at + reader.name.size();
        if (reader.open == '{') {
            // A key table's entry: `IntKey kName{"SECTION", "KEY", 8}`.
            while (next < text.size() && (std::isspace(static_cast<unsigned char>(text[next])) || isIdentifier(text[next])))
                ++next;
        }
        if (next >= text.size() || text[next] != reader.open) continue;
        const auto args = arguments(text, next + 1);
        if (!args || args->size() < 2) continue;
        const auto section = textOf((*args)[0], named);
        const auto key = textOf((*args)[1], named);
        if (!section || !key) continue;
        if (reader.fileArgument < args->size() && !namesNoFile((*args)[reader.fileArgument])) continue;
        if (reader.member && readsADefinition(receiver(text, at - 1))) continue;
        std::string fallback = reader.number ? "0" : "";
        // A text key table's third number is how many characters it reads.
        if (args->size() > 2 && (reader.number || reader.open == '(')) {
            if (const auto given = literal((*args)[2])) fallback = *given;
            else if (isNumberLiteral((*args)[2])) fallback = std::string((*args)[2]);
        }
        keys.push_back({*section, *key, fallback, reader.number, lineOf(text, at, where)});
    }
}

// The text constants a file defines: `constexpr const char* kSection =
// "ScriptWindow";`, `const char kName[] = "...";`.
NamedTexts namedTextsIn(std::string_view text) {
    NamedTexts named;
    for (std::size_t at = text.find('='); at != std::string_view::npos; at = text.find('=', at + 1)) {
        std::size_t end = at;
        while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
        if (end >= 2 && text.substr(end - 2, 2) == "[]") end -= 2;
        std::size_t begin = end;
        while (begin > 0 && isIdentifier(text[begin - 1])) --begin;
        if (begin == end || std::isdigit(static_cast<unsigned char>(text[begin]))) continue;
        const std::size_t statement = text.find_last_of(";{}#", begin);
        const std::string_view declaration = text.substr(statement == std::string_view::npos ? 0 : statement + 1,
                                                         begin - (statement == std::string_view::npos ? 0 : statement + 1));
        if (declaration.find("const") == std::string_view::npos || declaration.find("char") == std::string_view::npos)
            continue;
        const std::size_t semicolon = text.find(';', at);
        if (semicolon == std::string_view::npos) continue;
        if (const auto value = literal(trimmed(text.substr(at + 1, semicolon - at - 1))))
            named.emplace(std::string(text.substr(begin, end - begin)), *value);
    }
    return named;
}

// The project's headers a file includes by their path from the root.
std::vector<std::string> includedFiles(std::string_view text) {
    std::vector<std::string> found;
    constexpr std::string_view kInclude = "#include \"";
    for (std::size_t at = text.find(kInclude); at != std::string_view::npos; at = text.find(kInclude, at + 1)) {
        const std::size_t from = at + kInclude.size();
        const std::size_t close = text.find_first_of("\"\n", from);
        if (close != std::string_view::npos && text[close] == '"') found.emplace_back(text.substr(from, close - from));
    }
    return found;
}

std::optional<std::string> fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf())) return std::nullopt;
    return text.str();
}

}  // namespace

std::string foldedName(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::vector<ReadSettingsKey> readSettingsKeysIn(const std::string& text, const std::string& where,
                                                const NamedTexts& included) {
    NamedTexts named = namedTextsIn(text);
    named.insert(included.begin(), included.end());
    std::vector<ReadSettingsKey> keys;
    for (const Reader& reader : kReaders) readsOf(reader, text, where, named, keys);
    return keys;
}

std::optional<std::vector<ReadSettingsKey>> readSettingsKeys(const fs::path& root, std::string& why) {
    std::vector<fs::path> files;
    for (const char* folder : {"host", "addins", "targetgui", "core"}) {
        std::error_code error;
        if (!fs::is_directory(root / folder, error)) {
            why = (root / folder).string() + " is no folder";
            return std::nullopt;
        }
        for (auto it = fs::recursive_directory_iterator(root / folder, error); !error && it != fs::end(it);
             it.increment(error)) {
            const std::string extension = it->path().extension().string();
            if (it->is_regular_file() && (extension == ".cpp" || extension == ".h")) files.push_back(it->path());
        }
        if (error) {
            why = "cannot read " + (root / folder).string() + ": " + error.message();
            return std::nullopt;
        }
    }
    // The same order on every run, whatever the file system's.
    std::sort(files.begin(), files.end());
    std::vector<ReadSettingsKey> keys;
    std::set<std::pair<std::string, std::string>> seen;
    std::map<fs::path, NamedTexts> headers;
    for (const fs::path& file : files) {
        const std::optional<std::string> text = fileText(file);
        if (!text) {
            why = "cannot read " + file.string();
            return std::nullopt;
        }
        // The constants of the headers it includes, each header read once.
        NamedTexts included;
        for (const std::string& header : includedFiles(*text)) {
            auto [known, added] = headers.try_emplace(root / header);
            if (added)
                if (const auto headerText = fileText(known->first)) known->second = namedTextsIn(*headerText);
            included.insert(known->second.begin(), known->second.end());
        }
        for (ReadSettingsKey& key : readSettingsKeysIn(*text, fs::relative(file, root).string(), included))
            if (seen.insert({foldedName(key.section), foldedName(key.key)}).second) keys.push_back(std::move(key));
    }
    return keys;
}

}  // namespace qel::host::test
