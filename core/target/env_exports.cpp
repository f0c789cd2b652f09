/*
 * The C entry points to the environment settings, which convert between raw C arguments and the
 * settings object of the core frame. Null input texts are mostly turned into empty ones, and null
 * integer outputs are skipped. Results differ between functions: some pass on whether the write
 * succeeded, others return 1 whatever happened, so a caller cannot treat them alike. Changing the
 * tab width or the main font also sends an event, after the value is written. Aliases and macros
 * are read one entry per call.
 */
#include "core/api/env.h"
#include "core/api/err.h"
#include "core/target/caller_buffer.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"
#include "core/target/font_setting.h"
#include "core/target/profile_file.h"

#include <string>

namespace keys = qel::core::settings;
using qel::core::copyToCaller;
using qel::core::coreFrame;

namespace {

// Raised by readEntry when the list has run out, which is how a caller tells the end of the walk.
constexpr std::uint32_t kNoMoreEntries = 6000;
constexpr std::int32_t kFontChanged = 1200;
constexpr std::int32_t kTabChanged = 1201;

qel::core::EnvSettings& env() { return coreFrame().settings(); }

// Building a string view from a null pointer is undefined, so null is mapped to an empty view
// here.
std::string_view text(const char* value) { return value ? std::string_view(value) : std::string_view(); }

// The caller passes no size, so its buffer must have room for the key's own maximum length; the
// result is whatever the copy reports.
std::int32_t readText(const keys::TextKey& key, char* buffer) {
    return copyToCaller(buffer, key.maxChars, env().read(key));
}

// Returns 1 even for a null output, in which case the setting is not read at all.
std::int32_t readInt(const keys::IntKey& key, std::int32_t* out) {
    if (out) *out = env().read(key);
    return 1;
}

// A next of 0 starts again at the first entry, another value goes on from where the list stands.
// To walk the list, call with 0 once, then with 1 until the result is 0. Both buffers must have
// room for the fixed entry length, as no size is passed.
std::int32_t readEntry(qel::core::NumberedEntryList& list, char* name, char* text,
                       std::int32_t next) {
    const auto entry = list.readNext(env().file(), next == 0);
    if (!entry) {
        qel::core::errorState().raise(kNoMoreEntries);
        return 0;
    }
    copyToCaller(name, keys::kEntryChars, entry->name);
    copyToCaller(text, keys::kEntryChars, entry->text);
    return 1;
}

void readFont(std::string_view section, std::string_view key, qel::FontDescription* font,
              std::int32_t* points) {
    // Font and size are stored together and read in one go; a null output drops its half.
    const auto stored = qel::core::readFont(env().file(), section, key);
    if (font) *font = stored.font;
    if (points) *points = stored.points;
}

}  // namespace

