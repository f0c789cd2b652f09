/*
 * Offers the starting points for a code window as buttons and closes with a result code that names
 * the pressed one. DoModal returns that code, so PC gives 102, and Cancel gives QDialog::Rejected.
 * The caller does the actual move.
 */
#include "host/datawin/dialogs/disp_area_dlg.h"

#include "host/frame/app/core_functions.h"

#include <QHBoxLayout>
#include <QPushButton>

CDispAreaDlg::CDispAreaDlg(std::int32_t initial, QWidget* parent) : QDialog(parent), m_nInitial(initial) {
    setWindowTitle(QStringLiteral("Disp Area"));
    auto* layout = new QHBoxLayout(this);
    pc_ = new QPushButton(QStringLiteral("PC"), this);
    pc_->setObjectName(QStringLiteral("138"));
    source_ = new QPushButton(QStringLiteral("Source..."), this);
    source_->setObjectName(QStringLiteral("139"));
    address_ = new QPushButton(QStringLiteral("Address..."), this);
    address_->setObjectName(QStringLiteral("142"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* button : {pc_, source_, address_, cancel}) {
        // Qt makes push buttons in a dialog auto-default; turning this off keeps Enter from
        // choosing a starting point by accident.
        button->setAutoDefault(false);
        layout->addWidget(button);
    }
    connect(pc_, &QPushButton::clicked, this, [this] { done(kPc); });
    connect(source_, &QPushButton::clicked, this, [this] { done(kSource); });
    connect(address_, &QPushButton::clicked, this, [this] { done(kAddress); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDispAreaDlg::showEvent(QShowEvent* event) {
    // Only with source lines loaded is there a source position to choose.
    const auto& core = qel::host::coreFunctions();
    // Asked again on every show, since source information may have been loaded meanwhile. A core
    // without the function counts as having none.
    source_->setEnabled(core.LOAD_ChkSrcInfo && core.LOAD_ChkSrcInfo() != 0);
    QDialog::showEvent(event);
}
