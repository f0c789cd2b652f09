// The single-instance check of start-up and the hand-over between instances.
#include "host/frame/app/core_functions.h"
#include "host/frame/automation/socket_path.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/settings/private_profile.h"
#include "platform/window/message_ids.h"
#include "platform/window/window_registry.h"

#include <iostream>
#include <utility>

namespace {

constexpr std::int32_t kAlreadyRunning = 202;
constexpr std::int32_t kSeveralInstancesService = 1037;
constexpr long kSecondInstanceLoad = 1035;

}  // namespace

void CVqbCoreApp::HoldStartupWrite(std::function<void()> write) {
    if (writesHeld_)
        heldWrites_.push_back(std::move(write));
    else
        write();
}

void CVqbCoreApp::WriteHeldStartupWrites() {
    writesHeld_ = false;
    for (const auto& write : std::exchange(heldWrites_, {})) write();
}

void CVqbCoreApp::DropHeldStartupWrites() { heldWrites_.clear(); }

long CVqbCoreApp::CheckMultiBoot(const char*) {
    const long goesOn = CheckInstance();
    if (goesOn)
        WriteHeldStartupWrites();
    else
        DropHeldStartupWrites();
    return goesOn;
}

long CVqbCoreApp::CheckInstance() {
    handOverReply_.reset();
    const auto& core = qel::host::coreFunctions();
    const int severalByDefault =
        core.IN1_Get_service_info && core.IN1_Get_service_info(kSeveralInstancesService) == 1;
    if (qel::settings::PrivateProfile(profile_).getInt("INIT", "MULTIBOOT", severalByDefault) == 1)
        return 1;
    const std::string title =
        core.ENV_Get_VQB_TITLE && core.ENV_Get_VQB_TITLE() ? core.ENV_Get_VQB_TITLE()
                                                           : applicationName_;
    // One desktop per user and product: the folder of the product's name,
    // where its automation clients find it too.
    std::string problem;
    const auto folder = qel::host::InstanceGuard::folderFor(
        applicationName_.empty() ? std::string(qel::host::automation::kDefaultProduct) : applicationName_, &problem);
    if (folder.empty()) {
        // Without a safe place to meet, this instance cannot tell; it runs.
        std::cerr << "qelvar: single-instance check skipped: " << problem << '\n';
        return 1;
    }
    if (auto guard = qel::host::InstanceGuard::acquire(folder, &problem)) {
        instance_ = std::move(*guard);
        if (!problem.empty()) std::cerr << "qelvar: " << problem << '\n';
        return 1;
    }
    if (options_.loadFile.empty() && !options_.editRequest)
        ERR_DispErrMsg(kAlreadyRunning, title.c_str());
    // The names are whole since ParseOptions: the running instance works in
    // a folder of its own.
    WriteEditRequest();
    // The running instance may be busy (a download, a dialog, a script);
    // whoever started this one learns why it has not ended yet.
    handOverReply_ = qel::host::InstanceGuard::handOver(folder, handOver_, [] {
        std::cerr << "qelvar: the running instance is busy; waiting for it to take the request "
                     "(Ctrl+C withdraws it)\n";
    });
    return 0;
}

void CVqbCoreApp::WriteEditRequest() {
    handOver_.editFlag = options_.editRequest;
    handOver_.editFile = options_.editFile;
    handOver_.editLine = options_.editLine;
    handOver_.loadFile = options_.loadFile;
}

int CVqbCoreApp::ReadEditRequest() {
    options_.editRequest = handOver_.editFlag;
    options_.editFile = handOver_.editFile;
    options_.editLine = handOver_.editLine == 0 ? 1 : handOver_.editLine;
    return static_cast<int>(options_.editLine);
}

int CVqbCoreApp::TakeHandOver(qel::host::HandOverRequest request,
                              const std::function<void(qel::host::HandOverReply)>& answer) {
    handOver_ = std::move(request);
    handOverAnswer_ = answer;
    if (mainWindow_)
        qel::win::sendMessage(mainWindow_, qel::win::kTargetEventMessage, 0x400, kSecondInstanceLoad);
    // Nobody took the event: no program window is open to carry it out.
    AnswerHandOver(qel::host::HandOverReply::NoProgramWindow);
    return mainWindow_ ? 1 : 0;
}

void CVqbCoreApp::AnswerHandOver(qel::host::HandOverReply reply) {
    if (!handOverAnswer_) return;
    const auto answer = std::exchange(handOverAnswer_, nullptr);
    answer(reply);
}
