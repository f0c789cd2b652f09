// The widgets that mirror a custom window's controls: set from the
// controls' models, and reporting the person's clicks, typing and choices
// to the models and, as notifications, to the program.
#include "addins/macro/window/cw_syscall_view.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace qel::macro::window;

namespace {

// The length is passed on, so a zero byte does not end the text. Bytes that are not valid UTF-8
// show as replacement characters.
QString fromBytes(const std::string& bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

// A multi-line control keeps CR LF; the widget shows plain line breaks.
QString shownText(const std::string& bytes) { return fromBytes(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
// The reverse of shownText: "a\nb", three characters, becomes "a\r\nb", four bytes. It works on a
// copy because replace changes the string in place.
std::string keptText(const QString& shown) {
    QString text = shown;
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdString();
}

// Byte offsets of the model and character positions of the widget.
int positionOf(const std::string& bytes, std::uint32_t offset, bool multiLine) {
    // An offset past the end counts as the end. In a multi-line "a\r\nb", offset 3 covers "a\r\n",
    // which is shown as "a\n", so the position is 2.
    const std::string before = bytes.substr(0, std::min<std::size_t>(offset, bytes.size()));
    return int((multiLine ? shownText(before) : fromBytes(before)).size());
}
// Undoes positionOf: position 2 in a multi-line "a\nb" covers "a\n", kept as "a\r\n", so the
// offset is 3. In a single line, position 1 after "é" gives offset 2, its length in UTF-8.
std::uint32_t offsetOf(const QString& shown, int position, bool multiLine) {
    const QString before = shown.left(position);
    return std::uint32_t(multiLine ? keptText(before).size() : before.toUtf8().size());
}

// The model's right and bottom lie just outside the control, while QRect takes its last pixel.
// Left 10 and right 110 give a last column of 109 and a width of 100.
QRect geometryOf(const Control& control) {
    return QRect(QPoint(control.rect.left, control.rect.top), QPoint(control.rect.right - 1, control.rect.bottom - 1));
}

}  // namespace

QWidget* CCWSysCallView::ControlWidget(std::uint32_t handle) const {
    const auto found = widgets_.find(handle);
    return found == widgets_.end() ? nullptr : found->second.data();
}

void CCWSysCallView::notify(std::uint32_t handle, std::uint32_t notification) {
    // While syncControl sets a widget, the signals this causes are not the person's doing and must
    // not reach the program.
    if (!model_ || syncing_) return;
    // Looked up anew by handle, so a notification for a control that has left the model is
    // dropped.
    const Control* control = model_->control(handle);
    if (!control) return;
    model_->onCommand(control->id, notification, handle);
    viewport()->update();
}

void CCWSysCallView::controlAdded(std::uint32_t handle) {
    if (!model_) return;
    const Control* control = model_->control(handle);
    if (!control) return;
    QWidget* widget = nullptr;
    switch (control->kind) {
        case ControlKind::Button: widget = new QPushButton(viewport()); break;
        case ControlKind::Edit:
            // The widget's class records this choice: connectControl and syncControl tell the two
            // kinds of edit apart by cast.
            if (control->edit->multiLine()) widget = new QPlainTextEdit(viewport());
            else widget = new QLineEdit(viewport());
            break;
        case ControlKind::ListBox: widget = new QListWidget(viewport()); break;
        case ControlKind::ComboBox: widget = new QComboBox(viewport()); break;
    }
    widget->setObjectName(QString::number(handle));
    // Must be stored before syncControl, which finds the widget by its handle. The viewport is the
    // widget's parent and owns it.
    widgets_[handle] = widget;
    connectControl(handle, widget, *control);
    syncControl(handle, *control);
}

// The handlers keep the handle, not the Control, and ask the model for it at each signal, so a
// control that is gone is ignored instead of reached through a stale pointer.
void CCWSysCallView::connectControl(std::uint32_t handle, QWidget* widget, const Control& control) {
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        connect(button, &QPushButton::clicked, this, [this, handle] { notify(handle, BN_CLICKED); });
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // Qt sends textEdited for the person's edits but not for setText, so no test of syncing_
        // is needed here.
        connect(line, &QLineEdit::textEdited, this, [this, handle, line](const QString& text) {
            Control* c = model_ ? model_->control(handle, ControlKind::Edit) : nullptr;
            if (!c) return;
            const std::string bytes = text.toStdString();
            // When the model refuses the edit, the widget already shows it, so it is set back from
            // the model before EN_MAXTEXT goes out.
            if (!c->edit->userEdit(bytes, offsetOf(text, line->cursorPosition(), false))) {
                syncControl(handle, *c);
                notify(handle, EN_MAXTEXT);
                return;
            }
            notify(handle, EN_UPDATE);
            // c must not be used after the first notification, as the program may have changed its
            // controls; notify looks the control up again.
            notify(handle, EN_CHANGE);
        });
        connect(line, &QLineEdit::selectionChanged, this, [this, handle, line] {
            Control* c = model_ && !syncing_ ? model_->control(handle, ControlKind::Edit) : nullptr;
            if (!c || !line->hasSelectedText()) return;
            const QString text = line->text();
            const int start = line->selectionStart();
            // With "é" selected in "aéb", start 1 and length 1 become byte offsets 1 and 3.
            c->edit->userSelect(offsetOf(text, start, false), offsetOf(text, start + int(line->selectedText().size()), false));
        });
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        connect(text, &QPlainTextEdit::textChanged, this, [this, handle, text] {
            // textChanged also comes from setPlainText, so the syncing_ test is what keeps
            // syncControl from feeding the model's own text back as an edit.
            Control* c = model_ && !syncing_ ? model_->control(handle, ControlKind::Edit) : nullptr;
            if (!c) return;
            const QString shown = text->toPlainText();
            if (!c->edit->userEdit(keptText(shown), offsetOf(shown, text->textCursor().position(), true))) {
                syncControl(handle, *c);
                notify(handle, EN_MAXTEXT);
                return;
            }
            notify(handle, EN_UPDATE);
            notify(handle, EN_CHANGE);
        });
        connect(text->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, handle](int line) {
            Control* c = model_ && !syncing_ ? model_->control(handle, ControlKind::Edit) : nullptr;
            // The vertical bar of a QPlainTextEdit counts lines, so its value is the first visible
            // line.
            if (c) c->edit->userScrolled(line);
        });
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        // Read once, when the control is connected. The style decides only whether the program is
        // told; the model takes the selection either way.
        const bool notifies = (control.style & LBS_NOTIFY) != 0;
        connect(list, &QListWidget::itemSelectionChanged, this, [this, handle, list, notifies] {
            Control* c = model_ && !syncing_ ? model_->control(handle, ControlKind::ListBox) : nullptr;
            if (!c) return;
            std::vector<std::int32_t> selected;
            // Rows are gathered in ascending order. In a list with single selection this gives one
            // row at most.
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->isSelected()) selected.push_back(i);
            c->list->userSelect(selected, list->currentRow());
            if (notifies) notify(handle, LBN_SELCHANGE);
        });
        connect(list, &QListWidget::itemDoubleClicked, this, [this, handle, notifies] {
            if (notifies) notify(handle, LBN_DBLCLK);
        });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Qt sends activated only for the person's choice, and also when the same item is chosen
        // again, so each choice gives CBN_SELCHANGE.
        connect(combo, &QComboBox::activated, this, [this, handle](int index) {
            Control* c = model_ ? model_->control(handle, ControlKind::ComboBox) : nullptr;
            if (!c) return;
            c->combo->userSelect(index);
            notify(handle, CBN_SELCHANGE);
        });
        connect(combo, &QComboBox::editTextChanged, this, [this, handle](const QString& text) {
            // editTextChanged also fires when syncControl refills the box, hence the test of
            // syncing_.
            Control* c = model_ && !syncing_ ? model_->control(handle, ControlKind::ComboBox) : nullptr;
            if (!c || !c->combo->hasEdit()) return;
            c->combo->userEdit(text.toStdString());
            notify(handle, CBN_EDITCHANGE);
        });
    }
}

