/*
 * Shows settings sheets and the LAN dialog with Qt widgets. PageWidget builds one control per
 * field; a person's input goes to the SheetPage first, and refresh() then copies the page's whole
 * state back to the widgets, so the page stays the only owner of the values. SheetDialog puts the
 * pages in tabs and follows the sheet's decisions on changing page and on OK, while LanDialog does
 * the same for its single page. A page has to be activated before its widget is refreshed, or the
 * controls show the fields as they were before loading.
 */
#include "targetgui/settings/qt/qt_sheet_presenter.h"

#include "platform/module/missing_entry_point.h"
#include "targetgui/settings/lan_config_dialog.h"
#include "targetgui/settings/property_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qel::targetgui {
namespace {

// Letters a choice shows whatever its items: the longest compiler name.
constexpr int kChoiceLetters = 32;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// No exception may cross Qt's event loop. A missing entry point has been
// reported by the binder when it is thrown; the dialog stays as it was.
template <class F>
bool guarded(F&& work) {
    try {
        work();
        return true;
    } catch (const module::MissingEntryPoint&) {
        // The false result lets a caller undo or hold back what it was about to do.
        return false;
    }
}

// The slider positions of a pin level: L at the bottom, H at the top.
int sliderPosition(int selected) { return selected == 1 ? 2 : selected == 0 ? 0 : 1; }

}  // namespace

PageWidget::PageWidget(SheetPage& page, SheetPresenter& presenter, QWidget* parent)
    : QWidget(parent), page_(page), presenter_(presenter) {
    auto* form = new QFormLayout(this);
    for (const Field& f : page_.fields()) {
        QWidget* control = nullptr;
        QLabel* label = nullptr;
        // The handlers below capture this copy of the id, so they do not depend on the loop's
        // field reference, which is gone when they run.
        const int id = f.id;
        switch (f.kind) {
        case FieldKind::Text: {
            auto* edit = new QLineEdit(this);
            // textEdited reports typing but not setText(), so refresh() does not feed its own text
            // back to the page. The clicked and activated signals used below likewise leave out
            // changes made by code.
            connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) {
                page_.setText(id, text.toStdString());
                edited();
            });
            control = edit;
            label = new QLabel(qs(f.label), this);
            break;
        }
        case FieldKind::Check: {
            auto* box = new QCheckBox(qs(f.label), this);
            connect(box, &QCheckBox::clicked, this, [this, id](bool on) {
                page_.setChecked(id, on);
                edited();
            });
            control = box;
            break;
        }
        case FieldKind::Radio: {
            auto* radio = new QRadioButton(qs(f.label), this);
            // Qt would otherwise make all radio buttons under this parent exclude each other and
            // refuse to uncheck the current one. Which button is checked is left to the page, and
            // refresh() copies it.
            radio->setAutoExclusive(false);
            connect(radio, &QRadioButton::clicked, this, [this, id](bool) {
                // Clicking a checked button that is not exclusive unchecks it in Qt. The page is
                // therefore told true whatever the new state, and the refresh puts the mark back.
                page_.setChecked(id, true);
                edited();
            });
            control = radio;
            break;
        }
        case FieldKind::Choice: {
            auto* combo = new QComboBox(this);
            // Its items come when the page is first shown: sized by them, it
            // would widen the sheet then.
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            combo->setMinimumContentsLength(kChoiceLetters);
            connect(combo, &QComboBox::activated, this, [this, id](int index) {
                page_.select(id, index);
                edited();
            });
            control = combo;
            label = new QLabel(qs(f.label), this);
            break;
        }
        case FieldKind::Label:
            control = new QLabel(this);
            // Without a caption the text gets the full width of the row.
            if (!f.label.empty()) label = new QLabel(qs(f.label), this);
            break;
        case FieldKind::Button: {
            auto* button = new QPushButton(qs(f.label), this);
            connect(button, &QPushButton::clicked, this, [this, id] {
                guarded([&] { page_.press(id, presenter_); });
                // Runs even if the press failed, since a press can change any field of the page,
                // as choosing a file changes the name shown.
                edited();
            });
            control = button;
            break;
        }
        case FieldKind::Level: {
            // "H" above the slider, "L" below it; display only.
            auto* box = new QWidget(this);
            auto* column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            auto* slider = new QSlider(Qt::Vertical, box);
            slider->setRange(0, 2);
            slider->setFixedHeight(40);
            // Ignoring the mouse and refusing focus keeps a person from moving the slider, without
            // the greyed look of a disabled one.
            slider->setAttribute(Qt::WA_TransparentForMouseEvents);
            slider->setFocusPolicy(Qt::NoFocus);
            slider->setObjectName(QStringLiteral("level-%1").arg(id));
            column->addWidget(new QLabel(QStringLiteral("H"), box), 0, Qt::AlignLeft);
            column->addWidget(slider, 0, Qt::AlignLeft);
            column->addWidget(new QLabel(QStringLiteral("L"), box), 0, Qt::AlignLeft);
            control = box;
            label = new QLabel(qs(f.label), this);
            break;
        }
        }
        // The name is built from the field's id, for example "control-2534", so a control can be
        // found from outside by that id.
        control->setObjectName(QStringLiteral("control-%1").arg(id));
        controls_[id] = control;
        if (label) {
            labels_[id] = label;
            form->addRow(label, control);
        } else {
            form->addRow(control);
        }
    }
    refresh();
}

