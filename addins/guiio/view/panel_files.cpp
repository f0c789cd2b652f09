/*
 * Does the file, profile and window work that both panels share, outside the PanelView template. A
 * view takes its profile names from its frame when it opens, turns them into the automatic file's
 * path, and keeps the frame's names for closing, when the frame can no longer be asked. The rest
 * writes panel text to disk, tells the user about lines or files that could not be read, and has
 * the main window refresh its commands. No state is kept here between calls.
 */
#include "addins/guiio/view/panel_view.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/profile/user_files.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "platform/settings/private_profile.h"
#include "platform/system/atomic_file_write.h"
#include "platform/ui/ui_services.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <system_error>

namespace qel::guiio::panel_files {

// Without a profile file the answer is empty, which callers take the same way as a missing entry.
QString profileText(const QString& section, const QString& key) {
    const auto& file = vqbApp().ProfilePath();
    if (file.empty()) return {};
    const settings::PrivateProfile profile(file);
    return QString::fromStdString(profile.getString(section.toStdString(), key.toStdString()));
}

void writeProfileText(const QString& section, const QString& key, const QString& value) {
    const auto& file = vqbApp().ProfilePath();
    // With no profile file the value is dropped without a message.
    if (file.empty()) return;
    settings::PrivateProfile(file).putString(section.toStdString(), key.toStdString(), value.toStdString());
}

namespace {

// The entry is the key followed by GUIFile; an empty or missing one gives the panel's default
// name.
std::string fileNameOf(const PanelProfileNames& names, const char* defaultName) {
    const QString name = profileText(names.section, names.key + QStringLiteral("GUIFile"));
    return name.isEmpty() ? std::string(defaultName) : name.toStdString();
}

}  // namespace

std::filesystem::path automaticFile(const PanelProfileNames& names, const char* defaultName) {
    return host::userFileToWrite(vqbApp().ProfilePath(), fileNameOf(names, defaultName));
}

std::filesystem::path automaticFileToRead(const PanelProfileNames& names, const char* defaultName) {
    return host::userFileToRead(vqbApp().ProfilePath(), vqbApp().ProgramFolder(),
                                fileNameOf(names, defaultName));
}

// The resume names apply only while the application is both starting and resuming; a window opened
// later uses its kind's names. A null frame gives empty names.
PanelProfileNames openingNames(CVqbCoreWnd* frame) {
    PanelProfileNames names;
    if (!frame) return names;
    if (vqbApp().IsInitial() && vqbApp().IsResume())
        frame->Get_SectionKeyName_for_Initial(names.section, names.key);
    else
        frame->Get_SectionKeyName_for_NotInitial(names.section, names.key);
    return names;
}

// Both pairs are fetched at once because which of them will be needed is known only at closing.
// Without a frame both stay unset, and closingNames then yields nothing to save.
FrameNames namesOf(CVqbCoreWnd* frame) {
    FrameNames names;
    if (!frame) return names;
    PanelProfileNames kind, resume;
    frame->Get_SectionKeyName_for_NotInitial(kind.section, kind.key);
    frame->Get_SectionKeyName_for_Initial(resume.section, resume.key);
    names.kind = kind;
    names.resume = resume;
    return names;
}

std::vector<PanelProfileNames> closingNames(const FrameNames& names) {
    std::vector<PanelProfileNames> all;
    if (names.kind) all.push_back(*names.kind);
    // The resume entry is added only at a quit, and not while the application is still starting,
    // so closing a single window leaves it alone.
    if (names.resume && !vqbApp().IsInitial() && vqbApp().GetQuitFlag()) all.push_back(*names.resume);
    return all;
}

bool keepBackup(const std::filesystem::path& file) {
    std::error_code error;
    // With skip_existing an existing copy gives false without an error, so the message does not
    // claim a new one. The error_code overload reports a failed copy as false instead of throwing.
    return std::filesystem::copy_file(file, std::filesystem::path(file.string() + ".bak"),
                                      std::filesystem::copy_options::skip_existing, error) &&
           !error;
}

void nameUnreadLines(const std::string& file, std::size_t firstLine, std::size_t count, bool copied) {
    std::string text = "Line " + std::to_string(firstLine);
    if (count > 1) text += " and the " + std::to_string(count - 1) + " after it";
    text += " of " + file + " could not be read.\nThey stay in the file as they are";
    if (copied) text += "; a copy of the file as it was is kept in " + file + ".bak";
    text += ".";
    ui::uiServices().messageBox(text, "GUI Panel", ui::Buttons::Ok, ui::Icon::Warning);
}

void nameRefusedFile(const std::string& file, std::size_t line) {
    const std::string text = "Line " + std::to_string(line) + " of " + file + " is longer than " +
                             std::to_string(kMaxKeptPanelLine >> 20) +
                             " MB, more than a panel file can hold, so nothing of the file was read.\n"
                             "The panel does not write over it when it closes.";
    ui::uiServices().messageBox(text, "GUI Panel", ui::Buttons::Ok, ui::Icon::Warning);
}

std::string withLines(std::string text, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) text.append(line).append("\n");
    return text;
}

int writePanelFile(const std::filesystem::path& file, const std::string& text) {
    // Override cursors stack, so this call and the restore below must stay paired on every path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int error = system::replaceFileContents(file, text);
    QApplication::restoreOverrideCursor();
    return error;
}

CVqbCoreWnd* frameOf(QWidget* view) {
    // The search starts at the parent, so the nearest enclosing frame wins and the view itself is
    // not considered.
    for (QWidget* up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* frame = qobject_cast<CVqbCoreWnd*>(up)) return frame;
    return nullptr;
}

void announceCommandStates() {
    // The main window updates its commands when it next idles; the panels'
    // own tool bars follow their views directly.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<host::CMainFrame*>(top);
        if (!main) continue;
        // The zero timer runs once control is back in the event loop. With main as its context it
        // is dropped if the window is destroyed first.
        QTimer::singleShot(0, main, [guarded = QPointer<host::CMainFrame>(main)] {
            if (guarded) guarded->updateCommands();
        });
    }
}

}  // namespace qel::guiio::panel_files
