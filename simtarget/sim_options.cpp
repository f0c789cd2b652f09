/*
 * Turns the argument vector into a SimOptions, or into nullopt with a message at the first
 * argument that does not fit. parseOptions() walks the arguments once, and the small parsers
 * before it turn text into checked values, refusing leftover characters. One link must be chosen,
 * by an option or by a simulator name, and the program's own name may already have chosen it.
 * Options that depend on the link are checked after the loop, so their order on the command line
 * does not matter.
 */
#include "simtarget/sim_options.h"

#include <cctype>
#include <charconv>

namespace qel::sim {

namespace {

// Takes bare digits only: for "0x10" the conversion stops at the x, short of the end, and the text
// is refused. A value too large for 32 bits fails through ec, a smaller one above max through the
// last test.
std::optional<uint32_t> parseHex(std::string_view text, uint32_t max) {
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value > max)
        return std::nullopt;
    return value;
}

// "1000-1FFF" gives 0x1000 and 0x1FFF. A single address such as "1000-1000" is accepted, a
// reversed range is not, and an address above kAddressMask is refused instead of being wrapped.
std::optional<MemoryArea> parseArea(const std::string& text, AreaKind kind) {
    auto dash = text.find('-');
    if (dash == std::string::npos) return std::nullopt;
    auto first = parseHex(std::string_view(text).substr(0, dash), kAddressMask);
    auto last = parseHex(std::string_view(text).substr(dash + 1), kAddressMask);
    if (!first || !last || *first > *last) return std::nullopt;
    return MemoryArea{*first, *last, kind};
}

std::optional<FirmwareVersion> parseVersion(const std::string& text) {
    std::vector<uint8_t> parts;
    std::size_t at = 0;
    while (parts.size() < 3) {
        auto dot = text.find('.', at);
        auto piece = std::string_view(text).substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        // Each field is one hexadecimal byte: "1.0A.3" gives 1, 10 and 3, while "1.100.3" fails
        // because 0x100 exceeds 0xFF. An empty field fails too.
        auto value = parseHex(piece, 0xFF);
        if (!value) return std::nullopt;
        parts.push_back(static_cast<uint8_t>(*value));
        if (dot == std::string::npos) break;
        at = dot + 1;
    }
    if (parts.size() != 3 || text.find('.', at) != std::string::npos) return std::nullopt;
    return FirmwareVersion{parts[0], parts[1], parts[2]};
}

// Unlike the other number parsers this one writes the message itself, so its caller only passes
// the failure on. Port 0 is accepted.
std::optional<uint16_t> parsePort(const std::string& text, std::string& error) {
    uint32_t port = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port, 10);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || port > 65535) {
        error = "bad port: " + text;
        return std::nullopt;
    }
    return static_cast<uint16_t>(port);
}

// Decimal, from 0 up to and including 10000; the caller words the error.
std::optional<uint32_t> parseMilliseconds(const std::string& text) {
    constexpr uint32_t kMost = 10000;
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value > kMost) return std::nullopt;
    return value;
}

