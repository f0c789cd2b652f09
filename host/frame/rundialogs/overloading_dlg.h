// "Function Select": which of the functions that share a name is meant.
#pragma once

#include "host/frame/rundialogs/function_choices.h"
#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QListWidget;

class QEL_EXPORT COverloadingDlg : public QDialog {
    Q_OBJECT
public:
    explicit COverloadingDlg(const QString& functionName, QWidget* parent = nullptr);

    // 1 with the chosen function's start and end address, 0 when nothing
    // was chosen.
    int GetFuncAddr(std::uint32_t& start, std::uint32_t& end) const;
    QListWidget* List() const { return list_; }

    void accept() override;

private:
    QListWidget* list_ = nullptr;
    std::vector<qel::host::OverloadEntry> entries_;
    std::optional<qel::host::OverloadEntry> chosen_;
};
