/*
 * Opens the link to the target's monitor, compares the monitor's firmware with a file beside the
 * program, replaces it if asked, and closes the link again. init chooses the way by port kind and
 * ends with the configured time-out in force; initInter then brings the target into its starting
 * state and relies on what init left behind. opened_ records that this layer opened the link, and
 * closing depends on it. Failures return false or 0 with the reason in the shared error state,
 * where a firmware warning may remain even after success.
 */
#include "core/target/control/connection.h"

#include "core/api/load.h"
#include "core/target/control/control_settings.h"
#include "core/target/control/firmware_download.h"
#include "core/target/control/srecord_line.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/control/target_tables.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"
#include "core/target/monitor/commands/monitor_state.h"
#include "platform/system/regular_file.h"
#include "platform/system/unique_file.h"
#include "core/target/target_work_gate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace qel::core::control {
namespace {

// Ties the host's port number to the transport kind that the link is opened with.
struct PortRow {
    std::int32_t port;
    std::int32_t transport;
    std::int32_t openTimeOut;  // 0: none set
};

constexpr std::array<PortRow, 10> kPorts{{
    {282, 3, 15}, {284, 1, 0}, {286, 5, 4}, {287, 4, 4}, {288, 10, 4},
    {289, 6, 4}, {290, 7, 4}, {291, 8, 4}, {292, 9, 4}, {299, 11, 4},
}};

// Null for an unlisted port, which callers report as kUnknownPort.
const PortRow* portRow(std::int32_t port) {
    for (const auto& row : kPorts)
        if (row.port == port) return &row;
    return nullptr;
}

// Baud rate divided by ten, by the speed character of the serial link.
std::int32_t serialSpeed(const char* text) {
    // A null or empty text and unlisted characters give 960, that is 9600 baud; '1' gives 1920, or
    // 19200 baud.
    switch (text ? text[0] : '\0') {
    case '1': return 1920;
    case '4': return 3840;
    case 'E': return 480;
    case 'F': return 240;
    case 'G': return 120;
    default: return 960;
    }
}

constexpr std::int32_t kDefaultSerialSpeed = 960;
// Sixteen bytes with a pause of 55 ms after each make the wake-up last about 0.9 seconds.
constexpr std::int32_t kWakeUpBytes = 16;
constexpr std::uint32_t kWakeUpPauseMs = 55;

// The emulator model each monitor kind names in the firmware-version line.
std::string_view modelText(char kind) {
    switch (kind) {
    case '2': return "(high-function emulator)";
    case '3': return "(compact emulator)";
    case '4': return "(LAN emulator)";
    case 'F': return "";
    case 'A': return "(on-chip debugging emulator)";
    default: return "(serial monitor)";
    }
}

// A failed firmware check that speaks about the firmware itself: the monitor
// answered and the link works. Any other failure is the link's or the
// protocol's, and a connection that cannot talk to its monitor is no
// connection at all, whatever kind of link it is.
bool isFirmwareWarning(std::uint32_t error) {
    return error == err::kFirmwareFile || error == err::kFirmwareMismatch || error == err::kFirmwareNewer;
}

using File = system::UniqueFile;

}  // namespace

// Takes the identity from the first data record, skipping empty and header records before it. A
// file that cannot be opened, another record kind, a bad checksum or fewer than four data bytes
// gives no identity.
std::optional<FirmwareIdentity> readFirmwareIdentity(const std::string& path) {
    std::string reason;
    File file(system::openRegularStream(path, reason));
    if (!file) return std::nullopt;
    while (auto line = readRecordLine(file.get())) {
        const SRecordLine record = parseSRecordLine(*line);
        if (record.kind == SRecordLine::Kind::Empty || record.kind == SRecordLine::Kind::Header) continue;
        if (record.kind != SRecordLine::Kind::Data || !record.checksumOk || record.data.size() < 4)
            return std::nullopt;
        const auto& d = record.data;
        // The first three bytes form the version and the fourth the kind: 02 01 05 41 gives
        // version 0x020105 and kind 0x41.
        return FirmwareIdentity{(std::uint32_t(d[0]) << 16) | (std::uint32_t(d[1]) << 8) | d[2], d[3]};
    }
    return std::nullopt;
}

