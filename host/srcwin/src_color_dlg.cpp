/*
 * Builds the colour dialog from a table of rows and shows fourteen colours as filled samples. One
 * index from 0 to 13 ties together a colour member, its button, its sample and their ids, so
 * members() and the two id arrays have to keep the same order. A click or Reset writes straight
 * into the members and then repaints the samples from them. The values therefore change before OK,
 * and a caller should take them over only when the dialog was accepted.
 */
#include "host/srcwin/src_color_dlg.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/controls/colour_ref.h"
#include "host/srcwin/source_colors.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CSrcColorDlg::CSrcColorDlg(QWidget* parent) : CSrcColorDlg(kTemplate, parent) {}

CSrcColorDlg::CSrcColorDlg(std::uint32_t templateId, QWidget* parent) : QDialog(parent), m_nTemplate(templateId) {
    setWindowTitle(QStringLiteral("Color"));
    build();
}

// Character and background colours alternate, so an even index is a character colour and the odd
// one after it is its background. The pointers lead into this dialog and hold only while it lives.
std::array<std::uint32_t*, CSrcColorDlg::kColors> CSrcColorDlg::members() {
    return {&m_ColorText,    &m_BkColorText,    &m_ColorMix,     &m_BkColorMix,     &m_ColorPC,
            &m_BkColorPC,    &m_ColorBP,        &m_BkColorBP,    &m_ColorCov,       &m_BkColorCov,
            &m_ColorCovNone, &m_BkColorCovNone, &m_ColorCovUnkown, &m_BkColorCovUnkown};
}

void CSrcColorDlg::build() {
    auto* layout = new QVBoxLayout(this);
    struct Group {
        const char* title;
        std::vector<const char*> rows;
        std::size_t first;
    };
    // The last number is the index of the group's first colour: four rows of two colours fill 0 to
    // 7, so the second group starts at 8 and its three rows end at 13.
    const Group groups[] = {{"General", {"Text", "Text(Mix)", "PC line", "Break Point line"}, 0},
                            {"Coverage", {"Execution", "Not Execution", "Unkown"}, 8}};
    for (const Group& g : groups) {
        auto* box = new QGroupBox(QString::fromLatin1(g.title), this);
        auto* grid = new QGridLayout(box);
        grid->addWidget(new QLabel(QStringLiteral("Character"), box), 0, 1, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Background"), box), 0, 3, 1, 2);
        for (std::size_t r = 0; r < g.rows.size(); ++r) {
            grid->addWidget(new QLabel(QString::fromLatin1(g.rows[r]), box), int(r) + 1, 0);
            for (std::size_t side = 0; side < 2; ++side) {
                // For the background of "Not Execution" this is 8 + 1 * 2 + 1 = 11, which is
                // m_BkColorCovNone in members().
                const std::size_t i = g.first + r * 2 + side;
                auto* sample = new QFrame(box);
                sample->setFrameShape(QFrame::Box);
                sample->setFixedSize(32, 18);
                // Without this the frame would not paint the palette colour that DrawColor gives
                // it.
                sample->setAutoFillBackground(true);
                auto* button = new QPushButton(QStringLiteral("..."), box);
                button->setFixedWidth(28);
                button->setObjectName(QString::number(kButtonIds[i]));
                sample->setObjectName(QString::number(kSampleIds[i]));
                // The index is captured by value, since the loop variables are gone when a click
                // comes.
                connect(button, &QPushButton::clicked, this, [this, i] { DoColorDialog(*members()[i]); });
                samples_[i] = sample;
                buttons_[i] = button;
                // Column 0 holds the row's name; samples take columns 1 and 3, buttons 2 and 4,
                // under headings two columns wide.
                grid->addWidget(sample, int(r) + 1, 1 + int(side) * 2);
                grid->addWidget(button, int(r) + 1, 2 + int(side) * 2);
            }
        }
        layout->addWidget(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A button with the reset role sends neither accepted nor rejected, so it needs its own
    // connection and leaves the dialog open.
    QPushButton* reset = buttons->addButton(QStringLiteral("Reset"), QDialogButtonBox::ResetRole);
    reset->setObjectName(QString::number(kResetId));
    connect(reset, &QPushButton::clicked, this, &CSrcColorDlg::OnButtonReset);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QPushButton* CSrcColorDlg::Button(int id) const {
    for (std::size_t i = 0; i < kColors; ++i)
        if (kButtonIds[i] == id) return buttons_[i];
    return nullptr;
}

QFrame* CSrcColorDlg::Sample(int id) const {
    for (std::size_t i = 0; i < kColors; ++i)
        if (kSampleIds[i] == id) return samples_[i];
    return nullptr;
}

// The reference leads to one of the members, so the assignment is the whole store; an empty result
// leaves the colour and the samples as they were.
void CSrcColorDlg::DoColorDialog(std::uint32_t& color) {
    if (const auto chosen = vqbApp().Prompt().chooseColor(color)) {
        color = *chosen;
        OnPaint();
    }
}

void CSrcColorDlg::DrawColor(int sampleId, std::uint32_t color) {
    QFrame* sample = Sample(sampleId);
    if (!sample) return;
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Window, qel::host::colourFromRef(color));
    sample->setPalette(palette);
    sample->update();
}

void CSrcColorDlg::OnPaint() {
    const auto values = members();
    for (std::size_t i = 0; i < kColors; ++i) DrawColor(kSampleIds[i], *values[i]);
}

void CSrcColorDlg::OnButtonReset() {
    // The defaults every source view starts with.
    qel::srcwin::SourceViewColors defaults;
    // The ordinary text and background defaults come from this dialog's palette. They are worked
    // out in a local object, so Reset does not touch the colours the views share.
    defaults.SetDefaultColor(qel::host::colourRefOf(palette().color(QPalette::Text)),
                             qel::host::colourRefOf(palette().color(QPalette::Base)));
    m_ColorText = defaults.m_ColorText;
    m_BkColorText = defaults.m_BkColorText;
    m_ColorMix = defaults.m_ColorMix;
    m_BkColorMix = defaults.m_BkColorMix;
    m_ColorPC = defaults.m_ColorPC;
    m_BkColorPC = defaults.m_BkColorPC;
    m_ColorBP = defaults.m_ColorBP;
    m_BkColorBP = defaults.m_BkColorBP;
    m_ColorCov = defaults.m_ColorCov;
    m_BkColorCov = defaults.m_BkColorCov;
    m_ColorCovNone = defaults.m_ColorCovNone;
    m_BkColorCovNone = defaults.m_BkColorCovNone;
    m_ColorCovUnkown = defaults.m_ColorCovUnkown;
    m_BkColorCovUnkown = defaults.m_BkColorCovUnkown;
    OnPaint();
}

// The caller fills the members after the constructor has run, so the samples can take their
// colours no earlier than here.
void CSrcColorDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OnPaint();
}
