// One QApplication for the whole test executable, made by the first Qt test
// that needs it (the non-Qt tests never make one), and the folder that Qt
// tests save their screenshots in.
#pragma once

#include <filesystem>
#include <string>

class QWidget;

namespace qel::host::test {

// Creates the application on the first call; later calls do nothing.
void ensureQApplication();

// Grabs the widget and writes it as build/test-artifacts/<name>; the path.
std::filesystem::path saveScreenshot(QWidget& widget, const std::string& name);

}  // namespace qel::host::test
