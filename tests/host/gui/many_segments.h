// A program long enough to download that a slowed link lets the person (or
// a client) act while it goes: 24 segments of 128 KB, and the download's box
// while it shows.
#pragma once

#include <QApplication>
#include <QProgressDialog>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qel::host::test {

// 24 segments of 128 KB, each section at its own address; the program's own
// code at 010000h.
inline bool buildManySegments(const std::filesystem::path& program) {
    const auto folder = program.parent_path();
    std::filesystem::create_directories(folder);
    std::ofstream source(folder / "many.c");
    std::string link;
    for (int i = 0; i < 24; ++i) {
        const std::string name = "s" + std::to_string(i);
        source << "__attribute__((section(\"." << name << "\"), used))\nconst unsigned char " << name
               << "[0x20000] = { [0] = " << i + 1 << ", [0x1FFFF] = " << i + 1 << " };\n";
        char address[16];
        std::snprintf(address, sizeof address, "0x%X", 0x100000 + i * 0x20000);
        link += " -Wl,--section-start=." + name + "=" + address;
    }
    source << "int main(void) { for (;;) {} }\n";
    source.close();
    const std::string build = "cd '" + folder.string() +
                              "' && gcc -m32 -O0 -ffreestanding -fno-pie -no-pie -nostdlib -static -Wl,-e,main "
                              "-Wl,-Ttext=0x10000 -Wl,--build-id=none -Wl,-n" +
                              link + " many.c -o '" + program.string() + "' 2>/dev/null";
    return std::system(build.c_str()) == 0;
}

// The download's box while it shows.
inline QProgressDialog* loadingBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QProgressDialog*>(widget);
        if (box && box->isVisible() && box->windowTitle() == QStringLiteral("Loading program")) return box;
    }
    return nullptr;
}

}  // namespace qel::host::test
