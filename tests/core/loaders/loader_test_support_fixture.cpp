#include "loader_test_support.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

#include "core/target/error_state.h"

namespace qel::core::loaders::test {

TempFolder::TempFolder() : folder_("qelvar-loaders-") {
    if (!folder_) throw std::runtime_error("cannot create a temporary folder");
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

ByteMap bytesOf(const DownloadImage& image) {
    ByteMap map;
    for (const DownloadBlock& block : image.blocks()) {
        std::uint32_t address = block.GetStart();
        for (std::uint8_t b : block.GetData()) map[address++] = b;
    }
    return map;
}

ByteMap bytesAt(std::uint32_t start, const std::vector<std::uint8_t>& bytes) {
    ByteMap map;
    for (std::uint8_t b : bytes) map[start++] = b;
    return map;
}

namespace {
constexpr const char* kProgram = R"(static int table[4] = {1, 2, 3, 4};
int sum(int n) { int s = 0; for (int i = 0; i < n; ++i) s += table[i & 3] * i; return s; }
int scaled(int n) { return sum(n) * 3 + sum(n / 2); }
int main(void) { return scaled(10); }
)";
}  // namespace

ToolProgram::ToolProgram(const TempFolder& folder) : folder_(folder) {
    const std::string source = folder.path("prog.c");
    object_ = folder.path("prog.o");
    writeText(source, kProgram);
    if (!run("gcc -m32 -O1 -c '" + source + "' -o '" + object_ + "' 2>/dev/null")) return;
    const std::string text = convert("-O binary --only-section=.text", "text.bin");
    if (text.empty()) return;
    text_ = readBytes(text);
    ok_ = !text_.empty();
}

std::string ToolProgram::convert(const std::string& arguments, const std::string& name) const {
    const std::string out = folder_.path(name);
    if (!run("objcopy " + arguments + " '" + object_ + "' '" + out + "' 2>/dev/null")) return {};
    return out;
}

namespace {

std::string buildDwarfProgram(const TempFolder& folder) {
    const std::string source = folder.path("prog.c");
    writeText(source,
              "int counter;\n"
              "static int twice(int v) { return v * 2; }\n"
              "int main(void) {\n"
              "    for (int i = 0; i < 2; i++) {\n"
              "        int step = twice(i);\n"
              "        {\n"
              "            int inner = step + 1;\n"
              "            counter += inner;\n"
              "        }\n"
              "    }\n"
              "    return counter;\n"
              "}\n");
    const std::string elf = folder.path("prog.elf");
    if (!run("gcc -m32 -O0 -gdwarf-2 -gstrict-dwarf -nostdlib -static "
             "-Wl,-Ttext=0x10000 -Wl,--build-id=none '" + source + "' -o '" + elf + "' 2>/dev/null"))
        return {};
    return elf;
}

}  // namespace

const std::string& dwarfProgram() {
    static const TempFolder folder;
    static const std::string built = buildDwarfProgram(folder);
    return built;
}

const ToolProgram& toolProgram() {
    static const TempFolder folder;
    static const ToolProgram program(folder);
    return program;
}

void LoaderTest::SetUp() {
    ui_ = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(ui_);
    errorState().clear();
}

void LoaderTest::TearDown() { ui::installUiServices(nullptr); }

}  // namespace qel::core::loaders::test
