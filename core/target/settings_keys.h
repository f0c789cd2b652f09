// The settings the core's ENV_ functions read and write: section, key,
// default and, for texts, the number of characters read.
#pragma once

#include "core/api/link_time_out.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qel::core::settings {

// The fallback is part of the key, so every reader that uses the entry gets the same default.
struct IntKey {
    std::string_view section;
    std::string_view key;
    std::int32_t fallback;
};

// Has no fallback member, so the code that reads the text must supply one.
struct TextKey {
    std::string_view section;
    std::string_view key;
    std::size_t maxChars;
};

// The section and key texts are what existing settings files contain; changing one makes the
// values stored under the old name unreachable.
inline constexpr TextKey kPath{"INIT", "PATH", 4096};
inline constexpr TextKey kScriptInitFile{"INIT", "ScriptFile", 1024};
inline constexpr TextKey kStartupSymbol{"INIT", "StartupSymbol", 1024};
inline constexpr TextKey kMacroPath{"INIT", "MACROPATH", 1024};
inline constexpr IntKey kTab{"INIT", "TAB", 8};

// The three layout entries have different defaults, 1, 7 and 6, so they can't share one constant.
inline constexpr IntKey kLayoutSrc{"Program", "LayoutSrc", 1};
inline constexpr IntKey kLayoutMix{"Program", "LayoutMix", 7};
inline constexpr IntKey kLayoutDisasm{"Program", "LayoutDisasm", 6};

// This is a key named Resume inside OTHER, unrelated to the section of the same name that holds
// the font.
inline constexpr IntKey kResume{"OTHER", "Resume", 1};
inline constexpr TextKey kLoadFile{"OTHER", "LOADFILE", 260};
inline constexpr IntKey kLoadMode{"OTHER", "LOADMODE", 0};
inline constexpr IntKey kAutoLoad{"OTHER", "AutoLoad", 0};
inline constexpr IntKey kAutoDownLoadType{"OTHER", "AutoDownLoadType", 2};
inline constexpr TextKey kScriptRunFile{"OTHER", "ScriptRunFile", 1024};
inline constexpr IntKey kPumpTimeLimit{"OTHER", "TimeOutOnQDB_EventLoop", 200};
// The default comes from link_time_out.h, so a change there also changes what a missing entry
// yields.
inline constexpr IntKey kLinkTimeOut{"OTHER", "TIMEOUT", kLinkTimeOutDefault};

inline constexpr TextKey kEditorFile{"EDITOR", "FILENAME", 1024};
inline constexpr TextKey kEditorParameter{"EDITOR", "PARAMETER", 1024};

inline constexpr IntKey kRecentFileNum{"Recent File", "FileNum", 4};

// Section and key are given separately because this entry has neither an integer fallback nor a
// length to go with it.
inline constexpr std::string_view kFontSection = "Resume";
inline constexpr std::string_view kFontKey = "Font";

inline constexpr std::string_view kAliasSection = "ALIAS";
// Entry keys are the prefix and a three-digit number: alias000, alias001, ...
inline constexpr std::string_view kAliasKeyPrefix = "alias";
// Separate sections keep the alias and macro entries apart.
inline constexpr std::string_view kMacroSection = "MACRO";
inline constexpr std::string_view kMacroKeyPrefix = "macro";
// Longest alias or macro entry read back.
inline constexpr std::size_t kEntryChars = 1024;

}  // namespace qel::core::settings
