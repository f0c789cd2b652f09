/*
 * Holds three pages of the Init sheet, which move settings between their fields and the store or
 * the core. Each page adds its fields when built, fills them in initialise and writes them back in
 * save. The compiler page keeps tag lists parallel to its choice lists, because the store holds
 * tags and not positions. The run-mode page also keeps its values outside the fields, so the sheet
 * can save them when the page was never shown. The resume page goes through the core's entry
 * points alone.
 */
#include "targetgui/settings/init_pages.h"

#include "targetgui/settings/compiler_names.h"
#include "targetgui/settings/core_entry.h"
#include "targetgui/settings/settings_store.h"
#include "targetgui/settings/sheet_presenter.h"

#include <array>
#include <cstdlib>

namespace qel::targetgui {
namespace {

using namespace initpage;

constexpr int kRunModeGroup = 1;

// TMPDIR wins over TEMP; a variable that is set but empty is skipped, and with neither the folder
// stays empty.
std::string defaultTempFolder() {
    for (const char* name : {"TMPDIR", "TEMP"}) {
        if (const char* value = std::getenv(name); value && *value) return value;
    }
    return {};
}

int indexOfTag(const std::vector<int>& tags, int tag) {
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i] == tag) return static_cast<int>(i);
    return -1;
}

}  // namespace

// --- Debugging Information ---

CompilerPage::CompilerPage() : SheetPage("Debugging Information", 1500) {
    add({.id = kCompiler, .kind = FieldKind::Choice, .label = "Compiler:"});
    add({.id = kFormat, .kind = FieldKind::Choice, .label = "Object Format:"});
    add({.id = kOnDemand, .kind = FieldKind::Check, .label = "On Demand"});
    add({.id = kTempFolder, .kind = FieldKind::Text, .label = "Directory for Temporary Files:"});
    add({.id = kTempRefer, .kind = FieldKind::Button, .label = "Refer..."});
    // The FMT key alone decides: if it is missing, a stored OMF is replaced as well, so that the
    // two defaults belong together.
    if (!iniHasKey("OTHER", "FMT")) {
        writeIniInt("OTHER", "FMT", kFormatIeee);
        writeIniInt("OTHER", "OMF", kCompilerIeee);
    }
}

void CompilerPage::initialise(SheetPresenter&) {
    mutableField(kOnDemand).checked = iniInt("OTHER", "ONDEMAND", 0) == 1;
    std::string temp = iniText("INIT", "TEMP", "", 259);
    if (temp.empty()) temp = defaultTempFolder();
    mutableField(kTempFolder).text = temp;
    enableTemp();

    const int compiler = iniInt("OTHER", "OMF", kCompilerIeee);
    int format = iniInt("OTHER", "FMT", kFormatIeee);
    if (format != kFormatElf && format != kFormatIeee) format = kFormatIeee;
    auto& list = mutableField(kCompiler);
    // Item and tag are added in step, so position 0 stands for 14 and position 1 for 15. Both
    // lists only grow here, which is why this must run once per page.
    for (int tag : {kCompilerIeee, kCompilerElf}) {
        list.items.emplace_back(kCompilerNames[static_cast<std::size_t>(tag)]);
        compilerTags_.push_back(tag);
    }
    list.selected = indexOfTag(compilerTags_, compiler);
    // Has to come before the lookup, since it builds formatTags_. A stored format 3 with compiler
    // 14 is not found there, and the IEEE entry chosen by fillFormats remains.
    fillFormats(compiler);
    const int at = indexOfTag(formatTags_, format);
    if (at >= 0) mutableField(kFormat).selected = at;
}

// Rebuilds items and tags together and returns the selection to IEEE-695; a caller that wants to
// keep another format must select it again.
void CompilerPage::fillFormats(int compiler) {
    auto& list = mutableField(kFormat);
    list.items = {"IEEE-695"};
    formatTags_ = {kFormatIeee};
    if (compiler == kCompilerElf) {
        list.items.emplace_back("ELF/DWARF2.0");
        formatTags_.push_back(kFormatElf);
    }
    list.selected = 0;
}

void CompilerPage::enableTemp() {
    const bool on = field(kOnDemand).checked;
    mutableField(kTempFolder).enabled = on;
    mutableField(kTempRefer).enabled = on;
}

int CompilerPage::chosenCompiler() const {
    const int at = field(kCompiler).selected;
    return at >= 0 ? compilerTags_[static_cast<std::size_t>(at)] : -1;
}

int CompilerPage::chosenFormat() const {
    const int at = field(kFormat).selected;
    return at >= 0 ? formatTags_[static_cast<std::size_t>(at)] : -1;
}

void CompilerPage::onChanged(int id) {
    if (id == kOnDemand) enableTemp();
    if (id == kCompiler) {
        // Read before fillFormats resets the selection. Going from compiler 15 with ELF to 14 and
        // back ends at IEEE-695, because by then the format before the change is 5.
        const int before = chosenFormat();
        fillFormats(chosenCompiler());
        if (chosenCompiler() == kCompilerElf) {
            const int at = indexOfTag(formatTags_, before);
            if (at >= 0) mutableField(kFormat).selected = at;
        }
    }
}

void CompilerPage::onPressed(int id, SheetPresenter& presenter) {
    if (id != kTempRefer) return;
    // When no folder comes back the text stays as it was.
    if (auto folder = presenter.chooseFolder("Select A Directory for Temprary Files", field(kTempFolder).text)) {
        mutableField(kTempFolder).text = *folder;
    }
}

