// What the data windows share in keeping their settings: the display font
// and the sections a window writes when it closes.
#pragma once

#include "host/frame/commands/prompt_port.h"
#include "platform/portable_types.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

class CVqbCoreWnd;
class QWidget;

namespace qel::host {

// The global display font, or the views' default where none is set.
FontDescription globalDisplayFont();
// The font stored under key + "Font"; `font` unchanged where none is.
void readWindowFont(const QString& section, const QString& key, FontDescription& font);
void writeWindowFont(const QString& section, const QString& key, const FontDescription& font);

// The section and key a window reads as it opens: its resume entry while
// start-up reopens windows, else its kind's.
void openingSection(CVqbCoreWnd* frame, const QString& kindName, QString& section, QString& key);
// Calls `save` with the kind's section and key, and after start-up at a
// quit also with the window's resume entry, so it reopens with them.
void forEachClosingSection(const QWidget* view, const QString& kindName,
                           const std::function<void(const QString&, const QString&)>& save);

// The main window's questions for a window's font and for an existing
// file; the desktop's own dialogs where the window has no main window.
std::optional<FontChoice> chooseWindowFont(QWidget* view, const FontDescription& start);
std::optional<std::string> chooseExistingFile(QWidget* view, const FileDialogRequest& request);
std::optional<std::string> chooseSaveFile(QWidget* view, const FileDialogRequest& request);

}  // namespace qel::host
