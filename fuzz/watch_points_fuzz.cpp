// Random bytes as a watch-point file loaded into the ASM watch window over
// an in-memory target: the window never holds more than 200 entries, what
// it saves loads back as the same entries, and a load and a save lose
// nothing the file held.
#include "fuzz/fuzz_input_file.h"
#include "host/datawin/asmwatch/asm_watch_model.h"
#include "host/datawin/asmwatch/asm_watch_point_file.h"
#include "fuzz/watch_file_values.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/host/datawin/fake_watch_core.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {


const std::string& fileName() { return qel::fuzz::inputFile(); }

std::vector<std::string> loaded(const std::string& file, bool& saved) {
    const qel::host::CoreFunctions core = qel::host::test::fakeWatchCoreFunctions();
    qel::host::test::DeclinedPrompts prompts;
    qel::host::DialogErrors errors;
    errors.show = [&saved](int number) {
        if (number == 1604) saved = false;
    };
    qel::host::AsmWatchModel model(core, prompts, errors, [] { return 0u; });
    model.setVisibleRows(40);
    model.LoadWatchPoints(file);
    if (model.entryCount() > qel::host::AsmWatchModel::kMaxEntries) std::abort();
    std::vector<std::string> entries;
    for (int i = 0; i < model.entryCount(); ++i) {
        const auto& point = model.row(i).point;
        entries.push_back(std::to_string(point.entryKind) + "/" + std::to_string(point.bitForm) + "/" +
                          std::to_string(static_cast<int>(point.sizeCode)) + "/" +
                          std::to_string(static_cast<int>(point.radix)) + "/" + point.expressionText + "/" +
                          point.bitNumberText + "/" + point.bitSymbolText);
    }
    saved = true;
    model.SaveWatchPoints(file);
    return entries;
}

// Every value of the section, sorted: what a load and a save must keep.
std::vector<std::string> sectionValues(const std::string& file) {
    std::vector<std::string> values;
    for (const auto& line : qel::host::AsmWatchPointFile::read(file)) {
        // Entries are numbered anew on saving; other keys keep their names.
        const bool entry = line.place != qel::host::NumberedKey::Place::Unnumbered;
        // An entry set aside by one load may load on the next and be written
        // in the writer's form: the same entry, so compared in that form.
        const auto point = qel::host::AsmWatchPointFile::parse(line.value);
        const std::string value = point ? qel::fuzz::asRead(qel::host::AsmWatchPointFile::format(*point)) : line.value;
        values.push_back(entry ? value : line.key + "=" + line.value);
    }
    std::sort(values.begin(), values.end());
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(fileName(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    qel::host::test::fakeWatchCore().reset();
    // The message naming unreadable keys goes nowhere.
    qel::ui::installUiServices(std::make_shared<qel::ui::RecordingUiServices>());
    const auto before = qel::fuzz::sectionValues(fileName(), qel::host::kWatchPointSection);
    bool saved = false;
    const auto first = loaded(fileName(), saved);
    if (!saved) return 0;
    // Every value the input held is in the saved file, as it stood or as the
    // entry it loaded as.
    const auto after = qel::fuzz::sectionValues(fileName(), qel::host::kWatchPointSection);
    for (const auto& value : before) {
        const auto entry = qel::host::AsmWatchPointFile::parse(value);
        if (!qel::fuzz::holds(after, value) &&
            !(entry && qel::fuzz::holds(after, qel::fuzz::asRead(qel::host::AsmWatchPointFile::format(*entry)))))
            std::abort();
    }
    const auto held = sectionValues(fileName());
    // The saved file loads the same entries again; what the first load left
    // aside now follows them in the file and may load too, in front of them.
    bool savedAgain = false;
    const auto second = loaded(fileName(), savedAgain);
    if (second.size() < first.size() || !std::equal(first.begin(), first.end(), second.end() - first.size()))
        std::abort();
    // Nothing the file held is lost by a load and a save.
    if (savedAgain && sectionValues(fileName()) != held) std::abort();
    return 0;
}
