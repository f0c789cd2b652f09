/*
 * Joins the core's help name to the program folder and opens the result as a local file URL, with
 * one message box for every way this can fail.
 */
#include "host/frame/help_file.h"

#include "host/frame/core_functions.h"
#include "host/frame/vqb_core_app.h"
#include "platform/ui/ui_services.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QUrl>

namespace qel::host {

void showHelpFile() {
    const char* name = nullptr;
    if (auto helpName = coreFunctions().ENV_Get_VQB_HELP) name = helpName();
    const QString file =
        QString::fromStdString((vqbApp().ProgramFolder() / std::string(name ? name : "")).string());
    // The name is tested first, since an empty one leaves only the folder's path; nothing is
    // opened unless a regular file is there.
    if (!name || !*name || !QFileInfo(file).isFile() || !QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
        ui::uiServices().messageBox("The help file " + file.toStdString() + " cannot be opened.",
                                    "Help", ui::Buttons::Ok, ui::Icon::Warning);
    }
}

}  // namespace qel::host
