// The find dialog: a text to look for with a history of earlier texts, a
// case switch, a wildcard switch and a direction. It runs modeless beside
// the window that searches and tells that window, with a FindDialogEvent,
// when the user asks for the next match (queued) and when the dialog goes
// away (once).
#pragma once

#include "host/frame/controls/recent_string_list.h"
#include "platform/portable_types.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

// What the owner of a find dialog hears.
class QEL_EXPORT FindDialogEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 0x405);
    static constexpr int kFindNext = 201;
    static constexpr int kClosed = 8;
    explicit FindDialogEvent(int code) : QEvent(kType), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// The view a modeless find dialog reports to.
struct FindOwner {
    QObject* view = nullptr;
};

class QEL_EXPORT CFindDlg : public QDialog {
    Q_OBJECT
public:
    // A dialog with a parent and no owner to tell.
    explicit CFindDlg(QWidget* parent = nullptr);
    // A dialog for Create, telling the owner.
    explicit CFindDlg(FindOwner owner);
    ~CFindDlg() override;

    // Shows the modeless dialog; it deletes itself once closed. 1.
    int Create();
    QString GetFindString();
    void SetFindString(const QString& text);
    int MatchCase() const { return matchCase_; }
    int WildCard() const { return wildCard_; }
    int SearchDown() const { return searchDown_; }
    int FindNext() { return 1; }
    // Forgets the owner, then closes as "Close" does (without telling it).
    void Close();

    const CRecentStringList& History() const { return history_; }
    QComboBox* FindCombo() const { return findCombo_; }
    QCheckBox* MatchCaseBox() const { return matchCaseBox_; }
    QCheckBox* WildCardBox() const { return wildCardBox_; }
    QRadioButton* UpButton() const { return upButton_; }
    QRadioButton* DownButton() const { return downButton_; }
    QPushButton* FindNextButton() const { return findNextButton_; }
    QPushButton* CloseButton() const { return closeButton_; }

protected:
    void reject() override;
    void accept() override;

private:
    void initMember();
    void build();
    void takeControls();
    void showMembers();
    void fillHistory();
    void onFindNext();
    void closeDialog();

    CRecentStringList history_;
    QString findText_;
    int searchDown_ = 1;
    int matchCase_ = 1;
    int wildCard_ = 0;
    QPointer<QObject> owner_;
    bool closed_ = false;
    QComboBox* findCombo_ = nullptr;
    QCheckBox* matchCaseBox_ = nullptr;
    QCheckBox* wildCardBox_ = nullptr;
    QRadioButton* upButton_ = nullptr;
    QRadioButton* downButton_ = nullptr;
    QPushButton* findNextButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};
