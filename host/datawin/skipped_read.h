// A window's read of the target put off while target work is under way.
// A timer, a paint, a scroll or a key can reach a window from inside a
// pump of that work; reading then would send a second command into the
// running exchange. The window keeps what it shows instead, and reads once,
// after the work has ended, whatever it skipped meanwhile.
#pragma once

#include "platform/portable_types.h"
#include "platform/window/target_turn.h"

#include <functional>

namespace qel::host {

class QEL_EXPORT SkippedRead {
public:
    // Queues a call to run later on the window's own thread, where nothing
    // of the code that ended the work is still on the stack.
    using Post = std::function<void(std::function<void()>)>;

    // `refresh` reads the target again and redraws what it read.
    SkippedRead(Post post, std::function<void()> refresh);
    SkippedRead(const SkippedRead&) = delete;
    SkippedRead& operator=(const SkippedRead&) = delete;

    // True when the target may be read now; otherwise the refresh is owed
    // and the caller keeps what it shows.
    bool mayRead();
    bool owed() const { return owed_; }

private:
    void workEnded();
    void settle();

    Post post_;
    std::function<void()> refresh_;
    bool owed_ = false;
    // Last: it may call workEnded() only while the rest is whole.
    const win::TargetTurnListener listener_;
};

}  // namespace qel::host
