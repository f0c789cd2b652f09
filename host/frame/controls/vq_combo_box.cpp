/*
 * Fills a combo box with names of one kind and keeps copies in lists that the boxes share through
 * Caches(). MakeList is the centre: it empties the box, drops the symbol lists when the current
 * object has changed, runs the filler for the kind where needed, then rebuilds the hook's
 * completion list and the drop-down width. AddMRU puts texts into the shared history, which
 * reaches the profile only in OnDestroy, at most once per box. The in-place variant turns keys, a
 * chosen entry and focus loss into messages for its parent.
 */
#include "host/frame/controls/vq_combo_box.h"

#include "host/frame/controls/bitmap_item_delegate.h"
#include "host/frame/controls/combo_list_source.h"
#include "host/frame/dialogs/expression_value.h"
#include "host/frame/profile/profile_functions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

using qel::host::ComboListCache;

namespace {

constexpr const char* kHistorySection = "LabelHistory";

}  // namespace

// Created on first use and kept until the program ends, so the lists outlive the single boxes.
ComboListCache& CVqComboBox::Caches() {
    static ComboListCache caches;
    return caches;
}

CVqComboBox::CVqComboBox(int creationMode, QWidget* parent)
    : QComboBox(parent), creationMode_(creationMode) {
    setEditable(true);
    // Typed text must not become an entry by itself; the list holds only what the fillers add.
    setInsertPolicy(QComboBox::NoInsert);
    // The line edit exists only once the box is editable, so the hook is installed after
    // setEditable.
    if (creationMode_ == kAttached || creationMode_ == kCreated) hook_.Install(this);
    // Lets eventFilter see the Delete key pressed in the open list.
    view()->installEventFilter(this);
}

CVqComboBox::~CVqComboBox() { OnDestroy(); }

void CVqComboBox::ClearSymbolList() {
    ComboListCache& c = Caches();
    for (QStringList* list : {&c.m_listLabel, &c.m_listSymbol, &c.m_listBitSymbol}) {
        // clear() may keep the memory reserved; squeeze() gives it back.
        list->clear();
        list->squeeze();
    }
}

void CVqComboBox::ClearList() {
    ClearSymbolList();
    ComboListCache& c = Caches();
    for (QStringList* list : {&c.m_listFunc, &c.m_listFile, &c.m_listASMFile, &c.m_listSource}) {
        list->clear();
        list->squeeze();
    }
    c.m_listFuncId.clear();
    c.m_listFuncId.shrink_to_fit();
    c.m_listSourceId.clear();
    c.m_listSourceId.shrink_to_fit();
    // With no scope remembered, the next MakeList that finds a current object takes it for a new
    // one.
    c.m_lpszScope = nullptr;
}

int CVqComboBox::IsNewString(const QString& text) const {
    // MatchFixedString ignores case, so "Main.c" counts as present once "MAIN.C" is in the box.
    return findText(text, Qt::MatchFixedString) < 0 ? 1 : 0;
}

void CVqComboBox::addNames(const std::vector<std::string>& names) {
    for (const std::string& name : names) addItem(QString::fromLocal8Bit(name.c_str()));
}

int CVqComboBox::MakeList_Label() {
    // Switched off in the profile, the list stays empty, yet the result is still 1.
    if (AfxGetProfileInt("AddressCombobox", "DisplayItems", 1, nullptr) == 0) return 1;
    const unsigned limit = AfxGetProfileInt("AddressCombobox", "DisplayItemsCount", 30000, nullptr);
    addNames(qel::host::listSymbols(0, limit));
    return 1;
}

int CVqComboBox::MakeList_Symbol() {
    // The largest size_t means symbols are listed without a practical limit, whereas labels stop
    // at a count from the profile.
    addNames(qel::host::listSymbols(1, std::size_t(-1)));
    return 1;
}

int CVqComboBox::MakeList_Bitsymbol() {
    addNames(qel::host::listBitSymbols());
    return 1;
}

int CVqComboBox::MakeList_SrcFile_C() {
    for (const std::string& name : qel::host::listCSourceFiles()) {
        const QString text = QString::fromLocal8Bit(name.c_str());
        if (IsNewString(text)) addItem(text);
    }
    return 1;
}

int CVqComboBox::MakeList_Func(unsigned unitId) {
    const qel::host::NamedList functions = qel::host::listFunctions(unitId);
    for (std::size_t i = 0; i < functions.names.size(); ++i)
        addItem(QString::fromLocal8Bit(functions.names[i].c_str()), functions.ids[i]);
    return 1;
}

int CVqComboBox::MakeList_SrcFile_ASM() {
    for (const std::string& name : qel::host::listAsmSourceFiles()) {
        const QString text = QString::fromLocal8Bit(name.c_str());
        if (IsNewString(text)) addItem(text);
    }
    return 1;
}

