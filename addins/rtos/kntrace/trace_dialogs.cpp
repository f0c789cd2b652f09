/*
 * Implements the trace windows' dialogs for colours, grid time and zoom rates, and service-call
 * conditions. Each one works on public members that the caller can set before showing it and read
 * after it is accepted, while the parsing and checking is left to the dialog data functions. A
 * rejected field keeps its dialog open with that field selected. SystemCallConditions is the
 * shared body of the pick-up and search dialogs. The pick-up dialog stores the gathered criteria,
 * while the search dialog stays open and passes them to its owner on each "Find Next".
 */
#include "addins/rtos/kntrace/trace_dialogs.h"

#include "addins/rtos/kntrace/trace_dialog_parts.h"
#include "addins/rtos/library/rtos_library.h"
#include "host/frame/app/vqb_core_app.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace qel::rtos;

namespace {

constexpr int kSearchNotFound = 20200;

// A rejected field: its whole text selected and the focus on it.
void SelectAllAndFocus(QLineEdit* field) {
    field->selectAll();
    field->setFocus();
}

}  // namespace

CTraceColorDlg::CTraceColorDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CTraceColorDlg"));
    setWindowTitle(QStringLiteral("Color..."));
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    // The three groups together cover the 31 colours (14, 10 and 7), so each slot of samples_ gets
    // a swatch before the dialog is first painted.
    const struct {
        const char* title;
        TraceColourGroup group;
        int reset;
    } kGroups[] = {{"Task Status", kTaskStatusGroup, 4114}, {"System Call", kSystemCallGroup, 4113},
                   {"Others", kOtherGroup, 4119}};
    const auto& table = traceColourTable();
    for (const auto& g : kGroups) {
        std::vector<ColourRow> rows;
        // The row carries the table index, not its position in the box, so one index serves the
        // swatch, the button's callback and m_Colors.
        for (std::size_t i = 0; i < kTraceColours; ++i)
            if (table[i].group == g.group) rows.push_back({i, table[i].label, table[i].sample, table[i].button});
        groups->addWidget(colourGroup(
            this, {g.title, g.reset, true}, rows, samples_, [this](std::size_t i) { OnColorButton(i); },
            [this, group = g.group] { OnReset(group); }));
    }
    layout->addLayout(groups);
    layout->addWidget(okCancel(this));
}

// Painting waits until the dialog is shown, so colours the caller puts into m_Colors after
// construction still appear.
void CTraceColorDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Repaint();
}

void CTraceColorDlg::Repaint() { paintSwatches(samples_, m_Colors); }

void CTraceColorDlg::OnColorButton(std::size_t member) {
    if (member >= kTraceColours) return;
    // Nothing chosen leaves the colour as it was. A choice changes m_Colors at once, before OK is
    // pressed, so callers should take the colours only from an accepted dialog.
    if (const auto chosen = vqbApp().Prompt().chooseColor(m_Colors[member])) {
        m_Colors[member] = *chosen;
        Repaint();
    }
}

void CTraceColorDlg::OnReset(TraceColourGroup group) {
    resetColourGroup(m_Colors, group);
    Repaint();
}

// The order of fields_ is a contract with takeTraceValues and traceValueTexts: slots 0 to 4 are
// the time parts from hours to microseconds, 5 and 6 the expand and reduce rates. The index of a
// rejected field is used directly to find its edit line.
CTraceValueDlg::CTraceValueDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CTraceValueDlg"));
    setWindowTitle(QStringLiteral("Value..."));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGroupBox(QStringLiteral("Grid Time"));
    auto* gridRow = new QHBoxLayout(grid);
    const struct {
        int id;
        const char* unit;
    } kTime[] = {{4068, "h"}, {4141, "m"}, {4036, "s"}, {4144, "ms"}, {4146, "us"}};
    for (int i = 0; i < 5; ++i) {
        auto* field = new QLineEdit;
        field->setObjectName(QString::number(kTime[i].id));
        field->setMaxLength(255);
        fields_[static_cast<std::size_t>(i)] = field;
        gridRow->addWidget(field);
        gridRow->addWidget(new QLabel(QString::fromLatin1(kTime[i].unit)));
    }
    layout->addWidget(grid);
    auto* rate = new QGroupBox(QStringLiteral("Rate"));
    auto* rateRow = new QHBoxLayout(rate);
    const struct {
        int id;
        const char* label;
    } kRates[] = {{4116, "Expand:"}, {4118, "Reduce:"}};
    for (int i = 0; i < 2; ++i) {
        auto* field = new QLineEdit;
        field->setObjectName(QString::number(kRates[i].id));
        field->setMaxLength(255);
        fields_[static_cast<std::size_t>(5 + i)] = field;
        rateRow->addWidget(new QLabel(QString::fromLatin1(kRates[i].label)));
        rateRow->addWidget(field);
    }
    layout->addWidget(rate);
    layout->addWidget(okCancel(this));
}

void CTraceValueDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The fields are filled on showing, so m_Values can be set any time between construction and
    // then.
    const auto texts = traceValueTexts(m_Values);
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->setText(QString::fromStdString(texts[i]));
}

void CTraceValueDlg::accept() {
    std::array<std::string, 7> texts;
    for (std::size_t i = 0; i < fields_.size(); ++i) texts[i] = fields_[i]->text().toStdString();
    // Fields before the rejected one are already stored in m_Values. With "x" for seconds, hours
    // and minutes are taken, the result is 2 and the seconds field is selected. Callers should
    // therefore read m_Values only once the dialog was accepted.
    if (const auto rejected = takeTraceValues(texts, m_Values)) {
        SelectAllAndFocus(fields_[static_cast<std::size_t>(*rejected)]);
        return;
    }
    QDialog::accept();
}

// Builds the condition controls into one widget. The object itself belongs to the dialog; the
// widget starts without a parent and gets one when the dialog adds it to its layout. Check boxes
// are numbered 0 to 8 in display order, while edit lines go by CriteriaField, 0 to 6. The two
// numberings differ because boxes 0 and 5 govern lists, so the pair tables in FollowChecks and
// Gather translate between them.
SystemCallConditions::SystemCallConditions(QDialog* dialog) : QObject(dialog) {
    widget_ = new QWidget;
    auto* columns = new QHBoxLayout(widget_);
    const auto check = [this](int index, int id, const char* text) {
        auto* box = new QCheckBox(QString::fromLatin1(text));
        box->setObjectName(QString::number(id));
        checks_[static_cast<std::size_t>(index)] = box;
        // toggled fires only on a change, so it says nothing about the initial unchecked state;
        // the FollowChecks call at the end of the constructor covers that.
        connect(box, &QCheckBox::toggled, this, &SystemCallConditions::FollowChecks);
        return box;
    };
    const auto edit = [this](CriteriaField field, int id) {
        auto* line = new QLineEdit;
        line->setObjectName(QString::number(id));
        line->setMaxLength(255);
        edits_[static_cast<std::size_t>(field)] = line;
        return line;
    };
    const auto list = [](int id, const std::vector<std::string>& names) {
        auto* l = new QListWidget;
        l->setObjectName(QString::number(id));
        // Several names can be picked, and a plain click adds or removes one without a modifier
        // key.
        l->setSelectionMode(QAbstractItemView::MultiSelection);
        for (const std::string& n : names) l->addItem(QString::fromStdString(n));
        return l;
    };
    auto* call = new QGroupBox(QStringLiteral("Parameter:"));
    auto* callGrid = new QGridLayout(call);
    auto* code = new QGroupBox(QStringLiteral("R0(Function Code)"));
    auto* codeRow = new QHBoxLayout(code);
    codeRow->addWidget(check(0, 4121, "R0:"));
    names_ = list(4138, sortedServiceCallNames());
    codeRow->addWidget(names_);
    callGrid->addWidget(code, 0, 0, 1, 2);
    callGrid->addWidget(check(1, 4125, "R1:"), 1, 0);
    callGrid->addWidget(edit(kFieldR1, 4123), 1, 1);
    callGrid->addWidget(check(2, 4127, "R2:"), 2, 0);
    callGrid->addWidget(edit(kFieldR2, 4140), 2, 1);
    callGrid->addWidget(check(3, 4129, "R3:"), 3, 0);
    callGrid->addWidget(edit(kFieldR3, 4142), 3, 1);
    auto* object = new QGroupBox(QStringLiteral("A0(Object ID)"));
    auto* objectRow = new QHBoxLayout(object);
    objectRow->addWidget(check(4, 4131, "A0:"));
    objectRow->addWidget(edit(kFieldA0, 4143));
    callGrid->addWidget(object, 4, 0, 1, 2);
    columns->addWidget(call);

    auto* ret = new QGroupBox(QStringLiteral("Return Parameter:"));
    auto* retGrid = new QGridLayout(ret);
    auto* error = new QGroupBox(QStringLiteral("R0(Error Code)"));
    auto* errorRow = new QHBoxLayout(error);
    errorRow->addWidget(check(5, 4133, "R0:"));
    errors_ = list(4139, errorNamesInOrder());
    errorRow->addWidget(errors_);
    retGrid->addWidget(error, 0, 0, 1, 2);
    retGrid->addWidget(check(6, 4134, "R1:"), 1, 0);
    retGrid->addWidget(edit(kFieldRetR1, 4135), 1, 1);
    retGrid->addWidget(check(7, 4136, "R2:"), 2, 0);
    retGrid->addWidget(edit(kFieldRetR2, 4145), 2, 1);
    retGrid->addWidget(check(8, 4137, "R3:"), 3, 0);
    retGrid->addWidget(edit(kFieldRetR3, 4147), 3, 1);
    retGrid->setRowStretch(4, 1);
    columns->addWidget(ret);
    // This has to come last, since FollowChecks dereferences both lists, the nine boxes and the
    // seven edit lines.
    FollowChecks();
}