void CCWSysCallView::controlChanged(std::uint32_t handle) {
    if (!model_) return;
    if (const Control* control = model_->control(handle)) syncControl(handle, *control);
}

void CCWSysCallView::controlInvalidated(std::uint32_t handle) {
    if (QWidget* widget = ControlWidget(handle)) widget->update();
}

// Copies the model into the widget and never the other way. It can run inside a widget's own
// signal, as after a refused edit.
void CCWSysCallView::syncControl(std::uint32_t handle, const Control& control) {
    QWidget* widget = ControlWidget(handle);
    if (!widget) return;
    // The old value is put back at the end instead of false, so a nested call does not lift the
    // guard while the outer one is still setting its widget.
    const bool wasSyncing = syncing_;
    syncing_ = true;
    widget->setGeometry(geometryOf(control));
    widget->setEnabled(control.enabled);
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setText(fromBytes(control.caption));
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        const EditModel& edit = *control.edit;
        // setText moves the cursor and clears the undo history, so it is called only when the text
        // differs, which spares both while the person types.
        if (line->text() != fromBytes(edit.text())) line->setText(fromBytes(edit.text()));
        line->setReadOnly(edit.readOnly());
        // Any password character but zero turns on Qt's own masking; the character itself is not
        // passed to the widget.
        line->setEchoMode(edit.passwordChar() ? QLineEdit::Password : QLineEdit::Normal);
        // A limit of 100000 is set as 32767, and one of 50 stays 50.
        line->setMaxLength(int(std::min<std::uint32_t>(edit.limit(), 32767)));
        line->setFrame((control.style & WS_BORDER) != 0);
        const int start = positionOf(edit.text(), edit.selectionStart(), false);
        const int end = positionOf(edit.text(), edit.selectionEnd(), false);
        if (start != end) line->setSelection(start, end - start);
        else line->setCursorPosition(start);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        const EditModel& edit = *control.edit;
        if (text->toPlainText() != shownText(edit.text())) text->setPlainText(shownText(edit.text()));
        text->setReadOnly(edit.readOnly());
        text->setFrameShape((control.style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(positionOf(edit.text(), edit.selectionStart(), true));
        // The first setPosition places the anchor and this one moves only the caret, so the caret
        // stands at the selection's end.
        cursor.setPosition(positionOf(edit.text(), edit.selectionEnd(), true), QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
        // Comes after setTextCursor, which can scroll to bring the caret into view and would
        // otherwise override the model's first line.
        text->verticalScrollBar()->setValue(edit.firstVisibleLine());
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        const ListBoxModel& model = *control.list;
        list->setSelectionMode(model.multipleSelection() ? ((control.style & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                                                                                             : QAbstractItemView::MultiSelection)
                                                         : QAbstractItemView::SingleSelection);
        list->setFrameShape((control.style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
        // The rows are built anew each time and the old selection goes with them. One row is added
        // for each model item, so the indexes used below match.
        list->clear();
        for (const ListItem& item : model.list().items()) list->addItem(fromBytes(item.text));
        for (std::int32_t i = 0; i < model.getCount(); ++i)
            list->item(i)->setSelected(model.getSel(i) > 0);
        // An empty list holds no top index, and item() would then give null.
        if (model.list().holds(model.topIndex())) list->scrollToItem(list->item(model.topIndex()), QAbstractItemView::PositionAtTop);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        const ComboBoxModel& model = *control.combo;
        // Must come before setEditText, which has no effect on a box that is not editable.
        combo->setEditable(model.hasEdit());
        combo->clear();
        for (const ListItem& item : model.list().items()) combo->addItem(fromBytes(item.text));
        // Qt selects the first item by itself when an empty box is filled, so the model's choice,
        // or none, is set after filling. The edit text follows, since setting the index replaces
        // it.
        combo->setCurrentIndex(model.curSel());
        if (model.hasEdit()) combo->setEditText(fromBytes(model.editText()));
        // Visibility is compared first, so a list that is already open or closed is left alone. A
        // box that is not on screen opens no list.
        if (model.dropped() && !combo->view()->isVisible() && combo->isVisible()) combo->showPopup();
        if (!model.dropped() && combo->view()->isVisible()) combo->hidePopup();
    }
    widget->setVisible(control.visible);
    syncing_ = wasSyncing;
}

std::optional<CanvasRect> CCWSysCallView::controlGeometry(std::uint32_t handle, GeometryQuery query) {
    QWidget* widget = ControlWidget(handle);
    if (!widget) return std::nullopt;
    if (query == GeometryQuery::EditFormattingRect) {
        // This answer is in the widget's own coordinates, while the combo box answer below is in
        // those of the viewport. In both, adding 1 turns QRect's last pixel into the edge just
        // outside.
        QRect inner = widget->contentsRect();
        if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) inner = text->viewport()->geometry();
        return CanvasRect{inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1};
    }
    auto* combo = qobject_cast<QComboBox*>(widget);
    if (!combo) return std::nullopt;
    const QRect field = combo->geometry();
    // The list's preferred height is added even while it is closed. A field with top 20 and height
    // 24 has bottom() 43; with a list of 100 the result ends at 144.
    const int list = combo->view() ? combo->view()->sizeHint().height() : 0;
    return CanvasRect{field.left(), field.top(), field.right() + 1, field.bottom() + 1 + list};
}
