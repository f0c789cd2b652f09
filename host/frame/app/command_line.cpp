#include "host/frame/app/command_line.h"

#include "platform/settings/ascii_case.h"

#include <charconv>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace qel::host {
namespace {

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

const char* readUntilEnd(const char* position, std::string& out) {
    const char* start = position;
    while (*position && *position != '\t' && *position != '=' && *position != '"') ++position;
    if (position != start) out.assign(start, position);
    if (*position == '"') ++position;
    return position;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

const char* skipBlanks(const char* position) {
    while (isBlankOrTab(*position)) ++position;
    return position;
}

// Reads "= value" after an option; without "=" the option has no value and
// `value` stays empty.
const char* readValue(const char* position, std::string& value) {
    value.clear();
    position = skipBlanks(position);
    if (*position != '=') return position;
    position = skipBlanks(position + 1);
    if (*position == '"') return ReadQuotedToken(position + 1, value);
    return ReadToken(position, value);
}

bool sameOption(const std::string& token, std::string_view option) {
    // A token ends at "=" or a tab, not at a blank, so "-LOAD = x" gives
    // "-LOAD " as the option.
    return settings::equalsIgnoringCase(trimmed(token), option);
}

bool isAutomationWord(std::string_view word) {
    if (word.size() < 2 || (word[0] != '-' && word[0] != '/')) return false;
    word.remove_prefix(1);
    return settings::equalsIgnoringCase(word, "Automation") ||
           settings::equalsIgnoringCase(word, "Embedding");
}

bool isScriptFile(const std::string& word) {
    std::error_code error;
    const std::filesystem::path path(word);
    return path.extension() == ".scr" && std::filesystem::is_regular_file(path, error);
}

bool isEnterableFolder(const std::string& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), X_OK) == 0;
}

void readEditRequest(const std::string& value, CommandLineOptions& options) {
    const auto plus = value.find('+');
    options.editFile = trimmed(std::string_view(value).substr(0, plus));
    std::uint32_t line = 0;
    if (plus != std::string::npos) {
        const std::string digits = trimmed(std::string_view(value).substr(plus + 1));
        std::from_chars(digits.data(), digits.data() + digits.size(), line);
    }
    options.editLine = (line == 0 || line == 0xFFFFFFFFu) ? 1 : line;
    options.editRequest = 1;
}

}  // namespace

const char* ReadToken(const char* position, std::string& out) {
    if (!*position) return position;
    while (*position == ' ' || *position == '\t' || *position == '"') ++position;
    return readUntilEnd(position, out);
}

const char* ReadQuotedToken(const char* position, std::string& out) {
    if (!*position) return position;
    while (*position == '\t') ++position;
    return readUntilEnd(position, out);
}

void ParseOptions(std::string_view commandLine, CommandLineOptions& options,
                  const CommandLineActions& actions) {
    options.scriptGiven = 0;
    options.editRequest = 0;
    options.initialFolderGiven = 0;
    options.profileNameGiven = 0;
    const std::string text(commandLine);
    const char* position = text.c_str();
    std::string token;
    std::string value;
    while (*position) {
        token.clear();
        position = ReadToken(position, token);
        if (sameOption(token, "-LOAD")) {
            position = readValue(position, value);
            options.loadFile = value;
        } else if (sameOption(token, "-SCRI")) {
            position = readValue(position, value);
            if (!value.empty()) {
                options.startupScript = value;
                options.scriptGiven = 1;
            }
        } else if (sameOption(token, "-UnRegister")) {
            if (actions.unregister) actions.unregister();
        } else if (sameOption(token, "-EDIT")) {
            position = readValue(position, value);
            if (!value.empty()) readEditRequest(value, options);
        } else if (sameOption(token, "-INITDIR")) {
            position = readValue(position, value);
            if (!value.empty()) {
                options.initialFolder = trimmed(value);
                options.initialFolderGiven = isEnterableFolder(options.initialFolder) ? 1 : 0;
            }
        } else if (sameOption(token, "-PROFILENAME")) {
            position = readValue(position, value);
            if (!value.empty()) {
                options.profileName = trimmed(value);
                options.profileNameGiven = 1;
            }
        } else if (!token.empty()) {
            // Only a script is worth running unasked; anything else a user
            // typed by mistake is named and left alone.
            const std::string word = trimmed(token);
            if (isAutomationWord(word)) {
                // Read by the automation start, not an option of ours.
            } else if (isScriptFile(word)) {
                options.startupScript = word;
                options.scriptGiven = 1;
            } else if (actions.ignored) {
                actions.ignored(word);
            }
        } else {
            // The text went on with "=": skip that word.
            while (*position && !isBlankOrTab(*position)) ++position;
        }
    }
}

bool startedForAutomation(std::string_view commandLine) {
    std::size_t at = 0;
    while (at < commandLine.size()) {
        const auto end = commandLine.find_first_of(" \t", at);
        const auto word = commandLine.substr(at, end == std::string_view::npos ? end : end - at);
        if (isAutomationWord(word)) return true;
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return false;
}

std::string joinArguments(int argc, const char* const* argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    return text;
}

}  // namespace qel::host