void CompilerPage::save() {
    writeIniInt("OTHER", "ONDEMAND", field(kOnDemand).checked ? 1 : 0);
    // Linux paths have no short form: the folder is kept as chosen.
    writeIniText("INIT", "TEMP", field(kTempFolder).text);
    writeIniInt("OTHER", "OMF", chosenCompiler());
    writeIniInt("OTHER", "FMT", chosenFormat());
}

// --- Run Mode ---

RunModePage::RunModePage() : SheetPage("Run Mode", 2600) {
    add({.id = kSampling, .kind = FieldKind::Radio, .label = "SamplingMode", .group = kRunModeGroup});
    add({.id = kFreeRun, .kind = FieldKind::Radio, .label = "FreeRunMode", .group = kRunModeGroup});
    add({.id = kPeriod, .kind = FieldKind::Text, .label = "msec"});
    add({.id = kStatus, .kind = FieldKind::Check, .label = "Output Program Status Port(P80)", .visible = false,
         .enabled = false});
}

// Called by the sheet's constructor as well as by initialise, so values_ is filled even if the
// page is never shown.
void RunModePage::load() {
    values_.mode = iniInt("RUNMODE", "MODE", 0);
    values_.time = iniInt("RUNMODE", "TIME", 1000);
    values_.stat = iniInt("RUNMODE", "STAT", 0);
}

void RunModePage::initialise(SheetPresenter&) {
    load();
    mutableField(kSampling).checked = values_.mode == 0;
    mutableField(kFreeRun).checked = values_.mode != 0;
    mutableField(kPeriod).text = std::to_string(values_.time);
    mutableField(kPeriod).enabled = values_.mode == 0;
    mutableField(kStatus).checked = values_.stat != 0;
}

void RunModePage::onChanged(int id) {
    if (id == kSampling || id == kFreeRun) mutableField(kPeriod).enabled = field(kSampling).checked;
}

// The whole text must be a number in range: "1000" passes, "499" and "1000x" are refused with the
// field's id. The period is checked in free-run mode too, and values_ changes only after the check
// passes.
std::optional<int> RunModePage::checkLeave() {
    const std::string& text = field(kPeriod).text;
    char* end = nullptr;
    const long period = std::strtol(text.c_str(), &end, 10);
    const bool whole = !text.empty() && end && *end == '\0';
    if (!whole || period < kMinPeriod || period > kMaxPeriod) return kPeriod;
    takeFields();
    return std::nullopt;
}

// STAT is not taken from its field, which is hidden and disabled; the loaded value is written back
// unchanged. atoi relies on the text having passed checkLeave.
void RunModePage::takeFields() {
    values_.mode = field(kFreeRun).checked ? 1 : 0;
    values_.time = std::atoi(field(kPeriod).text.c_str());
}

void RunModePage::save() {
    // InitSheet::saveOnOk writes values() to the same keys after saving the shown pages, so stale
    // values here would overwrite the new ones.
    takeFields();
    writeIniInt("RUNMODE", "MODE", values_.mode);
    writeIniInt("RUNMODE", "TIME", values_.time);
    writeIniInt("RUNMODE", "STAT", values_.stat);
    // The store is written first, then the core is told, so the new mode and period take effect
    // without a reload.
    coreEntry<fn::SetFreeRunMode>("IN2_Set_FreeRunMode")(values_.mode != 0 ? 1 : 0);
    coreEntry<fn::SetCheckRunSampling>("ENV_Set_CheckRunSampling")(values_.time);
}

// --- Resume ---

ResumePage::ResumePage() : SheetPage("Resume", 1510) {
    add({.id = kScriptFile, .kind = FieldKind::Text, .label = "Init File:"});
    add({.id = kScriptRefer, .kind = FieldKind::Button, .label = "Refer..."});
    add({.id = kResume, .kind = FieldKind::Check, .label = "Resume"});
    add({.id = kAutoLoad, .kind = FieldKind::Check, .label = "AutoDownLoad"});
}

void ResumePage::initialise(SheetPresenter&) {
    std::array<char, 1024> buffer{};
    coreEntry<fn::ReadText>("ENV_Get_ScriptInitFile")(buffer.data());
    // Ends the text inside the buffer even if the core filled all 1024 characters.
    buffer.back() = '\0';
    mutableField(kScriptFile).text = buffer.data();
    std::int32_t value = 0;
    coreEntry<fn::ReadInt>("ENV_Read_Resume")(&value);
    mutableField(kResume).checked = value != 0;
    // Cleared so that a read that stores nothing shows AutoDownLoad as off and does not repeat the
    // Resume value.
    value = 0;
    coreEntry<fn::ReadInt>("ENV_Read_AutoLoad")(&value);
    mutableField(kAutoLoad).checked = value != 0;
}

void ResumePage::onPressed(int id, SheetPresenter& presenter) {
    if (id != kScriptRefer) return;
    FileChoice choice{.title = "Select Script File", .filter = "Script Files (*.scr)", .defaultExtension = "scr"};
    if (auto path = presenter.chooseFile(choice)) mutableField(kScriptFile).text = *path;
}

void ResumePage::save() {
    std::string path = field(kScriptFile).text;
    // 1023 characters and the terminator make 1024, the size of the buffer initialise reads the
    // path into; a longer path is cut.
    if (path.size() > 1023) path.resize(1023);
    coreEntry<fn::WriteText>("ENV_Write_ScriptInitFile")(path.c_str());
    coreEntry<fn::WriteInt>("ENV_Write_Resume")(field(kResume).checked ? 1 : 0);
    coreEntry<fn::WriteInt>("ENV_Write_AutoLoad")(field(kAutoLoad).checked ? 1 : 0);
}

}  // namespace qel::targetgui
