#include "host/srcwin/scr_wnd.h"

#include "host/frame/errors/err_functions.h"
#include "host/frame/templates/built_in_windows.h"
#include "host/frame/views/fixed_font.h"
#include "host/srcwin/script_interpreter.h"

#include <algorithm>
#include "host/srcwin/script_output.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// The script window's command makes its window of these classes.
const qel::host::BuiltInWindowRegistration registration{
    {41262, 118, &CScrWnd::staticMetaObject, &CHisCmdView::staticMetaObject}};

CScrWnd* g_current = nullptr;
constexpr int kLabelCharacters = 14;

int lineHeight(const QWidget* widget) { return widget->fontMetrics().lineSpacing(); }

// Both bars' labels are as wide, so their fields line up.
int labelWidth(const QLabel* label) {
    const QFontMetrics metrics = label->fontMetrics();
    return std::max(metrics.averageCharWidth() * kLabelCharacters,
                    metrics.horizontalAdvance(QStringLiteral("Enter Command:")) + 6);
}

QLineEdit* barField(QWidget* bar, QHBoxLayout* layout, const char* label) {
    auto* text = new QLabel(QString::fromLatin1(label), bar);
    text->setFixedWidth(labelWidth(text));
    layout->addWidget(text);
    auto* field = new QLineEdit(bar);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(field, 1);
    return field;
}
}  // namespace

namespace c = qel::host::script_command;

// ---- frame -----------------------------------------------------------------

CScrWnd::CScrWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("ScriptWindow");
    m_strTitle = QStringLiteral("Script Window");
    m_pWindowMenu = WindowMenu();
    m_DefaultButtons = {c::kRun, c::kStep, 0, c::kOpen, c::kClose, 0, c::kLogOn, c::kLogOff, 0,
                        c::kViewSave, c::kViewClear, 0, c::kRecordOn, c::kRecordOff, 0};
    m_ButtonTexts = {{c::kRun, "Run"},         {c::kStep, "Step"},         {c::kOpen, "Open"},
                     {c::kClose, "Close"},     {c::kLogOn, "Log On"},      {c::kLogOff, "Log Off"},
                     {c::kViewSave, "Save"},   {c::kViewClear, "Clear"},   {c::kRecordOn, "Record On"},
                     {c::kRecordOff, "Record Off"}};
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_nImageWidth = 16;
    m_nImageHeight = 16;
    m_dwHelpTopic = 1120;
    setWindowTitle(m_strTitle);
    if (!g_current) g_current = this;
}

CScrWnd::~CScrWnd() {
    if (model_) model_->saveHistory();
    if (g_current == this) g_current = nullptr;
}

CScrWnd* CScrWnd::Current() { return g_current; }

QMenu* CScrWnd::WindowMenu() {
    static QMenu* menu = [] {
        auto* bar = new QMenu;
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        const auto add = [](QMenu* popup, std::uint32_t id, const char* text) {
            QAction* action = popup->addAction(QString::fromLatin1(text));
            action->setData(id);
            QObject::connect(action, &QAction::triggered, action, [id] {
                if (CScrWnd* frame = CScrWnd::Current()) frame->OnCommand(id);
            });
        };
        QMenu* script = option->addMenu(QStringLiteral("&Script"));
        add(script, c::kOpen, "&Open...");
        add(script, c::kRun, "&Run");
        add(script, c::kStep, "S&tep");
        add(script, c::kClose, "&Close");
        QMenu* view = option->addMenu(QStringLiteral("&View"));
        add(view, c::kViewSave, "&Save...");
        add(view, c::kViewClear, "&Clear");
        QMenu* log = option->addMenu(QStringLiteral("&Log"));
        add(log, c::kLogOn, "O&n...");
        add(log, c::kLogOff, "&Off");
        QMenu* record = option->addMenu(QStringLiteral("&Record"));
        add(record, c::kRecordOn, "O&n...");
        add(record, c::kRecordOff, "&Off");
        add(option, c::kFont, "&Font...");
        for (QMenu* popup : {script, view, log, record}) {
            QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] {
                CScrWnd* frame = CScrWnd::Current();
                for (QAction* action : popup->actions())
                    action->setEnabled(frame && frame->Enabled(action->data().toUInt()));
            });
        }
        return bar;
    }();
    return menu;
}

