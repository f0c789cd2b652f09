#include "pipeline_fixture.h"

#include "core/api/env.h"
#include "core/api/evt.h"
#include "core/api/load.h"
#include "core/target/core_frame.h"
#include "platform/window/message_ids.h"

namespace qel::core::loaders::test {

void PipelineTest::SetUp() {
    LoaderTest::SetUp();
    auto target = std::make_unique<RecordingLoadTarget>();
    target_ = target.get();
    savedTarget_ = replaceLoadTarget(std::move(target));
    frame_ = win::windowRegistry().registerWindow([this](const win::WindowMessage& m) {
        events_.push_back(m.lParam);
        loadingDuringEvent_.push_back(LOAD_IsLoading());
        return win::LResult{0};
    });
    EVT_SetHWND(frame_.handle());
    EVT_RequestMode(1);
    settingsFile_ = folder_.path("qelvar.ini");
    writeText(settingsFile_, "");
    ENV_SetInitFile(settingsFile_.c_str());
    ASSERT_EQ(LOAD_Init(), 1);
}

void PipelineTest::TearDown() {
    LOAD_Inval();
    EVT_SetHWND(nullptr);
    EVT_RequestMode(1);
    replaceLoadTarget(std::move(savedTarget_));
    LoaderTest::TearDown();
}

void PipelineTest::setting(const char* section, const char* key, const std::string& value) {
    coreFrame().settings().file().writeText(section, key, value);
}

std::vector<std::intptr_t> PipelineTest::takeEvents() {
    auto taken = std::move(events_);
    events_.clear();
    loadingDuringEvent_.clear();
    return taken;
}

}  // namespace qel::core::loaders::test
