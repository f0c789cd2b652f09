/*
 * Converts the main window's placement and tool bar style between profile text and values, and
 * carries out the closing of that window through the callbacks of a ClosePorts. A close runs
 * runCloseChecks first and goes on to finishCloseSequence only when that returned true;
 * keepWithoutAsking takes the place of the checks when no question can be put. The functions share
 * no state of their own: what one leaves for another lives in the profile or behind the callbacks.
 * Each callback is tested before use, so an empty one is skipped or replaced by a default.
 */
#include "host/frame/mainframe/close_sequence.h"

#include "platform/settings/private_profile.h"
#include "platform/settings/settings_write_notice.h"
#include "platform/ui/ui_services.h"

#include <charconv>

namespace qel::host {

std::optional<FramePlacement> parseFramePlacement(const std::string& text) {
    FramePlacement placement;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (std::size_t i = 0; i < placement.values.size(); ++i) {
        if (i > 0) {
            if (at == end || *at != ',') return std::nullopt;
            ++at;
        }
        // from_chars skips no spaces and reports a number too large for 32 bits, so "1, 2" fails
        // at its second number and an empty text at its first.
        const auto [next, ec] = std::from_chars(at, end, placement.values[i]);
        if (ec != std::errc()) return std::nullopt;
        at = next;
    }
    // Text left over after the last number, even a single comma, rejects the whole placement.
    if (at != end) return std::nullopt;
    return placement;
}

std::string formatFramePlacement(const FramePlacement& placement) {
    std::string text;
    for (std::size_t i = 0; i < placement.values.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(placement.values[i]);
    }
    return text;
}

ToolBarStyle readToolBarStyle(const std::filesystem::path& profile) {
    const settings::PrivateProfile settings(profile);
    ToolBarStyle style;
    style.show = true;
    style.flat = settings.getInt("MainFrame", "FlatButton", 0) != 0;
    style.labels = settings.getInt("MainFrame", "ButtonLabel", 1) != 0;
    // With ButtonLabel 0 and ListButton 1 this gives false; finishCloseSequence applies the same
    // rule when it writes.
    style.labelsRight = style.labels && settings.getInt("MainFrame", "ListButton", 0) != 0;
    return style;
}

namespace {

template <typename F>
void call(const F& f) {
    if (f) f();
}

}  // namespace

bool runCloseChecks(const ClosePorts& ports) {
    // The tool bar is kept at every attempt, also one that is refused.
    call(ports.saveToolBar);
    auto& ui = ui::uiServices();
    if (ports.stepRunning && ports.stepRunning()) {
        ui.beep();
        ui.messageBox("Step execution, now.", "Wait a moment.", ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    const settings::PrivateProfile profile(ports.profile);
    const bool quitting = ports.quitFlag && ports.quitFlag();
    // A missing CONF counts as 1 and asks. A quit already under way skips this question only, not
    // the step check or the changed sources.
    if (!quitting && profile.getInt("OTHER", "CONF", 1) == 1) {
        if (ui.messageBox("Do you really want to exit?", "Exit", ui::Buttons::OkCancel, ui::Icon::Question) !=
            ui::Answer::Ok)
            return false;
    }
    if (ports.changedSources) {
        for (const ChangedSource& source : ports.changedSources()) {
            const ui::Answer answer =
                ui.messageBox("\"" + source.file + "\" has changed. Do you want to save it?", "Warning",
                              ui::Buttons::YesNoCancel, ui::Icon::Warning);
            if (answer == ui::Answer::Cancel) return false;
            if (answer == ui::Answer::Yes && source.save && !source.save()) return false;
            if (source.setSaveOnClose) source.setSaveOnClose(answer == ui::Answer::Yes);
        }
    }
    return true;
}

void keepWithoutAsking(const ClosePorts& ports) {
    call(ports.saveToolBar);
    if (!ports.changedSources) return;
    for (const ChangedSource& source : ports.changedSources()) {
        // The same value a No gives in runCloseChecks.
        if (source.setSaveOnClose) source.setSaveOnClose(false);
    }
}

void finishCloseSequence(const ClosePorts& ports) {
    // This close's saves name each file that fails once, whichever library
    // writes it, also a file an earlier save named already.
    settings::nameSettingsFailuresAgain();
    settings::PrivateProfile profile(ports.profile);
    call(ports.raiseExit);
    // While the program is still starting, the stored Resume and MainFrame values stay as they
    // were.
    const bool started = !(ports.starting && ports.starting());
    if (started) {
        // Read before the section is deleted, which would take the font with it.
        const std::string font = profile.getString("Resume", "Font", "");
        profile.deleteSection("Resume");
        profile.putString("Resume", "Font", font);
        if (ports.placement)
            profile.putString("Resume", ports.applicationName + "Window", formatFramePlacement(ports.placement()));
        const ToolBarStyle style = ports.toolBarStyle ? ports.toolBarStyle() : ToolBarStyle{};
        profile.putInt("MainFrame", "FlatButton", style.flat ? 1 : 0);
        profile.putInt("MainFrame", "ButtonLabel", style.labels ? 1 : 0);
        profile.putInt("MainFrame", "ListButton", style.labelsRight && style.labels ? 1 : 0);
    }
    // Child windows save their resume entry only while the program quits, so the flag must be set
    // before they are destroyed.
    call(ports.setQuitFlag);
    // The child windows append themselves while they are destroyed.
    if (started) profile.putString("Resume", "WindowID", "");
    call(ports.stopRunTimer);
    call(ports.saveAliases);
    call(ports.releaseExpressions);
}

}  // namespace qel::host
