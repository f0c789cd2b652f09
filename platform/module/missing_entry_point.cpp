/*
 * Builds the message inside the exception first, so the text shown and the text thrown are the
 * same.
 */
#include "platform/module/missing_entry_point.h"

#include "platform/module/binder_texts.h"
#include "platform/ui/ui_services.h"

namespace qel::module {

// The base is initialised before name_, so the message reads name before it is moved from.
MissingEntryPoint::MissingEntryPoint(std::string name)
    : std::runtime_error(std::string(texts::kMissingEntryPointPrefix) + name +
                         std::string(texts::kMissingEntryPointSuffix)),
      name_(std::move(name)) {}

void reportMissingEntryPoint(std::string_view name) {
    MissingEntryPoint failure{std::string(name)};
    auto& ui = ui::uiServices();
    ui.beep();
    ui.messageBox(failure.what(), texts::kMissingEntryPointTitle, ui::Buttons::Ok, ui::Icon::None);
    throw failure;
}

}  // namespace qel::module
