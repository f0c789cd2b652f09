/*
 * Loads and stores the C watch's numbered rows through a private profile. Reading takes a snapshot
 * of the file and marks each numbered row the stored count doesn't reach; writing numbers the
 * lines first, then puts their count in front and swaps them into the section in one rewrite.
 */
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
    // The leading decimal number, as a profile integer reads; none counts nothing.
    const std::string count = document->value(kCwatchPointSection, kCwatchPointCount).value_or("");
    const long long counted = std::max(std::strtoll(count.c_str(), nullptr, 10), 0LL);
    std::size_t n = 0;
    for (auto& key : readNumberedSection(*document, kCwatchPointSection, "cwp", keyName, {kCwatchPointCount})) {
        Entry entry{std::move(key.key), std::move(key.value), key.place, false, std::move(key.stored)};
        // The test on the place comes first, so n advances on numbered keys alone. With a count of
        // 2 and three numbered keys, n is 0, 1 and 2, and just the third is marked uncounted.
        entry.uncounted = NumberedKey::entryAt(key.place) && static_cast<long long>(n++) >= counted;
        entries.push_back(std::move(entry));
    }
    return entries;
}

system::FileWriteResult CwatchPointFile::write(const std::string& file, const std::vector<std::string>& values,
                                               const std::vector<std::string>& keptTexts,
                                               std::vector<std::string>* leftOut) {
    auto lines = numberedLines(values, keptTexts, keyName, leftOut);
    // The size is taken before the insertion, so the count line doesn't count itself.
    lines.insert(lines.begin(), std::string(kCwatchPointCount) + '=' + std::to_string(lines.size()));
    return settings::PrivateProfile(file).rewriteSectionLines(kCwatchPointSection, [&](const auto& current) {
        return savedSectionLines(current, lines, "cwp", keyName, {kCwatchPointCount});
    });
}

}  // namespace qel::host
