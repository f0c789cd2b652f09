/*
 * Turns a shortcut table into bytes and back, and moves those bytes to and from disk. The decoder
 * walks the layout in the order the encoder writes it, so a change to one needs the same change in
 * the other. Reading collects the whole file first and decodes it afterwards. Failures come back
 * as a ShortcutFileError, of Archive kind for bad content and File kind for a system cause.
 */
#include "host/frame/shortcuts/shortcut_file.h"

#include "platform/system/atomic_file_write.h"
#include "platform/system/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace qel::host {

namespace {

constexpr std::string_view kClassName = "CAccelData";
constexpr std::uint16_t kNewClass = 0xFFFF;
constexpr std::uint16_t kSchema = 1;
// Size of what encodeShortcuts appends per binding: four 32-bit values, two bytes and three 16-bit
// values, 16 + 2 + 6. The decoder's length check rests on it.
constexpr std::size_t kBindingSize = 24;

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Cursor over a byte vector it refers to but does not own. The reading methods check nothing, so
// has() or an equal bound must come first; that also keeps at_ within the size, without which the
// unsigned subtraction in has() would wrap.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    bool has(std::size_t n) const { return bytes_.size() - at_ >= n; }
    std::size_t left() const { return bytes_.size() - at_; }
    std::uint8_t u8() { return bytes_[at_++]; }
    std::uint16_t u16() {
        const std::uint16_t lo = u8();
        return static_cast<std::uint16_t>(lo | (u8() << 8));
    }
    std::uint32_t u32() {
        const std::uint32_t lo = u16();
        // Widened before the shift: a 16-bit value would be promoted to int, and a set top bit
        // would be shifted into its sign.
        return lo | (std::uint32_t{u16()} << 16);
    }
    void skip(std::size_t n) { at_ += n; }
    std::string_view text(std::size_t n) {
        const std::string_view s(reinterpret_cast<const char*>(bytes_.data()) + at_, n);
        at_ += n;
        return s;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

ShortcutFileError archive(int cause) { return {ShortcutFileError::Kind::Archive, cause}; }
ShortcutFileError file(int cause) { return {ShortcutFileError::Kind::File, cause}; }

// Why the open file cannot be the shortcut-key file, as an errno value; 0
// when it can.
int notAShortcutFile(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxShortcutFileSize) return EFBIG;
    return 0;
}

}  // namespace

std::vector<std::uint8_t> encodeShortcuts(const ShortcutTable& table) {
    std::vector<std::uint8_t> out;
    put16(out, kNewClass);
    put16(out, kSchema);
    put16(out, static_cast<std::uint16_t>(kClassName.size()));
    out.insert(out.end(), kClassName.begin(), kClassName.end());
    // 0xFFFF in the short count announces a 32-bit one, so 65534 bindings still fit the short form
    // while 65535 are written as 0xFFFF followed by the long count.
    if (table.size() < 0xFFFF) {
        put16(out, static_cast<std::uint16_t>(table.size()));
    } else {
        put16(out, 0xFFFF);
        put32(out, static_cast<std::uint32_t>(table.size()));
    }
    for (const auto& [code, data] : table) {
        put32(out, code);
        put32(out, 0);
        put32(out, data.category());
        put32(out, data.keyFlags());
        out.push_back(data.accel().fVirt);
        out.push_back(0);
        put16(out, data.accel().key);
        put16(out, data.accel().cmd);
        put16(out, 0);
    }
    return out;
}

ShortcutFileError decodeShortcuts(const std::vector<std::uint8_t>& bytes, ShortcutTable& table) {
    Reader in(bytes);
    if (!in.has(6)) return archive(kArchiveEndOfFile);
    if (in.u16() != kNewClass) return archive(kArchiveBadClass);
    const std::uint16_t schema = in.u16();
    const std::uint16_t nameLength = in.u16();
    if (!in.has(nameLength)) return archive(kArchiveEndOfFile);
    if (in.text(nameLength) != kClassName) return archive(kArchiveBadClass);
    // Compared after the name, so another class's record is reported as a wrong class whatever its
    // schema.
    if (schema != kSchema) return archive(kArchiveBadSchema);
    if (!in.has(2)) return archive(kArchiveEndOfFile);
    std::uint32_t count = in.u16();
    if (count == 0xFFFF) {
        if (!in.has(4)) return archive(kArchiveEndOfFile);
        count = in.u32();
    }
    // A count the file cannot hold is refused before anything is read, so a
    // lying header cannot make the reader reserve or loop for it.
    if (in.left() / kBindingSize < count) return archive(kArchiveEndOfFile);
    // The division above covers all reads here: 50 bytes left hold 50 / 24 = 2 bindings, so a
    // count of 3 is refused and a count of 2 leaves 2 bytes unread. Failures all return before
    // this loop, so they leave the table untouched.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t code = in.u32();
        in.skip(4);
        const std::uint32_t category = in.u32();
        const std::uint32_t keyFlags = in.u32();
        QelAccel accel;
        accel.fVirt = in.u8();
        in.skip(1);
        accel.key = in.u16();
        accel.cmd = in.u16();
        in.skip(2);
        table.insert_or_assign(code, CAccelData::fromStored(category, keyFlags, accel));
    }
    return {};
}

ShortcutFileError readShortcutFile(const std::filesystem::path& path, ShortcutTable& table) {
    std::string reason;
    // release() hands the descriptor over, so once it is open each return below has to close it
    // first.
    const int fd = system::openRegularFile(path, reason).release();
    if (fd < 0) return file(errno);
    if (const int cause = notAShortcutFile(fd)) {
        ::close(fd);
        return file(cause);
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    for (;;) {
        // A file that grows while it is read is held to the same bound.
        if (bytes.size() > kMaxShortcutFileSize) {
            ::close(fd);
            return file(EFBIG);
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            // Saved first, since close() may set errno itself.
            const int cause = errno;
            ::close(fd);
            return file(cause);
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    // An empty file gets here with no bytes and fails as an archive that ended early.
    return decodeShortcuts(bytes, table);
}

ShortcutFileError writeShortcutFile(const std::filesystem::path& path, const ShortcutTable& table) {
    const std::vector<std::uint8_t> bytes = encodeShortcuts(table);
    // Replaced whole: a reader sees the old table or the new one, and a
    // refusal or a failure leaves the old one.
    const system::FileWriteResult written = system::writeFileContents(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        system::OtherFiles::Refused);
    return written ? ShortcutFileError{} : file(written.error);
}

}  // namespace qel::host
