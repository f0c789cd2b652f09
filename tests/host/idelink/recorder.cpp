// Stands in for an editor or Make: writes its folder and its arguments, each
// as "<length>:<bytes>" on a line, to the file QELVAR_RECORDER_OUT names,
// and ends with the status QELVAR_RECORDER_STATUS gives (0 when unset).
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const char* out = std::getenv("QELVAR_RECORDER_OUT");
    if (!out) return 2;
    const std::string temporary = std::string(out) + ".part";
    {
        std::ofstream file(temporary, std::ios::binary);
        char folder[4096] = {};
        if (!::getcwd(folder, sizeof folder)) folder[0] = '\0';
        const std::string cwd = folder;
        file << cwd.size() << ":" << cwd << "\n";
        for (int i = 1; i < argc; ++i) {
            const std::string argument = argv[i];
            file << argument.size() << ":" << argument << "\n";
        }
    }
    // Whole or not at all, for a reader that polls.
    std::rename(temporary.c_str(), out);
    const char* status = std::getenv("QELVAR_RECORDER_STATUS");
    return status ? std::atoi(status) : 0;
}
