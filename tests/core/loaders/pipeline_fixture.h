// A load-layer test: recording UI services, a recording target, a main
// window that records the events it hears, a settings file of its own and
// freshly created tables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "loader_test_support.h"
#include "platform/window/window_registry.h"
#include "recording_load_target.h"

namespace qel::core::loaders::test {

// A tool chain whose image is taken section by section.
inline constexpr std::int32_t kSectionsCrossType = 10;

class PipelineTest : public LoaderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes one setting into the test's settings file.
    void setting(const char* section, const char* key, const std::string& value);
    // The codes of the events heard since the last call.
    std::vector<std::intptr_t> takeEvents();

    TempFolder folder_;
    RecordingLoadTarget* target_ = nullptr;
    std::vector<std::intptr_t> events_;
    // Whether a load was running while each event was heard.
    std::vector<int> loadingDuringEvent_;

private:
    std::unique_ptr<LoadTarget> savedTarget_;
    win::WindowRegistration frame_;
    std::string settingsFile_;
};

}  // namespace qel::core::loaders::test
