// Where a source view's text leads: a function named in it to the line its
// code starts at, through the program's debugging information; the file
// shown to the line the development environment opens it at.
#include "host/srcwin/source_view_model.h"

#include <algorithm>

namespace qel::srcwin {

std::int32_t SourceViewModel::FuncToLine(const std::string& name, const char** file, std::uint16_t* line) {
    CCppDB* database = core_.GetCppDB ? core_.GetCppDB() : nullptr;
    if (!database) return 0;
    const CVFunction* found = database->Name2FuncNoParens(name.c_str());
    if (!found) return 0;
    std::uint32_t start = found->GetLowAddr();
    if (database->NextFunc()) {
        const auto chosen = ports_.chooseFunction ? ports_.chooseFunction(name) : std::nullopt;
        if (!chosen) return 0;
        start = *chosen;
    }
    const char* lineFile = nullptr;
    if (!lineToAddr_.SearchAddrToLine(start, line, &lineFile, 1) || !lineFile) return 0;
    *file = lineFile;
    return 1;
}

std::int32_t SourceViewModel::IdeLine() {
    std::int32_t line = 1;
    if (mode_ == kSourceMode) {
        line = selectionLine;
    } else {
        std::uint16_t found = 0;
        const char* file = nullptr;
        if (lineToAddr_.SearchAddrToLine(selectedAddress, &found, &file, -1) && file) {
            const char* full = core_.LOAD_GetFullPath ? core_.LOAD_GetFullPath(file) : nullptr;
            // Native paths: a name differing only in case is another file.
            if (full && file_.GetFilePath() == full) line = found;
        }
    }
    return std::max(1, std::min(line, file_.GetFileMaxLine()));
}

}  // namespace qel::srcwin
