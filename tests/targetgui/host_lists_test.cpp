// The host's fixed lists, read through the library's exports as the host
// binds them.
#include "settings_fixture.h"
#include "targetgui/api/startup.h"

#include <dlfcn.h>

namespace qel::targetgui::test {
namespace {

// Collects a list up to its end mark, the value with all 32 bits set; the mark itself is not
// included. Zero cannot serve as the end because the default tool bar holds zeros between its
// entries. A list without the mark would be read past its end.
template <class T>
std::vector<T> untilEnd(const T* list) {
    std::vector<T> items;
    for (; *list != T(0xFFFFFFFFu); ++list) items.push_back(*list);
    return items;
}

TEST(HostListsTest, ToolBarListsThroughTheExports) {
    void* gui = guiModule();
    ASSERT_NE(gui, nullptr);
    using List = const std::uint32_t* (*)();
    auto buttons = reinterpret_cast<List>(::dlsym(gui, "GetToolBarButtonList"));
    auto defaults = reinterpret_cast<List>(::dlsym(gui, "GetToolBarDefault"));
    // Both pointers are checked before either is called, as dlsym gives null for a name that is
    // not exported.
    ASSERT_TRUE(buttons && defaults);
    EXPECT_EQ(untilEnd(buttons()),
              (std::vector<std::uint32_t>{196, 285, 300, 302, 304, 306, 316, 286, 326, 334, 336, 313}));
    EXPECT_EQ(untilEnd(defaults()), (std::vector<std::uint32_t>{41200, 41203, 0, 41204, 41206, 41208, 0, 41210, 0,
                                                                41213, 41209, 0, 41211}));
}

TEST(HostListsTest, OptionMenuListEndsWithAnEmptyPair) {
    using List = const QelOptionMenuEntry* (*)();
    auto list = reinterpret_cast<List>(::dlsym(guiModule(), "GetOptionMenuList"));
    ASSERT_NE(list, nullptr);
    std::vector<std::pair<int, std::string>> entries;
    const QelOptionMenuEntry* entry = list();
    // A null name ends this list, so the loop leaves entry on the closing pair and the next check
    // can read its menuId.
    for (; entry->name; ++entry) entries.emplace_back(entry->menuId, entry->name);
    EXPECT_EQ(entry->menuId, 0);
    const std::vector<std::pair<int, std::string>> expected{
        {129, "Main Menu"},         {131, "Program Window"},   {255, "Register Window"},
        {307, "Memory Window"},     {122, "Dump Window"},      {238, "RAM Monitor Window"},
        {103, "ASM Watch Window"},  {121, "C Watch Window"},   {126, "Local Window"},
        {124, "File Local Window"}, {125, "Global Window"},    {228, "Call Stack Window"},
        {133, "Script Window"}};
    EXPECT_EQ(entries, expected);
}

TEST(HostListsTest, EmemAddInAnswers) {
    using NoArgs = int (*)();
    // The three functions take no arguments and return an int, so one signature serves them all.
    // The names are looked up exactly as spelled here; any other spelling would make dlsym return
    // null.
    for (const auto& [name, answer] : std::vector<std::pair<const char*, int>>{
             {"InitializeEmemDialog", 1}, {"IsEnabeleToOpenEmemDialog", 1}, {"GetEmemDialogOptionMenuID", 0}}) {
        auto function = reinterpret_cast<NoArgs>(::dlsym(guiModule(), name));
        ASSERT_NE(function, nullptr) << name;
        EXPECT_EQ(function(), answer) << name;
    }
}

}  // namespace
}  // namespace qel::targetgui::test
