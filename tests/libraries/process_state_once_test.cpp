// The process-wide state of the platform (the target's turn and the depth of
// event delivery, the installed message pump, the window registry, the UI
// services) must exist once per process. Each deliverable and program links
// the one shared platform library for it; a copy compiled into another
// module would be a second turn that the first one never hears of, however
// the dynamic linker happens to bind today.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qel::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 6> kStateAccessors = {
    "qel::win::deliveryDepth()",  "qel::win::targetTurnHeld()", "qel::win::requestStop()",
    "qel::win::messagePump()",    "qel::win::windowRegistry()", "qel::ui::uiServices()"};

// The defined dynamic symbols of one module, demangled, by the system's nm.
std::set<std::string> definedSymbols(const fs::path& module) {
    const std::string command = "nm -DC --defined-only '" + module.string() + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::set<std::string> names;
    if (!pipe) return names;
    std::array<char, 4096> line{};
    while (std::fgets(line.data(), static_cast<int>(line.size()), pipe.get())) {
        std::string_view text(line.data());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
        // "<address> <type> <name>"
        const auto first = text.find(' ');
        const auto second = first == std::string_view::npos ? first : text.find(' ', first + 1);
        if (second != std::string_view::npos) names.emplace(text.substr(second + 1));
    }
    return names;
}

std::vector<fs::path> modules() {
    std::vector<fs::path> found;
    for (const fs::path& folder : {fs::path(QELVAR_LIB_DIR), fs::path(QELVAR_LIB_DIR) / "test"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.is_regular_file() && entry.path().extension() == ".so") found.push_back(entry.path());
    }
    for (const char* program : {"qelvar", "qelvar-session", "qelvarsim"}) {
        const fs::path path = fs::path(QELVAR_BIN_DIR) / program;
        if (fs::exists(path)) found.push_back(path);
    }
    return found;
}

TEST(ProcessState, EachPieceIsDefinedByThePlatformLibraryAlone) {
    const auto all = modules();
    ASSERT_FALSE(all.empty());
    std::map<std::string_view, std::vector<std::string>> definers;
    for (const auto& module : all) {
        const auto names = definedSymbols(module);
        for (const auto accessor : kStateAccessors)
            if (names.contains(std::string(accessor))) definers[accessor].push_back(module.filename().string());
    }
    for (const auto accessor : kStateAccessors) {
        ASSERT_EQ(definers[accessor].size(), 1u) << accessor << " is defined by " << ::testing::PrintToString(definers[accessor]);
        EXPECT_EQ(definers[accessor].front(), "libqelplatform.so") << accessor;
    }
}

}  // namespace
}  // namespace qel::testing
