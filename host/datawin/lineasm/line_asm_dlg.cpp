/*
 * Runs the line assembler's dialog on top of a LineAsmModel, which holds the texts, flags, options
 * and listing. TakeControls copies the widgets into the model before it works, and ShowControls
 * and ShowListing copy the results back. While they do so showing_ is set, so that the widgets'
 * own signals are not taken for input. The listing is first filled when the dialog is shown,
 * because its number of rows depends on the list's height, and closing stores the entries and the
 * window's place.
 */
#include "host/datawin/lineasm/line_asm_dlg.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/dialogs/warn_dlg.h"
#include "host/frame/views/fixed_font.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>

using qel::host::LineAsmModel;

namespace {
// The order of the items matters: TakeControls stores the index itself as the flag, 0 for Word and
// 1 for Byte.
QComboBox* flagBox(QWidget* parent, const char* id) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(id));
    box->addItems({QStringLiteral("0:Word"), QStringLiteral("1:Byte")});
    return box;
}
}  // namespace

CLineAsmDlg::CLineAsmDlg(QWidget* parent) : QDialog(parent) {
    // Made before the widgets because the flag row below asks it for hasModeFlags. Its questions
    // open a box over this dialog, and any answer but Yes counts as no.
    model_ = std::make_unique<LineAsmModel>(qel::host::coreFunctions(), qel::host::standardDialogErrors(),
                                            [this](const std::string& text) {
                                                return CWarnDlg(QString::fromStdString(text), this).DoModal() ==
                                                       CWarnDlg::kYes;
                                            });
    setWindowTitle(QStringLiteral("Line assemble"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    address_ = new CVqComboBox(CVqComboBox::kAttached, this);
    address_->setObjectName(QStringLiteral("1252"));
    address_->setMinimumContentsLength(16);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("1128"));
    grid->addWidget(new QLabel(QStringLiteral("Address:"), this), 0, 0);
    grid->addWidget(address_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Code:"), this), 1, 0);
    grid->addWidget(code_, 1, 1);
    layout->addLayout(grid);

    flags_ = new QWidget(this);
    auto* flagRow = new QHBoxLayout(flags_);
    flagRow->setContentsMargins(0, 0, 0, 0);
    m_ = flagBox(flags_, "1130");
    x_ = flagBox(flags_, "1132");
    flagRow->addWidget(new QLabel(QStringLiteral("Program:"), flags_));
    flagRow->addWidget(new QLabel(QStringLiteral("M:"), flags_));
    flagRow->addWidget(m_);
    flagRow->addWidget(new QLabel(QStringLiteral("X:"), flags_));
    flagRow->addWidget(x_);
    flagRow->addStretch(1);
    layout->addWidget(flags_);
    // Only hidden without mode flags, not left out, so TakeControls and ShowControls can use both
    // boxes in either case.
    flags_->setVisible(model_->hasModeFlags());

    char heading[128];
    // Pads to fixed columns: LABEL starts at character 10 and PROGRAM at 10 + 12 + 3 = 25, which
    // holds only in a fixed-pitch font.
    std::snprintf(heading, sizeof heading, "%-10.10s%-12.12s   %s", "ADDRESS", "LABEL", "PROGRAM");
    header_ = new QLabel(QString::fromLatin1(heading), this);
    header_->setObjectName(QStringLiteral("1135"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("1136"));
    const QFont fixed = qel::host::fixedPitchFont();
    header_->setFont(fixed);
    list_->setFont(fixed);
    // The filter sees the arrow keys before the list can move its own current row.
    list_->installEventFilter(this);
    list_->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(48, QLatin1Char('0'))));
    layout->addWidget(header_);
    layout->addWidget(list_, 1);

    auto* bottom = new QHBoxLayout;
    warning_ = new QCheckBox(QStringLiteral("WARNING"), this);
    warning_->setObjectName(QStringLiteral("1133"));
    nop_ = new QCheckBox(QStringLiteral("NOP"), this);
    nop_->setObjectName(QStringLiteral("1134"));
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("8"));
    // Buttons in a QDialog are auto-default, so Enter in a field would also press Close; here
    // Enter is meant to assemble.
    close_->setAutoDefault(false);
    bottom->addWidget(warning_);
    bottom->addWidget(nop_);
    bottom->addStretch(1);
    bottom->addWidget(close_);
    layout->addLayout(bottom);

    connect(close_, &QPushButton::clicked, this, &CLineAsmDlg::reject);
    connect(code_, &QLineEdit::returnPressed, this, &CLineAsmDlg::OnOK);
    if (address_->lineEdit()) connect(address_->lineEdit(), &QLineEdit::returnPressed, this, &CLineAsmDlg::OnOK);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // clear() reports row -1, and ShowListing sets the row itself; neither is a choice by the
        // person.
        if (showing_ || row < 0) return;
        model_->selectRow(row);
        ShowControls();
    });
    // Both flags go into the model before it is told of the change, and the listing is then drawn
    // again from its new state.
    const auto flagsChanged = [this] {
        if (showing_) return;
        TakeControls();
        model_->modeFlagsChanged();
        ShowListing();
    };
    connect(m_, &QComboBox::currentIndexChanged, this, flagsChanged);
    connect(x_, &QComboBox::currentIndexChanged, this, flagsChanged);
    const auto optionClicked = [this] {
        if (!showing_) TakeControls();
    };
    connect(warning_, &QCheckBox::toggled, this, optionClicked);
    connect(nop_, &QCheckBox::toggled, this, optionClicked);

    model_->LoadSettings();
    ShowControls();
}

