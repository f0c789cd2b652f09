/*
 * Runs the upload in two steps: done checks the input while the dialog is open, and exec writes
 * the file after it has closed. accepted_ carries the checked choice from one to the other. A
 * failed write brings the dialog back through the loop in exec, and the range, file and folder are
 * remembered only after a successful one.
 */
#include "host/frame/savefiles/upload_dlg.h"

#include "host/frame/app/held_close.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/app/core_functions.h"

#include <filesystem>
#include <utility>

using qel::host::coreFunctions;

CUploadDlg::CUploadDlg(QWidget* parent)
    : CSaveDisasmDlg(parent, qel::host::SaveDialogKind::Upload, QStringLiteral("Upload"),
                     coreFunctions().ENV_Get_UPLOAD_FILTER ? coreFunctions().ENV_Get_UPLOAD_FILTER() : nullptr) {
    const std::string& folder = Memory().folder;
    if (!folder.empty()) setDirectory(QString::fromStdString(folder));
}

int CUploadDlg::exec() {
    for (;;) {
        // Cleared each round, so an accepted result without a fresh choice returns instead of
        // writing an old one.
        accepted_.reset();
        const int result = CSaveDisasmDlg::exec();
        if (result != QDialog::Accepted || !accepted_) return result;
        const qel::host::UploadChoice choice = *std::exchange(accepted_, std::nullopt);
        if (qel::host::UploadJob(coreFunctions(), Ports()).write(choice)) {
            qel::host::SaveDialogMemory& memory = Memory();
            memory.start = choice.start;
            memory.end = choice.end;
            Remember(memory, choice.path);
            return QDialog::Accepted;
        }
        // A desktop that closes meanwhile (its close stopped the upload)
        // wants no dialog back.
        if (qel::host::closeUnderWay()) return QDialog::Rejected;
    }
}

// Bypasses the base class's done, which would start a disassembly listing and store the range at
// once.
void CUploadDlg::done(int result) {
    if (result != QDialog::Accepted) {
        QFileDialog::done(result);
        return;
    }
    const QStringList files = selectedFiles();
    if (files.isEmpty()) return;
    qel::host::SaveOutcome refused;
    accepted_ = qel::host::UploadJob(coreFunctions(), Ports())
                    .check(files.front().toStdString(), StartBox()->currentText().toStdString(),
                           EndBox()->currentText().toStdString(), defaultSuffix().toStdString(), refused);
    if (!accepted_) {
        // With a good range but an unsupported extension the focus is None, so it stays where it
        // is.
        FocusField(refused.focus);
        return;
    }
    QFileDialog::done(result);
}

void CUploadDlg::Remember(qel::host::SaveDialogMemory& memory, const std::string& path) {
    CSaveDisasmDlg::Remember(memory, path);
    // The constructor opens the next dialog in this folder.
    memory.folder = std::filesystem::path(path).parent_path().string();
}