// Enables a list or edit line only while its box is checked. It refreshes the whole set on each
// toggle, so it needs no knowledge of which box changed.
void SystemCallConditions::FollowChecks() {
    names_->setEnabled(checks_[0]->isChecked());
    errors_->setEnabled(checks_[5]->isChecked());
    // Must stay equal to the table in Gather; otherwise a box would enable one field but switch on
    // the condition of another.
    constexpr std::pair<int, CriteriaField> kEdits[] = {{1, kFieldR1},    {2, kFieldR2},    {3, kFieldR3},
                                                        {4, kFieldA0},    {6, kFieldRetR1}, {7, kFieldRetR2},
                                                        {8, kFieldRetR3}};
    for (const auto& [box, field] : kEdits) {
        edits_[static_cast<std::size_t>(field)]->setEnabled(checks_[static_cast<std::size_t>(box)]->isChecked());
    }
}

// Reads the controls into a CriteriaInput and lets gatherCriteria evaluate it. The result is empty
// when a checked field does not evaluate, and by then the error has been raised and the field
// selected, so callers simply return.
std::optional<SystemCallCriteria> SystemCallConditions::Gather() {
    CriteriaInput input;
    input.nameFlag = checks_[0]->isChecked() ? 1 : 0;
    input.errorFlag = checks_[5]->isChecked() ? 1 : 0;
    // Walking the rows by index gives the names in list order, whatever order they were picked in.
    // Selections are collected even when the box is unchecked; nameFlag records whether the box
    // was set.
    for (int i = 0; i < names_->count(); ++i) {
        if (names_->item(i)->isSelected()) input.selectedNames.push_back(names_->item(i)->text().toStdString());
    }
    for (int i = 0; i < errors_->count(); ++i) {
        if (errors_->item(i)->isSelected()) input.selectedErrors.push_back(errors_->item(i)->text().toStdString());
    }
    constexpr std::pair<int, CriteriaField> kEdits[] = {{1, kFieldR1},    {2, kFieldR2},    {3, kFieldR3},
                                                        {4, kFieldA0},    {6, kFieldRetR1}, {7, kFieldRetR2},
                                                        {8, kFieldRetR3}};
    for (const auto& [box, field] : kEdits) {
        input.flags[static_cast<std::size_t>(field)] = checks_[static_cast<std::size_t>(box)]->isChecked() ? 1 : 0;
        // Texts of unchecked fields are copied too, but gatherCriteria ignores them because their
        // flag is 0.
        input.texts[static_cast<std::size_t>(field)] = edits_[static_cast<std::size_t>(field)]->text().toStdString();
    }
    const auto evaluate = [](const std::string& text) -> std::optional<std::uint32_t> {
        std::uint32_t value = 0;
        // The bound test must stay first, as the short circuit keeps rtosCore from being used
        // without a bound library. An unbound library thus looks like a text that does not
        // evaluate.
        if (!rtosLibrary().bound() || !rtosCore().EXP_Eval(text.c_str(), 10, 0, &value)) return std::nullopt;
        return value;
    };
    GatherResult result = gatherCriteria(input, evaluate);
    if (!result.criteria) {
        m_Errors.current();
        // The failed field is a valid index into edits_ because both use CriteriaField: a bad
        // return R1 gives 4, the fifth edit line.
        SelectAllAndFocus(edits_[static_cast<std::size_t>(result.failed)]);
    }
    // The move is spelled out because a member of a local object is not moved implicitly on
    // return.
    return std::move(result.criteria);
}

