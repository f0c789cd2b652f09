// Turning a source name from the debugging information into a path that
// exists on this machine, through a fixed sequence of candidates built from
// the registered source files, the loaded program's folder and the search path.
#pragma once

#include "core/symbols/candidate_path.h"
#include "core/symbols/source_tables.h"

#include <array>
#include <string_view>

namespace qel::core {

class FullPathResolver {
public:
    explicit FullPathResolver(const SourceTables& tables) : tables_(tables) {}

    // The first existing candidate made absolute; null when none exists.
    // The text stays valid until the next call of either operation.
    const char* getFullPath(std::string_view name);
    // True when some existing candidate, made absolute, equals the path with
    // letter case ignored.
    bool isValidFullPath(std::string_view name, std::string_view path);

private:
    enum class Stop { No, Yes };
    template <class Visit>
    void forEachCandidate(std::string_view name, bool withBaseNameInLoadFolder, Visit visit) const;
    std::string loadFolder(std::string_view appended) const;
    bool setResult(std::string_view text);

    const SourceTables& tables_;
    std::array<char, kPathBufferSize> result_{};
};

// The resolver over the library's source tables.
FullPathResolver& fullPathResolver();

}  // namespace qel::core