std::optional<std::vector<transport::lpt::Mode>> parseModes(const std::string& text) {
    using transport::lpt::Mode;
    std::vector<Mode> modes;
    std::size_t at = 0;
    // The bound includes text.size(), so that "epp," still yields an empty last name, which is
    // refused; an empty text fails the same way. The order given is kept, as it is the order of
    // preference.
    while (at <= text.size()) {
        const auto comma = text.find(',', at);
        const std::string name = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (name == "epp") modes.push_back(Mode::Epp);
        else if (name == "ecp") modes.push_back(Mode::Ecp);
        else if (name == "byte") modes.push_back(Mode::Byte);
        else if (name == "nibble") modes.push_back(Mode::Nibble);
        else return std::nullopt;
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return modes;
}

std::string baseName(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The length test comes first because upper[3] is read below. "simc" gives "SIMC"; "SIMH" is
// refused.
std::optional<std::string> simulatorName(const std::string& text) {
    if (text.size() != 4) return std::nullopt;
    std::string upper;
    // The cast matters: toupper is undefined for a negative char other than EOF.
    for (char c : text) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (upper.compare(0, 3, "SIM") != 0 || upper[3] < 'A' || upper[3] > 'G') return std::nullopt;
    return upper;
}

std::optional<SimOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
    SimOptions options;
    bool linkChosen = false;
    if (!args.empty()) {
        // Only the last part of the path counts, so a start as "bin/simb" selects SIMB before any
        // argument is read.
        if (auto name = simulatorName(baseName(args[0]))) {
            options.link = LinkKind::SharedMemory;
            options.simulatorName = *name;
            linkChosen = true;
        }
    }
    // Refuses any second choice, even of the same link: "--usb --usb" fails.
    auto chooseLink = [&](LinkKind link) {
        if (linkChosen) {
            error = "only one link may be served";
            return false;
        }
        options.link = link;
        linkChosen = true;
        return true;
    };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i on to the value, so an option must call it just once. The next argument is taken
        // whatever it looks like: in "--kind --usb" the kind is "--usb", which is then refused.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            // Fresh options, so nothing parsed earlier leaks into the answer and no link is
            // needed. An error in an argument before this one is still reported first.
            SimOptions asked;
            asked.help = true;
            return asked;
        }
        if (arg == "--tcp" || arg == "--udp") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            const auto port = parsePort(*v, error);
            if (!port) return std::nullopt;
            if (!chooseLink(arg == "--tcp" ? LinkKind::Tcp : LinkKind::Udp)) return std::nullopt;
            (arg == "--tcp" ? options.tcpPort : options.udpPort) = *port;
        } else if (arg == "--udp-faults") {
            options.udpFaults = true;
        } else if (arg == "--lpt" || arg == "--lpt-port") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            const auto base = parseHex(*v, 0xFFFF);
            if (!base) {
                error = "bad port base: " + *v;
                return std::nullopt;
            }
            if (!chooseLink(arg == "--lpt" ? LinkKind::LptDriver : LinkKind::LptPort)) return std::nullopt;
            options.portBase = *base;
        } else if (arg == "--card" || arg == "--card-port") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            // "5:300" gives kind 5 and base 0x300. The length test guards the index and leaves at
            // least one digit for the base.
            const auto base = v->size() > 2 && (*v)[1] == ':' ? parseHex(v->substr(2), 0xFFFF) : std::nullopt;
            // The base is tested first: when it is set, the text is known to have a first
            // character to look at.
            if (!base || ((*v)[0] != '4' && (*v)[0] != '5')) {
                error = "bad card: " + *v + " (KIND:BASE, kind 4 or 5)";
                return std::nullopt;
            }
            if (!chooseLink(arg == "--card" ? LinkKind::Card : LinkKind::CardPort)) return std::nullopt;
            options.cardKind = (*v)[0] - '0';
            options.portBase = *base;
        } else if (arg == "--lpt-modes") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            const auto modes = parseModes(*v);
            if (!modes) {
                error = "bad modes: " + *v;
                return std::nullopt;
            }
            // Replaces the default list as a whole; modes not named are no longer offered.
            options.lptModes = *modes;
        } else if (arg == "--pace") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            const auto pause = parseMilliseconds(*v);
            if (!pause) {
                error = "bad pace: " + *v + " (0 to 10000 milliseconds)";
                return std::nullopt;
            }
            options.paceMilliseconds = *pause;
        } else if (arg == "--chain") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            // Zero passes parseHex, which has only an upper limit, and so needs its own test.
            const auto count = parseHex(*v, 4);
            if (!count || *count == 0) {
                error = "bad chain length: " + *v + " (1 to 4)";
                return std::nullopt;
            }
            options.chain = int(*count);
        } else if (arg == "--usb") {
            if (!chooseLink(LinkKind::Usb)) return std::nullopt;
        } else if (arg == "--pty") {
            if (!chooseLink(LinkKind::Pty)) return std::nullopt;
        } else if (arg == "--kind") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            // The lookup takes one character, so the length is settled first; an empty value never
            // reaches the index.
            if (v->size() != 1 || !monitorKind((*v)[0])) {
                error = "unknown monitor kind: " + *v;
                return std::nullopt;
            }
            options.kind = (*v)[0];
        } else if (arg == "--fw-version") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            options.version = parseVersion(*v);
            if (!options.version) {
                error = "bad firmware version: " + *v;
                return std::nullopt;
            }
        } else if (arg == "--bus8") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            auto area = parseArea(*v, AreaKind::Ram);
            if (!area) {
                error = "bad address range: " + *v;
                return std::nullopt;
            }
            // Kept apart from options.areas; a repeated option adds another range.
            options.byteWideAreas.push_back(*area);
        } else if (arg == "--ram" || arg == "--rom" || arg == "--sfr") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            const AreaKind kind = arg == "--ram" ? AreaKind::Ram : arg == "--rom" ? AreaKind::Rom : AreaKind::Sfr;
            auto area = parseArea(*v, kind);
            if (!area) {
                error = "bad address range: " + *v;
                return std::nullopt;
            }
            options.areas.push_back(*area);
        } else if (auto name = simulatorName(arg)) {
            // The link starts the simulator with its name as the command line,
            // possibly through the link of that very name.
            const bool same = linkChosen && options.link == LinkKind::SharedMemory && options.simulatorName == *name;
            // Started as SIMA, the argument "sima" is accepted as the same choice, while "SIMB"
            // counts as a second link and fails.
            if (!same && !chooseLink(LinkKind::SharedMemory)) return std::nullopt;
            options.simulatorName = *name;
        } else {
            error = "unknown argument: " + arg;
            return std::nullopt;
        }
    }
    // options.link cannot tell this, since it holds Tcp by default.
    if (!linkChosen) {
        error = "no link chosen";
        return std::nullopt;
    }
    // A chain of 1 is the default and passes with any link.
    if (options.chain > 1 && options.link != LinkKind::LptDriver) {
        error = "--chain needs --lpt";
        return std::nullopt;
    }
    if (options.udpFaults && options.link != LinkKind::Udp) {
        error = "--udp-faults needs --udp";
        return std::nullopt;
    }
    return options;
}

}  // namespace qel::sim
