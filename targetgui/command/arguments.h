// The split form of one command line, as every command handler reads it.
//
// Each line gets its own: a macro that runs commands of its own while its
// caller's handler is still active splits those lines into vectors of their
// own and cannot overwrite the caller's.
#pragma once

#include <cstddef>
#include <vector>

namespace qel::targetgui {

// A longer line, or one with more arguments, is refused before anything runs.
inline constexpr std::size_t kMaxLineLength = 4096;
inline constexpr std::size_t kMaxArguments = 4095;

struct Arguments {
    // Entry 0 is the command word in lower case; later entries are the
    // arguments, trimmed of blanks and tabs. An argument that was empty is a
    // null pointer. All point into the caller's line.
    std::vector<char*> argv;
    // The whileRunning value of the row the line resolved to.
    int whileRunning = 0;

    int argc() const { return static_cast<int>(argv.size()); }
    const char* operator[](int index) const { return argv[static_cast<std::size_t>(index)]; }
    char* at(int index) { return argv[static_cast<std::size_t>(index)]; }
    // True when none of the arguments (entries 1 onwards) is null.
    bool allPresent() const {
        for (std::size_t i = 1; i < argv.size(); ++i) {
            if (!argv[i]) return false;
        }
        return true;
    }
};

// A handler returns 1 on success, 0 with the current error set.
using CommandHandler = int (*)(Arguments& args);

}  // namespace qel::targetgui
