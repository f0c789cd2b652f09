// The whole of a file as a test reads it back; empty when it cannot be read.
// The files of a folder likewise, to show that nothing in it changed.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

namespace qel::test {

inline std::string fileContents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every entry below the folder by its path inside it: a file with its
// contents, a folder with "/".
inline std::map<std::string, std::string> folderContents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().lexically_relative(folder).string();
        entries[name] = it->is_directory(error) ? std::string("/") : fileContents(it->path());
    }
    return entries;
}

}  // namespace qel::test
