// The progress dialog's bar: the done part blue with white text, the rest
// white with blue text, the percentage centred across both.
#pragma once

#include <QWidget>

namespace qel::host {

class ProgressBar : public QWidget {
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    void setPercent(int percent);
    int percent() const { return percent_; }
    // How often the bar has drawn itself.
    int paintCount() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int percent_ = 0;
    int paints_ = 0;
};

}  // namespace qel::host
