// What shows the settings sheets and their dialogs: Qt dialogs in the desktop
// program, a recording presenter in tests, and a presenter that cancels
// everything where nobody can answer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qel::targetgui {

class PropertySheet;
class LanConfigDialog;

// A file-open dialog: the file must exist.
struct FileChoice {
    std::string title;
    std::string filter;            // "MCU Files (*.mcu)"
    std::string defaultExtension;  // "mcu"
    std::string initialFolder{};   // empty: the presenter's choice
};

class SheetPresenter {
public:
    virtual ~SheetPresenter() = default;
    // Shows the sheet modally; true when it closed with OK (it then saved).
    virtual bool runSheet(PropertySheet& sheet) = 0;
    // Shows the LAN dialog modally; true when it closed with OK.
    virtual bool runLanDialog(LanConfigDialog& dialog) = 0;
    // The chosen file's full path; nullopt for Cancel.
    virtual std::optional<std::string> chooseFile(const FileChoice& choice) = 0;
    virtual std::optional<std::string> chooseFolder(const std::string& title, const std::string& initial) = 0;
};

// Cancels every sheet and dialog: for runs without a person.
class CancellingSheetPresenter final : public SheetPresenter {
public:
    bool runSheet(PropertySheet& sheet) override;
    bool runLanDialog(LanConfigDialog&) override { return false; }
    std::optional<std::string> chooseFile(const FileChoice&) override { return std::nullopt; }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override { return std::nullopt; }
};

// The installed presenter. Until one is installed: the Qt one when a Qt
// application runs and someone can answer (the user-interface services say
// so), else the cancelling one.
SheetPresenter& sheetPresenter();
void installSheetPresenter(std::shared_ptr<SheetPresenter> presenter);
// The presenter used when none is installed (defined with the Qt dialogs).
std::shared_ptr<SheetPresenter> makeDefaultSheetPresenter();

}  // namespace qel::targetgui