CSysCallPickUpDlg::CSysCallPickUpDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CSysCallPickUpDlg"));
    setWindowTitle(QStringLiteral("KN System Call Pick Up"));
    auto* layout = new QVBoxLayout(this);
    conditions_ = new SystemCallConditions(this);
    layout->addWidget(conditions_->Widget());
    layout->addWidget(okCancel(this));
}

// A failed Gather leaves m_Criteria untouched and the dialog open for correction; only complete
// criteria replace the old ones.
void CSysCallPickUpDlg::accept() {
    auto criteria = conditions_->Gather();
    if (!criteria) return;
    m_Criteria = std::move(*criteria);
    QDialog::accept();
}

// The dialog has no parent that would delete it, so its life ends through reject. The buttons are
// its own rather than okCancel's, because a search must not close the window.
CSysCallSearchDlg::CSysCallSearchDlg() : QDialog(nullptr) {
    setObjectName(QStringLiteral("CSysCallSearchDlg"));
    setWindowTitle(QStringLiteral("KN System Call Search"));
    auto* layout = new QVBoxLayout(this);
    conditions_ = new SystemCallConditions(this);
    layout->addWidget(conditions_->Widget());
    auto* bottom = new QHBoxLayout;
    auto* direction = new QGroupBox(QStringLiteral("Direction"));
    auto* directionRow = new QHBoxLayout(direction);
    forward_ = new QRadioButton(QStringLiteral("Forward"));
    forward_->setObjectName(QStringLiteral("4148"));
    backward_ = new QRadioButton(QStringLiteral("Backward"));
    backward_->setObjectName(QStringLiteral("4149"));
    // Both radio buttons sit in the same group box, which makes them exclude each other, so one
    // initial choice is enough.
    forward_->setChecked(true);
    directionRow->addWidget(forward_);
    directionRow->addWidget(backward_);
    bottom->addWidget(direction);
    auto* find = new QPushButton(QStringLiteral("Find Next"));
    // Enter in an edit line starts a search.
    find->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"));
    connect(find, &QPushButton::clicked, this, &CSysCallSearchDlg::OnFindNext);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(find);
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

// Shows the dialog without blocking, so the call returns while it is still open. The owner pointer
// is kept and not owned; it must stay valid until the dialog calls SearchDialogClosed on it.
bool CSysCallSearchDlg::Create(SystemCallSearchOwner* owner) {
    owner_ = owner;
    setModal(false);
    show();
    return isVisible();
}

// 0 means forward and 1 backward; the value goes straight to the owner's Search.
int CSysCallSearchDlg::Direction() const { return backward_->isChecked() ? 1 : 0; }

void CSysCallSearchDlg::OnFindNext() {
    if (!owner_) return;
    // Conditions are gathered anew for each click, so edits made between two searches take effect.
    const auto criteria = conditions_->Gather();
    if (!criteria) return;
    // A result of 0 from Search is treated as no match and reported; the dialog stays open either
    // way.
    if (owner_->Search(Direction(), *criteria) == 0) conditions_->m_Errors.number(kSearchNotFound);
}

void CSysCallSearchDlg::closeEvent(QCloseEvent* event) {
    // Closing from the title bar takes the same path as "Close", so the owner is told in both
    // cases.
    reject();
    event->accept();
}

// Closing forgets the owner's pointer and ends the dialog object, so the
// next search command makes a fresh one.
void CSysCallSearchDlg::reject() {
    if (owner_) {
        owner_->SearchDialogClosed();
        // Clearing the pointer keeps a second reject from notifying the owner again and turns a
        // late "Find Next" into a no-op.
        owner_ = nullptr;
    }
    QDialog::reject();
    // Deletion is deferred to the event loop because a click or close handler of this object may
    // still be running.
    deleteLater();
}
