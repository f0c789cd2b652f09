#include "host/frame/commands/qt_prompt_port.h"

#include <QDir>
#include <QFileDialog>

namespace qel::host {

std::optional<std::string> QtPromptPort::openFile(const FileDialogRequest& request) {
    QFileDialog dialog(owner_, QString::fromStdString(request.title), QString::fromStdString(request.folder));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, false);
    const QString filters = QString::fromStdString(qtNameFilters(request.filter));
    if (!filters.isEmpty()) dialog.setNameFilters(filters.split(QStringLiteral(";;")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace qel::host
