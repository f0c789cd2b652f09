#include "host/frame/commands/qt_prompt_port.h"

#include "host/frame/app/escape_answer.h"
#include "host/frame/views/fixed_font.h"
#include "host/frame/views/font_description.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QListView>
#include <QMessageBox>
#include <QSizePolicy>
#include <QStringListModel>

#include <array>
#include <utility>

namespace qel::host {

namespace {

// The request's title, folder, name filters, default extension and initial
// name.
void prepare(QFileDialog& dialog, const FileDialogRequest& request) {
    const QString filters = QString::fromStdString(qtNameFilters(request.filter));
    if (!filters.isEmpty()) dialog.setNameFilters(filters.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    // A pattern is the filter's business, not a name to offer.
    if (!request.initialName.empty() && request.initialName.find_first_of("*?") == std::string::npos)
        dialog.selectFile(QString::fromStdString(request.initialName));
}

std::optional<std::vector<std::string>> run(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    std::vector<std::string> files;
    for (const QString& file : dialog.selectedFiles()) files.push_back(file.toStdString());
    return files;
}

// Qt's own font dialog offers faces narrowed to those whose glyphs draw
// with one advance. Its own filter for monospaced faces asks fontconfig's
// fixed-pitch flag, which some monospaced faces lack (Noto Sans Mono, the
// "monospace" of a desktop that has it), so it would hide the very face the
// views draw in. The dialog lays out its lists of faces, styles and sizes
// in that order.
QListView* faceList(QFontDialog& dialog) {
    const auto lists = dialog.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
    if (lists.isEmpty() || !qobject_cast<QStringListModel*>(lists.front()->model())) return nullptr;
    return lists.front();
}

void narrowFaces(QListView* list) {
    auto* model = qobject_cast<QStringListModel*>(list->model());
    if (!model) return;
    const QStringList all = model->stringList();
    const QStringList kept = familiesWithEqualAdvances(all);
    // A machine without any such face still gets a face to choose.
    if (kept.isEmpty() || kept == all) return;
    const QString chosen = list->currentIndex().data().toString();
    model->setStringList(kept);
    const int row = kept.indexOf(chosen);
    // Making a row current is what makes the dialog take its face.
    list->setCurrentIndex(model->index(row < 0 ? 0 : row));
}

// Narrows the list now and whenever the dialog fills it again (another font
// set, another writing system), keeping the face chosen. False when the
// dialog has no list of faces to narrow.
bool offerFacesOfOneAdvance(QFontDialog& dialog) {
    QListView* list = faceList(dialog);
    if (!list) return false;
    narrowFaces(list);
    // The dialog picks its face by the row in the list it has just filled,
    // so the list is narrowed only once it has done so.
    QObject::connect(list->model(), &QAbstractItemModel::modelReset, list, [list] {
        QMetaObject::invokeMethod(list, [list] { narrowFaces(list); }, Qt::QueuedConnection);
    });
    return true;
}

}  // namespace

std::optional<std::string> QtPromptPort::openFile(const FileDialogRequest& request) {
    QFileDialog dialog(owner_, QString::fromStdString(request.title), QString::fromStdString(request.folder));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    prepare(dialog, request);
    const auto files = run(dialog);
    if (!files) return std::nullopt;
    return files->front();
}

std::optional<std::vector<std::string>> QtPromptPort::openFiles(const FileDialogRequest& request) {
    QFileDialog dialog(owner_, QString::fromStdString(request.title), QString::fromStdString(request.folder));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    prepare(dialog, request);
    return run(dialog);
}

std::optional<std::string> QtPromptPort::saveFile(const FileDialogRequest& request) {
    QFileDialog dialog(owner_, QString::fromStdString(request.title), QString::fromStdString(request.folder));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    prepare(dialog, request);
    const auto files = run(dialog);
    if (!files) return std::nullopt;
    return files->front();
}

std::optional<std::string> QtPromptPort::chooseFolder(const std::string& title, const std::string& start) {
    QFileDialog dialog(owner_, QString::fromStdString(title), QString::fromStdString(start));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const auto folders = run(dialog);
    if (!folders) return std::nullopt;
    return folders->front();
}

std::optional<FontChoice> QtPromptPort::chooseFont(const FontDescription& start) { return askFont(start, true); }

std::optional<FontChoice> QtPromptPort::chooseFontWithoutEffects(const FontDescription& start) {
    return askFont(start, false);
}

std::optional<FontChoice> QtPromptPort::askFont(const FontDescription& start, bool effects) {
    QFontDialog dialog(owner_);
    // Only faces that draw with one advance keep the columns of the data
    // windows aligned; a desktop's own dialog would offer any.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // With no face yet the dialog opens on the fixed-pitch font of the views.
    QFont opening = start.faceName[0] != '\0' ? fontFromDescription(start) : fixedPitchFont();
    // The dialog looks the style up by its name, which a font described by
    // weight and slant does not carry ("Normal" where the face says "Book"
    // or "Regular"); without the face's own name it would take the first
    // style it lists, the oblique or the bold one.
    opening.setStyleName(QFontInfo(opening).styleName());
    dialog.setCurrentFont(opening);
    if (!offerFacesOfOneAdvance(dialog)) {
        // The dialog fills its list of faces when it is given the font.
        dialog.setOption(QFontDialog::MonospacedFonts);
        dialog.setCurrentFont(opening);
    }
    if (!effects)
        for (auto* group : dialog.findChildren<QGroupBox*>()) {
            if (!group->findChild<QCheckBox*>()) continue;
            // The Sample box beside it is as high as the rows it shares with
            // the effects: the effects keep their place, unseen, or the
            // sample would be squeezed to nothing.
            QSizePolicy policy = group->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            group->setSizePolicy(policy);
            group->hide();
        }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QFont chosen = dialog.selectedFont();
    if (!effects) {
        chosen.setUnderline(false);
        chosen.setStrikeOut(false);
    }
    return FontChoice{descriptionFromFont(chosen), qRound(chosen.pointSizeF() * 10)};
}

std::optional<std::uint32_t> QtPromptPort::chooseColor(std::uint32_t start) {
    QColorDialog dialog(QColor(static_cast<int>(start & 0xFF), static_cast<int>((start >> 8) & 0xFF),
                               static_cast<int>((start >> 16) & 0xFF)),
                        owner_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QColor chosen = dialog.selectedColor();
    return static_cast<std::uint32_t>(chosen.red()) | static_cast<std::uint32_t>(chosen.green()) << 8 |
           static_cast<std::uint32_t>(chosen.blue()) << 16;
}

std::optional<std::string> QtPromptPort::getText(const TextRequest& request) {
    QInputDialog dialog(owner_);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    dialog.setLabelText(QString::fromStdString(request.label));
    dialog.setTextValue(QString::fromStdString(request.initial));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

namespace {

struct MessageButtons {
    std::array<std::pair<QMessageBox::StandardButton, int>, 3> buttons;
    int count;
};

// The buttons of each kind in the low four style bits, with the ids they
// answer.
constexpr std::array<MessageButtons, 6> kMessageButtons{{
    {{{{QMessageBox::Ok, 1}}}, 1},
    {{{{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}}}, 2},
    {{{{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}}}, 3},
    {{{{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}}}, 3},
    {{{{QMessageBox::Yes, 6}, {QMessageBox::No, 7}}}, 2},
    {{{{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}}}, 2},
}};

QMessageBox::Icon iconOf(std::uint32_t style) {
    switch (style & 0xF0) {
        case 0x10: return QMessageBox::Critical;
        case 0x20: return QMessageBox::Question;
        case 0x30: return QMessageBox::Warning;
        case 0x40: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

}  // namespace

int QtPromptPort::messageBox(const MessageBoxRequest& request) {
    const std::uint32_t kind = request.style & 0xF;
    const MessageButtons& set = kMessageButtons[kind < kMessageButtons.size() ? kind : 0];
    QMessageBox box(iconOf(request.style), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), QMessageBox::NoButton, owner_);
    for (int i = 0; i < set.count; ++i) box.addButton(set.buttons[std::size_t(i)].first);
    const int defaultIndex = std::min(int((request.style >> 8) & 0xF), set.count - 1);
    box.setDefaultButton(set.buttons[std::size_t(defaultIndex)].first);
    int pressed = box.exec();
    // Ended with no button pressed: the answer its Escape gives.
    if (!box.clickedButton())
        if (QAbstractButton* escape = escapeButtonOf(box)) pressed = box.standardButton(escape);
    for (int i = 0; i < set.count; ++i) {
        if (set.buttons[std::size_t(i)].first == pressed) return set.buttons[std::size_t(i)].second;
    }
    return 2;
}

}  // namespace qel::host