CLineAsmDlg::~CLineAsmDlg() = default;

// Puts the new address into the entry fields only; the listing is not redrawn here.
void CLineAsmDlg::SetAddress(std::uint32_t address) {
    model_->SetAddress(address);
    ShowControls();
}

void CLineAsmDlg::TakeControls() {
    model_->addressText = address_->currentText().toStdString();
    model_->codeText = code_->text().toStdString();
    model_->warning = warning_->isChecked();
    model_->nop = nop_->isChecked();
    // A box without a choice has index -1, which would become 0xFFFFFFFF as an unsigned flag, so
    // it counts as 0.
    model_->mFlag = static_cast<std::uint32_t>(std::max(m_->currentIndex(), 0));
    model_->xFlag = static_cast<std::uint32_t>(std::max(x_->currentIndex(), 0));
}

void CLineAsmDlg::ShowControls() {
    // Setting a box emits its signal at once. Unguarded, a change of WARNING would run
    // TakeControls before NOP is set and overwrite the model's nop with the old tick.
    showing_ = true;
    address_->setEditText(QString::fromStdString(model_->addressText));
    code_->setText(QString::fromStdString(model_->codeText));
    warning_->setChecked(model_->warning);
    nop_->setChecked(model_->nop);
    m_->setCurrentIndex(static_cast<int>(model_->mFlag));
    x_->setCurrentIndex(static_cast<int>(model_->xFlag));
    showing_ = false;
}

void CLineAsmDlg::ShowListing() {
    // Clearing, filling and choosing the row all can change the current row; unguarded, that would
    // call selectRow and alter the selection being shown.
    showing_ = true;
    list_->clear();
    for (const auto& row : model_->listing()) list_->addItem(QString::fromStdString(row.text));
    list_->setCurrentRow(model_->selectedRow());
    showing_ = false;
}

// Tells the model how many whole lines fit: a height of 205 with lines of 20 gives 10. The least
// height of 1 keeps the division from failing.
void CLineAsmDlg::MeasureRows() {
    rowHeight_ = std::max(QFontMetrics(list_->font()).height(), 1);
    model_->setRows(list_->viewport()->height() / rowHeight_);
    ShowListing();
}

void CLineAsmDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The set-up below runs at the first show only; later shows keep the place and the listing.
    if (shown_) return;
    shown_ = true;
    // Without a list the box is emptied, its text included; ShowControls further down puts the
    // model's address text back.
    if (address_->MakeList(0, 0) != 1) {
        address_->clear();
        address_->setCurrentIndex(-1);
    }
    // A stored place off every screen gives the default place.
    if (const auto place = model_->storedPlace()) {
        const QRect wanted((*place)[0], (*place)[1], (*place)[2], (*place)[3]);
        for (const QScreen* screen : QGuiApplication::screens()) {
            // Any overlap with a screen is enough, so a window partly off the edge still gets its
            // stored place.
            if (screen->availableGeometry().intersects(wanted)) {
                setGeometry(wanted);
                break;
            }
        }
    }
    model_->FillListing(true, model_->current());
    header_->hide();
    MeasureRows();
    ShowControls();
    if (model_->focus == LineAsmModel::Field::Code) {
        code_->setFocus();
        code_->selectAll();
    } else {
        address_->setFocus();
    }
}

void CLineAsmDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A resize before the first show is skipped, as showEvent measures the rows itself once the
    // listing is filled.
    if (shown_) MeasureRows();
}

void CLineAsmDlg::OnOK() {
    // Read before anything moves the focus, since the model is told which field Enter was pressed
    // in. An editable combo box may have the focus in its line edit, so both are asked.
    const bool inAddress = address_->hasFocus() || (address_->lineEdit() && address_->lineEdit()->hasFocus());
    TakeControls();
    model_->Assemble(inAddress);
    ShowListing();
    ShowControls();
    // After Enter in the address field the focus stays put even when the model names the code
    // field. After Enter in the code field the text is selected, so that typing replaces it.
    if (model_->focus == LineAsmModel::Field::Address) {
        address_->setFocus();
    } else if (!inAddress) {
        code_->setFocus();
        code_->selectAll();
    }
}

bool CLineAsmDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only the four arrows are turned into model keys and kept from the list; other keys take
        // their normal way.
        LineAsmModel::Key which{};
        switch (key) {
        case Qt::Key_Left: which = LineAsmModel::Key::Left; break;
        case Qt::Key_Up: which = LineAsmModel::Key::Up; break;
        case Qt::Key_Right: which = LineAsmModel::Key::Right; break;
        case Qt::Key_Down: which = LineAsmModel::Key::Down; break;
        default: return QDialog::eventFilter(watched, event);
        }
        // Away from the listing's edges the arrows move nothing.
        model_->key(which);
        ShowListing();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Both the Close button and Escape end here, so either one stores the current entries, even those
// not yet assembled. The place is saved as x, y, width, height, the order showEvent reads it in,
// and the result is Accepted either way.
void CLineAsmDlg::reject() {
    TakeControls();
    model_->SaveSettings(std::array<int, 4>{x(), y(), width(), height()});
    done(QDialog::Accepted);
}
