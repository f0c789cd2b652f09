/*
 * Writes samples to a binary file as records of time, address and byte count, 32 bits each,
 * followed by the bytes. fd_ is -1 while no file is open, and written_ is the length of the
 * complete records. A failed write tries to cut the file back to that length, closes it and leaves
 * the reason in why_, so later writes return false until open succeeds again.
 */
#include "host/datawin/rram/rram_log.h"

#include "platform/system/checked_open.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qel::host {

namespace {
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Lowest byte first whatever the host's own order: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
}  // namespace

RramLog::~RramLog() { close(); }

bool RramLog::open(const std::filesystem::path& file) {
    close();
    file_ = file;
    system::OpenedFile opened = system::openForWriting(file, system::OpenFor::Replacing);
    if (!opened) {
        why_ = opened.result.failure();
        return false;
    }
    fd_ = opened.fd.release();
    written_ = 0;
    why_.clear();
    return true;
}

void RramLog::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool RramLog::write(std::uint32_t time, std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
    if (fd_ < 0) return false;
    std::vector<std::uint8_t> record;
    record.reserve(12 + bytes.size());
    put32(record, time);
    put32(record, address);
    put32(record, static_cast<std::uint32_t>(bytes.size()));
    record.insert(record.end(), bytes.begin(), bytes.end());
    std::size_t done = 0;
    while (done < record.size()) {
        // The system may take only part of the record, so the loop offers the rest from done. A
        // call interrupted by a signal is repeated.
        const ssize_t n = ::write(fd_, record.data() + done, record.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why_ = file_.string() + ": " + (n < 0 ? std::strerror(errno) : "nothing written");
            // A part of a record would make every later one unreadable.
            if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0) why_ += " (and the last record is cut)";
            close();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Raised only once the whole record is out, so it marks a record boundary for ftruncate.
    written_ += record.size();
    return true;
}

}  // namespace qel::host
