// The one load-cancel state of the core library.
//
// A load owns it for its whole length (LoadCancelScope, opened as the load
// begins): a STOP or a Cancel taken in any of its phases (reading the file,
// its symbols and debugging information, the download) stays set until the
// load has ended, so that every later phase sees it and the load ends
// cancelled, however the phase that took it reported it. The phases' progress
// boxes set it and never clear it. Work outside a load (an upload) has no
// owner: each of its progress boxes starts the state afresh.
#pragma once

#include "platform/window/target_turn.h"

#include <cstdint>

namespace qel::core::loaders {

// Why the work was asked to end.
enum class CancelCause {
    None,
    Cancel,  // a progress box's Cancel, or a Cancel bound to the work
    Stop,    // a STOP: the person's, a client's
};

class LoadCancelFlag {
public:
    bool isSet() const { return cause_ != CancelCause::None; }
    // A STOP was taken: the load ends with 16203 in whichever phase.
    bool byStop() const { return cause_ == CancelCause::Stop; }
    // A STOP outranks a Cancel; nothing unsets either but the owner.
    void set(CancelCause cause = CancelCause::Cancel) {
        if (cause_ == CancelCause::None || cause == CancelCause::Stop) cause_ = cause;
    }
    // Takes a STOP or a Cancel bound to the work under way into the state;
    // true when the state is set, by it or before. A STOP taken goes back
    // to the turn as the load (LoadCancelScope) or the upload's box ends.
    bool take();
    // A progress box opening: a fresh start, unless a load owns the state.
    void openBox() {
        if (!owned_) cause_ = CancelCause::None;
    }
    // The error a cancelled load reports: 16203 for a STOP or any cancel of
    // the download, 1553 for a Cancel while the file was read.
    std::uint32_t loadError(bool downloading) const;

private:
    friend class LoadCancelScope;
    CancelCause cause_ = CancelCause::None;
    bool owned_ = false;
};

LoadCancelFlag& loadCancelFlag();

// Held by a load from its start to its end: the state starts clear and
// belongs to the load, and is clear again after it. A STOP the load took
// goes back to the turn as the load ends: a command line around the load
// ends too instead of running its next command.
class LoadCancelScope {
public:
    LoadCancelScope();
    ~LoadCancelScope();
    LoadCancelScope(const LoadCancelScope&) = delete;
    LoadCancelScope& operator=(const LoadCancelScope&) = delete;

private:
    const win::TakenStopGoesBack stopGoesBack_;
};

}  // namespace qel::core::loaders
