/*
 * Decides when the event break or the trace block fires. setEvent parses each event's text into a
 * range. After an instruction, matches turns its bus log and the next program counter into a bit
 * mask, and combine counts those bits per block against the pass counts. The hit counts carry over
 * between calls until the block fires, its logic or pattern is set again, or restartCounts clears
 * them.
 */
#include "simtarget/event_unit.h"

#include "simtarget/hex_text.h"

namespace qel::sim {

EventUnit::EventUnit() { texts_.fill("40"); }

// Parses into a local definition and stores text and definition together at the end, so a rejected
// write leaves the previous event intact. Types other than '0' and '2' are stored without a check
// of their fields.
bool EventUnit::setEvent(int number, std::string_view text) {
    if (number < 0 || number >= kEvents || text.empty()) return false;
    FieldReader r(text.substr(1));
    Definition d;
    d.type = text[0];
    switch (d.type) {
    case '0':
        d.first = r.hex(6);
        d.last = r.hex(6);
        r.expect(' ');
        r.character();
        d.direction = r.character();
        r.hex(4);
        r.hex(4);
        r.expect(' ');
        r.hex(4);
        for (int i = 0; i < 4; ++i) r.character();
        if (!r.complete()) return false;
        break;
    case '2':
        d.first = r.hex(6);
        d.last = r.hex(6);
        r.expect(' ');
        r.character();
        if (!r.complete()) return false;
        break;
    default:
        break;
    }
    texts_[static_cast<std::size_t>(number)] = std::string(text);
    definitions_[static_cast<std::size_t>(number)] = d;
    return true;
}

void EventUnit::setLogic(Block b, char mode, uint32_t mask) {
    blocks_[b].mode = mode;
    blocks_[b].mask = mask & 0x3F;
    blocks_[b].hits.fill(0);
}

std::string EventUnit::logicText(Block b) const {
    std::string out;
    appendHex(out, static_cast<uint32_t>(blocks_[b].mode - '0'), 1);
    appendHex(out, blocks_[b].mask, 2);
    return out;
}

bool EventUnit::setPattern(Block b, std::string_view text) {
    // Events the text does not name go back to one pass, so an empty text resets all six. A value
    // of 0 also counts as 1, and a repeated event takes its last value.
    std::array<uint32_t, 6> passes{1, 1, 1, 1, 1, 1};
    FieldReader r(text);
    bool first = true;
    while (r.ok() && !r.atEnd()) {
        if (!first) r.expect(' ');
        first = false;
        const char c = r.character();
        const uint32_t value = r.hex(2);
        if (c < '0' || c > '5') return false;
        passes[static_cast<std::size_t>(c - '0')] = value == 0 ? 1 : value;
    }
    if (!r.ok()) return false;
    blocks_[b].passes = passes;
    blocks_[b].hits.fill(0);
    return true;
}

std::string EventUnit::patternText(Block b) const {
    std::string out;
    for (uint32_t p : blocks_[b].passes) appendHex(out, p, 2);
    return out;
}

uint32_t EventUnit::matches(const BusLog& log, uint32_t nextPc) const {
    uint32_t matched = 0;
    for (int n = 0; n < kEvents; ++n) {
        const Definition& d = definitions_[static_cast<std::size_t>(n)];
        bool hit = false;
        if (d.type == '2') {
            hit = nextPc >= d.first && nextPc <= d.last;
        } else if (d.type == '0') {
            for (const auto& a : log.accesses) {
                if (a.kind == BusKind::Vector) continue;
                const bool direction = d.direction == '0' || (d.direction == '1' && a.kind == BusKind::Read) ||
                                       (d.direction == '2' && a.kind == BusKind::Write);
                // Any overlap counts, not just the start address: four bytes at 0x1000 end at
                // 0x1003 and so match a range of 0x1002 to 0x1002.
                const uint32_t end = a.address + a.bytes - 1;
                if (direction && end >= d.first && a.address <= d.last) hit = true;
            }
        }
        if (hit) matched |= 1u << n;
    }
    return matched;
}

bool EventUnit::combine(Block b, uint32_t matched) {
    BlockState& s = blocks_[b];
    // Without this exit, an empty selection would leave `all` true and mode '1' would fire on
    // every call.
    if (s.mask == 0) return false;
    // Moves events 6 to 11 down to bits 0 to 5, the numbering that mask, passes and hits use.
    const uint32_t events = b == Trace ? matched >> 6 : matched;
    bool any = false;
    bool all = true;
    for (std::size_t k = 0; k < 6; ++k) {
        if (!(s.mask & (1u << k))) continue;
        if (events & (1u << k)) ++s.hits[k];
        // An event stays met once its count is reached, so in mode '1' the selected events may
        // occur in different instructions.
        const bool met = s.hits[k] >= s.passes[k];
        any = any || met;
        all = all && met;
    }
    const bool fired = s.mode == '1' ? all : any;
    if (fired) s.hits.fill(0);
    return fired;
}

void EventUnit::restartCounts() {
    for (auto& b : blocks_) b.hits.fill(0);
}

}  // namespace qel::sim
