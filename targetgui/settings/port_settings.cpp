/*
 * Turns the link settings stored under [PARLEX] into the kind, text and number that describe a
 * connection. ReadPortSettings() picks the kind from IF and then reads only the keys that link
 * uses, putting a default where a value is empty or out of range. The meaning of the number
 * depends on the kind, so portNumberArgument() has to look at the kind before turning it into
 * text.
 */
#include "targetgui/settings/port_settings.h"

#include "targetgui/settings/link_tables.h"
#include "targetgui/settings/settings_store.h"

#include <cctype>

namespace qel::targetgui {
namespace {

constexpr std::size_t kAddressChars = 17;
constexpr std::size_t kPortTextChars = 255;

// The fallback replaces only an empty text. Text without leading hex digits still gives 0.
std::uint32_t hexOr(const std::string& text, const char* fallback) {
    return hexPrefixValue(text.empty() ? std::string(fallback) : text);
}

}  // namespace

std::uint32_t hexPrefixValue(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) at += 2;
    std::uint32_t value = 0;
    // Stops quietly at the first other character, so "378h" gives 0x378, which is 888. Beyond
    // eight digits the value wraps and keeps the last eight.
    for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
        value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return value;
}

int storedSpeed() { return iniInt("PARLEX", "BAUDRATE", 2); }

PortSettings ReadPortSettings() {
    PortSettings settings;
    const int link = iniInt("PARLEX", "IF", 0);
    switch (link) {
    case kLinkParallel: {
        const bool pc9801 = iniInt("PARLEX", "PC9801PARA", 0) != 0;
        settings.kind = pc9801 ? kPortParallel9801 : kPortParallel;
        // Both fallbacks are hex text, as a stored address would be.
        settings.number = hexOr(iniText("PARLEX", "IOADDR", "", kAddressChars), pc9801 ? "ffd0" : "100");
        break;
    }
    case kLinkLpt: {
        const int type = iniInt("PARLEX", "EPPTYPE", 0);
        settings.kind = type >= 0 && type < static_cast<int>(kLptKinds.size()) ? kLptKinds[static_cast<std::size_t>(type)]
                                                                            : kPortLptEpp;
        settings.number = hexOr(iniText("PARLEX", "EPPIOADDR", "", kAddressChars), "378");
        break;
    }
    case kLinkLan:
        settings.kind = kPortLan;
        settings.text = iniText("PARLEX", "IPADDR", "", kPortTextChars);
        settings.number = hexPrefixValue(iniText("PARLEX", "LANPORT", "", kAddressChars));
        break;
    case kLinkUsb:
        settings.kind = kPortUsb;
        settings.text = iniText("PARLEX", "SERIALNO", "", kPortTextChars);
        settings.number = 1;
        break;
    // Takes serial and every IF value not handled above.
    default: {
        settings.kind = kPortSerial;
        // A stored name is the link's to open or refuse: one that names no
        // port must not become another port.
        settings.text = iniText("PARLEX", "PortName", "", kPortTextChars);
        if (settings.text.empty()) {
            // The port's number from 0; far past any machine's ports.
            settings.text = "COM" + std::to_string(iniBoundedInt("PARLEX", "PORT", 0, {0, 255}) + 1);
        }
        const int rate = storedSpeed();
        // For serial the number carries a character code: BAUDRATE 2 selects '4', kept as 52, and
        // portNumberArgument() turns it back into "4".
        settings.number = static_cast<std::uint32_t>(static_cast<unsigned char>(
            rate >= 0 && rate < static_cast<int>(kSpeedCharacters.size()) ? kSpeedCharacters[static_cast<std::size_t>(rate)]
                                                                         : '0'));
        break;
    }
    }
    return settings;
}

std::string portNumberArgument(const PortSettings& settings) {
    if (settings.kind == kPortSerial) return std::string(1, static_cast<char>(settings.number));
    // Addresses go out in decimal: a stored "378h" becomes "888".
    return std::to_string(settings.number);
}

}  // namespace qel::targetgui
