// The desktop started over the built libraries for the kernel trace
// windows: qelvarsim of kind "2" (a target with the real-time trace), a
// kernel image the start-up downloads, a definition file naming the core
// (the trace double or the real core library), the target GUI library, the
// transport and the RTOS library's kernel trace and analysis windows and
// its task trace and analysis windows. The
// RTOS library is the test variant this program links; it binds the core's
// names once the start-up holds the core, as the shipped one does when the
// start-up loads it.
#pragma once

#include "host/frame/app/desktop_startup.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/support/kernel_image/kernel_trace_script.h"
#include "tests/support/kernel_trace_double/kernel_trace_double.h"
#include "tests/support/sim_process.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace qel::rtos::test {

inline constexpr std::int32_t kKernelTraceWindowId = 41903;
inline constexpr std::int32_t kKernelAnalysisWindowId = 41904;
inline constexpr std::int32_t kTaskTraceWindowId = 41906;
inline constexpr std::int32_t kTaskAnalysisWindowId = 41907;

enum class DesktopCore { TraceDouble, Real };

class KernelTraceDesktop {
public:
    KernelTraceDesktop();
    ~KernelTraceDesktop();

    // Starts the simulator and the desktop with the image loaded; empty, or
    // why it could not.
    std::string start(DesktopCore core, const qel::test::KernelTraceImageOptions& image = {});
    // The shut-down order; its exit code.
    int stop();

    host::CMainFrame* frame() const { return startup_ ? startup_->frame() : nullptr; }
    // The double's arrays (a double core only).
    qel::test::KernelTraceDouble& trace() const { return *double_; }
    // Messages shown through the platform's message box, one a line.
    std::string messages() const;
    std::size_t messageCount() const;
    const std::filesystem::path& root() const { return root_.path(); }

private:
    system::TemporaryFolder root_{"qelvar-kntrace-"};
    std::optional<qel::test::SimProcess> sim_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
    std::unique_ptr<host::DesktopStartup> startup_;
    qel::test::KernelTraceDouble* double_ = nullptr;
};

}  // namespace qel::rtos::test
