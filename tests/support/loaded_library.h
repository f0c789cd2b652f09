// A library of the build opened at run time, as the programs bind them, and
// closed with the owner.
#pragma once

#include <string>

namespace qel::test {

class LoadedLibrary {
public:
    // Opens <library folder>/<fileName> now and locally; error() says why
    // when it cannot be opened.
    explicit LoadedLibrary(const std::string& fileName);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    void* get() const { return handle_; }
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace qel::test
