// The one load-cancel flag of the core library. A progress dialog clears it
// when it opens and sets it when the person presses Cancel; the readers, the
// download and the uploads look at it between pieces of work.
#pragma once

namespace qel::core::loaders {

class LoadCancelFlag {
public:
    bool isSet() const { return set_; }
    void set() { set_ = true; }
    void clear() { set_ = false; }

private:
    bool set_ = false;
};

LoadCancelFlag& loadCancelFlag();

}  // namespace qel::core::loaders
