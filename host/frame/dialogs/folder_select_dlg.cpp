/*
 * Checks the start folder once, at construction, and leaves the picking to the user-interface
 * services, whose empty answer means cancel.
 */
#include "host/frame/dialogs/folder_select_dlg.h"

#include "platform/ui/ui_services.h"

#include <QFileInfo>

#include <filesystem>

CFolderSelectDlg::CFolderSelectDlg(const char* title, const char* startFolder)
    : title_(QString::fromLocal8Bit(title ? title : "")) {
    if (startFolder && *startFolder) {
        std::error_code error;
        // The error_code overload reports an unreadable path as false instead of throwing.
        if (std::filesystem::is_directory(startFolder, error))
            startFolder_ = QString::fromLocal8Bit(startFolder);
    }
}

CFolderSelectDlg::~CFolderSelectDlg() = default;

int CFolderSelectDlg::DoModal() {
    const std::string chosen = qel::ui::uiServices().chooseFolder(
        title_.toStdString(), startFolder_.toStdString());
    if (chosen.empty()) return kCancel;
    chosen_ = QString::fromStdString(chosen);
    displayName_ = QFileInfo(chosen_).fileName();
    // A path ending in a slash, such as "/", has no last part, so the whole path is shown;
    // "/home/data" shows "data".
    if (displayName_.isEmpty()) displayName_ = chosen_;
    return kOk;
}
