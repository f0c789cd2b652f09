#include "core/debuginfo/unit_file.h"

#include <array>
#include <fstream>
#include <iterator>

namespace {
constexpr std::array<std::byte, 4> kMagic{std::byte{'Q'}, std::byte{'D'}, std::byte{'B'},
                                          std::byte{'U'}};

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr auto kCrcTable = makeCrcTable();

void putWord(std::vector<std::byte>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::byte((v >> (8 * i)) & 0xFF));
}

std::uint32_t getWord(std::span<const std::byte> in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(in[at + i]) << (8 * i);
    return v;
}
}  // namespace

std::uint32_t unitChecksum(std::span<const std::byte> bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::byte b : bytes) c = kCrcTable[(c ^ std::uint32_t(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<std::byte> encodeUnitFile(std::span<const std::byte> payload) {
    std::vector<std::byte> out(kMagic.begin(), kMagic.end());
    out.reserve(kUnitFileHeaderSize + payload.size());
    putWord(out, kUnitFileVersion);
    putWord(out, static_cast<std::uint32_t>(payload.size()));
    putWord(out, unitChecksum(payload));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

UnitFileStatus decodeUnitFile(std::span<const std::byte> file, std::vector<char>& payload) {
    if (file.size() < kUnitFileHeaderSize) return UnitFileStatus::TooShort;
    if (!std::equal(kMagic.begin(), kMagic.end(), file.begin())) return UnitFileStatus::BadMagic;
    if (getWord(file, 4) != kUnitFileVersion) return UnitFileStatus::BadVersion;
    const std::uint32_t length = getWord(file, 8);
    if (length != file.size() - kUnitFileHeaderSize) return UnitFileStatus::LengthMismatch;
    const auto body = file.subspan(kUnitFileHeaderSize);
    if (unitChecksum(body) != getWord(file, 12)) return UnitFileStatus::BadChecksum;
    payload.resize(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) payload[i] = static_cast<char>(body[i]);
    return UnitFileStatus::Ok;
}

bool writeUnitFile(const std::filesystem::path& path, std::span<const std::byte> payload) {
    const auto file = encodeUnitFile(payload);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.close();
    return static_cast<bool>(out);
}

UnitFileStatus readUnitFile(const std::filesystem::path& path, std::vector<char>& payload) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return UnitFileStatus::IoError;
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return UnitFileStatus::IoError;
    return decodeUnitFile(std::as_bytes(std::span<const char>(raw)), payload);
}
