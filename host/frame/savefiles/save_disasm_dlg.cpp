/*
 * Builds the save dialog with its address range and runs the listing when the user accepts. The
 * constructor fills the range, filter and file name from the memory of its kind; done passes the
 * typed texts to OnFileNameOK, which runs a SaveDisasmJob through the ports made by Ports. The
 * job's outcome either keeps the dialog open with a field focused or lets done store the range,
 * call Remember and close. The flag dialog reuses this path, overriding those two steps to add its
 * M and X choices.
 */
#include "host/frame/savefiles/save_disasm_dlg.h"

#include "host/frame/commands/prompt_port.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/cancel_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <filesystem>

using qel::host::coreFunctions;
using qel::host::RangeField;
using qel::host::SaveDialogKind;
using qel::host::SaveDialogMemory;
using qel::host::SaveOutcome;

namespace {

constexpr std::int32_t kAddressDigitsQuery = 297;

QStringList filtersOf(const char* filter) {
    const QString filters = QString::fromStdString(qel::host::qtNameFilters(filter ? filter : ""));
    // Splitting an empty string would give a list of one empty filter, so that case is answered
    // apart.
    return filters.isEmpty() ? QStringList() : filters.split(QStringLiteral(";;"));
}

CVqComboBox* addressBox(QWidget* parent, std::uint32_t address) {
    auto* box = new CVqComboBox(CVqComboBox::kCreated, parent);
    // Any answer but 1 leaves the box with no entries; the address is still set as its text below.
    if (box->MakeList(CVqComboBox::kLabels, 0) != 1) {
        box->clear();
        box->setCurrentIndex(-1);
    }
    const auto& core = coreFunctions();
    const std::int32_t digits = core.IN1_Get_mcu_info ? core.IN1_Get_mcu_info(kAddressDigitsQuery) : 6;
    box->setEditText(QString::fromStdString(qel::host::formatAddress(address, digits)));
    box->setMinimumContentsLength(10);
    return box;
}

// Lets the listing job poll a cancel dialog without knowing Qt. The dialog lives as long as this
// object, so the job takes it down by dropping its pointer.
class CancelProgress final : public qel::host::ListingProgress {
public:
    CancelProgress(std::uint32_t total, QWidget* owner)
        : dialog_("Save Disasm", "Wait...", static_cast<std::int32_t>(total), owner) {}
    bool cancelled(std::uint32_t done) override {
        return dialog_.CheckCancel(static_cast<std::int32_t>(done)) == 1;
    }

private:
    CCancelDlg dialog_;
};

}  // namespace

CSaveDisasmDlg::CSaveDisasmDlg(QWidget* parent)
    : CSaveDisasmDlg(parent, SaveDialogKind::Disasm, QStringLiteral("Save Disasm"),
                     coreFunctions().ENV_Get_SAVEDISASM_FILTER ? coreFunctions().ENV_Get_SAVEDISASM_FILTER()
                                                               : nullptr) {}

