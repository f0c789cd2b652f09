// The system's language for one test: LANG alone decides (LC_ALL and
// LC_MESSAGES unset) until the guard goes, which puts all three back.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace qel::host::test {

class SystemLanguageGuard {
public:
    explicit SystemLanguageGuard(const char* lang) {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", lang, 1);
    }
    ~SystemLanguageGuard() {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) ::setenv(kNames[i], saved_[i]->c_str(), 1);
            else ::unsetenv(kNames[i]);
        }
    }
    SystemLanguageGuard(const SystemLanguageGuard&) = delete;
    SystemLanguageGuard& operator=(const SystemLanguageGuard&) = delete;

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

}  // namespace qel::host::test