void PageWidget::edited() {
    // The flag keeps a signal raised while refresh() is setting widgets from starting a second
    // refresh inside the first.
    if (!refreshing_) refresh();
}

// Copies in one direction, from page to widgets, for every field, because one edit can show, hide
// or fill others. Captions follow the visible and enabled state of their controls.
void PageWidget::refresh() {
    refreshing_ = true;
    for (const Field& f : page_.fields()) {
        QWidget* control = controls_.at(f.id);
        control->setVisible(f.visible);
        control->setEnabled(f.enabled);
        if (auto it = labels_.find(f.id); it != labels_.end()) {
            it->second->setVisible(f.visible);
            it->second->setEnabled(f.enabled);
        }
        switch (f.kind) {
        case FieldKind::Text: {
            auto* edit = static_cast<QLineEdit*>(control);
            // Setting the same text again would move the cursor to the end while a person types in
            // the middle.
            if (edit->text() != qs(f.text)) edit->setText(qs(f.text));
            edit->setReadOnly(f.readOnly);
            break;
        }
        case FieldKind::Check:
        case FieldKind::Radio:
            static_cast<QAbstractButton*>(control)->setChecked(f.checked);
            break;
        case FieldKind::Choice: {
            auto* combo = static_cast<QComboBox*>(control);
            // The list is rebuilt only when the number of items differs, which avoids clearing it
            // on every edit. The index is set afterwards because clearing loses it; -1 shows no
            // selection.
            if (combo->count() != static_cast<int>(f.items.size())) {
                combo->clear();
                for (const auto& item : f.items) combo->addItem(qs(item));
            }
            combo->setCurrentIndex(f.selected);
            break;
        }
        case FieldKind::Label:
            static_cast<QLabel*>(control)->setText(qs(f.text));
            break;
        case FieldKind::Button:
            break;
        case FieldKind::Level:
            // The slider sits inside a box with its "H" and "L" labels, hence the search. A
            // selection of 1 puts it at the top (2), 0 at the bottom (0), and anything else in the
            // middle (1).
            if (auto* slider = control->findChild<QSlider*>()) slider->setValue(sliderPosition(f.selected));
            break;
        }
    }
    refreshing_ = false;
}

void PageWidget::focusField(int id) {
    auto it = controls_.find(id);
    // An id without a control is ignored, which lets pageChosen() pass 0 when there is no field to
    // point at.
    if (it == controls_.end()) return;
    it->second->setFocus(Qt::OtherFocusReason);
    // With the text selected, typing replaces the refused value.
    if (auto* edit = qobject_cast<QLineEdit*>(it->second)) edit->selectAll();
}

