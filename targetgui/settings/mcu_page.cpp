/*
 * Holds the choice of MCU file, the link to the target and the MCU clock, moving them between the
 * INI file and the page's fields. initialise() loads the stored values and settles which of two
 * layouts applies, depending on USE_EM9300. After that, each change of link goes through
 * showLinkControls(), which leaves visible only the fields that link needs. checkLeave() guards
 * leaving the page and save() writes everything back, relying on that check having passed. The
 * position of a link in kLinkButtons is also its stored IF number, which ties loading and saving
 * together.
 */
#include "targetgui/settings/mcu_page.h"

#include "host/frame/profile/profile_functions.h"
#include "platform/module/missing_entry_point.h"
#include "targetgui/settings/lan_config_dialog.h"
#include "targetgui/settings/link_tables.h"
#include "targetgui/settings/port_settings.h"
#include "targetgui/settings/settings_store.h"
#include "targetgui/settings/sheet_presenter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace qel::targetgui {
namespace {

using namespace mcu;

constexpr int kLinkGroup = 1;
// The order is the stored format: it has to match LinkChoice, since initialise() indexes this
// array with IF and save() writes the position found. kLan at position 2 is stored as IF=2, for
// example.
constexpr std::array<int, 5> kLinkButtons{kParallel, kSerial, kLan, kLpt, kUsb};

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Gives six decimals, so 16 is stored as "16.000000".
std::string formatDouble(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lf", value);
    return buffer;
}

// A regular file, or one with the extension given (".mcu").
bool folderHoldsAFile(const std::filesystem::path& folder, std::string_view extension = {}) {
    // With the error code passed in, a folder that is absent or cannot be opened gives an empty
    // range instead of an exception, and the answer is false.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec) && (extension.empty() || entry.path().extension() == extension)) return true;
    }
    return false;
}

}  // namespace

bool acceptableClockText(const std::string& raw) {
    const std::string text = trim(raw);
    if (text.empty()) return true;
    if (text.size() > 9) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The number has to use up the whole trimmed text, so "16MHz" fails at the 'M'. strtod also
    // accepts "inf" and "nan", which the finite test refuses.
    return end == text.c_str() + text.size() && std::isfinite(value) && value > 0;
}

McuPage::McuPage(bool atStartup, PortLister ports)
    : SheetPage("MCU", 2500), atStartup_(atStartup), ports_(std::move(ports)) {
    // The group's title, shown only in the monitor layout.
    add({.id = kGroup, .kind = FieldKind::Label, .visible = false});
    // A presenter lays out the rows in the order the fields are added, so moving a line here moves
    // the control on the page.
    add({.id = kFileName, .kind = FieldKind::Label, .label = "MCU File"});
    add({.id = kRefer, .kind = FieldKind::Button, .label = "Refer..."});
    add({.id = kParallel, .kind = FieldKind::Radio, .label = "Parallel", .group = kLinkGroup});
    add({.id = kSerial, .kind = FieldKind::Radio, .label = "Serial", .group = kLinkGroup});
    add({.id = kLan, .kind = FieldKind::Radio, .label = "LAN", .group = kLinkGroup});
    add({.id = kLpt, .kind = FieldKind::Radio, .label = "LPT", .group = kLinkGroup});
    add({.id = kUsb, .kind = FieldKind::Radio, .label = "USB", .group = kLinkGroup});
    add({.id = kHost, .kind = FieldKind::Choice, .label = "Host:"});
    add({.id = kIoAddress, .kind = FieldKind::Text, .label = "I/O Address:"});
    add({.id = kPort, .kind = FieldKind::Choice, .label = "Port:"});
    add({.id = kSpeed, .kind = FieldKind::Choice, .label = "Baud Rate:"});
    add({.id = kIpAddress, .kind = FieldKind::Text, .label = "IP Address:"});
    add({.id = kLanPort, .kind = FieldKind::Text, .label = "Port:"});
    add({.id = kLptMode, .kind = FieldKind::Choice, .label = "Type:"});
    add({.id = kLptAddress, .kind = FieldKind::Choice, .label = "I/O Address:"});
    // The clock and divider start disabled and no method of this page enables them. Their text
    // comes from the INI file in initialise().
    add({.id = kClock, .kind = FieldKind::Text, .label = "MCU Clock:", .enabled = false});
    add({.id = kDivider, .kind = FieldKind::Text, .label = "Divider:", .enabled = false});
    add({.id = kClockUnit, .kind = FieldKind::Label, .label = "", .text = "MHz"});
    add({.id = kMonitorDebug, .kind = FieldKind::Check, .label = "Startup for monitor debug"});
    add({.id = kTarget, .kind = FieldKind::Button, .label = "Target..."});
}

