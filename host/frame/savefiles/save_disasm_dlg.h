// File > Save Disasm and File > Upload: file-save dialogs with a memory
// range below the file list. The work is done when the user confirms the
// file name, before the dialog closes, so that a wrong address keeps the
// dialog open with the field to correct focused.
#pragma once

#include "host/frame/dialogs/dialog_errors.h"
#include "host/frame/savefiles/save_dialog_memory.h"
#include "host/frame/savefiles/save_file_jobs.h"
#include "platform/portable_types.h"

#include <QFileDialog>

#include <string>

class CVqComboBox;
class QComboBox;

class QEL_EXPORT CSaveDisasmDlg : public QFileDialog {
    Q_OBJECT
public:
    explicit CSaveDisasmDlg(QWidget* parent = nullptr);

    CVqComboBox* StartBox() const { return start_; }
    CVqComboBox* EndBox() const { return end_; }
    // Replaces how refusals are shown (tests record them).
    void SetErrors(qel::host::DialogErrors errors) { errors_ = std::move(errors); }
    // 1-based, as remembered.
    int FilterIndex() const;

protected:
    CSaveDisasmDlg(QWidget* parent, qel::host::SaveDialogKind kind, const QString& title, const char* filter);

    void done(int result) override;
    // Checks and writes; the outcome says whether the dialog may close.
    virtual qel::host::SaveOutcome OnFileNameOK(const std::string& path);
    virtual void Remember(qel::host::SaveDialogMemory& memory, const std::string& path);

    qel::host::SaveFilePorts Ports();
    // Room for the controls below the range.
    QWidget* TemplateArea() const { return area_; }
    qel::host::SaveDialogMemory& Memory() const { return qel::host::saveDialogMemory(kind_); }

    void FocusField(qel::host::RangeField field);

private:
    void OnTypeChange(const QString& filter);

    qel::host::SaveDialogKind kind_;
    qel::host::DialogErrors errors_;
    QWidget* area_ = nullptr;
    CVqComboBox* start_ = nullptr;
    CVqComboBox* end_ = nullptr;
};

// For targets with the processor-mode flags M and X: the listing follows the
// flags chosen here.
class QEL_EXPORT CSaveDisasmFlagDlg : public CSaveDisasmDlg {
    Q_OBJECT
public:
    explicit CSaveDisasmFlagDlg(QWidget* parent = nullptr);

    QComboBox* MBox() const { return m_; }
    QComboBox* XBox() const { return x_; }

protected:
    qel::host::SaveOutcome OnFileNameOK(const std::string& path) override;
    void Remember(qel::host::SaveDialogMemory& memory, const std::string& path) override;

private:
    QComboBox* m_ = nullptr;
    QComboBox* x_ = nullptr;
};
