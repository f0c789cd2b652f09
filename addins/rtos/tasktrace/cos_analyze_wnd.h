// The task analysis window's frame: its kind name and title, the option
// menu, the Run Time button and the mark bar at its top ("Mark:" start
// "-" end "=" difference), shown while the task trace has data.
#pragma once

#include "host/frame/views/vqb_core_wnd.h"

#include <QString>

class QLineEdit;
class QMenu;

class COSAnalyzeWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit COSAnalyzeWnd(QWidget* parent = nullptr);
    ~COSAnalyzeWnd() override;

    static QMenu* OptionMenu();

    void ShowMarkBar(bool shown);
    void SetMarkTexts(const QString& start, const QString& end, const QString& difference);
    QWidget* MarkBar() const { return markBar_; }

private:
    QWidget* markBar_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* end_ = nullptr;
    QLineEdit* difference_ = nullptr;
};
