// The core's access to the one settings file: its path, the alias and macro
// lists, the cached load file and the run-poll sampling period.
#pragma once

#include "core/target/font_setting.h"
#include "core/target/numbered_entry_list.h"
#include "core/target/profile_file.h"
#include "core/target/settings_keys.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace qel::core {

struct LoadFile {
    std::string path;
    std::int32_t mode = 0;
};

class EnvSettings {
public:
    // Longest load-file path kept in the cache.
    static constexpr std::size_t kLoadFileChars = 259;
    static constexpr std::chrono::milliseconds kMinSampling{500};
    static constexpr std::chrono::milliseconds kMaxSampling{10000};

    EnvSettings();

    void setFile(std::string path) { file_ = ProfileFile(std::move(path)); }
    const ProfileFile& file() const { return file_; }

    std::int32_t read(const settings::IntKey& key) const {
        return file_.readInt(key.section, key.key, key.fallback);
    }
    std::string read(const settings::TextKey& key) const {
        return file_.readText(key.section, key.key, "", key.maxChars - 1);
    }
    bool write(const settings::IntKey& key, std::int32_t value) const {
        return file_.writeInt(key.section, key.key, value);
    }
    bool write(const settings::TextKey& key, std::string_view value) const {
        return file_.writeText(key.section, key.key, value);
    }

    NumberedEntryList& aliases() { return aliases_; }
    NumberedEntryList& macros() { return macros_; }

    // Writes the load file and keeps it, so reading it back needs no file access.
    void writeLoadFile(std::string_view path, std::int32_t mode);
    // The kept load file, read from the settings when none is kept.
    const LoadFile& loadFile(std::size_t maxChars);

    // The link time-out the user chose, in seconds (link_time_out.h).
    std::int32_t linkTimeOut() const {
        return static_cast<std::int32_t>(
            qel::settings::withinRangeOr(read(settings::kLinkTimeOut), kLinkTimeOutDefault, kLinkTimeOutSeconds));
    }

    std::chrono::milliseconds runSampling() const { return sampling_; }
    // Periods outside 500 ms to 10 s are ignored.
    void setRunSampling(std::chrono::milliseconds period);

private:
    ProfileFile file_;
    NumberedEntryList aliases_;
    NumberedEntryList macros_;
    // The last load file written or read; empty until then.
    std::optional<LoadFile> loadFile_;
    // How often the host asks for the run state; never stored in the file.
    std::chrono::milliseconds sampling_{500};
};

}  // namespace qel::core