int Connection::setEnv(std::string firmwareBase, std::int32_t timeOut, std::int32_t downloadFlag) {
    firmwareBase_ = std::move(firmwareBase);
    timeOut_ = timeOut;
    downloadFlag_ = downloadFlag;
    // The fields are set even if the settings cannot be written; the result speaks only of that
    // write.
    return coreFrame().settings().write(keys::kTimeOut, timeOut) ? 1 : 0;
}

// The name follows the monitor kind, so the configuration must have been read from the target
// first.
std::string Connection::firmwareFileName() {
    const auto& config = t_.monitor().context.config;
    switch (config.kind()) {
    case '1': return firmwareBase_ + "L.S";
    case '2': return firmwareBase_ + "H.S";
    case '3':
    case '4': return firmwareBase_ + "U.S";
    case 'F': return firmwareBase_ + ".S";
    case 'A': return t_.monitor().configuration.firmwareName();
    default: return firmwareBase_;
    }
}

std::string Connection::firmwarePath() {
    return (std::filesystem::path(t_.programPath()).parent_path() / firmwareFileName()).string();
}

// Reads the configuration first, since the file name depends on it, then compares status, kind and
// version in that order. The error raised matters as much as the result: callers use it to choose
// between closing, downloading and going on.
bool Connection::checkFirmware() {
    auto& errors = errorState();
    if (!t_.monitor().configuration.read().ok()) return false;
    const auto& words = t_.monitor().context.config.words;
    using monitor::MonitorConfig;
    // The two status characters of the configuration.
    if (words[22] == '0' || words[23] == '2') {
        errors.raise(err::kFirmwareMismatch);
        return false;
    }
    const std::string path = firmwarePath();
    const auto file = readFirmwareIdentity(path);
    if (!file) {
        errors.raise(err::kFirmwareFile, path);
        return false;
    }
    if (file->kind != std::uint32_t(words[MonitorConfig::KindIdentifier])) {
        errors.raise(err::kFirmwareMismatch);
        return false;
    }
    // Packed like the file's version: 2, 1 and 5 give 0x020105, so comparing the part above the
    // low byte orders by major, then minor.
    const std::uint32_t target = (std::uint32_t(words[MonitorConfig::VersionMajor]) << 16) +
                                 (std::uint32_t(words[MonitorConfig::VersionMinor]) << 8) +
                                 std::uint32_t(words[MonitorConfig::VersionRevision]);
    // The revision must match exactly and is tested first. Target 2.1.6 against file 2.0.5 is
    // therefore a mismatch, while 2.1.5 against 2.0.5 is reported as newer.
    if ((target & 0xFF) != (file->version & 0xFF)) {
        errors.raise(err::kFirmwareMismatch);
        return false;
    }
    if ((target >> 8) > (file->version >> 8)) {
        errors.raise(err::kFirmwareNewer, "Qelvar");
        return false;
    }
    // An older target is a mismatch, the one warning that callers answer with a download.
    if ((target >> 8) < (file->version >> 8)) {
        errors.raise(err::kFirmwareMismatch);
        return false;
    }
    return true;
}

bool Connection::downloadMonitorFirmware() {
    // The firmware goes frame by frame with its progress pumping between,
    // the turn held throughout: what the pumps deliver finds the target busy.
    const WorkTurn turn;
    // Nothing has been created yet, so a refused turn needs no undoing.
    if (!turn) return false;
    auto& frame = coreFrame();
    auto& dialogs = frame.dialogs();
    WindowHandle dialog = dialogs.createMonitorDialog(dialogs.toplevel());
    if (!dialog) return false;
    const std::string path = firmwarePath();
    std::string reason;
    File file(system::openRegularStream(path, reason));
    if (!file) {
        errorState().raise(err::kFirmwareFile, path);
        dialogs.destroyGeneric(dialog);
        return false;
    }
    dialogs.monitorRedraw(file.get());
    // Automation calls are answered at once while the monitor is replaced.
    frame.events().automationDownload(true);
    FirmwareDownload download(t_);
    auto progress = [](std::FILE* f) { coreFrame().dialogs().monitorRedraw(f); };
    const bool packed = t_.serviceInfo(kServiceDownloadMethod) == 6;
    const bool ok = packed ? download.packed(file.get(), path, progress)
                           : download.recordByRecord(file.get(), path, progress);
    // Reached whether the download worked or not, so the automation state is always put back. The
    // dialog is then given a null stream before the file closes, so that its last call does not
    // name a closed one.
    frame.events().automationDownload(false);
    dialogs.monitorRedraw(nullptr);
    file.reset();
    dialogs.destroyGeneric(dialog);
    return ok;
}

