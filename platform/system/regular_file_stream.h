// A regular file a user named, read as a standard input stream: opened
// through openRegularFile, so a FIFO, a device or a folder named in its
// place is refused at once instead of holding the reader up.
#pragma once

#include "platform/system/regular_file.h"
#include "platform/system/unique_fd.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <istream>
#include <streambuf>
#include <string>
#include <unistd.h>

namespace qel::system {

class RegularFileStream : public std::istream {
public:
    explicit RegularFileStream(const std::filesystem::path& path) : std::istream(nullptr) {
        buffer_.fd = openRegularFile(path, reason_);
        rdbuf(&buffer_);
        if (!buffer_.fd) setstate(std::ios::failbit);
    }
    // Why it did not open; empty when it did.
    const std::string& reason() const { return reason_; }

private:
    struct Buffer : std::streambuf {
        UniqueFd fd;
        std::array<char, 64 * 1024> bytes{};
        int_type underflow() override {
            if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
            for (;;) {
                const ssize_t got = ::read(fd.get(), bytes.data(), bytes.size());
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) return traits_type::eof();
                setg(bytes.data(), bytes.data(), bytes.data() + got);
                return traits_type::to_int_type(*gptr());
            }
        }
    };
    Buffer buffer_;
    std::string reason_;
};

}  // namespace qel::system
