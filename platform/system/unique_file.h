// A C stream owned by one object and closed with it.
#pragma once

#include <cstdio>
#include <memory>

namespace qel::system {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace qel::system
