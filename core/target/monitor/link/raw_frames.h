// The frames in a client's raw blocks, which go to the monitor past the
// command layer: followed as the monitor takes them, so that the protocol
// knows which replies they owe. A frame may be sent in several blocks.
#pragma once

#include <optional>
#include <string>

namespace qel::core::monitor {

class RawFrames {
public:
    // The next character sent. The command (code and arguments) of a frame
    // the monitor will answer: a text frame at its ")", a frame of binary
    // data (a download, a coverage write) at its head, since its data may
    // hold any byte and its end cannot be found by a scan; from then on
    // nothing is followed until reset().
    std::optional<std::string> take(char c);
    // A frame of the protocol's own went: the monitor drops one it held in
    // part at its "(", and what the client sends next starts afresh.
    void reset();

private:
    enum class Stage { Outside, InFrame, Unfollowed };
    Stage stage_ = Stage::Outside;
    std::string command_;
};

}  // namespace qel::core::monitor
