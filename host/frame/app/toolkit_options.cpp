/*
 * Copies the words in order and unaltered, leaving out those the three tables recognise. Dashes
 * are stripped only from a view used for the lookup, which is exact and case-sensitive.
 */
#include "host/frame/app/toolkit_options.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace qel::host {
namespace {

// Those followed by a value in the next word.
constexpr std::array<std::string_view, 17> kWithValue{
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry", "qwindowicon",
    "icon", "qwindowtitle", "title", "session", "display", "name", "visual", "im", "style", "stylesheet"};
// Those that stand alone.
constexpr std::array<std::string_view, 6> kAlone{"reverse", "widgetcount", "testability", "nograb", "dograb",
                                                 "sync"};
// Those that also take their value after "=" in the same word.
constexpr std::array<std::string_view, 3> kWithEquals{"style", "stylesheet", "qmljsdebugger"};

bool among(auto const& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<std::string> withoutToolkitOptions(const std::vector<std::string>& words) {
    std::vector<std::string> left;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string_view name(words[i]);
        if (name.starts_with("--")) name.remove_prefix(1);
        if (!name.starts_with("-")) {
            left.push_back(words[i]);
            continue;
        }
        name.remove_prefix(1);
        if (among(kAlone, name)) continue;
        // The next word goes too, even when it starts with a dash. As the last word the option has
        // no value and is kept: a final "-style" stays.
        if (among(kWithValue, name) && i + 1 < words.size()) {
            ++i;
            continue;
        }
        // Only the part before the first "=" is looked up, so "-style=Fusion" goes, while
        // "-title=x" is kept because "title" is not in kWithEquals.
        const auto equals = name.find('=');
        if (equals != std::string_view::npos && among(kWithEquals, name.substr(0, equals))) continue;
        left.push_back(words[i]);
    }
    return left;
}

}  // namespace qel::host
