// A text file that lines are added to one at a time while the user works
// (a log, a record of commands): each line reaches the file before the next
// is taken, and a line the system refuses gives its reason at once, so that
// a full disk ends the file openly instead of losing the rest unseen.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace qel::host {

class AppendedFile {
public:
    // Opens the file for adding at its end (created when absent); false with
    // the system's error number in `error` when it cannot be opened.
    bool open(const std::string& path, int& error);
    explicit operator bool() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

    // The line and a newline, flushed; the system's error number, else 0.
    int writeLine(std::string_view line);
    // Closes the file; the error of the last flush or of the close, else 0.
    int close();

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::string path_;
};

}  // namespace qel::host
