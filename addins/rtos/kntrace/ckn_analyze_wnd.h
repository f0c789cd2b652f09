// The kernel analysis window's frame: its kind name, title, option menu
// 702 and tool bar, and the mark bar at its top with the times of the two
// marks and of the stretch between them.
#pragma once

#include "host/frame/views/vqb_core_wnd.h"

#include <map>

class QLineEdit;
class QMenu;
class QWidget;

class CKNAnalyzeWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CKNAnalyzeWnd(QWidget* parent = nullptr);
    ~CKNAnalyzeWnd() override;

    static QMenu* OptionMenu();

    void ShowMarkBar();
    void HideMarkBar();
    void UpdateMarkText();
    QWidget* MarkBar() const { return markBar_; }
    QLineEdit* Field(int id) const;

    // Sends the tool bar's buttons to this window's view.
    void ConnectToolBar();

private:
    QWidget* markBar_ = nullptr;
    std::map<int, QLineEdit*> fields_;
};
