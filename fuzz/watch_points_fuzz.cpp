// Random bytes as a watch-point file loaded into the ASM watch window over
// an in-memory target: the window never holds more than 200 entries, a file
// that loads saves, what it saves loads back as the same entries, a load
// and a save keep every byte of the file but the entries, each of which
// comes back as the file held it or as the entry it loaded as, and a second
// save writes the bytes of the first.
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
    if (saved && !qel::fuzz::settles(file, [&] { model.SaveWatchPoints(file); })) std::abort();
    return entries;
}

// An entry text of the saved file is what the window writes for a value it
// loaded: the same entry.
bool sameEntry(const std::string& value, const std::string& text) {
    const auto loaded = qel::host::AsmWatchPointFile::parse(value);
    const auto written = qel::host::AsmWatchPointFile::parse(qel::settings::IniDocument::valueOf(text));
    return loaded && written &&
           qel::host::AsmWatchPointFile::format(*loaded) == qel::host::AsmWatchPointFile::format(*written);
}

bool keptAllButTheEntries(const std::string& before) {
    return qel::fuzz::keptAllButTheEntries(before, fileName(), qel::host::kWatchPointSection, "wp",
                                           qel::host::AsmWatchPointFile::keyName, sameEntry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(fileName(), std::ios::binary | std::ios::trunc);
        out << input;
    }
    qel::host::test::fakeWatchCore().reset();
    // The message naming unreadable keys goes nowhere.
    qel::ui::installUiServices(std::make_shared<qel::ui::RecordingUiServices>());
    // A file that reads is a file that saves, and the save keeps everything
    // of it but the entries, which come back as they were or as the entries
    // the window loaded.
    bool saved = false;
    const auto first = loaded(fileName(), saved);
    if (!saved || !keptAllButTheEntries(input)) std::abort();
    // The saved file loads the same entries again; what the first load left
    // aside now follows them in the file and may load too, in front of them.
    const std::string once = qel::fuzz::fileText(fileName()).value_or("");
    bool savedAgain = false;
    const auto second = loaded(fileName(), savedAgain);
    if (second.size() < first.size() || !std::equal(first.begin(), first.end(), second.end() - first.size()))
        std::abort();
    if (!savedAgain || !keptAllButTheEntries(once)) std::abort();
    return 0;
}
