/*
 * Hands the router callbacks that capture this object, so it must outlive their use. Each call
 * asks the core and the ports afresh, and nothing is cached.
 */
#include "host/frame/commands/save_file_commands.h"

namespace qel::host {

namespace {
constexpr std::int32_t kModeFlagsService = 1011;
constexpr std::int32_t kUploadWhileRunningService = 1021;
}  // namespace

std::int32_t SaveFileCommands::service(std::int32_t number) const {
    // A core without this entry point answers 0, so upload needs a stopped target and the mode
    // flags count as absent.
    return core_.IN1_Get_service_info ? core_.IN1_Get_service_info(number) : 0;
}

bool SaveFileCommands::canUpload() const {
    if (service(kUploadWhileRunningService) != 0) return true;
    // With no running port set, the target counts as stopped.
    return !(ports_.running && ports_.running());
}

bool SaveFileCommands::modeFlags() const { return service(kModeFlagsService) == 1; }

void SaveFileCommands::upload() {
    if (ports_.openUpload) ports_.openUpload();
}

void SaveFileCommands::saveDisasm() {
    if (ports_.openSaveDisasm) ports_.openSaveDisasm(modeFlags());
}

void SaveFileCommands::addTo(CommandRouter& router) {
    router.add(kCmdUpload, {[this] { upload(); }, [this] { return canUpload(); }, {}});
    router.add(kCmdSaveDisasm, {[this] { saveDisasm(); }, {}, {}});
}

}  // namespace qel::host
