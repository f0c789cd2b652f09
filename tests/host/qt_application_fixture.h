// One QApplication for the whole test executable, made by the first Qt test
// that needs it (the non-Qt tests never make one), and the folder that Qt
// tests save their screenshots in.
#pragma once

#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

class QWidget;

namespace qel::host::test {

// Creates the application on the first call; later calls do nothing.
void ensureQApplication();

// Grabs the widget and writes it as build/test-artifacts/<name>; the path.
std::filesystem::path saveScreenshot(QWidget& widget, const std::string& name);

// A Qt test whose settings live in a temporary profile and whose per-user
// settings folder is a temporary one too, with start-up over and no quit
// requested; the application object and the folder are put back afterwards.
class QtWidgetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string profileValue(const char* section, const char* key) const;

    system::TemporaryFolder folder_{"qelvar-views-"};
    std::filesystem::path profile_;

private:
    std::optional<std::string> configHome_;
};

}  // namespace qel::host::test