int McuPage::chosenLink() const {
    for (int id : kLinkButtons)
        if (field(id).checked) return id;
    // No button has id 0, so callers can use it to mean that no link is chosen.
    return 0;
}

void McuPage::initialise(SheetPresenter&) {
    // Port list: the system's serial devices sorted as text, else the
    // built-in names.
    std::vector<std::string> ports = ports_ ? ports_() : std::vector<std::string>{};
    // Text order puts "COM10" before "COM2". PORT stores a position in this list, so another order
    // would make a stored number select another port.
    std::sort(ports.begin(), ports.end());
    if (ports.empty()) ports.assign(kBuiltInPorts.begin(), kBuiltInPorts.end());
    mutableField(kPort).items = ports;

    // The full path is kept apart from the fields, because the page shows only the file name.
    mcuPath_ = iniText("MCU", "PATH", "", 259);
    mutableField(kFileName).text = iniText("MCU", "NAME", "", 259);
    mutableField(kHost).items.assign(kHostTypes.begin(), kHostTypes.end());
    // The range runs from -1, nothing selected, to the last item. With a single host type a stored
    // 5 becomes 0 and a stored -3 becomes -1.
    mutableField(kHost).selected = std::clamp(iniInt("PARLEX", "HOST", 0), -1, static_cast<int>(kHostTypes.size()) - 1);
    const int port = iniInt("PARLEX", "PORT", 0);
    // A position past the present list selects nothing instead of falling back to some other port.
    mutableField(kPort).selected = port >= 0 && port < static_cast<int>(ports.size()) ? port : -1;
    mutableField(kIoAddress).text = iniText("PARLEX", "IOADDR", "", 17);
    mutableField(kIpAddress).text = iniText("PARLEX", "IPADDR", "", 255);
    mutableField(kLanPort).text = iniText("PARLEX", "LANPORT", "", 17);
    auto& mode = mutableField(kLptMode);
    mode.items.assign(kLptModes.begin(), kLptModes.end());
    const int eppType = iniInt("PARLEX", "EPPTYPE", 0);
    mode.selected = eppType >= 0 && eppType < static_cast<int>(kLptModes.size()) ? eppType : -1;
    auto& address = mutableField(kLptAddress);
    address.items.assign(kLptAddresses.begin(), kLptAddresses.end());
    const std::string storedAddress = iniText("PARLEX", "EPPIOADDR", "378h", 17);
    address.selected = 0;
    for (std::size_t i = 0; i < address.items.size(); ++i) {
        // This is a prefix test, so a stored "278" finds "278h". If nothing matches, the first
        // address set above stays selected.
        if (address.items[i].rfind(storedAddress, 0) == 0) {
            address.selected = static_cast<int>(i);
            break;
        }
    }
    // The clock fields are filled only if a clock was saved. Otherwise they stay empty, which
    // save() takes as no clock.
    if (iniInt("INIT", "TIMERESOURCE", 0) == 1) {
        mutableField(kClock).text = iniText("INIT", "MCUCYCLE_MHZ", "16", 63);
        mutableField(kDivider).text = iniText("INIT", "MCUCYCLE_DIVIDED", "1", 63);
        // Keys that are present but empty get the same defaults as keys that are absent.
        if (field(kClock).text.empty()) mutableField(kClock).text = "16";
        if (field(kDivider).text.empty()) mutableField(kDivider).text = "1";
    }

    auto& speed = mutableField(kSpeed);
    // Items are appended here, not assigned as in the other lists, so this relies on initialise()
    // running once per page.
    for (const auto& item : kSpeedItems) speed.items.emplace_back(item.text);
    const int rate = storedSpeed();
    // The last item, 38400, is the fallback for a stored value that matches none. The list is
    // ordered by speed, not by BAUDRATE: value 0 selects 9600 at position 3.
    speed.selected = static_cast<int>(kSpeedItems.size()) - 1;
    for (std::size_t i = 0; i < kSpeedItems.size(); ++i)
        if (kSpeedItems[i].baudRate == rate) speed.selected = static_cast<int>(i);

    // The stored monitor-debug choice is shown again.
    mutableField(kMonitorDebug).checked = iniInt("OTHER", "MonitorDebug", 0) != 0;

    emulatorLayout_ = iniInt("INIT", "USE_EM9300", 0) != 0;
    // Without a stored link the emulator layout starts on parallel and the monitor layout on
    // serial.
    int link = iniInt("PARLEX", "IF", emulatorLayout_ ? 0 : 1);
    if (emulatorLayout_) {
        mutableField(kTarget).enabled = !atStartup_;
        mutableField(kMonitorDebug).visible = false;
    } else {
        mutableField(kTarget).visible = false;
        for (int id : {kParallel, kLan, kLpt}) mutableField(id).enabled = false;
        // With USB switched off, serial is the only link left to choose in this layout, so it
        // overrides whatever was stored.
        if (defInt("GENERAL", "EnableUSB", 0) == 0) {
            link = kLinkSerial;
            mutableField(kUsb).enabled = false;
        }
        for (int id : {kClock, kDivider, kClockUnit}) mutableField(id).visible = false;
        mutableField(kGroup).text = "Monitor Debug";
        mutableField(kGroup).visible = true;
    }
    // The value is about to index kLinkButtons, so anything outside 0 to 4 has to be replaced
    // first: a stored 7 becomes serial.
    if (link < kLinkParallel || link > kLinkUsb) link = kLinkSerial;
    mutableField(kLinkButtons[static_cast<std::size_t>(link)]).checked = true;
    // Has to follow the line that checks a radio button, because it reads the choice back through
    // chosenLink().
    showLinkControls();
}

