#include "host/datawin/cwatch/cwatch_point_file.h"

#include "platform/settings/ini_document.h"
#include "platform/settings/private_profile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace qel::host {

std::string CwatchPointFile::keyName(std::size_t n) {
    char key[32];
    std::snprintf(key, sizeof key, "cwp%zu", n);
    return key;
}

std::vector<CwatchPointFile::Entry> CwatchPointFile::read(const std::string& file) {
    std::vector<Entry> entries;
    const auto document = settings::PrivateProfile(file).snapshot();
    if (!document) return entries;
    const std::string count = document->value(kCwatchPointSection, kCwatchPointCount).value_or("0");
    // The leading decimal number, as a profile integer reads.
    std::int64_t n = std::strtoll(count.c_str(), nullptr, 10);
    if (n <= 0) return entries;
    // Each entry is one key of the section beside the count; a larger count
    // cannot name more.
    const std::int64_t keys = static_cast<std::int64_t>(document->keyNames(kCwatchPointSection).size()) - 1;
    n = std::min(n, keys);
    for (std::int64_t i = 0; i < n; ++i) {
        Entry entry;
        entry.key = keyName(static_cast<std::size_t>(i));
        entry.value = document->value(kCwatchPointSection, entry.key).value_or("");
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool CwatchPointFile::write(const std::string& file, const std::vector<std::string>& values) {
    std::vector<std::pair<std::string, std::string>> keys;
    keys.reserve(values.size() + 1);
    keys.emplace_back(kCwatchPointCount, std::to_string(values.size()));
    for (std::size_t n = 0; n < values.size(); ++n) keys.emplace_back(keyName(n), values[n]);
    return settings::PrivateProfile(file).replaceSection(kCwatchPointSection, keys);
}

}  // namespace qel::host
