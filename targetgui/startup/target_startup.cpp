/*
 * Brings the target up from the saved settings and lets the person correct them. vqbInitInstance
 * shows the settings sheet if needed, runs targetStartup and, after most failures, disconnects,
 * offers the sheet again and tries once more. startupSteps sends the settings to the core in a
 * fixed order: values first, then the link, the MCU record, memory, clocks and the final start.
 * Failures leave a reason with the application, and the core's error number decides whether a
 * retry is offered.
 */
#include "targetgui/startup/target_startup.h"

#include "core/api/link_time_out.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/module/missing_entry_point.h"
#include "platform/system/regular_file.h"
#include "platform/system/serial_devices.h"
#include "platform/ui/ui_services.h"
#include "targetgui/settings/core_entry.h"
#include "targetgui/settings/init_sheet.h"
#include "targetgui/settings/port_settings.h"
#include "targetgui/settings/settings_store.h"
#include "targetgui/settings/sheet_presenter.h"
#include "targetgui/startup/mcu_file.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace qel::targetgui {
namespace {

constexpr std::uint32_t kFirmwareDownloadFailed = 16221;
constexpr const char* kCantOpenMcu = "Can't Open MCU file.";

// The window that stands on the screen while the target is talked to.
class InformationWindow {
public:
    // Does nothing while the window is up. After close it opens a new one, so the steps can take
    // it down for a dialog and bring it back.
    void show() {
        if (window_) return;
        const char* version = coreEntry<fn::TextOut>("IN1_Get_VQVersion")();
        const char* year = coreEntry<fn::TextOut>("IN1_Get_Copyrightyear")();
        const std::string text = std::string(version ? version : "") + "Copyright (C) " + (year ? year : "");
        window_ = ui::uiServices().openProgress("Qelvar", text, false);
    }
    void close() { window_.reset(); }

private:
    std::unique_ptr<ui::ProgressDialog> window_;
};

// Why the target was not started, for whoever started the program: the
// boxes that said so may have been closed unread or gone nowhere.
void noteFailure(const std::string& reason) { vqbApp().NoteTargetStartFailure(reason); }

// The error number is read when the text is built, so call this before anything that may change
// it.
std::string withError(const std::string& reason) {
    return reason + " (error " + std::to_string(currentError()) + ")";
}

bool showInitSheet(SheetPresenter& presenter) {
    InitSheet sheet(false, [] { return system::listSerialDevices(); });
    if (presenter.runSheet(sheet)) return true;
    // An earlier reason is kept in front of the new one, so a cancelled retry still tells why the
    // first attempt failed. It is empty on the first showing because vqbInitInstance clears it.
    const std::string before = vqbApp().TargetStartFailure();
    noteFailure(before.empty() ? "the start-up settings were cancelled"
                               : before + ", and the start-up settings offered again were cancelled");
    return false;
}

// A FIFO or device named as the MCU file would hold start-up until someone
// wrote to it.
bool mcuFileOpens(const std::string& path) {
    std::string reason;
    return bool(system::openRegularFile(path, reason));
}

void cantOpenMcuFile(const std::string& path) {
    noteFailure(path.empty() ? "no MCU file is set" : "the MCU file \"" + path + "\" could not be opened");
    ui::uiServices().messageBox(kCantOpenMcu, "Error", ui::Buttons::Ok, ui::Icon::Warning);
}

// A clock is chosen by one digit.
char clockCharacter(const char* key, int fallback) {
    // The range 0 to 9 keeps the result a single digit: 7 gives '7', while a stored 12 takes the
    // fallback.
    return static_cast<char>('0' + iniBoundedInt("OTHER", key, fallback, {0, 9}));
}

int startupSteps(SheetPresenter& presenter, InformationWindow& info) {
    // The retry decision reads the error number; it must not be an old one.
    coreEntry<fn::ErrSetErrId>("ERR_SetErrID")(0);
    const char kind = coreEntry<fn::CheckEmulatorType>("IN2_CheckEmulatorType")();
    const int timeOut = iniBoundedInt("OTHER", "TIMEOUT", core::kLinkTimeOutDefault, core::kLinkTimeOutSeconds);
    const int monitorCheck = iniInt("OTHER", "MonitorCheck", 1);
    const PortSettings port = ReadPortSettings();

    const std::string mcuPath = iniText("MCU", "PATH", "", 259);
    // Checked before the link is opened, so a bad path ends the start without touching the target.
    if (!mcuFileOpens(mcuPath)) {
        cantOpenMcuFile(mcuPath);
        return 0;
    }
    // Carries the definition file's flag over to the initialisation file. Any value but 1 removes
    // the key, so a flag left by an earlier start doesn't stay in force.
    if (defInt("GENERAL", "DownloadWithMonitor", 0) == 1) {
        writeIniInt("MON_FILE", "DownloadWithMonitor", 1);
    } else {
        deleteIniKey("MON_FILE", "DownloadWithMonitor");
    }
    coreEntry<fn::SetBpMaxCount>("IN1_Set_BP_MaxCount")(mcuBreakpointCount(mcuPath));
    const std::string monitor = monitorName(mcuPath, port.kind);
    coreEntry<fn::SetFreeRunMode>("IN2_Set_FreeRunMode")(iniInt("RUNMODE", "MODE", 0) != 0 ? 1 : 0);
    coreEntry<fn::SetCheckRunSampling>("ENV_Set_CheckRunSampling")(iniInt("RUNMODE", "TIME", 1000));

    // Stays all zero unless USE_EM9300 is set. Then the file's six words fill the first entries,
    // and a line the file lacks arrives as -1, the signed form of 0xFFFFFFFF.
    McuRecord record{};
    if (defInt("INIT", "USE_EM9300", 0) != 0) {
        const auto words = readMcuWords(iniText("MCU", "PATH", "", 254));
        if (!words) {
            cantOpenMcuFile(mcuPath);
            return 0;
        }
        for (std::size_t i = 0; i < words->size(); ++i) record[i] = static_cast<std::int32_t>((*words)[i]);
    }

    info.show();
    coreEntry<fn::SetEnv>("IN1_SetEnv")(monitor.c_str(), timeOut, monitorCheck);
    // Named copies give IN1_Init writable text that lives until the call returns.
    std::string first = port.text;
    std::string second = portNumberArgument(port);
    if (coreEntry<fn::Init>("IN1_Init")(port.kind, first.data(), second.data()) != 1) {
        noteFailure(withError("no link to the target: the link the settings name did not connect"));
        ERR_DispErrMsg();
        info.close();
        return 0;
    }
    if (coreEntry<fn::McuRecordIn>("IN1_Put_mcu")(record.data()) != 1) {
        noteFailure(withError("the target did not take the MCU file's settings"));
        ERR_DispErrMsg();
        return 0;
    }
    // Kind 'A' skips the memory step. For the others the window makes way for the sheet, then
    // returns while the settings are applied.
    if (kind != 'A') {
        info.close();
        if (!ememDialogAtStartup(record, presenter)) {
            noteFailure("the start-up settings were cancelled");
            return 0;
        }
        info.show();
        if (!ememApplyAtStartup()) {
            noteFailure(withError("the target did not take its memory settings"));
            return 0;
        }
    }
    if (coreEntry<fn::ChangeClock>("IN2_ChangeClock")(clockCharacter("CLOCK1", 0), clockCharacter("CLOCK2", 1)) != 1) {
        noteFailure(withError("the target did not take its clock settings"));
        ERR_DispErrMsg();
        return 0;
    }
    if (coreEntry<fn::NoArgs>("IN1_init_inter")() != 1) {
        noteFailure(withError("the target did not start"));
        ERR_DispErrMsg();
        return 0;
    }
    return 1;
}

}  // namespace

