#include "host/frame/savefiles/upload_dlg.h"

#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/app/core_functions.h"

#include <filesystem>

using qel::host::coreFunctions;

CUploadDlg::CUploadDlg(QWidget* parent)
    : CSaveDisasmDlg(parent, qel::host::SaveDialogKind::Upload, QStringLiteral("Upload"),
                     coreFunctions().ENV_Get_UPLOAD_FILTER ? coreFunctions().ENV_Get_UPLOAD_FILTER() : nullptr) {
    const std::string& folder = Memory().folder;
    if (!folder.empty()) setDirectory(QString::fromStdString(folder));
}

qel::host::SaveOutcome CUploadDlg::OnFileNameOK(const std::string& path) {
    return qel::host::UploadJob(coreFunctions(), Ports())
        .confirm(path, StartBox()->currentText().toStdString(), EndBox()->currentText().toStdString(),
                 defaultSuffix().toStdString());
}

void CUploadDlg::Remember(qel::host::SaveDialogMemory& memory, const std::string& path) {
    CSaveDisasmDlg::Remember(memory, path);
    memory.folder = std::filesystem::path(path).parent_path().string();
}
