/*
 * Shows bytes of target memory as labels and LEDs and keeps them current while the target runs,
 * stops or is written to. An indicator's address enters the watch list when its item is read from
 * a file or accepted in a dialog, and leaves it when the item is deleted or its address replaced.
 * OnUpdate turns target events into reads: all watched bytes after a stop, step, reset or write,
 * and the RAM monitor's area on a tick. showStates then carries the bytes to the controls through
 * beforeDraw. Events that come while reading is barred are made up for by the callback given to
 * skipped_.
 */
#include "addins/guiio/view/gout_view.h"

#include "addins/guiio/dialogs/indicator_dlg.h"
#include "addins/guiio/dialogs/set_text_dlg.h"
#include "addins/guiio/library/guiio_core.h"
#include "addins/guiio/model/indicator_choice.h"
#include "addins/guiio/window/panel_menus.h"
#include "host/datawin/posted_call.h"

#include <QLabel>
#include <QMenu>

#include <cstdio>

using namespace qel::guiio;

namespace {
// The first view constructed holds this until its destructor clears it; a view made meanwhile does
// not take over.
CGoutView* g_currentGoutView = nullptr;

// Target events the panel follows.
constexpr long kExecutionStarted = 1001;
constexpr long kExecutionStopped = 1002;
constexpr long kReset = 1003;
constexpr long kStepDone = 1004;
constexpr long kReturnDone = 1006;
constexpr long kMemoryWritten = 1009;
constexpr long kRamMonitorCleared = 1025;
constexpr long kRamMonitorMoved = 1026;
constexpr long kRamMonitorTick = 1204;
constexpr std::int32_t kAddressOutOfRange = 1401;

// Without a clock port the time stays 0, so OnUpdate sees no time pass and no tick samples while
// the period is positive.
std::uint32_t now() { return panelPorts().clock ? panelPorts().clock() : 0; }

}  // namespace

CGoutView::CGoutView(QWidget* parent)
    : PanelView(PanelKind::Output, parent), skipped_(qel::host::postedTo(this), [this] {
          // One pass covers whatever the skipped hints asked for: a moved area, changed bytes and
          // the redraw.
          readArea();
          readAllBytes();
          showStates();
      }) {
    if (!g_currentGoutView) g_currentGoutView = this;
    // The handlers look the view up at each call instead of capturing this, so once the view is
    // gone a menu gets an empty state and its commands do nothing.
    setMenuTarget(PanelKind::Output, {[](std::uint32_t id) {
                                          return g_currentGoutView ? g_currentGoutView->State(id) : PanelCommandState{};
                                      },
                                      [](std::uint32_t id) {
                                          if (g_currentGoutView) g_currentGoutView->OnCommand(id);
                                      }});
    model_.modes().ramMonitorService = serviceInfo(query::kOutputPanel) != 0;
    period_ = serviceInfo(query::kSlowSampling) == 1 ? 1000 : 10;
}

CGoutView::~CGoutView() {
    // Has to run here and not in the base destructor: saving and deleteAll call this class's
    // overrides, and itemDeleted still needs watches_.
    saveOnClose();
    watches_.clear();
    if (g_currentGoutView == this) g_currentGoutView = nullptr;
}

CGoutView* CGoutView::Current() { return g_currentGoutView; }

void CGoutView::OnInitialUpdate() {
    // The base loads the automatic file, so the indicators set in it are already in watches_ when
    // this returns.
    PanelView::OnInitialUpdate();
    readArea();
    if (frame_) frame_->raise();
    if (serviceInfo(query::kRamMonitorAreaMenu) == 0) {
        QMenu* option = optionPopup(panelMenu(PanelKind::Output));
        for (QAction* popup : option ? option->actions() : QList<QAction*>{})
            if (popup->menu() && popup->text() == QStringLiteral("&RAM Monitor"))
                for (QAction* item : popup->menu()->actions())
                    if (item->data().toUInt() == cmd::kRamMonitorArea) item->setVisible(false);
    }
}