void McuPage::showLinkControls() {
    const int link = chosenLink();
    const auto show = [&](std::initializer_list<int> ids, bool visible) {
        for (int id : ids) mutableField(id).visible = visible;
    };
    // Hiding every link field first means each link below only has to name its own, and nothing
    // remains from the link chosen before.
    show({kHost, kIoAddress, kPort, kSpeed, kIpAddress, kLanPort, kLptMode, kLptAddress}, false);
    if (link == kParallel) show({kHost, kIoAddress}, true);
    if (link == kSerial) show({kPort, kSpeed}, true);
    if (link == kLan) show({kIpAddress, kLanPort}, true);
    if (link == kLpt) show({kLptMode, kLptAddress}, true);
    // Disabling the box does not clear its tick. save() ignores the tick for USB.
    mutableField(kMonitorDebug).enabled = link == kSerial;
}

void McuPage::onChanged(int id) {
    if (std::find(kLinkButtons.begin(), kLinkButtons.end(), id) != kLinkButtons.end()) showLinkControls();
}

void McuPage::onPressed(int id, SheetPresenter& presenter) {
    if (id == kRefer) {
        FileChoice choice{.title = "Select MCU File", .filter = "MCU Files (*.mcu)", .defaultExtension = "mcu"};
        const std::filesystem::path programs = AfxGetModuleDirectory();
        const std::filesystem::path folder = programs / "McuFiles";
        // Any regular file makes the McuFiles folder acceptable, while the program folder must
        // hold an ".mcu" file, since it has other files anyway. If neither qualifies,
        // initialFolder stays empty.
        if (folderHoldsAFile(folder)) choice.initialFolder = folder.string();
        // Else where a build or an installation puts its MCU files, beside
        // the programs, rather than whatever folder the desktop started in.
        else if (folderHoldsAFile(programs, ".mcu")) choice.initialFolder = programs.string();
        // Path and shown name change together, so save() writes a matching pair. Cancelling leaves
        // both as they were.
        if (auto path = presenter.chooseFile(choice)) {
            mcuPath_ = *path;
            mutableField(kFileName).text = std::filesystem::path(*path).filename().string();
        }
    } else if (id == kTarget) {
        try {
            // A new dialog for each press means the values are read from the core again instead of
            // being kept from the last time.
            LanConfigDialog dialog;
            presenter.runLanDialog(dialog);
        } catch (const module::MissingEntryPoint&) {
            // The binder has named the missing entry point; the page stays.
        }
    }
}

