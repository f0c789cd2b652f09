#include "host/datawin/skipped_read.h"

#include <utility>

namespace qel::host {

SkippedRead::SkippedRead(Post post, std::function<void()> refresh)
    : post_(std::move(post)), refresh_(std::move(refresh)), listener_([this] { workEnded(); }) {}

bool SkippedRead::mayRead() {
    if (!win::targetTurnHeld()) return true;
    owed_ = true;
    win::noteKeptFromTarget();
    return false;
}

void SkippedRead::workEnded() {
    if (owed_) post_([this] { settle(); });
}

void SkippedRead::settle() {
    // Other work may have begun before the posted call came: its end posts
    // again.
    if (!owed_ || win::targetTurnHeld()) return;
    owed_ = false;
    refresh_();
}

}  // namespace qel::host
