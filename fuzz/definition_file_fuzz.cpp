// Random bytes as a definition file, read as start-up reads it: the product
// name, which names the settings file in the user's settings folder, and the
// library each "DLLNAME" key names. The product name must be one plain file
// name, and a library named without a folder must be looked for only in the
// program's library folders.
#include "fuzz/fuzz_input_file.h"
#include "host/frame/app/definition_file.h"
#include "platform/settings/ini_document.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using qel::fuzz::check;

bool within(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const auto normal = path.lexically_normal();
    const auto relative = normal.lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string& file = qel::fuzz::writeInputFile(data, size);
    const std::string product = qel::host::productName(file);
    check(!product.empty() && product != "." && product != "..");
    check(product.find('/') == std::string::npos && product.find('\0') == std::string::npos);

    const std::filesystem::path programFolder = "/opt/qelvar/bin";
    const auto folders = qel::host::libraryFolders(programFolder);
    const auto doc = qel::settings::IniDocument::parse(text);
    for (const auto& key : doc.keyNames("DLLNAME")) {
        const std::string value = doc.value("DLLNAME", key).value_or("");
        const auto location = qel::host::locateLibrary(key, value, file, programFolder);
        if (!location.error.empty()) continue;
        if (std::filesystem::path(value).is_absolute()) continue;
        bool inside = false;
        for (const auto& folder : folders) inside |= within(location.path, folder);
        check(inside);
    }
    return 0;
}