bool Connection::downloadAndReread() {
    // Downloading gets at least 100: a configured 10 gives 100, and 40 gives 110. The caller
    // restores the configured value afterwards.
    t_.link().setTimeOut(std::max(timeOut_ + 70, 100));
    if (!downloadMonitorFirmware()) {
        errorState().raise(err::kDownloadFailed);
        return false;
    }
    // The configuration read earlier describes the replaced firmware, so it is fetched again.
    return t_.monitor().configuration.read().ok();
}

void Connection::setLinkTimeOut() { t_.link().setTimeOut(timeOut_); }

// Returns false so that a failing step can close and report in one statement. A link that this
// layer did not open is left alone.
bool Connection::dropLink() {
    if (opened_ && t_.link().isOpen()) t_.link().close();
    opened_ = false;
    commText_.clear();
    return false;
}

bool Connection::open(std::int32_t transportKind, char* text, std::int32_t number) {
    t_.attachLink();
    commText_.clear();
    // A new connection replaces the one this layer opened before.
    if (opened_ && t_.link().isOpen()) t_.link().close();
    opened_ = false;
    t_.monitor().memory.forgetMonitorBank();
    if (t_.link().open(transportKind, text, number)) {
        opened_ = true;
        return true;
    }
    // The link's own error is passed on, so callers need raise nothing more.
    errorState().raise(t_.link().lastError());
    return false;
}

int Connection::init(std::int32_t portKind, char* first, char* second) {
    // Kept even if the connection fails; initInter later uses it to recognise the serial port.
    portKind_ = portKind;
    const PortRow* row = portRow(portKind);
    if (!row) {
        errorState().raise(err::kUnknownPort);
        return 0;
    }
    t_.run().resetState();
    if (portKind == 284) return initSerial(first, second) ? 1 : 0;
    if (portKind == 282) {
        t_.link().setTimeOut(row->openTimeOut);
        // Here second holds a port number as text; null gives 0.
        const std::int32_t port = second ? std::atoi(second) : 0;
        if (!open(row->transport, first, port)) return 0;
        if (!checkFirmware()) {
            // Only a link or protocol failure closes the link; with a firmware warning the
            // connection can still be used.
            if (!isFirmwareWarning(errorState().error())) {
                dropLink();
                return 0;
            }
            const char kind = t_.monitor().context.config.kind();
            // Only these two kinds get new firmware, and only if setEnv asked for it. A missing
            // file or a newer target then returns 0 with the link still open, because only a
            // mismatch leads to a download.
            if ((kind == '4' || kind == 'A') && downloadFlag_ == 1) {
                if (errorState().error() != err::kFirmwareMismatch) return 0;
                if (!downloadAndReread()) return 0;
            }
            // A link that cannot replace the firmware keeps its error as a warning.
        }
        // Replaces the time-out used for opening, or the long one left by a download.
        setLinkTimeOut();
        return 1;
    }
    return initParallelLike(row->transport, first, second, portKind >= 288 && portKind <= 292) ? 1 : 0;
}

bool Connection::initSerial(char* first, char* second) {
    auto& settings = coreFrame().settings();
    // This way ignores second, opens at the default speed and sends no wake-up bytes. A firmware
    // warning fails it with the link left open, while other failures close the link.
    if (settings.read(keys::kUseEm9300) != 0) {
        if (!open(1, first, kDefaultSerialSpeed)) return false;
        t_.link().setTimeOut(3);
        if (!checkFirmware()) return isFirmwareWarning(errorState().error()) ? false : dropLink();
        setLinkTimeOut();
        return true;
    }
    if (!open(1, first, serialSpeed(second))) return false;
    // The zeros go out before the first command, unless the monitor-debug setting is on.
    if (settings.read(keys::kMonitorDebug) == 0) {
        const char zero = 0;
        for (int i = 0; i < kWakeUpBytes; ++i) {
            if (!t_.link().sendBlock({&zero, 1})) {
                errorState().raise(t_.link().lastError());
                return dropLink();
            }
            // The monitor's own pause: the windows and the clients are
            // served meanwhile. A STOP does not cut the wake-up short; it
            // stays with the connection.
            t_.monitor().context.protocol.waitMsec(kWakeUpPauseMs);
        }
    }
    // A firmware warning is let through with its error still raised; no download is tried over the
    // serial link.
    if (!checkFirmware() && !isFirmwareWarning(errorState().error())) return dropLink();
    setLinkTimeOut();
    return true;
}

