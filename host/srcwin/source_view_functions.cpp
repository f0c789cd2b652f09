// Functions named in a source view's text: where their code starts in the
// source, through the program's debugging information.
#include "host/srcwin/source_view_model.h"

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

}  // namespace qel::srcwin
