/*
 * Turns a script file into rows for display and keeps one stop mark beside them. Loading replaces
 * the rows but leaves the mark alone, while clearing drops both.
 */
#include "host/srcwin/script_listing.h"

#include "host/srcwin/script_interpreter.h"
#include "platform/system/bounded_file_reader.h"


namespace qel::host {
namespace {

constexpr std::size_t kTabWidth = 8;
constexpr std::size_t kMaxListingLine = 4095;

}  // namespace

std::string expandScriptTabs(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (out.size() >= kMaxScriptLine) break;
        if (c == '\t') {
            // Fills up to the next multiple of 8: after 3 characters a tab adds 8 - 3 = 5 spaces,
            // at column 8 a full 8.
            out.append(kTabWidth - out.size() % kTabWidth, ' ');
        } else {
            out += c;
        }
    }
    if (out.size() > kMaxScriptLine) out.resize(kMaxScriptLine);
    return out;
}

bool ScriptListing::load(const std::string& path, std::string& failure) {
    system::BoundedFileReader reader(path, kMaxScriptFileBytes);
    // Collected aside and moved in after the reader's check, so a failed read cannot disturb the
    // shown rows.
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line, kMaxListingLine)) lines.push_back(expandScriptTabs(line));
    failure = reader.failure();
    if (!reader) return false;
    lines.emplace_back();
    lines_ = std::move(lines);
    path_ = path;
    return true;
}

void ScriptListing::clear() {
    lines_.clear();
    path_.clear();
    removeMark();
}

bool ScriptListing::toggleMark(int line, int depth) {
    // Tested before the row, so a set mark comes off whatever row is passed.
    if (markedLine_ >= 0) {
        removeMark();
        return true;
    }
    if (line < 0 || static_cast<std::size_t>(line) >= lines_.size()) return false;
    markedLine_ = line;
    markedDepth_ = depth;
    return true;
}

}  // namespace qel::host
