/*
 * Connects the shared analysis and results to the application by filling a KernelTraceHost with
 * callbacks and handing over profile access. Change notices go to the document's views, errors and
 * messages to the user, and the stop dialog becomes a function that the analysis polls. The hooks
 * and the host are set again on each install, whereas an existing core or registered results are
 * kept.
 */
#include "addins/rtos/kntrace/kernel_trace_host.h"

#include "addins/rtos/kntrace/kernel_trace_results.h"
#include "addins/rtos/library/rtos_library.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/dialogs/stop_dlg_core.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/profile/profile_functions.h"
#include "platform/ui/ui_services.h"

#include <QWidget>

#include <memory>

namespace qel::rtos {

namespace {

TraceMessagesShow& messagesShow() {
    static TraceMessagesShow show = [](const std::vector<std::string>& messages) {
        std::string text;
        for (const std::string& message : messages) {
            if (!text.empty()) text += "\n\n";
            text += message;
        }
        ui::uiServices().messageBox(text, "", ui::Buttons::Ok, ui::Icon::Warning);
    };
    return show;
}

// The pointer must have been a CVqbDocView pointer before it became void, since static_cast checks
// nothing. Null stays null and so addresses all views.
CVqbDocView* senderView(const void* sender) {
    return const_cast<CVqbDocView*>(static_cast<const CVqbDocView*>(sender));
}

TraceProfile applicationProfile() {
    TraceProfile profile;
    profile.read = [](const std::string& section, const std::string& key) {
        return AfxGetProfileString(section.c_str(), key.c_str(), "");
    };
    profile.write = [](const std::string& section, const std::string& key, const std::string& value) {
        AfxWriteProfileString(section.c_str(), key.c_str(), value.c_str(), nullptr);
    };
    profile.removeSection = [](const std::string& section) {
        AfxWriteProfileString(section.c_str(), nullptr, nullptr, nullptr);
    };
    return profile;
}

// The stop dialog of one pass; it goes when the pass lets go of its check.
std::function<bool()> openStopDialog(const void* parent) {
    auto* view = dynamic_cast<QWidget*>(senderView(parent));
    // The returned check owns the dialog through the shared pointer, because std::function needs a
    // copyable callable. Releasing the last copy runs the deleter, which destroys the window
    // before the object.
    auto dialog = std::shared_ptr<CStopDlgCore>(new CStopDlgCore(view, "Analyzing..."), [](CStopDlgCore* made) {
        made->DestroyWindow();
        delete made;
    });
    // Without a dialog the caller gets an empty function and the pass runs without a stop button.
    if (!dialog->Create()) return nullptr;
    return [dialog] { return dialog->Check_Stop() == 1; };
}

}  // namespace

void setTraceMessagesShow(TraceMessagesShow show) { messagesShow() = std::move(show); }

void installKernelTrace() {
    KernelTraceAnalysis& analysis = kernelTraceAnalysis();
    KernelTraceResults& results = kernelTraceResults();
    if (!analysis.core() && rtosLibrary().bound()) analysis.setCore(&rtosLibrary().core());
    results.setProfile(applicationProfile());
    results.hook();
    KernelTraceHost host;
    host.notify = [](const void* sender, int hint) {
        if (CVqbDoc* document = vqbApp().GetDocument()) document->UpdateAllViews(senderView(sender), hint);
    };
    host.showCoreError = [] { ERR_DispErrMsg(); };
    host.showMessages = [](const std::vector<std::string>& messages) {
        // The display function is looked up at each call, so a replacement set after installation
        // takes effect, and an empty one shows nothing.
        if (messagesShow()) messagesShow()(messages);
    };
    host.openStopDialog = &openStopDialog;
    analysis.setHost(std::move(host));
    // Results a test registered stay.
    if (!kernelAnalysisResults()) setKernelAnalysisResults(&results);
}

}  // namespace qel::rtos