int targetStartup(SheetPresenter& presenter) {
    // Declared outside the try, so the window is closed on every way out, an exception included.
    InformationWindow info;
    try {
        return startupSteps(presenter, info);
    } catch (const module::MissingEntryPoint&) {
        // The binder has told the user which name is missing.
        return 0;
    }
}

int vqbInitInstance(SheetPresenter& presenter) {
    try {
        ERR_Init();
        // Clears the old reason; showInitSheet takes whatever is there as the cause of a failed
        // first attempt.
        noteFailure({});
        vqbApp().SetHelpPath();
        vqbApp().SetProfilePath();
        if (vqbApp().CheckMultiBoot(nullptr) == 0) return 0;
        vqbApp().LoadStdProfileSettings();
        // Holding the Control key brings up the sheet even when HIDE says to skip it.
        if (ui::uiServices().controlKeyHeld() || iniInt("OTHER", "HIDE", 0) == 0) {
            if (!showInitSheet(presenter)) return 0;
        }
        if (targetStartup(presenter)) return 1;
        // This error ends the start at once, with no second sheet and no retry.
        if (currentError() == kFirmwareDownloadFailed) {
            noteFailure(withError("the target's firmware could not be downloaded"));
            return 0;
        }
        // The link is taken down before the settings are offered again, since the retry runs
        // IN1_Init anew. Without a COM_Close entry there is no retry.
        coreEntry<fn::NoArgs>("IN1_Dis_Connect")();
        const auto close = transportEntryOrNull<fn::ComClose>("COM_Close");
        if (!close) return 0;
        close();
        vqbApp().SetQuitFlag(0);
        // HIDE goes back to 0, so the next start shows the sheet too unless it is set again.
        writeIniText("OTHER", "HIDE", "0");
        if (!showInitSheet(presenter)) return 0;
        return targetStartup(presenter);
    } catch (const module::MissingEntryPoint&) {
        return 0;
    }
}

