#include "host/frame/commands/qt_prompt_port.h"

#include "host/frame/views/fixed_font.h"
#include "host/frame/views/font_description.h"

#include <QDir>
#include <QFileDialog>
#include <QFontDialog>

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

std::optional<FontChoice> QtPromptPort::chooseFont(const FontDescription& start) {
    // With no face yet the dialog opens on the fixed-pitch font of the views.
    QFontDialog dialog(start.faceName[0] != '\0' ? fontFromDescription(start) : fixedPitchFont(), owner_);
    // Only fixed-pitch fonts keep the columns of the data windows aligned.
    dialog.setOption(QFontDialog::MonospacedFonts);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QFont chosen = dialog.selectedFont();
    return FontChoice{descriptionFromFont(chosen), qRound(chosen.pointSizeF() * 10)};
}

}  // namespace qel::host
