#include "host/frame/errors/error_display.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/held_close.h"
#include "host/frame/errors/cancel_reports.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/srcwin/script_output.h"
#include "platform/module/proc_binder.h"
#include "platform/settings/private_profile.h"
#include "platform/ui/ui_services.h"
#include "platform/window/message_ids.h"
#include "platform/window/window_registry.h"
#include "targetgui/errtemplate/error_template.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

namespace qel::host {
namespace {

using targetgui::ErrorParameter;

constexpr std::uint32_t kFatal = 2;
constexpr std::uint32_t kNotice = 4;
constexpr int kSlots = 10;

// The slots of the core's current error. The texts are copied: the core's
// storage may change while the message is built.
struct CurrentParameters {
    std::array<std::string, kSlots> texts;
    std::array<ErrorParameter, kSlots> values;

    CurrentParameters() {
        const CoreFunctions& core = coreFunctions();
        for (int i = 0; i < kSlots; ++i) {
            const char* text = core.ERR_GetErrstr(i);
            texts[i] = text ? text : "";
            values[i].value = core.ERR_GetErrdata(i);
        }
        for (int i = 0; i < kSlots; ++i) values[i].text = texts[i];
    }
};

std::string format(const char* pattern, const std::string& text, std::uint32_t number) {
    std::vector<char> buffer(text.size() + 64);
    std::snprintf(buffer.data(), buffer.size(), pattern, text.c_str(),
                  static_cast<std::int32_t>(number));
    return buffer.data();
}

std::string numberedText(std::uint32_t number, const std::string& text) {
    return "ERROR " + std::to_string(static_cast<std::int32_t>(number)) + ": " + text;
}

// Errors whose first parameter is the file they are about, though the
// texts of the table have no place for it.
constexpr std::array<std::uint32_t, 1> kFileInFirstParameter{
    1551,  // "Can't open the target file"
};

// The file the error is about, when its text does not name it already.
std::string fileNotNamed(std::uint32_t number, const char* pattern) {
    if (std::find(kFileInFirstParameter.begin(), kFileInFirstParameter.end(), number) == kFileInFirstParameter.end())
        return {};
    if (pattern && std::string_view(pattern).find("%s") != std::string_view::npos) return {};
    const char* file = coreFunctions().ERR_GetErrstr(0);
    return file ? file : "";
}

bool quitOnFatalError() {
    const auto& profile = vqbApp().ProfilePath();
    if (profile.empty()) return true;
    return settings::PrivateProfile(profile).getInt("OTHER", "ERR_EXIT", 1) != 0;
}

}  // namespace

void ErrorDisplay::init() {
    toScript_ = false;
    coreFunctions().ERR_InitTable();
    bindTable();
}

void ErrorDisplay::bindTable() {
    search_ = nullptr;
    table_ = nullptr;
    const ModuleHandle gui = vqbApp().GetVqbGuiDllInstance();
    module::ProcBinder(search_, gui, "searchErrTable");
    module::ProcBinder(table_, gui, "getVqbErrTable");
}

std::string ErrorDisplay::rowText(const ErrorTableRow& row, bool japanese) const {
    const CurrentParameters parameters;
    return targetgui::fillErrorTemplate(japanese ? row.japanese : row.english, parameters.values);
}

std::string ErrorDisplay::messageText(std::int32_t number) {
    if (!search_) bindTable();
    const ErrorTableRow* row = search_ ? search_(static_cast<std::uint32_t>(number)) : nullptr;
    if (!row) return {};
    // A line of its own: none of the error slots of whatever work runs.
    const CoreFunctions& core = coreFunctions();
    const bool japanese = core.ENV_Get_LANG && core.ENV_Get_LANG() == 0;
    std::string text = targetgui::fillErrorTemplate(japanese ? row->japanese : row->english, {});
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::int32_t ErrorDisplay::show(const std::string& detail) {
    if (!search_) bindTable();
    const CoreFunctions& core = coreFunctions();
    const std::uint32_t number = core.ERR_GetErrID();
    const ErrorTableRow* row = search_(number);
    if (!row) {
        deliver(targetgui::unknownErrorText(number), 0);
        return 0;
    }
    const bool japanese = core.ENV_Get_LANG() == 0;
    std::string text = rowText(*row, japanese);
    // The file goes where the person reads it: on the line after the text.
    if (const std::string file = fileNotNamed(number, japanese ? row->japanese : row->english); !file.empty()) {
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += file + "\n";
    }
    if (!detail.empty()) text += detail + "\n";
    // A row ending in a detail of the error's own ("...\n%s") ends with that
    // detail's line, so that whatever is printed next starts a line.
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (row->kind == kFatal) {
        ui::uiServices().messageBox(format("%sERROR(%d)\n", text, number), "Error",
                                    ui::Buttons::Ok, ui::Icon::Error);
        if (quitOnFatalError()) {
            vqbApp().SetQuitFlag(1);
            if (const WindowHandle main = vqbApp().GetMainWindow()) {
                win::postMessage(main, win::kCloseMessage, 0, 0);
            }
        }
        return static_cast<std::int32_t>(kFatal);
    }
    // The cancel of work the held close stopped is the close's own doing:
    // no box of it may keep the desktop from ending.
    const bool closesOwnCancel = closeHeld() && reportsCancel(number);
    deliver(row->kind == kNotice ? text : numberedText(number, text), row->kind, closesOwnCancel);
    return static_cast<std::int32_t>(row->kind);
}

void ErrorDisplay::deliver(const std::string& text, std::uint32_t kind, bool toScript) {
    if ((toScript_ || toScript) && kind != kFatal) {
        scriptOutput().print(text);
        return;
    }
    ui::uiServices().messageBox(text, "Error", ui::Buttons::Ok, ui::Icon::Warning);
}

void ErrorDisplay::listAll() {
    if (!table_) bindTable();
    const CoreFunctions& core = coreFunctions();
    for (int i = 0; i < kSlots; ++i) {
        core.ERR_SetErrdata(i, static_cast<std::uint32_t>(i + 1));
        core.ERR_SetErrstr(i, ("string" + std::to_string(i + 1)).c_str());
    }
    std::uint32_t count = 0;
    const ErrorTableRow* first = table_(&count);
    // The table itself is constant; the listing sorts a copy.
    std::vector<ErrorTableRow> rows(first, first + (first ? count : 0));
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ErrorTableRow& a, const ErrorTableRow& b) { return a.number < b.number; });
    ScriptOutput& out = scriptOutput();
    for (const bool japanese : {true, false}) {
        if (!japanese) out.print("\n\n");
        out.print("**************************\n");
        out.print(japanese ? "* Japanese Error Message *\n" : "* English Error Message *\n");
        out.print("**************************\n");
        for (const ErrorTableRow& row : rows) {
            out.print(numberedText(row.number, rowText(row, japanese)));
        }
    }
}

ErrorDisplay& errorDisplay() {
    static ErrorDisplay display;
    return display;
}

}  // namespace qel::host