// Returns the first field that needs correcting, or nullopt if the page may be left. The LAN
// fields are only tested for being empty, and only while LAN is chosen; the clock is tested for
// every link.
std::optional<int> McuPage::checkLeave() {
    if (chosenLink() == kLan) {
        if (field(kIpAddress).text.empty()) return kIpAddress;
        if (field(kLanPort).text.empty()) return kLanPort;
    }
    if (!acceptableClockText(field(kClock).text)) return kClock;
    return std::nullopt;
}

// Writes the settings of all links, not just the chosen one, so switching back later finds the
// earlier values again.
void McuPage::save() {
    writeIniText("MCU", "PATH", mcuPath_);
    writeIniText("MCU", "NAME", field(kFileName).text);
    const int link = chosenLink();
    const auto at = std::find(kLinkButtons.begin(), kLinkButtons.end(), link);
    // If no button is checked the search ends at end(), and 0, parallel, is stored.
    writeIniInt("PARLEX", "IF", at == kLinkButtons.end() ? 0 : static_cast<int>(at - kLinkButtons.begin()));
    writeIniInt("PARLEX", "HOST", field(kHost).selected);
    writeIniInt("PARLEX", "PORT", field(kPort).selected);
    // The name is stored beside the position because the position shifts when devices come and go.
    // ReadPortSettings() prefers the name.
    writeIniText("PARLEX", "PortName", field(kPort).selectedText());
    const int speed = field(kSpeed).selected;
    // Stores the BAUDRATE value of the item, not its position; without a selection it is that of
    // 38400.
    writeIniInt("PARLEX", "BAUDRATE",
                speed >= 0 ? kSpeedItems[static_cast<std::size_t>(speed)].baudRate : kSpeedItems.back().baudRate);
    writeIniInt("PARLEX", "EPPTYPE", field(kLptMode).selected);
    writeIniText("PARLEX", "IOADDR", field(kIoAddress).text);
    writeIniText("PARLEX", "EPPIOADDR", field(kLptAddress).selectedText());
    writeIniText("PARLEX", "LANPORT", field(kLanPort).text);
    writeIniText("PARLEX", "IPADDR", field(kIpAddress).text);

    const bool monitorDebug = field(kMonitorDebug).checked && link != kUsb;
    writeIniInt("OTHER", "MonitorDebug", monitorDebug ? 1 : 0);
    // Choosing monitor debug also resets STOPEMULATOR. Without it the stored value is left alone.
    if (monitorDebug) writeIniInt("OTHER", "STOPEMULATOR", 0);

    const std::string clock = trim(field(kClock).text);
    if (!clock.empty()) {
        const double mhz = std::strtod(clock.c_str(), nullptr);
        // atoi gives 0 for text that is not a number, and raising that to 1 keeps the division
        // below valid. A clock of 16 with divider 2 stores MCUCYCLE as "8.000000".
        int divider = std::atoi(field(kDivider).text.c_str());
        if (divider < 1) divider = 1;
        writeIniInt("INIT", "TIMERESOURCE", 1);
        writeIniText("INIT", "MCUCYCLE", formatDouble(mhz / divider));
        writeIniText("INIT", "MCUCYCLE_MHZ", formatDouble(mhz));
        writeIniText("INIT", "MCUCYCLE_DIVIDED", std::to_string(divider));
    } else {
        writeIniInt("INIT", "TIMERESOURCE", 0);
        // The old values are blanked along with the switch, so no reader finds a cycle that is no
        // longer in force.
        for (const char* key : {"MCUCYCLE", "MCUCYCLE_MHZ", "MCUCYCLE_DIVIDED"}) writeIniText("INIT", key, "");
    }
}

}  // namespace qel::targetgui
