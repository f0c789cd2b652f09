/*
 * Turns the editor template into an argument vector in two passes: splitWords cuts it into words,
 * then editorArguments replaces the %name% parts inside each word. The first bad substitution ends
 * the work with a TemplateError, and no partial vector is returned.
 */
#include "host/frame/idelink/editor_command.h"

#include "platform/settings/ascii_case.h"

#include <utility>

namespace qel::host::idelink {

std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            // A quote starts a word even with nothing in it, so "" yields an empty argument
            // instead of vanishing.
            inWord = true;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            // The exchange empties word for the next one; a run of blanks adds nothing, as inWord
            // is already false.
            if (inWord) words.push_back(std::exchange(word, {}));
            inWord = false;
            continue;
        }
        word.push_back(c);
        inWord = true;
    }
    if (inWord) words.push_back(word);
    return words;
}

std::variant<std::vector<std::string>, TemplateError> editorArguments(std::string_view argumentTemplate,
                                                                      std::string_view file, std::uint32_t line,
                                                                      std::uint32_t column) {
    std::vector<std::string> arguments;
    for (const std::string& word : splitWords(argumentTemplate)) {
        std::string argument;
        for (std::size_t at = 0; at < word.size();) {
            if (word[at] != '%') {
                argument.push_back(word[at++]);
                continue;
            }
            // The closing percent sign must be in the same word: an unquoted blank inside a name
            // ends in this error.
            const auto end = word.find('%', at + 1);
            if (end == std::string::npos) return TemplateError{"Substitution string not terminated"};
            const std::string name = word.substr(at + 1, end - at - 1);
            // Continuing after the closing sign means inserted text is not scanned again, so a
            // percent sign in a file name stays as it is.
            at = end + 1;
            if (name.empty()) {
                argument.push_back('%');
            } else if (settings::equalsIgnoringCase(name, "file") || settings::equalsIgnoringCase(name, "longfile")) {
                // The argument vector already keeps a name with blanks whole:
                // quotes around it would reach the editor as part of the name.
                argument.append(file);
            } else if (settings::equalsIgnoringCase(name, "line")) {
                argument.append(std::to_string(line));
            } else if (settings::equalsIgnoringCase(name, "char")) {
                argument.append(std::to_string(column));
            } else {
                return TemplateError{"Invalid substitution string:\n'" + name + "'"};
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

}  // namespace qel::host::idelink
