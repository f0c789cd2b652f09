#include "host/frame/app/display_check.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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

void endWhenNoDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (previousHandler) previousHandler(type, context, message);
        return;
    }
    // Qt's own words before this (the display it could not connect to)
    // have been written; its advice to reinstall is not for this case.
    const char* display = std::getenv("DISPLAY");
    const std::string reason = display && *display ? "the display \"" + std::string(display) + "\" could not be opened"
                                                   : "the window system could not be reached";
    std::fprintf(stderr, "qelvar: start-up failed: %s\n", noDisplayMessage(reason).c_str());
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
    std::size_t from = 0;
    while (from <= asked.size()) {
        const std::size_t end = std::min(asked.find(';', from), asked.size());
        std::string_view name(asked.data() + from, end - from);
        name = name.substr(0, name.find(':'));
        if (name == "xcb" ? x11 : name.starts_with("wayland") ? wayland : !name.empty()) return std::nullopt;
        from = end + 1;
    }
    return "the platform \"" + asked + "\" needs a display and neither DISPLAY nor WAYLAND_DISPLAY is set";
}

std::string noDisplayMessage(const std::string& reason) {
    return "no display was found (" + reason +
           "); start the desktop on a display (for example DISPLAY=:0), or use the command language on "
           "this terminal (qelvar-session, or scripts/run --interactive in the source tree)";
}

DisplayFailureGuard::DisplayFailureGuard() { previousHandler = qInstallMessageHandler(&endWhenNoDisplay); }

DisplayFailureGuard::~DisplayFailureGuard() {
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

}  // namespace qel::host
