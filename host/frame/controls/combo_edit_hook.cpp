/*
 * Turns typing into completion. The field's textEdited signal reaches changed, which passes the
 * text to OnTextChanged; that gathers matches with BuildMatchList, and ShowMatches puts the first
 * one into the field with the added part selected, so the next key replaces it. A shortened text
 * is not completed again. The busy_ counter keeps changes made by the hook from being handled as
 * typing.
 */
#include "host/frame/controls/combo_edit_hook.h"

#include <QComboBox>
#include <QLineEdit>

ComboEditHook::ComboEditHook() = default;
ComboEditHook::~ComboEditHook() = default;

void ComboEditHook::Install(QWidget* control) {
    control_ = control;
    list_.clearMatchedData();
    if (auto* box = qobject_cast<QComboBox*>(control)) {
        kind_ = ControlKind::ComboBox;
        // The hook completes; the box's own inline completer, which acts
        // once the typed key is in, would drop the completed part's
        // selection, and the next key would be added after the whole name.
        box->setCompleter(nullptr);
        // Only the user's typing counts, not the box's own text changes.
        if (box->lineEdit())
            connect(box->lineEdit(), &QLineEdit::textEdited, this, &ComboEditHook::changed);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        kind_ = ControlKind::Edit;
        connect(edit, &QLineEdit::textEdited, this, &ComboEditHook::changed);
    } else {
        kind_ = ControlKind::None;
    }
}

void ComboEditHook::changed(const QString& text) {
    // Changes the hook makes itself do not come back into it.
    if (busy_++ == 0 && control_) OnTextChanged(control_, text);
    --busy_;
}

int ComboEditHook::BuildMatchList(const QString& typed, QStringList& matches, bool firstOnly) {
    std::vector<std::string> found;
    const int count = list_.buildMatches(typed.toStdString(), found, firstOnly);
    matches.clear();
    for (const std::string& entry : found) matches.append(QString::fromStdString(entry));
    return count;
}

void ComboEditHook::RewindList() { list_.rewind(); }

int ComboEditHook::NextListString(QString& entry) {
    std::string text;
    const int found = list_.next(text);
    entry = QString::fromStdString(text);
    return found;
}

bool ComboEditHook::IsMatch(const QString& typed, const QString& entry) const {
    return qel::host::CompletionList::isMatch(typed.toStdString(), entry.toStdString());
}

bool ComboEditHook::IsShortening(const QString& typed) const {
    return list_.isShortening(typed.toStdString());
}

void ComboEditHook::fillWithFullList(QComboBox* box) {
    // Clearing and refilling an editable box also changes its edit text, so the callers put the
    // text back afterwards.
    box->clear();
    for (std::size_t i = 0; i < list_.full.size(); ++i) {
        box->insertItem(int(i), QString::fromStdString(list_.full[i]));
        if (list_.hasData()) box->setItemData(int(i), list_.fullData(i));
    }
}

void ComboEditHook::OnTextChanged(QWidget* control, const QString& typed) {
    if (kind_ == ControlKind::None) return;
    ++busy_;
    QStringList matches;
    // An edit field needs just the first match, while a combo box lists them all. Text that
    // matches nothing leaves the field and the drop-down list as they are.
    if (!typed.isEmpty() && BuildMatchList(typed, matches, kind_ == ControlKind::Edit) > 0) {
        ShowMatches(control, typed, matches);
    } else if (typed.isEmpty() && kind_ == ControlKind::ComboBox) {
        auto* box = static_cast<QComboBox*>(control);
        fillWithFullList(box);
        box->setEditText(typed);
    }
    // Stored after ShowMatches has compared with the previous text. Stored earlier, every text
    // would count as a shortening, since a text starts with itself.
    list_.lastText = typed.toStdString();
    --busy_;
}

void ComboEditHook::ShowMatches(QWidget* control, const QString& typed, const QStringList& matches) {
    if (kind_ == ControlKind::ComboBox) {
        auto* box = static_cast<QComboBox*>(control);
        box->clear();
        for (int i = 0; i < matches.size(); ++i) {
            box->insertItem(i, matches[i]);
            if (list_.hasData()) box->setItemData(i, list_.matchData(std::size_t(i)));
        }
        box->setCursor(Qt::ArrowCursor);
        // When "ma" was completed to "main", the last text is still "ma". Backspace removes the
        // selected "in", "ma" arrives again and counts as a shortening, so the deletion stands.
        box->setEditText(IsShortening(typed) ? typed : matches.front());
        // Typed "ma" with "main" shown selects 2 characters from position 2. After a shortening
        // the lengths are equal and nothing is selected.
        if (QLineEdit* edit = box->lineEdit())
            edit->setSelection(int(typed.size()), int(edit->text().size() - typed.size()));
        return;
    }
    auto* edit = static_cast<QLineEdit*>(control);
    if (IsShortening(typed)) return;
    edit->setText(matches.front());
    edit->setSelection(int(typed.size()), int(edit->text().size() - typed.size()));
}

void ComboEditHook::OnDropDown() {
    auto* box = qobject_cast<QComboBox*>(control_.data());
    // A box that already has items keeps them, so a list narrowed to the matches is not widened by
    // dropping it down.
    if (!box || box->count() != 0 || list_.full.empty()) return;
    ++busy_;
    const QString text = box->currentText();
    fillWithFullList(box);
    box->setEditText(text);
    --busy_;
}
