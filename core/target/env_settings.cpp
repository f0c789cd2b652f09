/*
 * Keeps a copy of the load file beside the settings file: writing updates both, and reading goes
 * to the file only while there is no copy or its path is empty.
 */
#include "core/target/env_settings.h"

#include <algorithm>

namespace qel::core {

EnvSettings::EnvSettings()
    : aliases_(settings::kAliasSection, settings::kAliasKeyPrefix),
      macros_(settings::kMacroSection, settings::kMacroKeyPrefix) {}

void EnvSettings::writeLoadFile(std::string_view path, std::int32_t mode) {
    write(settings::kLoadFile, path);
    write(settings::kLoadMode, mode);
    loadFile_ = LoadFile{std::string(path.substr(0, kLoadFileChars)), mode};
}

const LoadFile& EnvSettings::loadFile(std::size_t maxChars) {
    // An empty path counts as nothing kept, so the next call looks in the settings again.
    if (!loadFile_ || loadFile_->path.empty()) {
        const std::size_t chars = std::min(maxChars, kLoadFileChars);
        loadFile_ = LoadFile{
            file_.readText(settings::kLoadFile.section, settings::kLoadFile.key, "", chars),
            read(settings::kLoadMode)};
    }
    return *loadFile_;
}

void EnvSettings::setRunSampling(std::chrono::milliseconds period) {
    if (period >= kMinSampling && period <= kMaxSampling) sampling_ = period;
}

}  // namespace qel::core