void CScrWnd::BuildClient(CHisCmdView* history) {
    if (!model_) {
        model_ = std::make_unique<qel::host::ScriptWindowModel>(
            interpreter_ ? *interpreter_ : qel::host::scriptInterpreter());
        model_->loadHistory();
        model_->console().setListener([this](std::string_view) {
            if (output_) output_->FollowEnd();
        });
        model_->console().prompt();
    }
    history_ = history;
    auto* client = new QWidget;
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto* fileBar = new QWidget(client);
    auto* fileRow = new QHBoxLayout(fileBar);
    fileRow->setContentsMargins(4, 2, 4, 2);
    scriptField_ = barField(fileBar, fileRow, "Script:");
    logField_ = barField(fileBar, fileRow, "Log:");
    column->addWidget(fileBar);

    splitter_ = new QSplitter(Qt::Vertical, client);
    output_ = new CDspCmdView(this, splitter_);
    if (QLayout* body = history->parentWidget() ? history->parentWidget()->layout() : nullptr) {
        delete body->replaceWidget(history, client);
    }
    splitter_->addWidget(output_);
    splitter_->addWidget(history);
    column->addWidget(splitter_, 1);

    auto* commandBar = new QWidget(client);
    auto* commandRow = new QHBoxLayout(commandBar);
    commandRow->setContentsMargins(4, 2, 4, 2);
    commandLabel_ = new QLabel(QStringLiteral("Enter Command:"), commandBar);
    commandLabel_->setFixedWidth(labelWidth(commandLabel_));
    commandRow->addWidget(commandLabel_);
    edit_ = new CommandEditCtrl(this, commandBar);
    commandRow->addWidget(edit_, 1);
    column->addWidget(commandBar);

    const int rows = std::max(height() - 6 * lineHeight(this), 10);
    splitter_->setSizes({rows * 70 / 100, rows * 30 / 100});
    setFocusProxy(edit_);
    Refresh();
}

bool CScrWnd::Enabled(std::uint32_t id) const {
    return model_ && model_->commandEnabled(static_cast<int>(id));
}

void CScrWnd::OnCommand(std::uint32_t id) {
    if (!model_ || !Enabled(id)) return;
    switch (id) {
    case c::kRun:
        edit_->hide();
        commandLabel_->clear();
        model_->run();
        edit_->show();
        commandLabel_->setText(QStringLiteral("Enter Command:"));
        break;
    case c::kStep: model_->step(); break;
    case c::kClose: model_->close(); break;
    case c::kStop: model_->stop(); break;
    case c::kViewClear: model_->clearOutput(); break;
    case c::kLogOff: model_->console().logOff(); break;
    case c::kRecordOff: model_->recordOff(); break;
    default: break;
    }
    Refresh();
}

void CScrWnd::Enter() {
    const std::string text = edit_->text().toStdString();
    const qel::host::EnterResult result = model_->enter(text);
    if (result == qel::host::EnterResult::Failed) {
        edit_->selectAll();
    } else if (result == qel::host::EnterResult::Succeeded) {
        edit_->clear();
    }
    edit_->setFocus();
    Refresh();
}

void CScrWnd::Refresh() {
    if (!model_) return;
    scriptField_->setText(QString::fromStdString(model_->console().shownScript()));
    logField_->setText(QString::fromStdString(model_->console().currentLog()));
    if (output_) output_->viewport()->update();
    if (history_) history_->viewport()->update();
}

// ---- output view -----------------------------------------------------------

