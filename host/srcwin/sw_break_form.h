// The software break window: a form that lists the core's software
// breakpoints, adds them by address or by source file and line, switches
// them on and off one by one or all at once, shows a breakpoint's source
// and saves and loads breakpoint files. The list mirrors the core's table
// and is read again whenever the core says its breakpoints changed.
#pragma once

#include "host/frame/views/sizeable.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/srcwin/break_list_model.h"
#include "platform/portable_types.h"

#include <QString>

#include <cstdint>
#include <map>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class CVqComboBox;

class QEL_EXPORT CSWBreakFormWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CSWBreakFormWnd(QWidget* parent = nullptr);
};

class QEL_EXPORT CSWBreakFormView : public CSizeableFormView {
    Q_OBJECT
public:
    // The document's announcements this view acts on.
    static constexpr long kProgramLoaded = 1010;
    static constexpr long kBreaksChanged = 1013;

    Q_INVOKABLE explicit CSWBreakFormView(QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;

    // A button of the form, by its id.
    void OnCommand(int id);
    // The control with the id (buttons, radios, fields, the list); null for
    // an unknown id.
    QWidget* Control(int id) const;
    QListWidget* List() const { return list_; }
    CVqComboBox* AddressBox() const { return addressBox_; }
    QLineEdit* FileEdit() const { return fileEdit_; }
    QLineEdit* LineEdit() const { return lineEdit_; }
    const qel::host::BreakListModel& Model() const { return model_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    // The source-line check, the label list and, after a load, the
    // breakpoints switched off.
    void examineProgram();
    void rebuildList();
    void updateButtons();
    void setMode(qel::host::BreakListModel::Mode mode);
    void perform(qel::host::BreakAction action);
    std::uint32_t selectedAddress() const;
    void add();
    void remove();
    void deleteAll();
    void view();
    void refer();
    void load();
    void save();
    void loadFile(const QString& path);

    qel::host::BreakListModel model_;
    std::map<int, QWidget*> controls_;
    QRadioButton* addressMode_ = nullptr;
    QRadioButton* fileMode_ = nullptr;
    QLabel* lineLabel_ = nullptr;
    CVqComboBox* addressBox_ = nullptr;
    QLineEdit* fileEdit_ = nullptr;
    QLineEdit* lineEdit_ = nullptr;
    QListWidget* list_ = nullptr;
};
