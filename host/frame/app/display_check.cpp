#include "host/frame/app/display_check.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace qel::host {
namespace {

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// The platforms asked for, in the order Qt tries them.
std::string platformsAskedFor(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view word(argv[i]);
        if (word == "-platform" || word == "--platform") return argv[i + 1];
    }
    if (named("QT_QPA_PLATFORM")) return std::getenv("QT_QPA_PLATFORM");
    return {};
}

QtMessageHandler previousHandler = nullptr;
std::string platformsAsked;

// The names of a list of platforms ("xcb;wayland:option"), each without
// its options and in small letters, as Qt looks them up.
std::vector<std::string> platformNames(std::string_view list) {
    std::vector<std::string> names;
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t end = std::min(list.find(';', from), list.size());
        std::string name(list.substr(from, end - from));
        name = name.substr(0, name.find(':'));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (!name.empty()) names.push_back(name);
        from = end + 1;
    }
    return names;
}

// The platforms Qt has, from its fatal message ("... Available platform
// plugins are: minimal, offscreen, xcb."); nothing when it names none.
std::vector<std::string> platformsInstalled(const std::string& message) {
    static constexpr std::string_view kAvailable = "Available platform plugins are: ";
    std::vector<std::string> names;
    const std::size_t at = message.find(kAvailable);
    if (at == std::string::npos) return names;
    const std::size_t from = at + kAvailable.size();
    const std::string_view list = std::string_view(message).substr(from, message.find('.', from) - from);
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        std::string_view name = list.substr(start, end - start);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        if (!name.empty()) names.emplace_back(name);
        start = end + 1;
    }
    return names;
}

// What is said of the platforms named that the toolkit does not have.
std::string notInstalledMessage(const std::vector<std::string>& missing, const std::vector<std::string>& installed) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "\"" : ", \"") + name + "\"";
    std::string has;
    for (const std::string& name : installed) has += (has.empty() ? "" : ", ") + name;
    return (missing.size() == 1 ? "the platform " + names + " could not be loaded: the toolkit has no platform plugin "
                                                            "of that name"
                                : "the platforms " + names + " could not be loaded: the toolkit has no platform "
                                                             "plugin of those names") +
           " (it has " + has + "); name one of its own in QT_QPA_PLATFORM (or -platform), or leave it unset to draw"
           " on the display";
}

void endWhenNoDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (previousHandler) previousHandler(type, context, message);
        return;
    }
    // Qt's own words before this (the display it could not connect to, a
    // platform it did not find) have been written; its advice to reinstall
    // is not for these cases. A platform named that the toolkit does not
    // have is no missing display: only one it has can have failed for want
    // of its display.
    const std::vector<std::string> installed = platformsInstalled(message.toStdString());
    const std::vector<std::string> asked = platformNames(platformsAsked);
    std::vector<std::string> missing;
    if (!installed.empty())
        for (const std::string& name : asked)
            if (std::find(installed.begin(), installed.end(), name) == installed.end()) missing.push_back(name);
    std::string said = missing.empty() ? "" : notInstalledMessage(missing, installed);
    if (missing.empty() || missing.size() < asked.size()) {
        const char* display = std::getenv("DISPLAY");
        const std::string reason = display && *display
                                       ? "the display \"" + std::string(display) + "\" could not be opened"
                                       : "the window system could not be reached";
        said += (said.empty() ? "" : "; ") + noDisplayMessage(reason);
    }
    std::fprintf(stderr, "qelvar: start-up failed: %s\n", said.c_str());
    std::_Exit(1);
}

}  // namespace

std::optional<std::string> missingDisplay(int argc, char** argv) {
    const std::string asked = platformsAskedFor(argc, argv);
    const bool x11 = named("DISPLAY");
    const bool wayland = named("WAYLAND_DISPLAY");
    if (asked.empty()) {
        if (x11 || wayland) return std::nullopt;
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    // Any platform of the list that can start will do.
    for (const std::string& name : platformNames(asked))
        if (name == "xcb" ? x11 : name.starts_with("wayland") ? wayland : true) return std::nullopt;
    return "the platform \"" + asked + "\" needs a display and neither DISPLAY nor WAYLAND_DISPLAY is set";
}

std::string noDisplayMessage(const std::string& reason) {
    return "no display was found (" + reason +
           "); start the desktop on a display (for example DISPLAY=:0), or use the command language on "
           "this terminal (qelvar-session, or scripts/run --interactive in the source tree)";
}

DisplayFailureGuard::DisplayFailureGuard(int argc, char** argv) {
    platformsAsked = platformsAskedFor(argc, argv);
    previousHandler = qInstallMessageHandler(&endWhenNoDisplay);
}

DisplayFailureGuard::~DisplayFailureGuard() {
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

}  // namespace qel::host
