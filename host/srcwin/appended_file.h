// A text file that lines are added to one at a time while the user works
// (a log, a record of commands): each line reaches the file before the next
// is taken, and a line the system refuses gives its reason at once, so that
// a full disk ends the file openly instead of losing the rest unseen.
#pragma once

#include "platform/system/atomic_file_write.h"
#include "platform/system/unique_fd.h"

#include <string>
#include <string_view>

namespace qel::host {

class AppendedFile {
public:
    // Opens the file for adding at its end (created when absent); the
    // failure names the file and the reason when it cannot be opened or is no
    // regular file. A pipe or a device named as the file is refused at once
    // instead of waiting for a reader.
    system::FileWriteResult open(const std::string& path);
    explicit operator bool() const { return static_cast<bool>(fd_); }
    const std::string& path() const { return path_; }

    // The line and a newline; the system's error number, else 0.
    int writeLine(std::string_view line);
    // Closes the file; the error of the close, else 0.
    int close();

private:
    system::UniqueFd fd_;
    std::string path_;
};

}  // namespace qel::host
