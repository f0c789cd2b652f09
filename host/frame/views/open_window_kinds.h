// The window kinds of the open data windows, by which each window counts
// its number among the windows of its kind. A window is registered while it
// exists; once destroyed it no longer counts, so windows resumed in order
// get the numbers 1, 2, 3, and at shut-down each window's number is the
// count of its kind still open.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qel::host {

class OpenWindowKinds {
public:
    void add(const void* window, std::string kind);
    // The window stays listed but no longer counts.
    void clear(const void* window);
    void remove(const void* window);
    int count(const std::string& kind) const;

private:
    std::vector<std::pair<const void*, std::string>> windows_;
};

// The one list of the process.
OpenWindowKinds& openWindowKinds();

}  // namespace qel::host
