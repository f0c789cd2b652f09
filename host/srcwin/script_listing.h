// The lines of the innermost open script file as the script window lists
// them, and the one line the user marked to stop a run before.
#pragma once

#include "platform/portable_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host {

// Tab stops every 8 columns; at most a command's length is produced.
QEL_EXPORT std::string expandScriptTabs(std::string_view text);

// A listing of a million lines; a larger file is no script.
inline constexpr std::uint64_t kMaxScriptFileBytes = std::uint64_t(64) << 20;

class QEL_EXPORT ScriptListing {
public:
    // Each physical line cut to 4095 characters (the rest is read past,
    // never held), tabs expanded, then one empty line. False, with the
    // listing left as it was and "<file>: <reason>" in `failure`, when the
    // file cannot be read or is no regular file of at most
    // kMaxScriptFileBytes.
    bool load(const std::string& path, std::string& failure);
    void clear();
    const std::vector<std::string>& lines() const { return lines_; }
    const std::string& path() const { return path_; }

    // A double click: marks the line with the nesting depth of its file when
    // nothing is marked, otherwise removes the mark wherever it is. False
    // for a row past the listing.
    bool toggleMark(int line, int depth);
    void removeMark() { markedLine_ = -1; markedDepth_ = -1; }
    int markedLine() const { return markedLine_; }
    int markedDepth() const { return markedDepth_; }
    bool isMarked(int line, int depth) const {
        return markedLine_ >= 0 && line == markedLine_ && depth == markedDepth_;
    }

private:
    std::vector<std::string> lines_;
    std::string path_;
    int markedLine_ = -1;
    int markedDepth_ = -1;
};

}  // namespace qel::host
