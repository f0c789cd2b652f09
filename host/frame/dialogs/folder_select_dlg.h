// Lets the user pick a folder, starting at a given folder when it exists.
// The choice goes through the user-interface services, so it works the same
// with and without a display.
#pragma once

#include "platform/portable_types.h"

#include <QString>

class QEL_EXPORT CFolderSelectDlg {
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    CFolderSelectDlg() = default;
    // Title and start folder are copied; a start folder that is empty or
    // does not exist is dropped, and the browser starts at its default.
    CFolderSelectDlg(const char* title, const char* startFolder);
    virtual ~CFolderSelectDlg();

    // kOk when a folder was chosen, else kCancel.
    virtual int DoModal();
    // The chosen folder's path; empty before a choice or after a cancel.
    QString GetPathName() const { return chosen_; }
    // Its name as shown (the last part of the path).
    const QString& GetDisplayName() const { return displayName_; }
    const QString& StartFolder() const { return startFolder_; }

private:
    QString title_;
    QString startFolder_;
    QString chosen_;
    QString displayName_;
};
