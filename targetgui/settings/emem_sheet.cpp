/*
 * Edits the emulation-memory settings on two pages and sends the saved ones to the target. The
 * pages load their stored texts when built, fill their fields on initialisation, and share a
 * microprocessor-mode flag through the sheet: the status page sets it, the memory page reads it
 * when activated. OK writes only to the settings store, after notices about low pins; in view mode
 * it writes nothing but the next-hide flag. applySavedSettings is the separate step that reads the
 * store again, sends the packed words and then maps each used area.
 */
#include "targetgui/settings/emem_sheet.h"

#include "host/frame/errors/err_functions.h"
#include "targetgui/settings/core_entry.h"
#include "targetgui/settings/settings_store.h"
#include "targetgui/settings/sheet_presenter.h"

#include <cstdio>

namespace qel::targetgui {
namespace {

using namespace emem;

// One order serves these names, the Pin values, the indexes of levels_ and the field ids from
// kPin1 up, so a change here has to be made in all four.
constexpr std::array<const char*, 5> kPinNames{"BYTE", "CNVss", "RDY", "HOLD", "NMI"};
enum Pin { kByte, kCnvss, kRdy, kHold, kNmi };
constexpr std::uint32_t kArgumentError = 16230;
constexpr std::uint32_t kAllocationNotice = 30201;

// Areas count from 1 in the store: areaKey(2, "Map") gives "Area2Map", which belongs to index 1 of
// the arrays.
std::string areaKey(int area, const char* what) { return "Area" + std::to_string(area) + what; }

}  // namespace

// --- Status ---

EmemProcPage::EmemProcPage(EmemSheet& sheet, bool viewMode) : SheetPage("Status", 4610), sheet_(sheet) {
    add({.id = kMode, .kind = FieldKind::Choice, .label = "Processor Mode:", .readOnly = viewMode});
    for (int pin = 0; pin < 5; ++pin) {
        add({.id = kPin1 + pin, .kind = FieldKind::Level, .label = kPinNames[static_cast<std::size_t>(pin)],
             .readOnly = true});
    }
    storedMode_ = iniText("EMEM", "ProcessorMode", kProcessorModes[0], 63);
}

void EmemProcPage::initialise(SheetPresenter&) {
    if (sheet_.target().mcuStatus(levels_)) {
        for (int pin = 0; pin < 5; ++pin) {
            const int level = levels_[static_cast<std::size_t>(pin)];
            // BYTE and CNVss show a level that is neither low nor high between the two.
            mutableField(kPin1 + pin).selected = level == 0 || level == 1 ? level : (pin <= kCnvss ? 2 : -1);
        }
    } else {
        // Drops whatever the failed call may have written. -1 is neither low nor high, so saveOnOk
        // gives no pin notice and checkLeave takes CNVss as not high.
        levels_ = {-1, -1, -1, -1, -1};
        ERR_DispErrMsg();
    }
    if (sheet_.target().running()) {
        mutableField(kPin1 + kByte).enabled = false;
        mutableField(kPin1 + kCnvss).enabled = false;
    }
    auto& list = mutableField(kMode);
    list.items.assign(kProcessorModes.begin(), kProcessorModes.end());
    // A stored mode that matches no item stays at single-chip, as in processorModeCharacter.
    list.selected = 0;
    for (std::size_t i = 0; i < list.items.size(); ++i)
        if (list.items[i] == storedMode_) list.selected = static_cast<int>(i);
    // Brings the pin fields and the sheet's flag in line with the initial selection, before any
    // change by the user.
    applyMode();
}

// RDY and HOLD are enabled only outside single-chip mode. The flag goes to the sheet because the
// memory page, which needs it, has no access to this page's list.
void EmemProcPage::applyMode() {
    const std::string chosen = mode();
    const bool singleChip = chosen == kProcessorModes[0];
    mutableField(kPin1 + kRdy).enabled = !singleChip;
    mutableField(kPin1 + kHold).enabled = !singleChip;
    sheet_.setMicroprocessorMode(chosen == kProcessorModes[2]);
}

void EmemProcPage::onChanged(int id) {
    if (id == kMode) applyMode();
}

// Microprocessor mode and a high CNVss must go together: either one without the other is refused
// with a message and the id of the mode field.
std::optional<int> EmemProcPage::checkLeave() {
    const bool high = levels_[kCnvss] == 1;
    const bool micro = mode() == kProcessorModes[2];
    if (micro != high) {
        ERR_DispErrMsg(16384, "CNVss");
        return kMode;
    }
    return std::nullopt;
}

// --- Emulation Memory ---

EmemBankPage::EmemBankPage(EmemSheet& sheet, bool viewMode) : SheetPage("Emulation Memory", 4620), sheet_(sheet) {
    add({.id = kMonitorBank, .kind = FieldKind::Text, .label = "Debug Monitor Bank Address:", .readOnly = viewMode});
    for (int area = 0; area < 4; ++area) {
        const std::string name = "Area" + std::to_string(area + 1) + " ";
        add({.id = kBank1 + area, .kind = FieldKind::Text, .label = name + "Bank", .readOnly = viewMode});
        add({.id = kLength1 + area, .kind = FieldKind::Choice, .label = name + "Length", .readOnly = viewMode});
        add({.id = kMap1 + area, .kind = FieldKind::Choice, .label = name + "Map", .readOnly = viewMode});
    }
    add({.id = kRomLabel, .kind = FieldKind::Label, .label = "Internal ROM Area:"});
    add({.id = kRomText, .kind = FieldKind::Label, .label = ""});
    readStored();
}

// Runs in the constructor and again from applySavedSettings, which thereby picks up texts saved
// since the page was built.
void EmemBankPage::readStored() {
    monitorBank_ = iniText("EMEM", "DebugMonitorAddress", "F0", 63);
    for (int area = 1; area <= 4; ++area) {
        auto& stored = stored_[static_cast<std::size_t>(area - 1)];
        stored.bank = iniText("EMEM", areaKey(area, "BankAddress").c_str(), "0", 63);
        stored.length = iniText("EMEM", areaKey(area, "Length").c_str(), kLength256K, 63);
        stored.map = iniText("EMEM", areaKey(area, "Map").c_str(), kNoUse, 63);
    }
}

void EmemBankPage::initialise(SheetPresenter&) {
    mutableField(kMonitorBank).text = monitorBank_;
    char code = 0;
    const bool sized = sheet_.target().emulationMemorySize(code);
    if (!sized) ERR_DispErrMsg();
    for (int area = 0; area < 4; ++area) {
        const auto& stored = stored_[static_cast<std::size_t>(area)];
        mutableField(kBank1 + area).text = stored.bank;
        auto& length = mutableField(kLength1 + area);
        auto& map = mutableField(kMap1 + area);
        if (sized) {
            // Code '0' offers both lengths, any other code just 1MB. Items are appended, so this
            // expects lists that are still empty.
            if (code == '0') length.items.emplace_back(kLength256K);
            length.items.emplace_back(kLength1M);
            map.items.assign(kMapTexts.begin(), kMapTexts.end());
        }
        for (auto* list : {&length, &map}) {
            const std::string& wanted = list == &length ? stored.length : stored.map;
            for (std::size_t i = 0; i < list->items.size(); ++i)
                if (list->items[i] == wanted) list->selected = static_cast<int>(i);
        }
    }
    char text[64];
    // Record values 0xF0000 and 0xFFFFF read "0F0000 - 0FFFFF is allocated."; even two eight-digit
    // values need only 33 characters of the buffer.
    std::snprintf(text, sizeof text, "%06X - %06X is allocated.", static_cast<unsigned>(sheet_.record()[4]),
                  static_cast<unsigned>(sheet_.record()[5]));
    mutableField(kRomText).text = text;
}

// Checked on each activation, since the mode may have been changed on the status page in the
// meantime.
void EmemBankPage::onActivate() {
    const bool enabled = !sheet_.microprocessorMode();
    mutableField(kRomLabel).enabled = enabled;
    mutableField(kRomText).enabled = enabled;
}

EmemSettings EmemBankPage::settings(const std::string& processorMode) const {
    EmemSettings settings{.processorMode = processorMode, .monitorBank = monitorBank_, .areas = stored_};
    // Until initialise has run the fields hold no settings, so the stored texts stand in for them.
    if (!initialised()) return settings;
    settings.monitorBank = field(kMonitorBank).text;
    for (int area = 0; area < 4; ++area) {
        auto& out = settings.areas[static_cast<std::size_t>(area)];
        out.bank = field(kBank1 + area).text;
        out.length = field(kLength1 + area).selectedText();
        out.map = field(kMap1 + area).selectedText();
    }
    return settings;
}

// Works for a page that was never shown too: settings() then returns the stored texts or their
// defaults, and these are written back. The mode is left empty because saveOnOk writes that key
// itself.
void EmemBankPage::save() {
    const EmemSettings now = settings({});
    writeIniText("EMEM", "DebugMonitorAddress", now.monitorBank);
    for (int area = 1; area <= 4; ++area) {
        const auto& a = now.areas[static_cast<std::size_t>(area - 1)];
        writeIniText("EMEM", areaKey(area, "BankAddress").c_str(), a.bank);
        writeIniText("EMEM", areaKey(area, "Length").c_str(), a.length);
        writeIniText("EMEM", areaKey(area, "Map").c_str(), a.map);
    }
}

// --- the sheet ---

EmemSheet::EmemSheet(bool owned, const McuRecord& record, bool viewMode, std::unique_ptr<EmemTarget> target)
    : PropertySheet("Emem", owned),
      record_(record),
      viewMode_(viewMode),
      target_(target ? std::move(target) : makeCoreEmemTarget()),
      proc_(addPage<EmemProcPage>(*this, viewMode)),
      bank_(addPage<EmemBankPage>(*this, viewMode)) {
    setNextHideControl(kNextHide);
    setNextHide(iniInt("EMEM", "NextHide", 0) != 0);
}

void EmemSheet::saveOnOk() {
    if (viewMode_) {
        writeIniInt("EMEM", "NextHide", nextHide() ? 1 : 0);
        return;
    }
    // The pin levels that do not fit the mode are notices; they never stop OK.
    const std::string mode = proc_.initialised() ? proc_.mode() : iniText("EMEM", "ProcessorMode", kProcessorModes[0], 63);
    const auto& levels = proc_.levels();
    // RDY and HOLD matter only outside single-chip mode, while NMI is checked in every mode. If
    // the status page was never shown its levels are still -1 and no notice appears.
    if (mode != kProcessorModes[0]) {
        if (levels[2] == 0) ERR_DispErrMsg(16381, "RDY*");
        if (levels[3] == 0) ERR_DispErrMsg(16381, "HOLD*");
    }
    if (levels[4] == 0) ERR_DispErrMsg(16381, "NMI*");
    writeIniText("EMEM", "ProcessorMode", mode);
    bank_.save();
    writeIniInt("EMEM", "NextHide", nextHide() ? 1 : 0);
}

int EmemSheet::doModal(SheetPresenter& presenter) {
    if (!presenter.runSheet(*this)) return 2;
    return viewMode_ ? 0 : 1;
}

int EmemSheet::applySavedSettings() {
    const std::string mode = iniText("EMEM", "ProcessorMode", kProcessorModes[0], 63);
    bank_.readStored();
    const EmemSettings settings = bank_.settings(mode);
    // Clearing NextHide in the store makes the next sheet that is built start with the flag off.
    // The 0 returned is the failure result of applySavedSettings.
    const auto fail = [] {
        ERR_DispErrMsg();
        writeIniInt("EMEM", "NextHide", 0);
        return 0;
    };
    if (!target_->setEmemData(packEmemData(settings))) {
        // The core's argument error is replaced by the allocation notice before fail() displays
        // the error; other errors are shown as the core left them.
        if (currentError() == kArgumentError) ERR_SetErrMsg(static_cast<std::int32_t>(kAllocationNotice));
        return fail();
    }
    // Counts used areas only, in the order packEmemData packs them: with areas 2 and 4 used, they
    // get positions 0 and 1, matching words 3 and 4.
    std::int32_t position = 0;
    for (const auto& area : settings.areas) {
        if (!areaUsed(area)) continue;
        if (!target_->putMap(position++, mapCharacter(area.map))) return fail();
    }
    return 1;
}

}  // namespace qel::targetgui
