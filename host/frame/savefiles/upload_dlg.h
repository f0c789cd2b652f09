// File > Upload: a memory range written as a Motorola S-record or Intel HEX
// file, the format chosen by the file type.
#pragma once

#include "host/frame/savefiles/save_disasm_dlg.h"

class QEL_EXPORT CUploadDlg : public CSaveDisasmDlg {
    Q_OBJECT
public:
    explicit CUploadDlg(QWidget* parent = nullptr);

protected:
    qel::host::SaveOutcome OnFileNameOK(const std::string& path) override;
    void Remember(qel::host::SaveDialogMemory& memory, const std::string& path) override;
};
