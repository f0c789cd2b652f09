// The About box: the debugger's and the monitor firmware's versions and
// every module the program has loaded with its version, so that a support
// request can name exact versions.
#pragma once

#include "host/frame/dialogs/version_rows.h"
#include "platform/portable_types.h"

#include <QDialog>

#include <filesystem>
#include <vector>

class QTreeWidget;
class QLabel;

class QEL_EXPORT CVersionDlg : public QDialog {
    Q_OBJECT
public:
    // addIns: the handles of the add-in libraries, in their table's order.
    CVersionDlg(const std::filesystem::path& definitionFile, std::vector<void*> addIns,
                QWidget* parent = nullptr);

    QTreeWidget* ModuleList() const { return list_; }
    QLabel* DebuggerVersion() const { return debugger_; }

    // The rows the dialog lists, in order.
    static qel::host::VersionRows collectRows(const std::filesystem::path& definitionFile,
                                              const std::vector<void*>& addIns);

private:
    QTreeWidget* list_ = nullptr;
    QLabel* debugger_ = nullptr;
    QLabel* firmware_ = nullptr;
};