CSaveDisasmDlg::CSaveDisasmDlg(QWidget* parent, SaveDialogKind kind, const QString& title, const char* filter)
    : QFileDialog(parent), kind_(kind), errors_(qel::host::standardDialogErrors()) {
    // The range lives in the dialog itself, which only Qt's own dialog allows.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setWindowTitle(title);
    const QStringList filters = filtersOf(filter);
    if (!filters.isEmpty()) setNameFilters(filters);

    const SaveDialogMemory& memory = Memory();
    area_ = new QWidget(this);
    auto* row = new QHBoxLayout(area_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Memory Save Area:"), area_));
    start_ = addressBox(area_, memory.start);
    row->addWidget(start_);
    row->addWidget(new QLabel(QStringLiteral("-"), area_));
    end_ = addressBox(area_, memory.end);
    row->addWidget(end_);
    // Must stay the last item: the flag dialog inserts its controls just in front of it.
    row->addStretch(1);
    // Puts the range under the last row of Qt's own grid, across all its columns.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(area_, grid->rowCount(), 0, 1, grid->columnCount());

    // The remembered index is 1-based: 3 selects filters[2], while 0 and 1 both select the first.
    const int index = memory.filterIndex > 0 ? memory.filterIndex - 1 : 0;
    if (index < filters.size()) selectNameFilter(filters[index]);
    connect(this, &QFileDialog::filterSelected, this, &CSaveDisasmDlg::OnTypeChange);
    // The signal was connected after the filter was selected, so the suffix for the opening filter
    // is set by this direct call.
    OnTypeChange(selectedNameFilter());
    if (!memory.fileTitle.empty()) selectFile(QString::fromStdString(memory.fileTitle));
}

// A filter not in the list gives indexOf -1 and so 0, which the constructor reads as the first
// filter.
int CSaveDisasmDlg::FilterIndex() const { return static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1; }

// Sets the suffix belonging to the filter's position. For the upload this matters beyond the file
// name, since the suffix also decides the format written.
void CSaveDisasmDlg::OnTypeChange(const QString& filter) {
    const auto& core = coreFunctions();
    const bool upload = kind_ == SaveDialogKind::Upload;
    const auto count = upload ? core.ENV_Get_UPLOAD_ENABLE_EXT_Num : core.ENV_Get_SAVEDISASM_ENABLE_EXT_Num;
    const auto member = upload ? core.ENV_Get_UPLOAD_ENABLE_EXT_Member : core.ENV_Get_SAVEDISASM_ENABLE_EXT_Member;
    const qsizetype index = std::max<qsizetype>(nameFilters().indexOf(filter), 0);
    // A filter with no matching extension entry keeps the suffix set before.
    if (!count || !member || index >= count()) return;
    const char* extension = member(static_cast<std::int32_t>(index));
    setDefaultSuffix(QString::fromLocal8Bit(extension ? extension : ""));
}

// The callbacks capture this dialog, so a job holding them must not outlive it. errors_ is copied:
// a later SetErrors does not reach ports already made.
qel::host::SaveFilePorts CSaveDisasmDlg::Ports() {
    qel::host::SaveFilePorts ports;
    ports.errors = errors_;
    ports.openProgress = [this](std::uint32_t total) -> std::unique_ptr<qel::host::ListingProgress> {
        return std::make_unique<CancelProgress>(total, this);
    };
    ports.enableDialog = [this](bool enabled) { setEnabled(enabled); };
    return ports;
}

SaveOutcome CSaveDisasmDlg::OnFileNameOK(const std::string& path) {
    // Without flags the job leaves the mode flags alone, and the plain listing does not follow the
    // object scope.
    return qel::host::SaveDisasmJob(coreFunctions(), Ports())
        .confirm(path, start_->currentText().toStdString(), end_->currentText().toStdString(), std::nullopt);
}

void CSaveDisasmDlg::Remember(SaveDialogMemory& memory, const std::string& path) {
    memory.filterIndex = FilterIndex();
    // Only the name is kept here; the upload adds its folder in its own override.
    memory.fileTitle = std::filesystem::path(path).filename().string();
}

void CSaveDisasmDlg::FocusField(RangeField field) {
    if (field == RangeField::Start) start_->setFocus();
    if (field == RangeField::End) end_->setFocus();
}

// Returning without the base call is what keeps the dialog open. A cancel skips the job and leaves
// the memory as it was. A listing the user stopped midway still has close set, so its range is
// remembered and the dialog closes.
void CSaveDisasmDlg::done(int result) {
    if (result == QDialog::Accepted) {
        const QStringList files = selectedFiles();
        if (files.isEmpty()) return;
        const std::string path = files.front().toStdString();
        const SaveOutcome outcome = OnFileNameOK(path);
        if (!outcome.close) {
            FocusField(outcome.focus);
            return;
        }
        SaveDialogMemory& memory = Memory();
        memory.start = outcome.start;
        memory.end = outcome.end;
        Remember(memory, path);
    }
    QFileDialog::done(result);
}

CSaveDisasmFlagDlg::CSaveDisasmFlagDlg(QWidget* parent)
    : CSaveDisasmDlg(parent, SaveDialogKind::DisasmWithFlags, QStringLiteral("Save Disasm"),
                     coreFunctions().ENV_Get_SAVEDISASM_FILTER ? coreFunctions().ENV_Get_SAVEDISASM_FILTER()
                                                               : nullptr) {
    QWidget* area = TemplateArea();
    // Relies on the base constructor having given the area a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(area->layout());
    const auto flagBox = [&](const QString& label, int selected) {
        // Index count - 1 is just before the stretch: with the base's five items the first insert
        // goes to 4 and pushes the stretch to 5.
        row->insertWidget(row->count() - 1, new QLabel(label, area));
        auto* box = new QComboBox(area);
        box->addItems({QStringLiteral("0 : Word"), QStringLiteral("1 : Byte")});
        // Anything but 1 selects Word.
        box->setCurrentIndex(selected == 1 ? 1 : 0);
        row->insertWidget(row->count() - 1, box);
        return box;
    };
    row->insertWidget(row->count() - 1, new QLabel(QStringLiteral("Flags:"), area));
    m_ = flagBox(QStringLiteral("M:"), Memory().mIndex);
    x_ = flagBox(QStringLiteral("X:"), Memory().xIndex);
}

SaveOutcome CSaveDisasmFlagDlg::OnFileNameOK(const std::string& path) {
    // The index equals the number in front of the chosen entry, so it serves as the flag's value.
    const qel::host::ModeFlags flags{static_cast<std::uint32_t>(m_->currentIndex()),
                                     static_cast<std::uint32_t>(x_->currentIndex())};
    // Passing flags also makes the listing set the object scope for each instruction.
    return qel::host::SaveDisasmJob(coreFunctions(), Ports())
        .confirm(path, StartBox()->currentText().toStdString(), EndBox()->currentText().toStdString(), flags);
}

void CSaveDisasmFlagDlg::Remember(SaveDialogMemory& memory, const std::string& path) {
    CSaveDisasmDlg::Remember(memory, path);
    memory.mIndex = m_->currentIndex();
    memory.xIndex = x_->currentIndex();
}
