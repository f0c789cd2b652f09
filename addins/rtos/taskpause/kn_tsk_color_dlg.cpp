/*
 * Reuses the host's source colour dialog for the task pause window: it hides the rows that do not
 * apply and appends one row with the two colours of the paused task's line. The constructor does
 * the hiding and adds the new buttons and samples to the grid of the "General" group. The caller's
 * two colour members are the shared state: the buttons and the reset change them, and PaintSamples
 * copies them to the samples. They must be set before the dialog is shown, because showEvent
 * paints from them.
 */
#include "addins/rtos/taskpause/kn_tsk_color_dlg.h"

#include "addins/rtos/taskpause/task_pause_commands.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The low byte is red, so 0x000004 becomes red 4, green 0, blue 0, and 0xFF00FF becomes red 255,
// green 0, blue 255.
QColor toColor(std::uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// The host's rows that this dialog does not offer: the program counter's
// and the break's lines, and the coverage group.
constexpr int kHiddenButtons[] = {1160, 1163, 1276, 1277, 1164, 1166, 1165, 1167, 1143, 1144,
                                  1151, 1152, 1278, 1279, 1153, 1154, 1155, 1156, 1157, 1158};

}  // namespace

CKnTskColorDlg::CKnTskColorDlg(QWidget* parent) : CSrcColorDlg(kTemplate, parent) {
    setWindowTitle(QStringLiteral("KN TaskPause Color"));
    for (int id : kHiddenButtons) {
        // The list mixes ids without saying which are buttons and which are samples, so both
        // lookups are tried and a null answer is skipped.
        if (QWidget* w = Button(id)) w->hide();
        if (QWidget* w = Sample(id)) w->hide();
    }
    QGridLayout* general = nullptr;
    // The group is recognised by its title, so a changed title in the host's dialog would hide it
    // with the others and leave general null.
    for (QGroupBox* box : findChildren<QGroupBox*>()) {
        if (box->title() == QStringLiteral("General")) general = qobject_cast<QGridLayout*>(box->layout());
        else box->hide();
    }
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("PC line") || label->text() == QStringLiteral("Break Point line"))
            label->hide();
    }
    // Without that grid the four new widgets stay null, which paintSample tolerates, and the reset
    // button is not connected to OnReset.
    if (!general) return;
    QWidget* box = general->parentWidget();
    // Read before anything is added, so the new widgets share one row below the existing ones.
    const int row = general->rowCount();
    general->addWidget(new QLabel(QStringLiteral("PC(TP) line"), box), row, 0);
    const auto makeSample = [box](int id) {
        auto* sample = new QFrame(box);
        sample->setFrameShape(QFrame::Box);
        sample->setFixedSize(32, 18);
        // Without this the frame would not fill itself with the palette's Window colour, which is
        // what paintSample sets.
        sample->setAutoFillBackground(true);
        sample->setObjectName(QString::number(id));
        return sample;
    };
    const auto makeButton = [box](int id) {
        auto* button = new QPushButton(QStringLiteral("..."), box);
        button->setFixedWidth(28);
        button->setObjectName(QString::number(id));
        return button;
    };
    textSample_ = makeSample(kTextSample);
    backgroundSample_ = makeSample(kBackgroundSample);
    textButton_ = makeButton(kTextButton);
    backgroundButton_ = makeButton(kBackgroundButton);
    general->addWidget(textSample_, row, 1);
    general->addWidget(textButton_, row, 2);
    general->addWidget(backgroundSample_, row, 3);
    general->addWidget(backgroundButton_, row, 4);
    connect(textButton_, &QPushButton::clicked, this, [this] {
        DoColorDialog(m_ColorTP);
        PaintSamples();
    });
    connect(backgroundButton_, &QPushButton::clicked, this, [this] {
        DoColorDialog(m_BkColorTP);
        PaintSamples();
    });
    // Qt calls slots in the order of their connection, so connecting here places OnReset after
    // whatever the base constructor connected.
    if (auto* reset = findChild<QPushButton*>(QString::number(kResetId))) {
        connect(reset, &QPushButton::clicked, this, &CKnTskColorDlg::OnReset);
    }
}

// The two new ids answer from the members, even when these are null; other ids go to the host's
// lookup.
QPushButton* CKnTskColorDlg::PauseButton(int id) const {
    return id == kTextButton ? textButton_ : id == kBackgroundButton ? backgroundButton_ : Button(id);
}

QFrame* CKnTskColorDlg::PauseSample(int id) const {
    return id == kTextSample ? textSample_ : id == kBackgroundSample ? backgroundSample_ : Sample(id);
}

void CKnTskColorDlg::paintSample(QFrame* sample, std::uint32_t color) {
    if (!sample) return;
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, toColor(color));
    sample->setPalette(palette);
    sample->update();
}

void CKnTskColorDlg::PaintSamples() {
    OnPaint();
    paintSample(textSample_, m_ColorTP);
    paintSample(backgroundSample_, m_BkColorTP);
}

// Runs after the host's reset, which the button reaches first.
void CKnTskColorDlg::OnReset() {
    m_ColorTP = qel::rtos::TaskPauseColors::kDefaultText;
    m_BkColorTP = qel::rtos::TaskPauseColors::kDefaultBackground;
    PaintSamples();
}

// The colours are filled in after construction, so painting in the constructor would show the
// members' initial zeros.
void CKnTskColorDlg::showEvent(QShowEvent* event) {
    CSrcColorDlg::showEvent(event);
    PaintSamples();
}
