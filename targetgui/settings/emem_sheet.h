// The "Emem" sheet: processor mode and pin levels ("Status"), monitor bank,
// emulation-memory areas and the internal ROM ("Emulation Memory").
#pragma once

#include "targetgui/settings/emem_data.h"
#include "targetgui/settings/emem_target.h"
#include "targetgui/settings/property_sheet.h"

#include <array>
#include <cstdint>
#include <memory>

namespace qel::targetgui {

using McuRecord = std::array<std::int32_t, 72>;

namespace emem {
inline constexpr int kMode = 5012;
inline constexpr int kMonitorBank = 5013;
inline constexpr int kLength1 = 5014;  // .. 5017
inline constexpr int kMap1 = 5018;     // .. 5021
inline constexpr int kBank1 = 5022;    // .. 5025
inline constexpr int kRomLabel = 6040;
inline constexpr int kRomText = 6041;
inline constexpr int kPin1 = 5031;  // BYTE, CNVss, RDY, HOLD, NMI: 5031 .. 5035
inline constexpr int kNextHide = 1284;
}  // namespace emem

class EmemSheet;

class EmemProcPage final : public SheetPage {
public:
    EmemProcPage(EmemSheet& sheet, bool viewMode);
    std::string mode() const { return field(emem::kMode).selectedText(); }
    void setStoredMode(const std::string& mode) { storedMode_ = mode; }
    const std::array<std::int32_t, 5>& levels() const { return levels_; }
    std::optional<int> checkLeave() override;

private:
    void initialise(SheetPresenter& presenter) override;
    void onChanged(int id) override;
    void applyMode();

    EmemSheet& sheet_;
    std::string storedMode_;
    // -1 until the target reported them.
    std::array<std::int32_t, 5> levels_{-1, -1, -1, -1, -1};
};

class EmemBankPage final : public SheetPage {
public:
    EmemBankPage(EmemSheet& sheet, bool viewMode);
    // The settings as the page holds them (stored texts until it is shown).
    EmemSettings settings(const std::string& processorMode) const;
    void readStored();
    void save() override;

private:
    void initialise(SheetPresenter& presenter) override;
    void onActivate() override;

    EmemSheet& sheet_;
    std::string monitorBank_;
    std::array<EmemArea, 4> stored_;
};

class EmemSheet final : public PropertySheet {
public:
    EmemSheet(bool owned, const McuRecord& record, bool viewMode, std::unique_ptr<EmemTarget> target);

    bool viewMode() const { return viewMode_; }
    const McuRecord& record() const { return record_; }
    EmemTarget& target() { return *target_; }
    EmemProcPage& procPage() { return proc_; }
    EmemBankPage& bankPage() { return bank_; }
    bool microprocessorMode() const { return microprocessor_; }
    void setMicroprocessorMode(bool on) { microprocessor_ = on; }

    // Shows the sheet: 2 without OK; with OK 1 after saving, 0 in view mode.
    int doModal(SheetPresenter& presenter);
    // Sends the saved settings to the target without showing anything.
    int applySavedSettings();

private:
    void saveOnOk() override;

    McuRecord record_;
    bool viewMode_;
    std::unique_ptr<EmemTarget> target_;
    bool microprocessor_ = false;
    EmemProcPage& proc_;
    EmemBankPage& bank_;
};

}  // namespace qel::targetgui
