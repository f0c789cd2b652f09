// Pages 2 to 4 of the Init sheet: debugging information, run mode, resume.
#pragma once

#include "targetgui/settings/sheet_page.h"

#include <vector>

namespace qel::targetgui {

namespace initpage {
inline constexpr int kCompiler = 2680;
inline constexpr int kFormat = 2681;
inline constexpr int kOnDemand = 2554;
inline constexpr int kTempLabel = 2556;
inline constexpr int kTempFolder = 2557;
inline constexpr int kTempRefer = 2555;
inline constexpr int kSampling = 2582;
inline constexpr int kFreeRun = 2583;
inline constexpr int kPeriod = 2584;
inline constexpr int kStatus = 2585;
inline constexpr int kScriptFile = 2560;
inline constexpr int kScriptRefer = 567;
inline constexpr int kResume = 2558;
inline constexpr int kAutoLoad = 2559;
}  // namespace initpage

class CompilerPage final : public SheetPage {
public:
    // A first use (no [OTHER] FMT stored) writes the defaults at once.
    CompilerPage();
    // The OMF and FMT tags of the chosen items; -1 when none is chosen.
    int chosenCompiler() const;
    int chosenFormat() const;
    void save() override;

private:
    void initialise(SheetPresenter& presenter) override;
    void onChanged(int id) override;
    void onPressed(int id, SheetPresenter& presenter) override;
    void fillFormats(int compiler);
    void enableTemp();

    std::vector<int> compilerTags_;
    std::vector<int> formatTags_;
};

// The run-mode values the sheet saves on OK, visited or not.
struct RunModeValues {
    int mode = 0;
    int time = 1000;
    int stat = 0;
};

class RunModePage final : public SheetPage {
public:
    RunModePage();
    const RunModeValues& values() const { return values_; }
    void load();
    std::optional<int> checkLeave() override;
    void save() override;

private:
    void initialise(SheetPresenter& presenter) override;
    void onChanged(int id) override;
    void takeFields();
    RunModeValues values_;
};

class ResumePage final : public SheetPage {
public:
    ResumePage();
    void save() override;

private:
    void initialise(SheetPresenter& presenter) override;
    void onPressed(int id, SheetPresenter& presenter) override;
};

// Sampling periods the page lets through, in milliseconds.
inline constexpr int kMinPeriod = 500;
inline constexpr int kMaxPeriod = 5000;

}  // namespace qel::targetgui
