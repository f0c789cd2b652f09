#pragma once
// The emulator's twelve hardware events (0-5 for the event break, 6-11 for
// the trace), their logic combination per block, and the stored
// state-transition tables.
//
// Events the firmware evaluates:
//   type "0"  a data access: address from word 1 to word 2, word 4 "0" any
//             direction, "1" reads, "2" writes;
//   type "2"  execution: the program arrives at an address from word 1 to
//             word 2 (it stops before that instruction runs).
// Other types are kept and read back but never match. A block's logic mode
// "1" needs every selected event, any other mode one of them; the pattern
// value of an event is how often it must occur. The event-break block stops
// the program; the trace block sets the trace pass point once.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "simtarget/bus_log.h"

namespace qel::sim {

class EventUnit {
public:
    static constexpr int kEvents = 12;
    enum Block { EventBreak = 0, Trace = 1 };

    EventUnit();

    // "10": the type character and fields of event `number`; write checks the
    // format of the evaluated types.
    std::string event(int number) const { return texts_[static_cast<std::size_t>(number)]; }
    bool setEvent(int number, std::string_view text);

    // "24"/"71" and "25"/"72".
    void setLogic(Block b, char mode, uint32_t mask);
    std::string logicText(Block b) const;
    // Entries of {event character, value}, each selecting an event 0-5 of the block.
    bool setPattern(Block b, std::string_view text);
    std::string patternText(Block b) const;
    // "26"/"73" and "27"/"74": kept as sent.
    void resetTable(Block b) { blocks_[b].table = "3"; }
    void setTable(Block b, std::string_view text) { blocks_[b].table = text; }
    const std::string& table(Block b) const { return blocks_[b].table; }

    // Which events an executed instruction matched (bit n: event n).
    uint32_t matches(const BusLog& log, uint32_t nextPc) const;
    // Counts the matches; true once a block's combination is met.
    bool combine(Block b, uint32_t matched);
    void restartCounts();

private:
    struct Definition {
        char type = '4';
        uint32_t first = 0;
        uint32_t last = 0;
        char direction = '0';
    };
    struct BlockState {
        char mode = '0';
        uint32_t mask = 0;
        std::array<uint32_t, 6> passes{1, 1, 1, 1, 1, 1};
        std::array<uint32_t, 6> hits{};
        std::string table = "3";
    };

    std::array<std::string, kEvents> texts_;
    std::array<Definition, kEvents> definitions_{};
    std::array<BlockState, 2> blocks_{};
};

}  // namespace qel::sim