// When the core lacks an entry, the matching member keeps its earlier value, 0 at first.
void CGoutView::readArea() {
    if (core().IN1_Get_rram_area) core().IN1_Get_rram_area(&areaBase_);
    if (core().IN1_Get_rram_size) core().IN1_Get_rram_size(&areaSize_);
}

// The reader reports failure when the core has no IN1_Get_Mem or the call returns 0.
void CGoutView::readAllBytes() {
    watches_.readAll([](std::uint32_t address, std::uint8_t& byte) {
        return core().IN1_Get_Mem && core().IN1_Get_Mem(address, 1, &byte) != 0;
    });
}

// Goes through IN1_Get_rram instead of IN1_Get_Mem, and hands the watch list the area's bounds to
// read within. The attribute that comes with each byte is dropped.
void CGoutView::sample() {
    watches_.readInArea(areaBase_, areaSize_, [](std::uint32_t address, std::uint8_t& byte) {
        std::uint8_t attribute = 0;
        return core().IN1_Get_rram && core().IN1_Get_rram(address, 1, &byte, &attribute) != 0;
    });
}

void CGoutView::OnUpdate(CVqbDocView*, long hint, void*) {
    if (hint == kExecutionStarted) {
        // Counting from the start puts the first sample one full period later instead of at the
        // first tick.
        lastSample_ = now();
        return;
    }
    // Every other hint reads the target; the owed read after the work is
    // the whole of them.
    const bool reading = hint == kExecutionStopped || hint == kReset || hint == kStepDone || hint == kStepDone + 1 ||
                         hint == kReturnDone || hint == kMemoryWritten || hint == kRamMonitorCleared ||
                         hint == kRamMonitorMoved || hint == kRamMonitorTick;
    // The hint itself is dropped here; the callback set in the constructor does the reading later,
    // so nothing below may be needed beyond what that callback repeats.
    if (reading && !skipped_.mayRead()) return;
    switch (hint) {
    case kExecutionStopped:
    case kReset:
    case kStepDone:
    case kStepDone + 1:
    case kReturnDone:
    case kMemoryWritten:
        readAllBytes();
        showStates();
        break;
    case kRamMonitorCleared:
    case kRamMonitorMoved:
        // Only the area is fetched again; the bytes wait for the next tick or full read.
        readArea();
        viewport()->update();
        break;
    case kRamMonitorTick: {
        const std::uint32_t at = now();
        // Unsigned subtraction keeps this right when the clock wraps: from 0xFFFFFFFA to 4 gives
        // 10, which is due at a period of 10.
        if (at - lastSample_ < std::uint32_t(period_)) break;
        lastSample_ = at;
        sample();
        showStates();
        break;
    }
    default: break;
    }
}

void CGoutView::showStates() {
    beforeDraw();
    viewport()->update();
}

// Runs from showStates and again from OnDraw, so it works only on bytes already held and never
// reads the target.
void CGoutView::beforeDraw() {
    const bool bigEndian = bigEndianTarget();
    for (const GuiOutputItem& item : model_.items()) {
        if (item.isText() || !item.indicator.set) continue;
        const WatchedByte* entry = watches_.find(item.indicator.address);
        if (!entry) continue;
        // A byte not yet known counts as choice 0, the same as one matching neither state: a label
        // then goes blank, while an LED takes the colour ledColour gives for 0.
        const int chosen = entry->known ? choice(item.indicator, entry->byte, bigEndian) : 0;
        QWidget* control = Control(item.controlId);
        if (auto* led = dynamic_cast<LedControl*>(control)) {
            led->setPainted(true);
            led->setFill(ledColour(item.indicator, chosen));
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            const std::string& name = chosen == 1 ? item.indicator.name1 : chosen == 2 ? item.indicator.name2 : std::string();
            const QString text = shown(name);
            if (label->text() != text) label->setText(text);
        }
    }
}

