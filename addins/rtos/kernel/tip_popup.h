// The task tip's popup: a bordered window below the pointer that lists the
// lines in the view's font on the tip colour, shown without taking focus,
// and gone as soon as the pointer leaves the view.
#pragma once

#include "addins/rtos/kernel/task_tip.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

namespace qel::rtos {

class TipPopupWidget;

class TipPopup final : public TipWindow {
public:
    explicit TipPopup(QWidget* view);
    ~TipPopup() override;
    void setFont(const QFont& font) { font_ = font; }
    bool show(int x, std::int32_t y, const std::vector<std::string>& lines, std::uint32_t colour) override;
    void hide() override;
    bool shown() const override;
    QWidget* widget() const;

private:
    class LeaveWatch;

    QWidget* view_;
    QPointer<LeaveWatch> leaveWatch_;
    QFont font_;
    QPointer<TipPopupWidget> popup_;
};

}  // namespace qel::rtos
