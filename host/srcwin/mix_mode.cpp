#include "host/srcwin/mix_mode.h"

void CMixMode::Clear() {
    const auto size = static_cast<std::size_t>(kMaxLines);
    lines_.assign(size, 0);
    addresses_.assign(size, 0);
    codes_.assign(size, {});
    labels_.assign(size, {});
    texts_.assign(size, {});
    count_ = 0;
    fileName_.clear();
}

int CMixMode::AddLine(std::uint32_t line, std::uint32_t address, const std::string& code,
                      const std::string& label, const std::string& text) {
    // A full buffer drops the new row and keeps the old ones.
    if (count_ >= kMaxLines) return 0;
    const auto p = static_cast<std::size_t>(count_++);
    lines_[p] = line;
    addresses_[p] = address;
    codes_[p] = code;
    labels_[p] = label;
    texts_[p] = text;
    return 1;
}

int CMixMode::LineToBuffPos(std::uint32_t line, std::int32_t* position) const {
    for (std::int32_t p = 0; p < count_; ++p) {
        if (lines_[static_cast<std::size_t>(p)] == line) {
            if (position) *position = p;
            return 1;
        }
    }
    return 0;
}

int CMixMode::AddrToBuffPos(std::uint32_t address, std::int32_t* position) const {
    for (std::int32_t p = 0; p < count_; ++p) {
        const auto i = static_cast<std::size_t>(p);
        // Source rows are stored by CreateMix() with address 0, so without the line test a search
        // for address 0 would stop at one of them.
        if (lines_[i] == 0 && addresses_[i] == address) {
            if (position) *position = p;
            return 1;
        }
    }
    return 0;
}

int CMixMode::BuffPosToAddr(std::int32_t position, std::uint32_t* address) const {
    // An invalid position leaves *address unchanged.
    if (!valid(position)) return 0;
    if (address) *address = addresses_[static_cast<std::size_t>(position)];
    return 1;
}

int CMixMode::BuffPosToLine(std::int32_t position, std::uint32_t* line) const {
    if (!valid(position)) return 0;
    if (line) *line = lines_[static_cast<std::size_t>(position)];
    return 1;
}

std::string CMixMode::GetCode(std::int32_t position) const {
    return valid(position) ? codes_[static_cast<std::size_t>(position)] : std::string();
}

std::string CMixMode::GetLabel(std::int32_t position) const {
    return valid(position) ? labels_[static_cast<std::size_t>(position)] : std::string();
}

std::string CMixMode::GetText(std::int32_t position) const {
    return valid(position) ? texts_[static_cast<std::size_t>(position)] : std::string();
}

// Scans back over trailing instruction rows: for line values 10, 11, 0, 0 the result is 11. With
// no source row it is 0.
std::uint32_t CMixMode::GetLastLine() const {
    for (std::int32_t p = count_; p-- > 0;)
        if (lines_[static_cast<std::size_t>(p)] != 0) return lines_[static_cast<std::size_t>(p)];
    return 0;
}