bool Connection::initParallelLike(std::int32_t transportKind, char* first, char* second, bool modeSetting) {
    // This value covers opening and the firmware check; the configured one follows at the end.
    t_.link().setTimeOut(4);
    // USB passes an empty serial number as none.
    char* text = (transportKind == 11 && first && first[0] == '\0') ? nullptr : first;
    const std::int32_t number = second ? std::atoi(second) : 0;
    if (!open(transportKind, text, number)) return false;
    if (modeSetting) {
        // The mode comes from the kind the link reports after opening, not from the one asked for:
        // kind 8 stores 3, and a kind outside 6 to 9 stores 0.
        const std::int32_t opened = t_.link().openKind();
        const int mode = opened == 6 ? 1 : opened == 7 ? 2 : opened == 8 ? 3 : opened == 9 ? 4 : 0;
        coreFrame().settings().write(keys::kEppType, std::to_string(mode));
    }
    const bool checked = checkFirmware();
    if (!checked && !isFirmwareWarning(errorState().error())) return dropLink();
    // Without the download flag a firmware warning falls through to success with its error still
    // raised. With it, anything but a mismatch ends here, the link staying open.
    if (!checked && downloadFlag_ == 1) {
        if (errorState().error() != err::kFirmwareMismatch) return false;
        // Transports 4 and 5 go on over the same link after the download; the others are closed
        // and opened again before the configuration is read.
        if (transportKind == 4 || transportKind == 5) {
            if (!downloadAndReread()) return false;
        } else {
            t_.link().setTimeOut(std::max(timeOut_ + 70, 100));
            if (!downloadMonitorFirmware()) {
                errorState().raise(err::kDownloadFailed);
                return false;
            }
            // Read before closing, while the link still has a kind to report. Reopening asks for
            // the kind that worked before, or for the requested one if the link reports 0.
            const std::int32_t reopenKind = t_.link().openKind();
            t_.link().close();
            opened_ = false;
            if (!open(reopenKind ? reopenKind : transportKind, text, number)) return false;
            // Ends the long download time-out before the configuration is read again.
            t_.link().setTimeOut(4);
            if (!t_.monitor().configuration.read().ok()) return false;
        }
    }
    setLinkTimeOut();
    return true;
}

// Opens the link only, without firmware check, wake-up or time-out setting. A link already open
// counts as success, whatever port is asked for.
int Connection::comOpen(std::int32_t portKind, char* first, std::int32_t speed) {
    if (t_.link().isOpen()) return 1;
    const PortRow* row = portRow(portKind);
    if (!row) {
        errorState().raise(err::kUnknownPort);
        return 0;
    }
    // Port 282 keeps the low 16 bits, so 0x10050 becomes 0x50; port 284 ignores speed and uses the
    // default.
    const std::int32_t number = portKind == 282 ? (speed & 0xFFFF) : portKind == 284 ? kDefaultSerialSpeed : speed;
    return open(row->transport, first, number) ? 1 : 0;
}

// Closes without sending the target a stop, unlike disconnect, and succeeds even if nothing was
// open.
int Connection::comClose() {
    if (opened_ && t_.link().isOpen()) t_.link().close();
    opened_ = false;
    commText_.clear();
    return 1;
}

int Connection::disconnect() {
    if (opened_ && t_.link().isOpen()) {
        // The stop has to go out before the link closes. Its result is ignored, so a monitor that
        // fails to answer cannot keep the link open.
        if (coreFrame().settings().read(keys::kStopEmulator) == 1) t_.run().stop();
        t_.link().close();
    }
    opened_ = false;
    commText_.clear();
    return 1;
}

