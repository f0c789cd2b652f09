// The load of one program file from start to end: the tables are cleared
// (unless memory data is added to the loaded program), the reader of the file
// type fills them and the program image, the image is downloaded, the
// target's breaks are disabled and the host is told with one event. A load
// that fails cleans up and reports one current error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/loaders/download_image.h"
#include "core/loaders/load_arguments.h"

namespace qel::core::loaders {

namespace load_events {
inline constexpr std::int32_t kMemoryWritten = 1009;
inline constexpr std::int32_t kProgramLoaded = 1010;
inline constexpr std::int32_t kLoadBegins = 1034;
}  // namespace load_events

class LoadPipeline {
public:
    // True when loaded; false with the current error set. Never throws.
    bool load(const LoadArguments& load);

    // Creates the line tables, the symbol tables and the database; false
    // with error 1550 when a table cannot be created.
    bool init();
    // Destroys them all.
    void inval();

    bool isLoading() const { return loading_; }
    // The last file loaded with a kind other than additional data.
    const std::string& loadFile() const { return loadFile_; }

private:
    class Session;

    bool loadInSession(Session& session, const LoadArguments& load);
    bool readAndFinish(const LoadArguments& load, std::unique_ptr<DownloadImage>& image);
    void recordLoad(const LoadArguments& load);
    void abort(Session& session, std::unique_ptr<DownloadImage>& image, const LoadArguments& load);
    const std::string& rememberLoadFile(const std::string& path, std::int32_t kind);

    // Set from the moment the file was found until the load has ended.
    bool loading_ = false;
    std::string loadFile_;
};

LoadPipeline& loadPipeline();

// Drops the tables unless the process is already tearing the library's
// objects down at exit, when they are gone before the unload code (which
// drops them too) runs.
void closeLoadLayer();

}  // namespace qel::core::loaders
