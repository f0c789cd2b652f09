/*
 * Reads an emulator's address, subnet mask, port and gateway from the core, lets a person edit
 * them as text, and hands them back. initialise() fills the fields from the core and ok() parses
 * the same fields again, so the formatting and parsing helpers have to stay inverse to each other.
 * Nothing is stored until every field parses, and the mask goes to the INI file only after the
 * core has accepted all four values.
 */
#include "targetgui/settings/lan_config_dialog.h"

#include "host/frame/errors/err_functions.h"
#include "targetgui/settings/core_entry.h"
#include "targetgui/settings/settings_store.h"

#include <cctype>
#include <cstdio>

namespace qel::targetgui {
namespace {

// Word of the configuration record that holds the configuration kind.
constexpr std::size_t kConfigurationKindWord = 18;
constexpr std::uint32_t kNoGateway = 0xFFFFFFFFu;

// Takes one to eight hex digits and nothing else, so the value fits 32 bits without overflow:
// "1F90" gives 8080, while "0x10" is refused at the 'x'.
std::optional<std::uint32_t> parseHexNumber(const std::string& text) {
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        value = value * 16 + static_cast<std::uint32_t>(lower <= '9' ? lower - '0' : lower - 'a' + 10);
    }
    return value;
}

}  // namespace

std::optional<std::uint32_t> parseDottedAddress(const std::string& text) {
    std::uint32_t value = 0;
    std::size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.') return std::nullopt;
            ++at;
        }
        const std::size_t start = at;
        unsigned number = 0;
        // Reads at most three digits. With "1234" the fourth stays unread, and the check for a dot
        // or for the end of the text then refuses it.
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - start < 3) {
            number = number * 10 + static_cast<unsigned>(text[at] - '0');
            ++at;
        }
        if (at == start || number > 255) return std::nullopt;
        value = (value << 8) | number;
    }
    if (at != text.size()) return std::nullopt;
    return value;
}

std::string formatDottedAddress(std::uint32_t value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", value >> 24, (value >> 16) & 0xFF, (value >> 8) & 0xFF,
                  value & 0xFF);
    return buffer;
}

LanConfigDialog::LanConfigDialog() : SheetPage("Target", 0) {
    add({.id = lan::kAddress, .kind = FieldKind::Text, .label = "IP Address:"});
    add({.id = lan::kPort, .kind = FieldKind::Text, .label = "Port:"});
    add({.id = lan::kMask, .kind = FieldKind::Text, .label = "Subnet Mask:"});
    add({.id = lan::kGateway, .kind = FieldKind::Text, .label = "Gateway:", .enabled = false});
}

void LanConfigDialog::initialise(SheetPresenter&) {
    const std::int32_t* config = coreEntry<fn::GetConfInfo>("IN3_Get_Conf_Info")();
    // Only the low byte of the word is compared with the character '4'. A null record turns the
    // gateway off.
    gatewayKind_ = config && static_cast<char>(config[kConfigurationKindWord]) == '4';
    mutableField(lan::kGateway).enabled = gatewayKind_;
    std::uint32_t address = 0, mask = 0, port = 0, gateway = 0;
    // On failure the texts stay as they were, but the gateway field has already been enabled or
    // disabled.
    if (coreEntry<fn::GetLanConfig>("IN2_Get_lan_config")(&address, &mask, &port, &gateway) != 1) return;
    mutableField(lan::kAddress).text = formatDottedAddress(address);
    mutableField(lan::kMask).text = formatDottedAddress(mask);
    if (gatewayKind_) mutableField(lan::kGateway).text = formatDottedAddress(gateway);
    char buffer[16];
    // The port is shown in hex because ok() reads it as hex: 8080 appears as "1f90".
    std::snprintf(buffer, sizeof buffer, "%x", port);
    mutableField(lan::kPort).text = buffer;
}

bool LanConfigDialog::ok() {
    const auto address = parseDottedAddress(field(lan::kAddress).text);
    const auto mask = parseDottedAddress(field(lan::kMask).text);
    const auto port = parseHexNumber(field(lan::kPort).text);
    // An empty gateway is valid and is sent as kNoGateway. Text that does not parse replaces that
    // default with nullopt and is refused below.
    std::optional<std::uint32_t> gateway = kNoGateway;
    if (!field(lan::kGateway).text.empty()) gateway = parseDottedAddress(field(lan::kGateway).text);
    if (!address || !mask || !port || !gateway) {
        ERR_Beep();
        return false;
    }
    if (coreEntry<fn::PutLanConfig>("IN2_Put_lan_config")(*address, *mask, *port, *gateway) != 1) {
        ERR_DispErrMsg();
        return false;
    }
    writeIniInt("PARLEX", "SUBNET", static_cast<int>(*mask));
    return true;
}

}  // namespace qel::targetgui