int Connection::clearOnExit() {
    // Raised before anything is closed, so its handlers run while an open link is still there.
    coreFrame().events().happen(event::kExit);
    LOAD_Inval();
    // After a failed download the monitor may be unable to answer, so the stop that disconnect can
    // send is left out.
    if (errorState().error() == err::kDownloadFailed) return comClose();
    return disconnect();
}

// Needs a connected monitor and the port kind from init. The first failing command ends the
// sequence with 0, and earlier steps are not undone.
int Connection::initInter() {
    auto& mon = t_.monitor();
    auto& state = mon.context.state;
    const bool skipCommands = portKind_ == 284 && coreFrame().settings().read(keys::kMonitorDebug) != 0;
    // Word 0 keeps its value; words 1 to 10 are cleared before the commands below run.
    for (std::size_t w = 1; w <= 10; ++w) state.words[w] = 0;
    if (!t_.run().stop()) return 0;
    if (!skipCommands) {
        if (!mon.run.clear().ok()) return 0;
        if (!mon.run.reset().ok()) return 0;
    }
    // Contents cached before the clear and reset may no longer match the target.
    t_.clearTargetCaches();
    // A high-function target gets its break mode, protection base and an empty trace, then a
    // second stop. Another target gets only a break mode, and only if the setting is 1.
    if (state[monitor::MonitorState::HighFunctionTarget] == 1) {
        std::int32_t mode = 1;
        std::int32_t value = 0;
        std::int32_t base = 0;
        if (!mon.run.breakModeHigh(mode, value, '0').ok()) return 0;
        if (!mon.target.protectBase(base, '0').ok()) return 0;
        if (!mon.trace.clear().ok()) return 0;
        if (!t_.run().stop()) return 0;
    } else if (coreFrame().settings().read(keys::kUseEm9300) == 1) {
        std::int32_t mode = 1;
        if (!mon.run.breakModeLow(mode, '0').ok()) return 0;
    }
    return t_.initSecondLayer() ? 1 : 0;
}

// The pointer leads into commText_, so it is good only until the next call here or until the link
// is opened or closed through this class.
const char* Connection::commType() {
    const std::int32_t kind = t_.link().openKind();
    auto& settings = coreFrame().settings();
    switch (kind) {
    // The setting counts ports from 0, so 0 is shown as COM1.
    case 1: commText_ = "SERIAL:COM" + std::to_string(settings.read(keys::kPort) + 1); break;
    case 2:
    case 3: commText_ = "LAN:" + settings.read(keys::kIpAddress); break;
    case 4:
    case 5: commText_ = "PARALLEL"; break;
    case 6: case 12: case 17: commText_ = "LPT:EPP"; break;
    case 7: case 13: case 18: commText_ = "LPT:ECP"; break;
    case 8: case 14: case 19: commText_ = "LPT:BYTE"; break;
    case 9: case 15: case 20: commText_ = "LPT:NIBBLE"; break;
    case 10: case 21: commText_ = "LPT"; break;
    case 11:
    case 22: {
        const std::string serial = settings.read(keys::kSerialNumber);
        commText_ = serial.empty() ? "USB" : "USB:" + serial;
        break;
    }
    case 16: commText_ = "SIM"; break;
    default: return nullptr;
    }
    return commText_.c_str();
}

const char* Connection::firmwareVersionLine() {
    const auto& config = t_.monitor().context.config;
    using monitor::MonitorConfig;
    char line[1400];
    // The version parts are printed in hexadecimal: 2, 1 and 0x10 give V.2.01.10. A line too long
    // for the buffer is cut, losing its line end. The model text is copied into a string because
    // %s needs a terminating zero.
    std::snprintf(line, sizeof line, "Firmware \"%s\" V.%x.%02x.%02x %s\n", firmwareFileName().c_str(),
                  unsigned(config.words[MonitorConfig::VersionMajor]),
                  unsigned(config.words[MonitorConfig::VersionMinor]),
                  unsigned(config.words[MonitorConfig::VersionRevision]),
                  std::string(modelText(config.kind())).c_str());
    // Kept in its own member, so the returned pointer outlives this call and is not disturbed by
    // commType.
    versionLine_ = line;
    return versionLine_.c_str();
}

}  // namespace qel::core::control
