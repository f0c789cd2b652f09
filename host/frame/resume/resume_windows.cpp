/*
 * Rebuilds the list of windows to reopen from saved text, where the text "12,x7,30,4" gives 30 and
 * then 12 if both commands are known: "x7" is no number and no comma ends the 4.
 */
#include "host/frame/resume/resume_windows.h"

#include <charconv>

namespace qel::host {

std::vector<std::uint32_t> windowsToReopen(std::string_view saved,
                                           const std::function<bool(std::uint32_t)>& knownCommand) {
    // The list was read from a 1024-character buffer.
    saved = saved.substr(0, 1024);
    std::vector<std::uint32_t> ids;
    std::size_t start = 0;
    for (std::size_t comma = saved.find(','); comma != std::string_view::npos;
         start = comma + 1, comma = saved.find(',', start)) {
        const std::string_view token = saved.substr(start, comma - start);
        std::uint32_t id = 0;
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), id);
        // from_chars stops at the first non-digit and still succeeds, so "12x" is caught only by
        // the end check; a number beyond 32 bits fails through ec.
        if (token.empty() || ec != std::errc() || end != token.data() + token.size()) continue;
        if (knownCommand && !knownCommand(id)) continue;
        ids.push_back(id);
    }
    return {ids.rbegin(), ids.rend()};
}

}  // namespace qel::host