int CVqComboBox::MakeList_History() {
    ComboListCache& c = Caches();
    // The flag belongs to the box while m_MRU is shared: each box reads the profile at its first
    // history fill, and later fills take the entries from memory.
    if (!historyLoaded_) {
        historyLoaded_ = true;
        c.m_MRU.read([](const std::string& key) {
            return AfxGetProfileString(kHistorySection, key.c_str(), "");
        });
    }
    for (const std::string& entry : c.m_MRU.entries()) {
        if (entry.empty()) continue;
        addItem(QString::fromLocal8Bit(entry.c_str()));
        c.m_listHistory.append(QString::fromLocal8Bit(entry.c_str()));
    }
    return 1;
}

int CVqComboBox::MakeList_Source() {
    const qel::host::NamedList sources = qel::host::listSources();
    for (std::size_t i = 0; i < sources.names.size(); ++i)
        addItem(QString::fromLocal8Bit(sources.names[i].c_str()), sources.ids[i]);
    return 1;
}

int CVqComboBox::entryWidth(const QString& text) const {
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Room for the vertical scroll bar is included so that it does not cover the end of the widest
    // entry.
    return fontMetrics().horizontalAdvance(text) + scrollBar + 2;
}

int CVqComboBox::MakeList(int kind, unsigned id) {
    // With lists disabled the box keeps its entries and text, and listKind_ is not set, so
    // OnDestroy will not save from it.
    if (AfxGetProfileInt("OTHER", "bEnableList", 1, nullptr) == 0) return 1;
    // Clearing the box and adding entries both change the edit text, so what the user typed is
    // kept here and put back at the end.
    const QString typed = currentText();
    clear();
    setCurrentIndex(-1);
    listKind_ = kind;

    ComboListCache& c = Caches();
    const void* scope = qel::host::currentObject();
    // Symbols belong to one loaded object. When the pointer differs, the label, symbol and bit
    // symbol lists are dropped before the switch tests whether they are empty; the file and
    // function lists stay.
    if (scope != c.m_lpszScope) {
        c.m_lpszScope = scope;
        ClearSymbolList();
    }

    QStringList* cache = nullptr;
    switch (kind) {
    case kLabels:
        cache = &c.m_listLabel;
        if (cache->isEmpty()) MakeList_Label();
        break;
    case kSymbols:
        cache = &c.m_listSymbol;
        if (cache->isEmpty()) MakeList_Symbol();
        break;
    case kBitSymbols:
        cache = &c.m_listBitSymbol;
        if (cache->isEmpty()) MakeList_Bitsymbol();
        break;
    case kCSourceFiles:
        cache = &c.m_listFile;
        if (cache->isEmpty()) MakeList_SrcFile_C();
        break;
    case kFunctions:
        cache = &c.m_listFunc;
        // The functions depend on the unit id, so the names of the previous unit cannot be reused.
        cache->clear();
        MakeList_Func(id);
        break;
    case kAsmSourceFiles:
        cache = &c.m_listASMFile;
        if (cache->isEmpty()) MakeList_SrcFile_ASM();
        break;
    case kHistory:
        cache = &c.m_listHistory;
        cache->clear();
        MakeList_History();
        // The history was just copied while filling; the box order is the list.
        cache->clear();
        break;
    case kSources:
        cache = &c.m_listSource;
        // The box is refilled every time; the cache only feeds the hook.
        MakeList_Source();
        break;
    default: break;
    }

    qel::host::CompletionList& hookList = hook_.List();
    hookList.full.clear();
    hookList.dataA.clear();
    hookList.dataB.clear();
    widest_ = 0;
    // An empty shared list means the box holds what was just filled in, so the entries are copied
    // from the box into both the shared list and the hook's list, in the box's order.
    if (cache && cache->isEmpty()) {
        for (int i = 0; i < count(); ++i) {
            const QString entry = itemText(i);
            cache->append(entry);
            hookList.full.push_back(entry.toStdString());
            widest_ = std::max(widest_, entryWidth(entry));
            const std::uint32_t data = itemData(i).toUInt();
            if (kind == kFunctions) {
                hookList.dataA.push_back(data);
                c.m_listSourceId.push_back(data);
            } else if (kind == kSources) {
                hookList.dataB.push_back(data);
                c.m_listFuncId.push_back(data);
            }
        }
    } else if (cache) {
        // The shared list already has entries, so the completion list and the widest width are
        // taken from it.
        for (const QString& entry : *cache) {
            hookList.full.push_back(entry.toStdString());
            widest_ = std::max(widest_, entryWidth(entry));
        }
        if (kind == kSources) {
            for (std::size_t i = 0; i < std::size_t(cache->size()) && i < c.m_listFuncId.size(); ++i)
                hookList.dataB.push_back(c.m_listFuncId[i]);
        }
    }
    hookList.useA = kind == kFunctions;
    hookList.useB = kind == kSources;

    // The list is never made wider than 128 times a "W". If that is 10 pixels, the limit is 1280:
    // a widest entry of 1500 gives a width of 1280 and an extent of 1500 to scroll, while one of
    // 300 gives 300 and no extent.
    const int limit = 128 * fontMetrics().horizontalAdvance(QLatin1Char('W'));
    if (limit < widest_) {
        droppedWidth_ = limit;
        horizontalExtent_ = widest_;
        view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        droppedWidth_ = widest_;
        horizontalExtent_ = 0;
    }
    view()->setMinimumWidth(droppedWidth_);
    setEditText(typed);
    return 1;
}

