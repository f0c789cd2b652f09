/*
 * Wraps a payload in a checked header and unwraps it again. Writing computes the checksum, builds
 * the header and stores both in one go; reading loads the whole file and passes it through the
 * checks of decodeUnitFile before the payload is handed over. Words are stored low byte first by
 * shifting, so the format does not depend on the machine's byte order.
 */
#include "core/debuginfo/unit_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {
constexpr std::array<std::byte, 4> kMagic{std::byte{'Q'}, std::byte{'D'}, std::byte{'B'},
                                          std::byte{'U'}};

// Eight tables, so that the checksum takes eight bytes a step: table k gives
// the effect of a byte followed by k zero bytes.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;
// Table 0 runs each byte value through eight steps of the bit-reversed CRC-32 polynomial. For 128,
// seven shifts leave 1 and the eighth step gives 0xEDB88320.
constexpr CrcTables makeCrcTables() {
    CrcTables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    // Each table follows from the one before by one more zero byte, so table 0 must be complete
    // and k must rise.
    for (std::size_t k = 1; k < 8; ++k)
        for (std::uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}
constexpr CrcTables kCrc = makeCrcTables();

// 0x01020304 is stored as 04 03 02 01.
void putWord(std::byte* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = std::byte((v >> (8 * i)) & 0xFF);
}

// There is no bounds check here: the caller must know that four bytes lie at the offset.
std::uint32_t getWord(std::span<const std::byte> in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(in[at + i]) << (8 * i);
    return v;
}
}  // namespace

std::uint32_t unitChecksum(std::span<const std::byte> bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    const std::byte* p = bytes.data();
    std::size_t n = bytes.size();
    // p is captured by reference, so the lambda follows it as the loop advances.
    const auto at = [&](int i) { return std::uint32_t(p[i]); };
    for (; n >= 8; p += 8, n -= 8) {
        // The running checksum is mixed into the first four bytes only. The first byte has seven
        // more behind it in the step and so uses table 7, the last has none and uses table 0.
        const std::uint32_t low = c ^ (at(0) | at(1) << 8 | at(2) << 16 | at(3) << 24);
        c = kCrc[7][low & 0xFF] ^ kCrc[6][(low >> 8) & 0xFF] ^ kCrc[5][(low >> 16) & 0xFF] ^
            kCrc[4][low >> 24] ^ kCrc[3][at(4)] ^ kCrc[2][at(5)] ^ kCrc[1][at(6)] ^ kCrc[0][at(7)];
    }
    // The tail goes byte by byte: 19 bytes take two steps of eight and three of one. Empty input
    // skips both loops and gives 0.
    for (; n > 0; ++p, --n) c = kCrc[0][(c ^ std::uint32_t(*p)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::array<std::byte, kUnitFileHeaderSize> unitFileHeader(std::uint32_t length, std::uint32_t checksum) {
    std::array<std::byte, kUnitFileHeaderSize> header{};
    std::copy(kMagic.begin(), kMagic.end(), header.begin());
    putWord(header.data() + 4, kUnitFileVersion);
    putWord(header.data() + 8, length);
    putWord(header.data() + 12, checksum);
    return header;
}

std::vector<std::byte> encodeUnitFile(std::span<const std::byte> payload) {
    const auto header = unitFileHeader(static_cast<std::uint32_t>(payload.size()), unitChecksum(payload));
    std::vector<std::byte> out(kUnitFileHeaderSize + payload.size());
    std::memcpy(out.data(), header.data(), header.size());
    // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
    if (!payload.empty()) std::memcpy(out.data() + kUnitFileHeaderSize, payload.data(), payload.size());
    return out;
}

UnitFileStatus decodeUnitFile(std::span<const std::byte> file, std::vector<char>& payload) {
    // This comes first because the checks below read header bytes, and the subtraction for the
    // length would wrap on a shorter file.
    if (file.size() < kUnitFileHeaderSize) return UnitFileStatus::TooShort;
    if (!std::equal(kMagic.begin(), kMagic.end(), file.begin())) return UnitFileStatus::BadMagic;
    if (getWord(file, 4) != kUnitFileVersion) return UnitFileStatus::BadVersion;
    const std::uint32_t length = getWord(file, 8);
    if (length != file.size() - kUnitFileHeaderSize) return UnitFileStatus::LengthMismatch;
    const auto body = file.subspan(kUnitFileHeaderSize);
    if (unitChecksum(body) != getWord(file, 12)) return UnitFileStatus::BadChecksum;
    // The caller's vector is touched only after every check has passed, so a refused file leaves
    // it as it was.
    payload.resize(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) payload[i] = static_cast<char>(body[i]);
    return UnitFileStatus::Ok;
}

bool writeUnitFile(const std::filesystem::path& path, std::span<const std::byte> payload) {
    const auto file = encodeUnitFile(payload);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Closing flushes what is still buffered, so a failure of that last write shows in the state
    // tested next.
    out.close();
    return static_cast<bool>(out);
}

UnitFileStatus readUnitFile(const std::filesystem::path& path, std::vector<char>& payload) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return UnitFileStatus::IoError;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return UnitFileStatus::IoError;
    return decodeUnitFile(std::as_bytes(std::span<const char>(raw)), payload);
}