extern "C" {

const char* ENV_SetInitFile(const char* path) {
    env().setFile(std::string(text(path)));
    // Returns the caller's own pointer, not a stored copy, so its lifetime stays the caller's
    // concern.
    return path;
}

std::int32_t ENV_SetParlexInstance(qel::ModuleHandle transport) {
    // Binds the transport functions from the given module; 0 means the binding failed.
    return coreFrame().transport().bind(transport) ? 1 : 0;
}

std::int32_t ENV_Get_CheckRunSampling() { return std::int32_t(env().runSampling().count()); }

void ENV_Set_CheckRunSampling(std::int32_t milliseconds) {
    env().setRunSampling(std::chrono::milliseconds(milliseconds));
}

std::int32_t WritePrivateProfileInt(const char* section, const char* key, std::int32_t value,
                                    const char* file) {
    // Works on the file named by the caller, not on the settings file, and refuses null names
    // instead of treating them as empty.
    if (!section || !key || !file) return 0;
    return qel::core::ProfileFile(file).writeInt(section, key, value) ? 1 : 0;
}

std::int32_t ENV_Read_Path(char* buffer) { return readText(keys::kPath, buffer); }
// A null path is written as an empty text.
std::int32_t ENV_Write_Path(const char* path) { return env().write(keys::kPath, text(path)); }
std::int32_t ENV_Get_ScriptInitFile(char* buffer) { return readText(keys::kScriptInitFile, buffer); }
std::int32_t ENV_Write_ScriptInitFile(const char* path) {
    return env().write(keys::kScriptInitFile, text(path));
}
std::int32_t ENV_Read_StartupSymbol(char* buffer) { return readText(keys::kStartupSymbol, buffer); }
std::int32_t ENV_Write_StartupSymbol(const char* symbol) {
    return env().write(keys::kStartupSymbol, text(symbol));
}
std::int32_t ENV_Read_MacroPath(char* buffer) { return readText(keys::kMacroPath, buffer); }
std::int32_t ENV_Write_MacroPath(const char* path) {
    return env().write(keys::kMacroPath, text(path));
}

std::int32_t ENV_Read_Tab(std::int32_t* tab) { return readInt(keys::kTab, tab); }
std::int32_t ENV_Write_Tab(std::int32_t tab) {
    // The result of the write is not passed on: the event is sent and 1 returned either way.
    env().write(keys::kTab, tab);
    coreFrame().events().happen(kTabChanged);
    return 1;
}

std::int32_t ENV_Read_MainLayout(std::int32_t* src, std::int32_t* disasm, std::int32_t* mix) {
    readInt(keys::kLayoutSrc, src);
    readInt(keys::kLayoutDisasm, disasm);
    readInt(keys::kLayoutMix, mix);
    return 1;
}

std::int32_t ENV_Write_MainLayout(std::int32_t src, std::int32_t disasm, std::int32_t mix) {
    // The writes run in the order source, mix, disassembly and stop at the first failure. If mix
    // fails, disassembly is not attempted, and the source value already written is not taken back.
    return env().write(keys::kLayoutSrc, src) && env().write(keys::kLayoutMix, mix) &&
           env().write(keys::kLayoutDisasm, disasm);
}

std::int32_t ENV_Read_Resume(std::int32_t* resume) { return readInt(keys::kResume, resume); }
std::int32_t ENV_Write_Resume(std::int32_t resume) { return env().write(keys::kResume, resume); }

std::int32_t ENV_Read_LoadFile(char* buffer, std::int32_t size, std::int32_t* mode) {
    // The size goes through the same conversion for the lookup and for the copy, so both work with
    // one limit. The mode comes from the same cached entry as the path, which keeps the two
    // matched.
    const auto& cached = env().loadFile(qel::core::callerSize(size));
    copyToCaller(buffer, qel::core::callerSize(size), cached.path);
    if (mode) *mode = cached.mode;
    return 1;
}

std::int32_t ENV_Write_LoadFile(const char* path, std::int32_t mode) {
    // Path and mode are written by one call, as they are read back together.
    env().writeLoadFile(text(path), mode);
    return 1;
}

std::int32_t ENV_Read_AutoLoad(std::int32_t* autoLoad) { return readInt(keys::kAutoLoad, autoLoad); }
std::int32_t ENV_Write_AutoLoad(std::int32_t autoLoad) {
    return env().write(keys::kAutoLoad, autoLoad);
}

std::int32_t ENV_GetAutoDownLoadType(std::int32_t* type) {
    return readInt(keys::kAutoDownLoadType, type);
}
std::int32_t ENV_SetAutoDownLoadType(std::int32_t type) {
    env().write(keys::kAutoDownLoadType, type);
    return 1;
}

std::int32_t ENV_Get_ScriptRunFile(char* buffer, std::int32_t size) {
    // Unlike the path readers above, this one takes the buffer size from the caller and does not
    // pass on the result of the copy.
    copyToCaller(buffer, qel::core::callerSize(size), env().read(keys::kScriptRunFile));
    return 1;
}

std::int32_t ENV_Read_Editor(char* file, char* parameter, std::int32_t size) {
    // One size stands for both buffers, so the smaller of the two has to be given.
    copyToCaller(file, qel::core::callerSize(size), env().read(keys::kEditorFile));
    copyToCaller(parameter, qel::core::callerSize(size), env().read(keys::kEditorParameter));
    return 1;
}

std::int32_t ENV_Write_Editor(const char* file, const char* parameter) {
    // The file and its parameter are separate keys; a failure of either does not show in the
    // result.
    env().write(keys::kEditorFile, text(file));
    env().write(keys::kEditorParameter, text(parameter));
    return 1;
}

std::int32_t ENV_Read_DownLoadRecentFileNum(std::int32_t* count) {
    return readInt(keys::kRecentFileNum, count);
}
std::int32_t ENV_Write_DownLoadRecentFileNum(std::int32_t count) {
    env().write(keys::kRecentFileNum, count);
    return 1;
}

std::int32_t ENV_Write_ALIAS(const char* name, const char* text, std::int32_t mode) {
    // Name and text go on as raw pointers, without the null to empty conversion used for the plain
    // settings.
    return env().aliases().write(env().file(), name, text, mode) ? 1 : 0;
}
std::int32_t ENV_Read_ALIAS(char* name, char* text, std::int32_t next) {
    // The alias list holds the reading position, so two callers walking it at once would take
    // entries from each other.
    return readEntry(env().aliases(), name, text, next);
}
std::int32_t ENV_Write_MACRO(const char* name, const char* text, std::int32_t mode) {
    return env().macros().write(env().file(), name, text, mode) ? 1 : 0;
}
std::int32_t ENV_Read_MACRO(char* name, char* text, std::int32_t next) {
    // Same walk as for the aliases, but over the macro list.
    return readEntry(env().macros(), name, text, next);
}

void ENV_Read_PrivateFont2(const char* section, const char* key, qel::FontDescription* font,
                           std::int32_t* points) {
    // Null section or key names are looked up as empty ones, whereas the matching write refuses
    // them.
    readFont(text(section), text(key), font, points);
}

std::int32_t ENV_Write_PrivateFont2(const char* section, const char* key,
                                    qel::FontDescription font, std::int32_t points) {
    // The names are passed on without conversion to an empty text, so null has to be turned away
    // here.
    if (!section || !key) return 0;
    return qel::core::writeFont(env().file(), section, key, font, points) ? 1 : 0;
}

void ENV_Read_Font(qel::FontDescription* font, std::int32_t* points) {
    readFont(keys::kFontSection, keys::kFontKey, font, points);
}

std::int32_t ENV_Write_Font(qel::FontDescription font, std::int32_t points) {
    qel::core::writeFont(env().file(), keys::kFontSection, keys::kFontKey, font, points);
    // Sent after the write, so a listener that reads the font again gets the new one. It is sent
    // even when the write failed.
    coreFrame().events().happen(kFontChanged);
    return 1;
}

}