SheetDialog::SheetDialog(PropertySheet& sheet, SheetPresenter& presenter, QWidget* parent)
    : QDialog(parent), sheet_(sheet), presenter_(presenter) {
    setWindowTitle(qs(sheet_.caption()));
    // Opening the sheet activates its first page, so the settings are loaded before the tab
    // widgets below are built and copy them.
    sheet_.open(presenter_);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setUsesScrollButtons(false);
    // Every page's controls are there from the start, so that the sheet
    // opens as wide as its widest page and keeps its size (and its buttons
    // their place) when a tab is chosen; a page's settings are still read
    // only when it is first shown.
    for (std::size_t i = 0; i < sheet_.pageCount(); ++i)
        tabs_->addTab(new PageWidget(sheet_.page(i), presenter_, tabs_), qs(sheet_.page(i).caption()));
    tabs_->setCurrentIndex(0);
    layout->addWidget(tabs_);

    // There is no Apply: Help takes its place and "Next Hide" takes Help's.
    auto* buttons = new QHBoxLayout;
    nextHide_ = new QCheckBox(QStringLiteral("Next Hide"), this);
    nextHide_->setObjectName(QStringLiteral("control-%1").arg(sheet_.nextHideControl()));
    nextHide_->setChecked(sheet_.nextHide());
    buttons->addWidget(nextHide_);
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("help"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { pressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { sheet_.help(); });
    // Connected last, because adding the first tab already emits currentChanged and must not count
    // as a choice of page.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { pageChosen(index); });
}

// Gives null for an index without a page, so callers test the result.
PageWidget* SheetDialog::pageWidget(std::size_t index) const {
    return dynamic_cast<PageWidget*>(tabs_->widget(static_cast<int>(index)));
}

// Qt has already switched tabs when this runs, so a refusal has to switch back. shown_ changes
// only on success and so stays in step with the sheet's active page.
void SheetDialog::pageChosen(int index) {
    if (index < 0 || index == shown_) return;
    std::optional<Refusal> refusal;
    if (!guarded([&] { refusal = sheet_.selectPage(static_cast<std::size_t>(index), presenter_); })) {
        // A missing entry point is treated as a refusal by the page still shown, with field 0 so
        // that the focus is not moved.
        refusal = Refusal{static_cast<std::size_t>(shown_), 0};
    }
    if (refusal) {
        // Keeps the switch back from arriving here as another choice of page.
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(shown_);
        if (auto* page = pageWidget(refusal->page)) page->focusField(refusal->field);
        return;
    }
    // The first visit loads the page's settings in selectPage(), after its widget was built, so
    // the controls have to be brought up to date now.
    if (auto* page = pageWidget(static_cast<std::size_t>(index))) page->refresh();
    shown_ = index;
}

void SheetDialog::pressOk() {
    // Handed over before ok(), so the sheet's saving already sees the box as it stands.
    sheet_.setNextHide(nextHide_->isChecked());
    std::optional<Refusal> refusal;
    // If an entry point is missing the sheet stays open, as it does after a refusal.
    if (!guarded([&] { refusal = sheet_.ok(); })) return;
    if (refusal) {
        if (auto* page = pageWidget(refusal->page)) page->focusField(refusal->field);
        return;
    }
    accept();
}

LanDialog::LanDialog(LanConfigDialog& dialog, SheetPresenter& presenter, QWidget* parent)
    : QDialog(parent), dialog_(dialog) {
    setWindowTitle(qs(dialog_.caption()));
    // Loads the values from the core before the page widget copies them. This call is not guarded
    // here: a missing entry point passes through runLanDialog() to the handler in
    // McuPage::onPressed().
    dialog_.activate(presenter);
    auto* layout = new QVBoxLayout(this);
    page_ = new PageWidget(dialog_, presenter, this);
    layout->addWidget(page_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { pressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void LanDialog::pressOk() {
    // Stays false if ok() throws, so the dialog closes only after the core has accepted the
    // values.
    bool accepted = false;
    guarded([&] { accepted = dialog_.ok(); });
    if (accepted) accept();
}

bool QtSheetPresenter::runSheet(PropertySheet& sheet) {
    SheetDialog dialog(sheet, *this);
    // exec() returns once the dialog is closed, so the references it holds to the sheet and this
    // presenter stay valid throughout. Cancel, or closing the window, gives false.
    return dialog.exec() == QDialog::Accepted;
}

bool QtSheetPresenter::runLanDialog(LanConfigDialog& lan) {
    LanDialog dialog(lan, *this);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<std::string> QtSheetPresenter::chooseFile(const FileChoice& choice) {
    // ";;" separates filters in Qt, so the list reads "MCU Files (*.mcu)" and then "All Files
    // (*)". An empty folder leaves the starting place to Qt.
    QFileDialog dialog(nullptr, qs(choice.title), qs(choice.initialFolder),
                       qs(choice.filter + ";;All Files (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(qs(choice.defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> QtSheetPresenter::chooseFolder(const std::string& title, const std::string& initial) {
    const QString folder = QFileDialog::getExistingDirectory(nullptr, qs(title), qs(initial));
    // Qt returns an empty string when the choice is cancelled.
    if (folder.isEmpty()) return std::nullopt;
    return folder.toStdString();
}

std::shared_ptr<SheetPresenter> makeDefaultSheetPresenter() {
    // Widgets need a QApplication. The cast gives null both when no application object exists and
    // when it is a plain QCoreApplication, and the presenter without windows is used instead.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) return std::make_shared<QtSheetPresenter>();
    return std::make_shared<CancellingSheetPresenter>();
}

}  // namespace qel::targetgui