// A label starts with its first name, or a space while it has no indicator, and an LED with only
// its frame; beforeDraw replaces both once the address is found in the watch list.
QWidget* CGoutView::makeControl(GuiOutputItem& item) {
    if (item.isText()) return makeTextControl(item.text, viewport());
    QWidget* control = nullptr;
    if (item.kind == kOutputLed) {
        control = new LedControl(viewport());
    } else {
        auto* label = new QLabel(item.indicator.set ? shown(item.indicator.name1) : QStringLiteral(" "), viewport());
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAlignment(Qt::AlignCenter);
        control = label;
    }
    // A control stays disabled until its indicator is set; openItemDialog enables it.
    control->setEnabled(item.indicator.set);
    return control;
}

GuiOutputItem CGoutView::newItem(int kind) {
    GuiOutputItem item;
    // Any kind other than LED or text becomes a label, so an unknown number still gives a usable
    // item.
    item.kind = kind == kOutputLed || kind == kOutputText ? kind : kOutputLabel;
    return item;
}

// Adds and releases must pair up: one add for an item whose indicator is set, here or in
// openItemDialog, and one release when it is deleted or changed.
void CGoutView::itemRead(GuiOutputItem& item) {
    if (!item.isText() && item.indicator.set) watches_.add(item.indicator.address);
}

void CGoutView::itemDeleted(GuiOutputItem& item) {
    if (!item.isText() && item.indicator.set) watches_.release(item.indicator.address);
}

void CGoutView::openItemDialog(GuiOutputItem& item) {
    // The item may be deleted while the modal dialog runs, so only its id is carried across and
    // the item is looked up again afterwards.
    const int id = item.controlId;
    if (item.isText()) {
        CSetTextDlg dialog(this);
        dialog.m_Text = item.text;
        if (dialog.DoModal() != QDialog::Accepted) return;
        GuiOutputItem* still = model_.find(id);
        if (!still) return;
        still->text = dialog.m_Text;
        if (auto* label = qobject_cast<QLabel*>(Control(id))) applyText(label, still->text);
        viewport()->update();
        return;
    }
    CGuiLedDlg led(this);
    CGuiOutDlg out(this);
    // Both dialogs are built but one is run; the shared fields go through this reference, while
    // colours and names are read from led or out directly.
    CIndicatorDlg& dialog = item.kind == kOutputLed ? static_cast<CIndicatorDlg&>(led) : out;
    const GuiIndicator& old = item.indicator;
    out.m_strName1 = shown(old.name1);
    out.m_strName2 = shown(old.name2);
    if (old.set) {
        dialog.m_nMode = old.mode;
        dialog.m_strAddress = shown(old.addressText);
        dialog.m_strBit = shown(old.bitText);
        dialog.m_nLogic = old.logic;
        dialog.m_strData1 = shown(old.data1Text);
        dialog.m_strData2 = shown(old.data2Text);
        led.m_dwColor1 = old.colour1;
        led.m_dwColor2 = old.colour2;
    }
    if (dialog.DoModal() != QDialog::Accepted) return;
    // Without a mode nothing was checked; such an indicator could be
    // neither shown nor read back from its file.
    if (dialog.m_nMode != kModeBit && dialog.m_nMode != kModeData) return;
    // From here the item and old references may dangle and must not be used.
    GuiOutputItem* still = model_.find(id);
    if (!still) return;
    GuiIndicator& ind = still->indicator;
    // The old address has to be released before ind.address is overwritten, or its watch could no
    // longer be found. An unchanged address is released here and added again below.
    if (ind.set) watches_.release(ind.address);
    ind.set = true;
    ind.addressText = dialog.m_strAddress.toStdString();
    ind.address = dialog.m_dwAddress;
    ind.mode = dialog.m_nMode;
    ind.bitText = dialog.m_strBit.toStdString();
    ind.bit = dialog.m_nBit;
    ind.logic = dialog.m_nLogic;
    ind.data1Text = dialog.m_strData1.toStdString();
    ind.data1 = dialog.m_nData1;
    ind.data2Text = dialog.m_strData2.toStdString();
    ind.data2 = dialog.m_nData2;
    QWidget* control = Control(id);
    if (still->kind == kOutputLed) {
        ind.colour1 = led.m_dwColor1;
        ind.colour2 = led.m_dwColor2;
        ind.name1.clear();
        ind.name2.clear();
    } else {
        ind.name1 = out.m_strName1.toStdString();
        ind.name2 = out.m_strName2.toStdString();
        if (auto* label = qobject_cast<QLabel*>(control)) label->setText(out.m_strName1);
    }
    if (control) control->setEnabled(true);
    // Nothing is read from the target here; the redraw uses what the watch list holds for the
    // address.
    watches_.add(ind.address);
    viewport()->update();
}

