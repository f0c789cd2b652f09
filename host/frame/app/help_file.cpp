/*
 * Joins the program folder and the file name the core supplies into a local URL, then passes it to
 * the caller's opener or the desktop's. No name, no such file and a refused open all end in the
 * same warning box.
 */
#include "host/frame/app/help_file.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QUrl>

namespace qel::host {

void showHelpFile(int context, const std::function<bool(const QUrl&)>& open) {
    const char* name = nullptr;
    if (auto helpName = coreFunctions().ENV_Get_VQB_HELP) name = helpName();
    const QString file =
        QString::fromStdString((vqbApp().ProgramFolder() / std::string(name ? name : "")).string());
    QUrl address = QUrl::fromLocalFile(file);
    if (context != ui::kHelpContents) address.setFragment(QString::number(context));
    // An empty name would leave just the program folder in `file`, so the name is tested before
    // the disk and before any opener runs.
    const bool opened = name && *name && QFileInfo(file).isFile() &&
                        (open ? open(address) : QDesktopServices::openUrl(address));
    if (!opened) {
        ui::uiServices().messageBox("The help file " + file.toStdString() + " cannot be opened.", "Help",
                                    ui::Buttons::Ok, ui::Icon::Warning);
    }
}

}  // namespace qel::host
