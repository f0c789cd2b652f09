// A library of the build opened at run time, as the programs bind them, and
// closed with the owner.
#pragma once

#include <string>

namespace qel::test {

// Opens one of the build's libraries by its file name: the one this program
// already holds under that name (a test variant it links), else the shipped
// one from the library folder, so a test never holds two copies of one.
void* openBuiltLibrary(const std::string& fileName, int flags);

class LoadedLibrary {
public:
    // Opens the library (openBuiltLibrary) now and locally; error() says why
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
