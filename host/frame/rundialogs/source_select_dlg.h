// "Select Source File": every source file, or one chosen from the tree of
// compile units or typed with completion. Other windows set the unit, the
// name and the all-files flag, run it and read them back.
#pragma once

#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidgetItem;
class CVqComboBox;
class CVqSourceTreeCtl;

class QEL_EXPORT CSourceSelectDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSourceSelectDlg(QWidget* parent = nullptr);

    std::uint32_t CompileUnitId() const { return unit_; }
    void CompileUnitId(std::uint32_t id) { unit_ = id; }
    QString SourceFileName() const { return name_; }
    void SourceFileName(const QString& name) { name_ = name; }
    int IsSelectedAllFiles() const { return allFiles_; }
    void IsSelectedAllFiles(int flag) { allFiles_ = flag != 0 ? 1 : 0; }

    CVqSourceTreeCtl* Tree() const { return tree_; }
    CVqComboBox* SourceBox() const { return sourceBox_; }
    QRadioButton* AllFilesButton() const { return allButton_; }
    QRadioButton* OneFileButton() const { return oneButton_; }
    QPushButton* OkButton() const { return ok_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyChoice();
    void onTreeSelection();
    void onTyped(const QString& text);
    void onDoubleClick(QTreeWidgetItem* item);

    std::uint32_t unit_ = 0;
    QString name_;
    int allFiles_ = 0;
    bool opened_ = false;
    CVqSourceTreeCtl* tree_ = nullptr;
    CVqComboBox* sourceBox_ = nullptr;
    QRadioButton* allButton_ = nullptr;
    QRadioButton* oneButton_ = nullptr;
    QLabel* sourceLabel_ = nullptr;
    QPushButton* ok_ = nullptr;
};
