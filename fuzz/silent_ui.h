// UI services for the fuzz targets: dialogs that show nothing and are never
// cancelled. No person is there, and a recorder would grow with every input.
#pragma once

#include <memory>
#include <string_view>

#include "platform/ui/ui_services.h"

namespace qel::fuzz {

class SilentDialog final : public ui::ProgressDialog {
public:
    void setText(std::string_view) override {}
    void setPercent(int) override {}
    bool cancelled() const override { return false; }
};

class SilentUi final : public ui::UiServices {
public:
    ui::Answer messageBox(std::string_view, std::string_view, ui::Buttons, ui::Icon) override {
        return ui::Answer::Ok;
    }
    void beep() override {}
    std::unique_ptr<ui::ProgressDialog> openProgress(std::string_view, std::string_view, bool) override {
        return std::make_unique<SilentDialog>();
    }
    bool ask(std::string_view, std::string_view) override { return true; }
};

// Installs them once per process.
inline void installSilentUi() {
    static const bool installed = [] {
        ui::installUiServices(std::make_shared<SilentUi>());
        return true;
    }();
    (void)installed;
}

}  // namespace qel::fuzz
