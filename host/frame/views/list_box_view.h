// A view whose whole client area is one list (the call stack window's
// view): thin forwarders to the list and a hook for a double click on a
// line. It keeps the "&Option" context menu and the drop hooks of its base.
#pragma once

#include "host/frame/views/core_view.h"

#include <cstdint>

class QFont;
class QListWidget;

class QEL_EXPORT CListBoxView : public CCoreView {
    Q_OBJECT
public:
    explicit CListBoxView(QWidget* parent = nullptr);
    ~CListBoxView() override;

    // A double click in the list, with the selected line (-1 when none).
    virtual void OnDblClkItem(int index);

    int GetCount() const;
    std::uint32_t GetItemData(int index) const;
    int SetItemData(int index, std::uint32_t data);
    int GetCurSel() const;
    int SetCurSel(int index);
    int AddString(const char* text);
    void ResetContent();
    void SetFont(const QFont& font, bool redraw);
    QListWidget* ListBox() const { return list_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* list_ = nullptr;
};