void vqbOnEnvInit(SheetPresenter& presenter) {
    try {
        InitSheet sheet(true, [] { return system::listSerialDevices(); });
        std::int32_t state = 0;
        // The run state is taken before the sheet opens, and it decides below whether the clock
        // source and rate are sent.
        VQB_Check_run(&state, 0);
        if (!presenter.runSheet(sheet)) return;
        if (coreEntry<fn::ChangeClock>("IN2_ChangeClock")(clockCharacter("CLOCK1", 0), clockCharacter("CLOCK2", 1)) !=
            1) {
            ERR_DispErrMsg();
        }
        if (state != host::kTargetStopped) return;
        // A nonzero TIMERESOURCE sends '1' and the MCUCYCLE number, so "12.5" goes out as 12.5.
        // Otherwise '0' and 16 are sent.
        const bool mcuClock = iniInt("INIT", "TIMERESOURCE", 0) != 0;
        coreEntry<fn::PutClock>("IN2_Put_clock")(mcuClock ? '1' : '0');
        const std::string clock = mcuClock ? iniText("INIT", "MCUCYCLE", "16", 63) : "16";
        coreEntry<fn::PutRclk>("IN2_Put_RCLK")(std::strtod(clock.c_str(), nullptr));
    } catch (const module::MissingEntryPoint&) {
    }
}

// Hands the record to the core, lets the sheet work on it, then refills it with what the core
// holds. Returns 0 only when the sheet was shown and gave 2; a nonzero NextHide skips the sheet
// and counts as success.
int ememDialogAtStartup(McuRecord& record, SheetPresenter& presenter) {
    coreEntry<fn::McuRecordIn>("IN1_Set_mcu_data")(record.data());
    EmemSheet sheet(true, record, false, nullptr);
    if (iniInt("EMEM", "NextHide", 0) == 0 && sheet.doModal(presenter) == 2) return 0;
    coreEntry<fn::McuRecordOut>("IN1_Get_mcu")(record.data());
    return 1;
}

// Starts from the core's current record, not the caller's, and applies the saved settings without
// showing a sheet.
int ememApplyAtStartup() {
    McuRecord record{};
    coreEntry<fn::McuRecordOut>("IN1_Get_mcu")(record.data());
    EmemSheet sheet(true, record, false, nullptr);
    return sheet.applySavedSettings();
}

// Returns 1 whatever the sheet's result, and also when an entry point can't be found.
int createEmemDialog(SheetPresenter& presenter) {
    try {
        McuRecord record{};
        coreEntry<fn::McuRecordOut>("IN1_Get_mcu")(record.data());
        EmemSheet sheet(true, record, true, nullptr);
        sheet.doModal(presenter);
    } catch (const module::MissingEntryPoint&) {
    }
    return 1;
}

}  // namespace qel::targetgui
