/*
 * Runs a dialog that shows the coverage base in an editable box and takes a new one on OK. Limit,
 * rounding and target calls are left to a CoverageBase, built afresh from m_dwBase when the dialog
 * is shown and again on OK. m_dwBase therefore links the two steps and has to be set before the
 * dialog appears.
 */
#include "host/srcwin/cov_base.h"

#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/errors/err_functions.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr std::int32_t kAddressOutOfRange = 600;
}  // namespace

CCovBase::CCovBase(QWidget* parent) : CCovBase(qel::host::coreFunctions(), parent) {}

// Only a reference to the core is kept, so the core must outlive the dialog.
CCovBase::CCovBase(const qel::host::CoreFunctions& core, QWidget* parent) : QDialog(parent), core_(core) {
    setWindowTitle(QStringLiteral("BASE"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Coverage  Base  Address:"), this), 0, 0);
    range_ = new QLabel(this);
    range_->setObjectName(QStringLiteral("1186"));
    grid->addWidget(range_, 1, 0);
    box_ = new CVqComboBox(CVqComboBox::kCreated, this);
    box_->setObjectName(QStringLiteral("1266"));
    box_->setEditable(true);
    grid->addWidget(box_, 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCovBase::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 2, 0, 1, 2);
}

void CCovBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!box_->MakeList(0)) {
        box_->clear();
        box_->setCurrentIndex(-1);
    }
    const qel::srcwin::CoverageBase base(core_, m_dwBase);
    m_dwLimit = base.limit;
    // Comes after the list is filled or emptied, so the edit field ends up with the current base.
    box_->setEditText(QString::fromStdString(base.baseText()));
    range_->setText(QString::fromStdString(base.rangeText()));
}

// Returning without QDialog::accept() keeps the dialog open and m_dwBase unchanged, although
// m_strText already holds the refused text.
void CCovBase::accept() {
    m_strText = box_->currentText();
    qel::srcwin::CoverageBase base(core_, m_dwBase);
    switch (base.Apply(m_strText.toStdString())) {
    case qel::srcwin::CoverageBase::Result::EvaluationFailed: ERR_DispErrMsg(); return;
    case qel::srcwin::CoverageBase::Result::OutOfRange: ERR_DispErrMsg(kAddressOutOfRange); return;
    case qel::srcwin::CoverageBase::Result::SetFailed: return;
    case qel::srcwin::CoverageBase::Result::Done:
        m_dwBase = base.base;
        QDialog::accept();
        return;
    }
}