CDspCmdView::CDspCmdView(CScrWnd* frame, QWidget* parent) : CCoreView(parent), frame_(frame) {
    setFont(qel::host::fixedPitchFont());
    viewport()->setFont(font());
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void CDspCmdView::FollowEnd() {
    const int count = static_cast<int>(frame_->Model().console().lines().size());
    const int rows = std::max(viewport()->height() / lineHeight(this), 1);
    verticalScrollBar()->setRange(0, std::max(count - rows, 0));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
}

void CDspCmdView::OnDraw(QPainter* painter) {
    const auto& lines = frame_->Model().console().lines();
    const int height = lineHeight(this);
    const int rows = std::max(viewport()->height() / height, 1);
    verticalScrollBar()->setRange(0, std::max(static_cast<int>(lines.size()) - rows, 0));
    painter->fillRect(viewport()->rect(), palette().base());
    painter->setPen(palette().text().color());
    const int ascent = fontMetrics().ascent();
    for (int row = 0; row <= rows; ++row) {
        const std::size_t index = static_cast<std::size_t>(verticalScrollBar()->value() + row);
        if (index >= lines.size()) break;
        painter->drawText(2, row * height + ascent, QString::fromStdString(lines[index]));
    }
}

// ---- history and listing view ----------------------------------------------

CHisCmdView::CHisCmdView(QWidget* parent) : CCoreView(parent) {
    setFont(qel::host::fixedPitchFont());
    viewport()->setFont(font());
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void CHisCmdView::OnInitialUpdate() {
    CCoreView::OnInitialUpdate();
    for (QWidget* up = parentWidget(); up && !frame_; up = up->parentWidget()) frame_ = qobject_cast<CScrWnd*>(up);
    if (frame_) frame_->BuildClient(this);
}

int CHisCmdView::FirstRow() const {
    if (!frame_) return 0;
    auto& model = frame_->Model();
    const int rows = std::max(viewport()->height() / lineHeight(this), 1);
    if (model.listingMode()) {
        const int count = static_cast<int>(model.listing().lines().size());
        return std::clamp(model.console().currentLine() - rows / 2, 0, std::max(count - rows, 0));
    }
    return std::max(static_cast<int>(model.history().size()) - rows, 0);
}

int CHisCmdView::RowAt(const QPoint& point) const { return FirstRow() + point.y() / lineHeight(this); }

void CHisCmdView::OnDraw(QPainter* painter) {
    painter->fillRect(viewport()->rect(), palette().base());
    if (!frame_) return;
    auto& model = frame_->Model();
    const int height = lineHeight(this);
    const int ascent = fontMetrics().ascent();
    const int first = FirstRow();
    const int rows = viewport()->height() / height + 1;
    const bool listing = model.listingMode();
    const std::vector<std::string>& lines = listing ? model.listing().lines() : model.history().entries();
    int depth = 0;
    if (listing) depth = model.console().interpreter().openFiles();
    for (int row = 0; row < rows; ++row) {
        const int index = first + row;
        if (index >= static_cast<int>(lines.size())) break;
        const QRect band(0, row * height, viewport()->width(), height);
        QColor text = palette().text().color();
        const bool inverted = listing ? index == model.console().currentLine() : index == selected_;
        if (inverted) {
            painter->fillRect(band, palette().text());
            text = palette().base().color();
        } else if (listing && model.listing().isMarked(index, depth)) {
            painter->fillRect(band, QColor(0, 255, 255));
        }
        painter->setPen(text);
        painter->drawText(2, row * height + ascent, QString::fromStdString(lines[static_cast<std::size_t>(index)]));
    }
}

void CHisCmdView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (!frame_ || frame_->Model().console().busy() || frame_->Model().listingMode()) return;
    const int row = RowAt(event->position().toPoint());
    if (row >= 0 && row < static_cast<int>(frame_->Model().history().size())) {
        selected_ = row;
        frame_->CommandEdit()->setText(
            QString::fromStdString(frame_->Model().history().entries()[static_cast<std::size_t>(row)]));
    }
    viewport()->update();
}

void CHisCmdView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!frame_ || frame_->Model().console().busy()) return;
    const int row = RowAt(event->position().toPoint());
    if (frame_->Model().listingMode()) {
        frame_->Model().toggleMark(row);
    } else if (row >= 0 && row < static_cast<int>(frame_->Model().history().size())) {
        frame_->Model().runHistoryEntry(static_cast<std::size_t>(row));
        selected_ = -1;
        frame_->CommandEdit()->clear();
        frame_->CommandEdit()->setFocus();
    }
    frame_->Refresh();
}

// ---- command edit ----------------------------------------------------------

CommandEditCtrl::CommandEditCtrl(CScrWnd* frame, QWidget* parent) : QLineEdit(parent), frame_(frame) {
    setFont(qel::host::fixedPitchFont());
    setMaxLength(static_cast<int>(qel::host::kMaxScriptLine));
}

void CommandEditCtrl::keyPressEvent(QKeyEvent* event) {
    auto& history = frame_->Model().history();
    std::optional<std::string> shown;
    switch (event->key()) {
    case Qt::Key_Up: shown = history.browseUp(); break;
    case Qt::Key_Down: shown = history.browseDown(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab: return;
    default: QLineEdit::keyPressEvent(event); return;
    }
    if (shown) {
        setText(QString::fromStdString(*shown));
        selectAll();
    }
}

void CommandEditCtrl::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: frame_->Enter(); return;
    case Qt::Key_Escape:
        clear();
        frame_->Model().history().stopBrowsing();
        return;
    case Qt::Key_Tab:
        frame_->Model().history().stopBrowsing();
        if (frame_->OutputView()) frame_->OutputView()->setFocus();
        return;
    default: QLineEdit::keyReleaseEvent(event);
    }
}
