// Random bytes as a settings file: every section and key the document names
// reads the same value from the document and from its rewritten text, and
// edits made through the per-section index read back at once and after a
// rewrite, whatever lines, duplicates and spellings the file holds.
#include "fuzz/fuzz_input_file.h"
#include "platform/settings/ini_document.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qel::fuzz::check;

using qel::settings::IniDocument;

// Every value of every section's keys, as look-ups give them.
std::vector<std::optional<std::string>> values(const IniDocument& doc) {
    std::vector<std::optional<std::string>> all;
    for (const auto& section : doc.sectionNames())
        for (const auto& key : doc.keyNames(section)) all.push_back(doc.value(section, key));
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    IniDocument doc = IniDocument::parse(text);
    const IniDocument again = IniDocument::parse(doc.serialise());
    check(again.sectionNames() == doc.sectionNames());
    check(values(again) == values(doc));

    // Edits on the names the file itself uses, in other spellings.
    const auto sections = doc.sectionNames();
    std::size_t edits = 0;
    for (const auto& section : sections) {
        for (const auto& key : doc.keyNames(section)) {
            if (++edits > 64) break;
            std::string upper = key;
            for (char& c : upper)
                if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            const std::string value = "v" + std::to_string(edits);
            if (edits % 3 == 0) {
                doc.removeKey(section, upper);
                check(!doc.value(section, key));
            } else if (doc.setValue(section, upper, value)) {
                check(doc.value(section, key) == value);
            }
        }
    }
    if (doc.setValue("Fuzz Added", "key", "value")) check(doc.value("fuzz added", "KEY") == "value");
    if (!sections.empty()) {
        doc.removeSection(sections.front());
        check(!doc.value(sections.front(), "key"));
    }
    const IniDocument rewritten = IniDocument::parse(doc.serialise());
    check(rewritten.sectionNames() == doc.sectionNames());
    check(values(rewritten) == values(doc));
    return 0;
}
