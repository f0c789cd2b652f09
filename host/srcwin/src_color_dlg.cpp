#include "host/srcwin/src_color_dlg.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/controls/colour_ref.h"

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
                const std::size_t i = g.first + r * 2 + side;
                auto* sample = new QFrame(box);
                sample->setFrameShape(QFrame::Box);
                sample->setFixedSize(32, 18);
                sample->setAutoFillBackground(true);
                auto* button = new QPushButton(QStringLiteral("..."), box);
                button->setFixedWidth(28);
                button->setObjectName(QString::number(kButtonIds[i]));
                sample->setObjectName(QString::number(kSampleIds[i]));
                connect(button, &QPushButton::clicked, this, [this, i] { DoColorDialog(*members()[i]); });
                samples_[i] = sample;
                buttons_[i] = button;
                grid->addWidget(sample, int(r) + 1, 1 + int(side) * 2);
                grid->addWidget(button, int(r) + 1, 2 + int(side) * 2);
            }
        }
        layout->addWidget(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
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
    const std::uint32_t windowText = qel::host::colourRefOf(palette().color(QPalette::Text));
    const std::uint32_t window = qel::host::colourRefOf(palette().color(QPalette::Base));
    m_ColorText = windowText;
    m_BkColorText = window;
    m_ColorMix = 0x808000;
    m_BkColorMix = window;
    m_ColorPC = 0x000004;
    m_BkColorPC = 0x00FFFF;
    m_ColorBP = 0x000004;
    m_BkColorBP = 0x0000FF;
    m_ColorCov = 0x000004;
    m_BkColorCov = 0xFFFF00;
    m_ColorCovNone = windowText;
    m_BkColorCovNone = 0xC8C8C8;
    m_ColorCovUnkown = windowText;
    m_BkColorCovUnkown = window;
    OnPaint();
}

void CSrcColorDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OnPaint();
}
