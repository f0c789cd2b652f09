// The lines of the source file a source view shows, read once into memory:
// handed out with tabs expanded for display or as they stand for editing,
// with the path the file was opened under and its modification time, so
// that the view can tell when the file changed.
#pragma once

#include "host/frame/app/core_functions.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class QEL_EXPORT CSrcFile {
public:
    static constexpr std::int32_t kMaxLines = 65000;
    static constexpr std::size_t kMaxLineLength = 255;

    // Uses the program's core functions; the other form is for a given table.
    CSrcFile();
    explicit CSrcFile(const qel::host::CoreFunctions& core);

    // 1 read; 0 with the core's current error 401 (the file is not found) or
    // 403 (more than kMaxLines lines), the object left empty and why in
    // ReadFailure(). The name is copied first: it may be this file's own.
    std::int32_t ReadFile(std::string name);
    // Why the last read failed, in words; empty after a read that worked.
    const std::string& ReadFailure() const { return failure_; }
    void FreeFile();

    // Line `line` (1-based) with tabs expanded to the tab stop; characters
    // are copied while fewer than kMaxLineLength have been written, so a tab
    // there may still add up to tab stop - 1 spaces. Empty outside the file.
    std::string GetLine(std::int32_t line) const;
    // The same without expanding tabs.
    std::string GetLine_forEdit(std::int32_t line) const;

    std::int32_t GetFileMaxLine() const { return static_cast<std::int32_t>(lines_.size()); }
    void SetTabStop(std::int32_t width) { tabStop_ = width < 1 ? 1 : width; }
    std::int32_t GetTabStop() const { return tabStop_; }
    const std::string& GetFilename() const { return name_; }
    const std::string& GetFilePath() const { return path_; }
    std::filesystem::file_time_type GetFileTime() const { return time_; }
    // The file on disk was modified after it was read, or is no longer a
    // file there (removed, moved away, something else in its place); false
    // for a file never read.
    bool ChangedOnDisk() const {
        if (path_.empty()) return false;
        std::error_code error;
        if (!std::filesystem::is_regular_file(path_, error) || error) return true;
        const auto time = std::filesystem::last_write_time(path_, error);
        return error || time > time_;
    }

private:
    const qel::host::CoreFunctions& core() const;
    void setError(std::int32_t number, const std::string& text, std::int32_t value) const;

    const qel::host::CoreFunctions* core_ = nullptr;
    std::string name_;
    std::string path_;
    std::vector<std::string> lines_;  // line n at index n - 1
    std::int32_t tabStop_ = 8;
    std::filesystem::file_time_type time_{};
    std::string failure_;
};
