// Random bytes as a program's C watch-point file, loaded into the C watch's
// rows over a small database and a target made of memory: every row is
// evaluated and expanded, a file that loads saves, what the watch saves
// loads back as the same rows, the save keeps every byte of the file but
// the count and the entries, each of which comes back as the file held it
// or as the row it loaded as, and a second save writes the bytes of the
// first. Every input must end in rows or refusals, never a crash, a hang or
// a stray access.
#include "fuzz/cwatch_linked_core.h"
#include "fuzz/fuzz_input_file.h"
#include "fuzz/memory_expression_target.h"
#include "fuzz/watch_file_values.h"
#include "host/datawin/cwatch/cwatch_model.h"
#include "host/datawin/cwatch/cwatch_point_file.h"
#include "platform/ui/recording_ui_services.h"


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

std::vector<std::string> roots(const qel::host::CwatchModel& model) {
    std::vector<std::string> texts;
    for (const auto& item : model.list(qel::host::kCwatchWatch).items)
        if (item.root()) texts.push_back(item.expression);
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qel::fuzz::MemoryTarget target;
    static qel::core::expr::ScopedEvaluatorTarget evaluatorTarget(target);
    static qel::core::cppdb::ScopedLocationTarget locationTarget(target);
    static const bool written = (qel::fuzz::writeDatabase(), true);
    static const qel::host::CoreFunctions core = qel::fuzz::cwatchLinkedCore();
    // The message naming skipped entries goes to a recorder, not a person.
    static const bool quiet = (qel::ui::installUiServices(std::make_shared<qel::ui::RecordingUiServices>()), true);
    (void)written;
    (void)quiet;
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(fileName(), std::ios::binary | std::ios::trunc);
        out << input;
    }
    bool saved = true;
    qel::host::DialogErrors errors;
    errors.show = [&saved](int number) {
        if (number == qel::host::kErrorCwatchSaveFailed) saved = false;
    };
    qel::host::CwatchModel model(core, errors, [] { return 0u; });
    model.cachedPC = 0x1010;
    model.LoadWatchPoints(fileName());
    const auto loaded = roots(model);
    if (loaded.size() > qel::host::CwatchPointFile::read(fileName()).size()) std::abort();
    // Every row as a window shows it: evaluated, then expanded once.
    auto& items = model.list(qel::host::kCwatchWatch).items;
    for (std::size_t i = 0; i < items.size() && i < 64; ++i) {
        if (items[i].expandState != qel::host::CwatchExpand::Collapsed) continue;
        model.Expand(qel::host::kCwatchWatch, static_cast<int>(i), [](const std::string&, const std::string&, const std::string&) {
            return std::optional<qel::host::ArrayRange>(qel::host::ArrayRange{0, 3});
        });
    }
    model.RefreshVisible(qel::host::kCwatchWatch, 200);
    model.Sort(qel::host::kCwatchWatch);
    const auto rows = roots(model);
    std::vector<std::string> sortedLoaded = loaded, sortedRows = rows;
    std::sort(sortedLoaded.begin(), sortedLoaded.end());
    std::sort(sortedRows.begin(), sortedRows.end());
    if (sortedRows != sortedLoaded) std::abort();
    // A file that reads is a file that saves, and the save keeps everything
    // of it but the count and the entries, each of which comes back as the
    // file held it or as the row it loaded as.
    model.SaveWatchPoints(fileName());
    if (saved && !qel::fuzz::settles(fileName(), [&] { model.SaveWatchPoints(fileName()); })) std::abort();
    const auto sameRow = [](const std::string& value, const std::string& text) {
        return qel::settings::IniDocument::valueOf(text) == value;
    };
    if (!saved || !qel::fuzz::keptAllButTheEntries(input, fileName(), qel::host::kCwatchPointSection, "cwp",
                                                   qel::host::CwatchPointFile::keyName, sameRow,
                                                   qel::host::kCwatchPointCount))
        std::abort();
    // The saved file lists the rows first, in the order saved; what the
    // first load left aside follows them and may load now.
    qel::host::CwatchModel again(core, errors, [] { return 0u; });
    again.LoadWatchPoints(fileName());
    const auto second = roots(again);
    if (second.size() < rows.size() || !std::equal(rows.begin(), rows.end(), second.begin())) std::abort();
    return 0;
}
