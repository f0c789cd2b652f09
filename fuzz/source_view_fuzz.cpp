// Random bytes as a source file, a window's View and Color records and a
// search: the file reader keeps its line limits, a record applied keeps the
// mode and tab width in range and writes out as a record that reads back
// the same, and a literal search agrees with a plain substring search.
#include "fuzz/fuzz_input_file.h"
#include "host/frame/profile/profile_functions.h"
#include "host/srcwin/source_colors.h"
#include "host/srcwin/source_view_model.h"
#include "host/srcwin/src_file.h"
#include "host/srcwin/str_find.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

// The model's helpers reach the program's core table and settings only when
// given none; here nothing answers.
namespace qel::host {
const CoreFunctions& coreFunctions() {
    static const CoreFunctions none{};
    return none;
}
}  // namespace qel::host
unsigned AfxGetProfileInt(const char*, const char*, int fallback, const char*) { return unsigned(fallback); }

namespace {

const qel::host::CoreFunctions& core() {
    static const qel::host::CoreFunctions functions = [] {
        qel::host::CoreFunctions f{};
        f.SRCINFO_GetSrcFileFullPath = [](const char*, const char** path) {
            *path = qel::fuzz::inputFile().c_str();
            return std::int32_t{1};
        };
        return f;
    }();
    return functions;
}

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto& functions = core();
    qel::fuzz::writeInputFile(data, size);

    CSrcFile file(functions);
    if (file.ReadFile("scene.c")) {
        for (std::int32_t n = 0; n <= file.GetFileMaxLine() + 1; ++n) {
            if (file.GetLine_forEdit(n).size() > 255) std::abort();
            if (file.GetLine(n).size() > 255 + std::size_t(file.GetTabStop())) std::abort();
        }
    }

    qel::srcwin::SourceViewModel model(functions, {}, 64);
    model.ApplyViewRecord(text.substr(0, 1024));
    if (model.displayMode() < 0 || model.displayMode() > 2 || model.tabWidth() < 1 || model.tabWidth() > 32)
        std::abort();
    const std::string record = model.ViewRecord();
    qel::srcwin::SourceViewModel again(functions, {}, 64);
    again.ApplyViewRecord(record);
    if (again.ViewRecord() != record) std::abort();

    qel::srcwin::SourceViewColors colors;
    const auto before = colors.values();
    if (!colors.applyRecord(text) && colors.values() != before) std::abort();

    // The first line searched for the second, literally.
    const std::size_t cut = text.find('\n');
    if (cut != std::string::npos) {
        const std::string haystack = text.substr(0, cut);
        const std::string needle = text.substr(cut + 1, 16);
        std::int32_t start = 0;
        std::int32_t length = 0;
        const int found = CStrFind().FindString(haystack, needle, 0, &start, &length);
        const std::size_t expected = needle.empty() ? std::string::npos : haystack.find(needle);
        if ((found == 1) != (expected != std::string::npos)) std::abort();
        if (found && (std::size_t(start) != expected || std::size_t(length) != needle.size())) std::abort();
        const int folded = CStrFind().FindString(haystack, needle, CStrFind::kFoldCase, &start, &length);
        const std::size_t expectedFolded = needle.empty() ? std::string::npos : lower(haystack).find(lower(needle));
        if ((folded == 1) != (expectedFolded != std::string::npos)) std::abort();
        std::int32_t wildStart = 0;
        std::int32_t wildLength = 0;
        if (CStrFind().FindString(haystack, needle, CStrFind::kWildcards, &wildStart, &wildLength) &&
            (wildStart < 0 || wildLength < 0 || std::size_t(wildStart) + std::size_t(wildLength) > haystack.size()))
            std::abort();
    }
    return 0;
}
