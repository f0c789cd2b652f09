// "Select Definition File": the definition files of the program folder to
// choose from, "Next Hide" to skip the question next time, and "Refer..." to
// pick one elsewhere.
#pragma once

#include "host/frame/app/definition_file.h"

#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;

namespace qel::host {

class DefinitionDialog : public QDialog {
    Q_OBJECT
public:
    explicit DefinitionDialog(const DefinitionFileSelection& selection, QWidget* parent = nullptr);

    // The full path taken by OK; nothing before.
    const std::optional<std::string>& chosen() const { return chosen_; }

    void accept() override;

    // Shows the dialog and returns what OK took (start-up's chooser).
    static std::optional<std::string> choose(const DefinitionFileSelection& selection);

private:
    void refer();

    const DefinitionFileSelection& selection_;
    QComboBox* file_ = nullptr;
    QCheckBox* nextHide_ = nullptr;
    std::optional<std::string> chosen_;
};

}  // namespace qel::host
