// The saved list of open windows: opened last-listed first, and every entry
// that is not a plain number of a known command skipped.
#include "host/frame/resume/resume_windows.h"

#include <gtest/gtest.h>

#include <string>

namespace qel::host::test {
namespace {

TEST(ResumeWindows, SavedListsGiveTheOpeningOrder) {
    const auto known = [](std::uint32_t id) { return id != 49999; };
    struct Case {
        const char* saved;
        std::vector<std::uint32_t> opened;
    };
    const Case cases[] = {
        {"41251,41253,41251,", {41251, 41253, 41251}},
        {"41251,41253", {41251}},  // no comma after the last: ignored
        {"", {}},
        {",,41251,", {41251}},
        {"41251,x12,12x,-5, 7,49999,41253,", {41253, 41251}},
        {"99999999999,41253,", {41253}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowsToReopen(c.saved, known), c.opened) << c.saved;
    }
    // Only the first 1024 characters were ever read.
    std::string longList(1020, ',');
    longList += "41251,";
    EXPECT_TRUE(windowsToReopen(longList, known).empty());
}

}  // namespace
}  // namespace qel::host::test
