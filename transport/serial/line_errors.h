// Line errors the serial driver counts (overrun, framing, parity, break).
// The counts only grow; "reading and clearing" the error state is comparing
// with the counts last seen. Ports whose driver keeps no counts (a
// pseudo-terminal) never report an error.
#pragma once

#include <optional>

namespace qel::transport {

struct LineErrors {
    bool overrun = false;
    bool other = false;
    bool any() const { return overrun || other; }
};

class LineErrorCounter {
public:
    // Takes the counts as they stand as the new starting point.
    void restart(int fd);
    // What happened since the last call, and moves the starting point on.
    LineErrors readAndClear(int fd);

private:
    struct Counts {
        int overrun = 0;
        int bufferOverrun = 0;
        int frame = 0;
        int parity = 0;
        int brk = 0;
    };
    static std::optional<Counts> read(int fd);

    std::optional<Counts> last_;
};

}  // namespace qel::transport