int CVqComboBox::MakeBitmapList(const QPixmap& strip, int imageCount) {
    if (strip.isNull()) return 0;
    imageCount_ = imageCount;
    // The entries are pictures without text, so there is nothing to type or complete.
    setEditable(false);
    droppedWidth_ = std::max(strip.width(), width());
    view()->setMinimumWidth(droppedWidth_);
    // A view does not take ownership of its delegate; passing the view as parent gets the delegate
    // deleted with it.
    view()->setItemDelegate(new qel::host::BitmapItemDelegate(strip, imageCount, view()));
    for (int i = 0; i < imageCount; ++i) addItem(QString());
    return 1;
}

void CVqComboBox::AddMRU() {
    // Leading zeros are dropped before storing, so spellings that differ only in them end up as
    // one text. This changes memory only.
    const std::string text = qel::host::LabelHistory::dropLeadingZeros(currentText().toStdString());
    if (!text.empty()) Caches().m_MRU.add(text);
}

void CVqComboBox::OnDestroy() {
    // The destructor calls this too, so after an explicit call the second one must do nothing.
    if (destroyed_) return;
    destroyed_ = true;
    // listKind_ is kHistory only after MakeList has read the profile into m_MRU, so a box that
    // never loaded the history cannot wipe the stored section.
    if (currentText().isEmpty() || listKind_ != kHistory) return;
    const auto saved = Caches().m_MRU.toSave([](const std::string& text) {
        return qel::host::evaluateExpression(text, 16).has_value();
    });
    // The section is written whole: entries deleted in this run stay deleted.
    AfxWriteProfileString(kHistorySection, nullptr, nullptr, nullptr);
    // This has to follow the clearing of the section, which would otherwise remove the new keys as
    // well.
    for (const auto& [key, value] : saved)
        AfxWriteProfileString(kHistorySection, key.c_str(), value.c_str(), nullptr);
}

void CVqComboBox::showPopup() {
    // The hook is told first, so it can act before the list becomes visible.
    hook_.OnDropDown();
    QComboBox::showPopup();
}

void CVqComboBox::deleteHistoryEntry() {
    const QModelIndex selected = view()->currentIndex();
    if (!selected.isValid()) return;
    // The text is copied before anything is removed, because the shared history and the hook's
    // list are searched by text. Left in the hook's list, the deleted entry would still be offered
    // as a completion.
    const QString entry = itemText(selected.row());
    Caches().m_MRU.remove(entry.toStdString());
    std::erase(hook_.List().full, entry.toStdString());
    removeItem(selected.row());
}

bool CVqComboBox::eventFilter(QObject* watched, QEvent* event) {
    // Delete removes an entry only while the edit text is empty. The event is then passed on to
    // the base class in either case.
    if (watched == view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && listKind_ == kHistory &&
        currentText().isEmpty()) {
        deleteHistoryEntry();
    }
    return QComboBox::eventFilter(watched, event);
}

CInPlaceVqComboBox::CInPlaceVqComboBox(QWidget* parent) : CVqComboBox(kCreated, parent) {
    // activated comes only from the user's choice, so filling the list or setting the index in
    // code does not commit.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
        emit notifyParent(kCommitMessage);
        emit notifyParent(kEndMessage);
    });
}

void CInPlaceVqComboBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Commit goes out before end, so the parent can take the text while the edit is still
        // open. Returning here keeps the combo box from handling the key itself.
        emit notifyParent(kCommitMessage);
        emit notifyParent(kEndMessage);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Only the end is sent, so the typed text is not committed.
        emit notifyParent(kEndMessage);
        return;
    }
    CVqComboBox::keyPressEvent(event);
}

void CInPlaceVqComboBox::focusOutEvent(QFocusEvent* event) {
    CVqComboBox::focusOutEvent(event);
    // Losing the focus ends without a commit. It can follow an end already sent for a key, so the
    // parent must cope with receiving the message twice.
    emit notifyParent(kEndMessage);
}
