#include "host/frame/app/command_line.h"

#include "host/frame/idelink/link_options.h"
#include "platform/settings/ascii_case.h"

#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace qel::host {
namespace {

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// A value written in double quotes, as a launcher may pass it on, loses them.
std::string unquoted(std::string value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
}

// The words of the arguments, one at a time, with the value forms an option
// may take: "-OPTION=VALUE", "-OPTION VALUE", and the blanks a user may put
// around the "=" ("-OPTION = VALUE", "-OPTION= VALUE", "-OPTION =VALUE").
class Words {
public:
    explicit Words(const std::vector<std::string>& words) : words_(words) {}

    bool more() const { return next_ < words_.size(); }
    // The next word's option name (the text before its "=", trimmed); the
    // rest after the "=" is kept for value().
    std::string option() {
        const std::string& word = words_[next_++];
        const auto equals = word.find('=');
        hasEquals_ = equals != std::string::npos;
        rest_ = hasEquals_ ? word.substr(equals + 1) : std::string();
        return trimmed(std::string_view(word).substr(0, hasEquals_ ? equals : std::string::npos));
    }
    // The value of the option just read, without blanks and tabs at its ends;
    // empty when it has none. A word of its own is taken as the value unless
    // it begins with "-": such a value is written after "=".
    std::string value() {
        if (!hasEquals_ && more() && !words_[next_].empty() && words_[next_].front() == '=') {
            rest_ = words_[next_++].substr(1);
            hasEquals_ = true;
        }
        std::string value = trimmed(rest_);
        if (value.empty() && more() && !words_[next_].empty() && words_[next_].front() != '-') {
            value = trimmed(words_[next_++]);
        }
        return unquoted(std::move(value));
    }
    // The whole word just read, for a report.
    const std::string& word() const { return words_[next_ - 1]; }

private:
    const std::vector<std::string>& words_;
    std::size_t next_ = 0;
    bool hasEquals_ = false;
    std::string rest_;
};

bool sameOption(std::string_view name, std::string_view option) { return settings::equalsIgnoringCase(name, option); }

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

void ParseOptions(const std::vector<std::string>& arguments, CommandLineOptions& options,
                  const CommandLineActions& actions) {
    options.scriptGiven = 0;
    options.editRequest = 0;
    options.initialFolderGiven = 0;
    options.profileNameGiven = 0;
    Words words(arguments);
    // The value of the option just read; an empty one is reported.
    const auto valueOf = [&](const std::string& name) {
        std::string value = words.value();
        if (value.empty() && actions.withoutValue) actions.withoutValue(name);
        return value;
    };
    while (words.more()) {
        const std::string name = words.option();
        if (sameOption(name, "-LOAD")) {
            options.loadFile = valueOf(name);
        } else if (sameOption(name, "-SCRI")) {
            const std::string value = valueOf(name);
            if (!value.empty()) {
                options.startupScript = value;
                options.scriptGiven = 1;
            }
        } else if (sameOption(name, "-UnRegister")) {
            if (actions.unregister) actions.unregister();
        } else if (sameOption(name, "-EDIT")) {
            const std::string value = valueOf(name);
            if (!value.empty()) readEditRequest(value, options);
            if (!value.empty() && options.editFile.empty() && actions.withoutValue) actions.withoutValue(name);
        } else if (sameOption(name, "-INITDIR")) {
            const std::string value = valueOf(name);
            if (!value.empty()) {
                options.initialFolder = value;
                options.initialFolderGiven = isEnterableFolder(options.initialFolder) ? 1 : 0;
            }
        } else if (sameOption(name, "-PROFILENAME")) {
            const std::string value = valueOf(name);
            if (!value.empty()) {
                options.profileName = value;
                options.profileNameGiven = 1;
            }
        } else {
            // Only a script is worth running unasked; anything else a user
            // typed by mistake is named.
            const std::string word = trimmed(words.word());
            if (word.empty() || isAutomationWord(word) || idelink::isLinkOption(word)) continue;
            if (isScriptFile(word)) {
                options.startupScript = word;
                options.scriptGiven = 1;
            } else if (actions.ignored) {
                actions.ignored(word);
            }
        }
    }
}

bool startedForAutomation(const std::vector<std::string>& arguments) {
    for (const std::string& word : arguments) {
        if (isAutomationWord(trimmed(word))) return true;
    }
    return false;
}

std::string wholePath(const std::string& path) {
    if (path.empty()) return path;
    std::error_code error;
    const auto whole = std::filesystem::absolute(path, error);
    return error ? path : whole.lexically_normal().string();
}

std::vector<std::string> argumentWords(int argc, const char* const* argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    return words;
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
