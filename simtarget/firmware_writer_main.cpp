// Writes the firmware files that the host program expects next to itself:
// one S-record file per monitor kind and the firmware-information file.

#include <cstdio>
#include <fstream>
#include <string>

#include "simtarget/firmware_identity.h"

int main(int argc, char** argv) {
    using namespace qel::sim;
    if (argc != 2) {
        std::fprintf(stderr, "usage: qelvarsim_firmware OUTPUT-FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    auto write = [&](std::string_view name, const std::string& text) {
        const std::string path = folder + "/" + std::string(name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::fprintf(stderr, "qelvarsim_firmware: cannot write %s\n", path.c_str());
            return false;
        }
        return true;
    };
    for (const auto& info : kMonitorKinds)
        if (!write(info.fileName, firmwareSRecords(info, kShippedVersion))) return 1;
    return write(kFirmwareInfoFileName, firmwareInfoFile()) ? 0 : 1;
}
