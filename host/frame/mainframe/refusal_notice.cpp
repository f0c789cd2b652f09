/*
 * Shows a text on the status bar and polls the clock until its time is over; an empty text_ means
 * that no answer is due.
 */
#include "host/frame/mainframe/refusal_notice.h"

#include <QStatusBar>

namespace qel::host {

namespace {

constexpr int kLookEvery = 100;

}  // namespace

RefusalNotice::RefusalNotice(QStatusBar& bar, std::function<std::uint32_t()> clock, std::uint32_t shownFor)
    : bar_(bar), clock_(std::move(clock)), shownFor_(shownFor) {
    look_.setInterval(kLookEvery);
    connect(&look_, &QTimer::timeout, this, [this] { look(); });
}

void RefusalNotice::show(const QString& text) {
    text_ = text;
    shownAt_ = clock_();
    bar_.showMessage(text_);
    look_.start();
}

bool RefusalNotice::takeStatusTip(const QString& tip) {
    if (text_.isEmpty() || !tip.isEmpty()) return false;
    // Ends an answer whose time ran out since the timer's last look, so that it is not shown
    // again.
    look();
    if (text_.isEmpty()) return false;
    bar_.showMessage(text_);
    return true;
}

void RefusalNotice::look() {
    // The unsigned difference survives a wrap: shown at 0xFFFFFFF0 and read at 0x10, it gives 32.
    if (text_.isEmpty() || std::uint32_t(clock_() - shownAt_) < shownFor_) return;
    look_.stop();
    // A prompt that covers the answer at this moment stays.
    if (bar_.currentMessage() == text_) bar_.clearMessage();
    text_.clear();
}

}  // namespace qel::host
