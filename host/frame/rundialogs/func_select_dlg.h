// The source view's View > Source: a source file, or a function of a
// compile unit, to show.
#pragma once

#include "host/frame/rundialogs/function_choices.h"
#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class QLabel;
class QListWidget;
class CVqComboBox;

class QEL_EXPORT CFuncSelectDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTemplate = 245;

    explicit CFuncSelectDlg(QWidget* parent = nullptr);
    // Another template: a derived dialog that adds its own controls.
    CFuncSelectDlg(std::uint32_t templateId, QWidget* parent);

    std::uint32_t m_nTemplate = kTemplate;

    // The file the caller shows: selected when the program lists it.
    void SetFileName(const QString& file);

    // The results after OK.
    QString FunctionName() const { return QString::fromStdString(choice_.functionName); }
    QString FileName() const { return QString::fromLocal8Bit(choice_.fileName.c_str()); }
    std::uint32_t Address() const { return choice_.address; }
    std::int32_t Line() const { return choice_.line; }

    QListWidget* ObjectList() const { return objects_; }
    QListWidget* FunctionList() const { return functions_; }
    CVqComboBox* SourceBox() const { return sourceBox_; }

    void accept() override;

private:
    void lookUp(const std::string& file);
    void fillFunctions();

    qel::host::FunctionChoices choices_;
    std::vector<qel::host::ObjectSourceEntry> entries_;
    std::vector<qel::host::FunctionEntry> functionEntries_;
    CVqComboBox* sourceBox_ = nullptr;
    QListWidget* objects_ = nullptr;
    QListWidget* functions_ = nullptr;
    // Never shown; kept as the other dialogs of the family have it.
    QListWidget* plainSources_ = nullptr;
    qel::host::FunctionChoice choice_;
};
