// Numbers for the private drag and clipboard formats. Windows of the add-in
// libraries ask for a format by number; the number stands for a MIME type of
// ours for the rest of the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qel::host {

// The MIME type of the address record.
inline constexpr std::string_view kAddrMimeType = "application/x-qelvar-addr";

// Gives the MIME type its number, the same one every time it is asked;
// numbers start at 0xC000 where private formats have always started.
std::uint32_t registerClipFormat(std::string_view mimeType);
// The MIME type of a number; empty when no format has it.
std::string clipFormatMimeType(std::uint32_t number);

}  // namespace qel::host