// Reached from OnCommand only for ids the shared commands and applyModeCommand did not take.
void CGoutView::OtherCommand(std::uint32_t id) {
    if (id == cmd::kRamMonitorArea) OnRamMonitorArea();
    if (id == cmd::kSamplingPeriod) OnSamplingPeriod();
}

// Asks until an address is accepted, the prompt is cancelled or a fatal error is reported.
void CGoutView::OnRamMonitorArea() {
    if (!panelPorts().askRamAddress) return;
    // A 32-bit address needs at most 8 hex digits, which also keeps the text within shownBase.
    // With 6 digits, 0x1F00 is shown as 001F00.
    const int digits = std::max(1, std::min(8, int(mcuInfo(query::kAddressDigits))));
    const auto top = std::uint32_t(mcuInfo(query::kTopAddress));
    CoreEvaluator evaluator;
    for (;;) {
        char shownBase[16];
        std::snprintf(shownBase, sizeof shownBase, "%0*X", digits, areaBase_);
        const auto answer = panelPorts().askRamAddress(this, shownBase);
        if (!answer) return;
        const auto value = evaluator.evaluate(*answer, 16);
        if (!value) {
            if (showPanelError(0) == kFatalErrorKind) return;
            if (panelPorts().beep) panelPorts().beep();
            continue;
        }
        // The base is rounded down to a multiple of 16: 0x1234 becomes 0x1230.
        std::uint32_t base = *value & ~std::uint32_t(0xF);
        if (base > top) {
            showPanelError(kAddressOutOfRange);
            continue;
        }
        std::uint32_t size = 0;
        if (core().IN1_Get_rram_size) core().IN1_Get_rram_size(&size);
        // An area running past the top is moved down to end on it. With top 0xFFFF, size 0x400 and
        // base 0xFF00 the end would be 0x102FF, so the base becomes 0xFC00. The sums are 64-bit
        // because top + 1 would wrap to 0 for a top of 0xFFFFFFFF.
        if (size != 0 && std::uint64_t(base) + size - 1 > top) base = std::uint32_t(std::uint64_t(top) + 1 - size);
        if (core().IN1_Set_rram_area) core().IN1_Set_rram_area(base);
        // Reads the area back, so the members hold what the core reports and not what was asked
        // for.
        readArea();
        viewport()->update();
        return;
    }
}

void CGoutView::OnSamplingPeriod() {
    if (!panelPorts().askSamplingPeriod) return;
    // No answer leaves the period as it was.
    if (const auto period = panelPorts().askSamplingPeriod(this, period_)) period_ = *period;
}

void CGoutView::CommandStatesChanged() {
    followToolBar();
    emit commandStatesChanged();
}

qel::host::FileDialogRequest CGoutView::fileRequest(bool save) const {
    return {save ? "Save GUI Output Files" : "Load GUI Output Files",
            "GUI Output Files (*.gof)|*.gof|All Files (*.*)|*.*||", "*.gof", {}, true, "gof"};
}
