// File > Upload: a memory range written as a Motorola S-record or Intel HEX
// file, the format chosen by the file type. A wrong range or a type of
// neither format keeps the dialog open with the field to correct. The file
// is written with the dialog off the screen, so that nothing modal stands
// between the person and the main window while the target is read: the
// upload's progress box is what holds the main window, as a load's does,
// and a close of the desktop reaches it the same way. A write that fails
// says why and brings the dialog back as the person left it.
#pragma once

#include "host/frame/savefiles/save_disasm_dlg.h"

#include <optional>

class QEL_EXPORT CUploadDlg : public CSaveDisasmDlg {
    Q_OBJECT
public:
    explicit CUploadDlg(QWidget* parent = nullptr);

    // Accepted once the file was written.
    int exec() override;

protected:
    void done(int result) override;
    void Remember(qel::host::SaveDialogMemory& memory, const std::string& path) override;

private:
    // The choice accepted by the dialog's last confirmation, to be written.
    std::optional<qel::host::UploadChoice> accepted_;
};
