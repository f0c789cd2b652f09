// Completes what the user types in an edit field or in a combo box's edit
// field from a list of known names, and keeps a combo box's drop-down list
// to the names that fit. Every address combo box owns one and supplies its
// list. It listens to its control's own change signals, so two boxes on one
// dialog each hear only their own control.
#pragma once

#include "host/frame/controls/completion_list.h"
#include "platform/portable_types.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QWidget;

class QEL_EXPORT ComboEditHook : public QObject {
    Q_OBJECT
public:
    enum class ControlKind { None, Edit, ComboBox };

    ComboEditHook();
    ~ComboEditHook() override;

    // Hooks the control (a QLineEdit or an editable QComboBox).
    void Install(QWidget* control);

    virtual int BuildMatchList(const QString& typed, QStringList& matches, bool firstOnly);
    virtual void RewindList();
    virtual int NextListString(QString& entry);
    virtual bool IsMatch(const QString& typed, const QString& entry) const;
    virtual bool IsShortening(const QString& typed) const;
    virtual void OnTextChanged(QWidget* control, const QString& typed);
    virtual void ShowMatches(QWidget* control, const QString& typed, const QStringList& matches);

    // The combo box is about to drop its list down: an empty list gets the
    // whole list (a box filled from a cache starts empty).
    void OnDropDown();

    // The owner's list and data.
    qel::host::CompletionList& List() { return list_; }
    ControlKind Kind() const { return kind_; }

private:
    void changed(const QString& text);
    void fillWithFullList(QComboBox* box);

    qel::host::CompletionList list_;
    int busy_ = 0;
    ControlKind kind_ = ControlKind::None;
    QPointer<QWidget> control_;
};
