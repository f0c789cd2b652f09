/*
 * Edits a text item's wording, font and two colours in one GuiPanelText, m_Text. The first show
 * loads it into the widgets. The font and colour buttons open the host's pickers, write the result
 * straight into m_Text and refresh the labels and swatches, while the wording stays in its edit
 * field until OK. A caller should therefore take m_Text only when the dialog was accepted, since
 * font and colour choices are already in it after Cancel.
 */
#include "addins/guiio/dialogs/set_text_dlg.h"

#include "addins/guiio/dialogs/swatch.h"
#include "host/frame/app/vqb_core_app.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

using namespace qel::guiio;

namespace {

// Prepares the present font for the picker. Escapement, orientation, precisions and quality are
// not passed on, so these fields keep the defaults of FontDescription.
qel::FontDescription toDescription(const PanelFont& f) {
    qel::FontDescription d;
    d.height = f.height;
    d.width = f.width;
    d.weight = f.weight;
    d.italic = f.italic;
    d.underline = f.underline;
    d.strikeOut = f.strikeOut;
    d.charSet = f.charSet;
    d.pitchAndFamily = f.pitchAndFamily;
    // At most one byte less than the array is copied, which keeps the last byte free for the
    // terminator.
    std::memcpy(d.faceName, f.face.data(), std::min(f.face.size(), sizeof d.faceName - 1));
    return d;
}

// Unlike the way in, this takes over every font field that PanelFont is given here, including the
// escapement and quality that came back from the picker.
PanelFont fromDescription(const qel::FontDescription& d) {
    PanelFont f;
    f.height = d.height;
    f.width = d.width;
    f.escapement = d.escapement;
    f.orientation = d.orientation;
    f.weight = d.weight;
    f.italic = d.italic;
    f.underline = d.underline;
    f.strikeOut = d.strikeOut;
    f.charSet = d.charSet;
    f.outPrecision = d.outPrecision;
    f.clipPrecision = d.clipPrecision;
    f.quality = d.quality;
    f.pitchAndFamily = d.pitchAndFamily;
    // The bounded length stops at the end of the array even if no terminator is found; the name is
    // then cut to kMaxFace bytes.
    f.face.assign(d.faceName, strnlen(d.faceName, sizeof d.faceName));
    if (f.face.size() > PanelFont::kMaxFace) f.face.resize(PanelFont::kMaxFace);
    return f;
}

}  // namespace

CSetTextDlg::CSetTextDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Set Text Dialog"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("2174"));
    top->addRow(QStringLiteral("Text:"), text_);
    layout->addLayout(top);

    auto* font = new QGroupBox(QStringLiteral("Font"), this);
    auto* fontForm = new QFormLayout(font);
    face_ = new QLabel(font);
    face_->setObjectName(QStringLiteral("2178"));
    size_ = new QLabel(font);
    size_->setObjectName(QStringLiteral("2179"));
    fontForm->addRow(QStringLiteral("Font Name:"), face_);
    fontForm->addRow(QStringLiteral("Font Size:"), size_);
    auto* fontButton = new QPushButton(QStringLiteral("Font..."), font);
    fontButton->setObjectName(QStringLiteral("2175"));
    fontForm->addRow(fontButton);
    connect(fontButton, &QPushButton::clicked, this, &CSetTextDlg::OnFont);
    layout->addWidget(font);

    auto* colour = new QGroupBox(QStringLiteral("Color"), this);
    auto* colourRow = new QHBoxLayout(colour);
    auto* textButton = new QPushButton(QStringLiteral("Text"), colour);
    textButton->setObjectName(QStringLiteral("2177"));
    textSwatch_ = makeSwatch(colour, "2182");
    auto* backButton = new QPushButton(QStringLiteral("Back"), colour);
    backButton->setObjectName(QStringLiteral("2181"));
    backSwatch_ = makeSwatch(colour, "2183");
    for (QWidget* w : {static_cast<QWidget*>(textButton), textSwatch_, static_cast<QWidget*>(backButton), backSwatch_})
        colourRow->addWidget(w);
    connect(textButton, &QPushButton::clicked, this, &CSetTextDlg::OnTextColor);
    connect(backButton, &QPushButton::clicked, this, &CSetTextDlg::OnBackColor);
    layout->addWidget(colour);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetTextDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSetTextDlg::reject);
    layout->addWidget(buttons);
}

// The edit field is loaded once only, so a later show event does not replace what was typed.
void CSetTextDlg::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        text_->setText(QString::fromUtf8(m_Text.text.data(), qsizetype(m_Text.text.size())));
        showSettings();
    }
    QDialog::showEvent(event);
}

// Leaves the wording out on purpose of its callers: they run while the user may have unsaved text
// in the edit field, and reloading it from m_Text would lose that text.
void CSetTextDlg::showSettings() {
    face_->setText(QString::fromUtf8(m_Text.font.face.data(), qsizetype(m_Text.font.face.size())));
    size_->setText(QString::number(m_Text.pointSize));
    paintSwatch(textSwatch_, m_Text.textColour);
    paintSwatch(backSwatch_, m_Text.backColour);
}

// A cancelled picker changes nothing. The size comes in tenths of a point, so 120 is stored as 12.
void CSetTextDlg::OnFont() {
    const auto chosen = vqbApp().Prompt().chooseFontWithoutEffects(toDescription(m_Text.font));
    if (!chosen) return;
    m_Text.font = fromDescription(chosen->font);
    m_Text.pointSize = chosen->pointTenths / 10;
    showSettings();
}

// The picker starts from the present colour, and cancelling keeps it.
void CSetTextDlg::OnTextColor() {
    if (const auto colour = vqbApp().Prompt().chooseColor(m_Text.textColour)) m_Text.textColour = *colour;
    showSettings();
}

void CSetTextDlg::OnBackColor() {
    if (const auto colour = vqbApp().Prompt().chooseColor(m_Text.backColour)) m_Text.backColour = *colour;
    showSettings();
}

// Nothing is checked here, so OK closes the dialog with any wording, including an empty one.
void CSetTextDlg::accept() {
    const QByteArray text = text_->text().toUtf8();
    m_Text.text.assign(text.constData(), std::size_t(text.size()));
    QDialog::accept();
}
