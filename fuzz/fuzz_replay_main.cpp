// The fuzz target's entry point as an ordinary program: it runs once on the
// empty input, then on each file named on the command line and on each file
// of each folder named there, in name order; with --part=K/N first, only
// the K-th of each N of those files, so that a target with many inputs is
// replayed by N tests side by side. The tests replay the seeds and
// saved crash inputs this way without the fuzzing engine; a fault ends the
// program as it would end the fuzzer, after the input's name was printed,
// and leaves no temporary file behind either way.
#include "fuzz/own_temporary_folder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool readFile(const fs::path& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The input is copied to a buffer of its exact size, as the fuzzer does, so
// a read past its end leaves the input's own memory.
void run(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::printf("replay: %s (%zu bytes)\n", name.c_str(), bytes.size());
    std::fflush(stdout);
    std::vector<std::uint8_t> exact(bytes);
    static const std::uint8_t nothing = 0;
    LLVMFuzzerTestOneInput(exact.empty() ? &nothing : exact.data(), exact.size());
}

bool collect(const fs::path& path, std::vector<fs::path>& files) {
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        files.push_back(path);
        return true;
    }
    if (!fs::is_directory(path, error)) return false;
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
        if (entry.is_regular_file(error)) found.push_back(entry.path());
    if (error) return false;
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return true;
}

// "--part=K/N" with 1 <= K <= N.
bool readPart(const std::string& word, std::size_t& part, std::size_t& parts) {
    unsigned long k = 0, n = 0;
    char end = 0;
    if (std::sscanf(word.c_str(), "--part=%lu/%lu%c", &k, &n, &end) != 2 || k < 1 || k > n) return false;
    part = k - 1;
    parts = n;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qel::fuzz::runInOwnTemporaryFolder();
    std::size_t part = 0, parts = 1;
    int first = 1;
    if (argc > 1 && std::string(argv[1]).starts_with("--part")) {
        if (!readPart(argv[1], part, parts)) {
            std::fprintf(stderr, "replay: %s is not --part=K/N with 1 <= K <= N\n", argv[1]);
            return 2;
        }
        first = 2;
    }
    std::vector<fs::path> all;
    for (int i = first; i < argc; ++i) {
        if (!collect(argv[i], all)) {
            std::fprintf(stderr, "replay: %s is neither a file nor a folder that can be read\n", argv[i]);
            return 2;
        }
    }
    std::vector<fs::path> files;
    for (std::size_t i = part; i < all.size(); i += parts) files.push_back(all[i]);
    run("(empty input)", {});
    std::vector<std::uint8_t> bytes;
    for (const fs::path& file : files) {
        if (!readFile(file, bytes)) {
            std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
            return 2;
        }
        run(file.string(), bytes);
    }
    std::printf("replay: %zu inputs, no fault\n", files.size() + 1);
    return 0;
}
