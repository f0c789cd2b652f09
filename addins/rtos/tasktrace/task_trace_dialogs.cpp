/*
 * Builds the task trace window's dialogs in code and moves values between their controls and plain
 * members. In the RTOS information dialog the stored texts go into the members, ShowMembers puts
 * them into the controls and TakeMembers fetches them back on OK, where rtosInfoDialogAccept
 * decides whether the dialog may close. The colour dialog edits its own copy of the colours, and
 * its handlers repaint the swatches after a change. The value dialog adds just an object name to
 * its base.
 */
#include "addins/rtos/tasktrace/task_trace_dialogs.h"

#include "addins/rtos/kntrace/trace_dialog_parts.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/vq_combo_box.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace qel::rtos;

CRtosInfoDlg::CRtosInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CRtosInfoDlg"));
    setWindowTitle(QStringLiteral("RTOS Infomation"));
    auto* layout = new QVBoxLayout(this);
    // The group and the controls made without a parent get one through the layouts they are added
    // to, so Qt deletes them with the dialog.
    auto* pid = new QGroupBox(QStringLiteral("PID"));
    auto* grid = new QGridLayout(pid);
    address_ = new CVqComboBox(CVqComboBox::kAttached, this);
    address_->setObjectName(QStringLiteral("4190"));
    address_->setEditable(true);
    address_->setMinimumContentsLength(32);
    size_ = new QComboBox;
    size_->setObjectName(QStringLiteral("4155"));
    grid->addWidget(new QLabel(QStringLiteral("Address:")), 0, 0);
    grid->addWidget(address_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Access Size:")), 1, 0);
    grid->addWidget(size_, 1, 1, Qt::AlignLeft);
    layout->addWidget(pid);
    auto* entryRow = new QHBoxLayout;
    entry_ = new QLineEdit;
    entry_->setObjectName(QStringLiteral("4154"));
    entry_->setMaxLength(1024);
    entry_->setMinimumWidth(320);
    entryRow->addWidget(new QLabel(QStringLiteral("Task Entry:")));
    entryRow->addWidget(entry_, 1);
    layout->addLayout(entryRow);
    auto* bottom = new QHBoxLayout;
    default_ = new QPushButton(QStringLiteral("default"));
    default_->setObjectName(QStringLiteral("4156"));
    // Push buttons in a Qt dialog are auto-default; without this, Return in a text field could
    // press this button instead of OK.
    default_->setAutoDefault(false);
    connect(default_, &QPushButton::clicked, this, &CRtosInfoDlg::OnDefault);
    bottom->addWidget(default_);
    bottom->addStretch(1);
    bottom->addWidget(okCancel(this));
    layout->addLayout(bottom);

    // The opening: the labels to choose from, the stored texts (the
    // defaults when nothing is stored) and the sizes the target has.
    if (address_->MakeList(CVqComboBox::kLabels, 0) != 1) {
        // Without a label list the box starts empty with nothing selected; being editable, it
        // still takes a typed address.
        address_->clear();
        address_->setCurrentIndex(-1);
    }
    const RtosInfoDialogData stored = rtosInfoDialogOpening();
    m_Address = stored.address;
    m_SizeText = stored.sizeText;
    m_Entry = stored.entry;
    sizes_ = pidSizeItems();
    // The size travels as the entry's user data, which accept reads back. Entries keep the order
    // of sizes_, and both must be filled before ShowMembers selects one by index.
    for (const PidSizeItem& item : sizes_) size_->addItem(QString::fromStdString(item.name), item.size);
    ShowMembers();
}

void CRtosInfoDlg::ShowMembers() {
    address_->setEditText(QString::fromStdString(m_Address));
    // An empty text means no size is chosen: index -1 clears the selection, and TakeMembers turns
    // -1 back into an empty text.
    size_->setCurrentIndex(m_SizeText.empty() ? -1 : pidSizeItemFor(sizes_, m_SizeText));
    entry_->setText(QString::fromStdString(m_Entry));
}

void CRtosInfoDlg::TakeMembers() {
    m_Address = address_->currentText().toStdString();
    m_SizeText = size_->currentIndex() >= 0 ? size_->currentText().toStdString() : std::string();
    m_Entry = entry_->text().toStdString();
}

// Works from the members, not the controls, so typed text that TakeMembers has not yet fetched is
// replaced by ShowMembers.
void CRtosInfoDlg::OnDefault() {
    RtosInfoDialogData data{m_Address, m_SizeText, m_Entry};
    setRtosInfoDefaults(data);
    m_Address = data.address;
    m_SizeText = data.sizeText;
    m_Entry = data.entry;
    ShowMembers();
}

void CRtosInfoDlg::accept() {
    TakeMembers();
    // With no size selected, 0 is passed on in place of a width.
    const int selected = size_->currentIndex() >= 0 ? size_->currentData().toInt() : 0;
    if (!rtosInfoDialogAccept({m_Address, m_SizeText, m_Entry}, selected)) {
        // On refusal QDialog::accept is not reached, so the dialog stays open with the address
        // selected for retyping. The members already hold the typed texts by then.
        m_Errors.ring();
        if (QLineEdit* edit = address_->lineEdit()) edit->selectAll();
        address_->setFocus();
        return;
    }
    QDialog::accept();
}

CTaskTraceColorDlg::CTaskTraceColorDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CTaskTraceColorDlg"));
    setWindowTitle(QStringLiteral("Color..."));
    // RUN must stay first, because the groups are cut by position: first(1) takes it for Task
    // Status and subspan(1) leaves the other four for Others.
    const ColourRow kColors[kTaskTraceColorCount] = {{kColorRun, "RUN", 4082, 4061},
                                                     {kColorMarkerS, "Marker S", 4111, 4070},
                                                     {kColorMarkerE, "Marker E", 4112, 4071},
                                                     {kColorIndicator, "Indicator", 4115, 4073},
                                                     {kColorTip, "Tip Window (MCU Exe)", 4120, 4075}};
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    const auto onColour = [this](std::size_t i) { OnColorButton(static_cast<int>(i)); };
    groups->addWidget(colourGroup(this, {"Task Status", 4114, false}, std::span(kColors).first(1), swatches_, onColour,
                                  [this] { OnResetTaskStatus(); }));
    groups->addWidget(colourGroup(this, {"Others", 4119, false}, std::span(kColors).subspan(1), swatches_, onColour,
                                  [this] { OnResetOthers(); }));
    layout->addLayout(groups);
    layout->addWidget(okCancel(this));
}

// The owner fills m_Colors after construction, so the swatches are painted when the dialog is
// shown rather than in the constructor.
void CTaskTraceColorDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Repaint();
}

void CTaskTraceColorDlg::Repaint() { paintSwatches(swatches_, m_Colors); }

void CTaskTraceColorDlg::OnColorButton(int color) {
    if (color < 0 || color >= kTaskTraceColorCount) return;
    auto& current = m_Colors[static_cast<std::size_t>(color)];
    // An empty result leaves the colour as it was; a chosen one is written straight into m_Colors,
    // since current is a reference.
    if (const auto chosen = vqbApp().Prompt().chooseColor(current)) {
        current = *chosen;
        Repaint();
    }
}

void CTaskTraceColorDlg::OnResetTaskStatus() {
    resetTaskStatusColors(m_Colors);
    Repaint();
}

void CTaskTraceColorDlg::OnResetOthers() {
    resetOtherColors(m_Colors);
    Repaint();
}

CTaskTraceValueDlg::CTaskTraceValueDlg(QWidget* parent) : CTraceValueDlg(parent) {
    setObjectName(QStringLiteral("CTaskTraceValueDlg"));
}
