// The combo box of nearly every address, expression, symbol or file field:
// it fills its list with one kind of names from the loaded program or from
// the history, shares its lists with every other box of the run, sizes the
// drop-down list to its widest entry and completes what the user types.
#pragma once

#include "host/frame/controls/combo_edit_hook.h"
#include "host/frame/controls/combo_list_cache.h"
#include "platform/portable_types.h"

#include <QComboBox>
#include <QPixmap>

#include <cstdint>
#include <memory>

class QEL_EXPORT CVqComboBox : public QComboBox {
    Q_OBJECT
public:
    enum Kind {
        kLabels = 0,
        kSymbols = 1,
        kBitSymbols = 2,
        kCSourceFiles = 3,
        kFunctions = 4,
        kAsmSourceFiles = 5,
        kHistory = 6,
        kSources = 7,
    };
    // Creation modes: attached to a dialog's field, or made by the program;
    // either gets completion.
    static constexpr int kAttached = 0;
    static constexpr int kCreated = 1;

    explicit CVqComboBox(int creationMode = kCreated, QWidget* parent = nullptr);
    ~CVqComboBox() override;

    // Fills the list with names of the kind (the unit id for functions); 1.
    int MakeList(int kind, unsigned id = 0);
    static void ClearSymbolList();
    static void ClearList();
    // Shows the entries as pictures: the strip holds `imageCount` images of
    // equal height, one entry each; 1, or 0 for an empty strip.
    int MakeBitmapList(const QPixmap& strip, int imageCount);
    int ImageCount() const { return imageCount_; }

    // Puts the box's text in front of the history.
    void AddMRU();
    // Saves the history when this is a history box with a text.
    void OnDestroy();

    int ListKind() const { return listKind_; }
    int WidestEntry() const { return widest_; }
    int DroppedWidth() const { return droppedWidth_; }
    int HorizontalExtent() const { return horizontalExtent_; }
    ComboEditHook& Hook() { return hook_; }

    static qel::host::ComboListCache& Caches();

    void showPopup() override;

protected:
    int IsNewString(const QString& text) const;
    int MakeList_Label();
    int MakeList_Symbol();
    int MakeList_Bitsymbol();
    int MakeList_SrcFile_C();
    int MakeList_Func(unsigned unitId);
    int MakeList_SrcFile_ASM();
    int MakeList_History();
    int MakeList_Source();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addNames(const std::vector<std::string>& names);
    int entryWidth(const QString& text) const;
    void deleteHistoryEntry();

    int creationMode_;
    ComboEditHook hook_;
    int widest_ = 0;
    int listKind_ = -1;
    bool historyLoaded_ = false;
    int droppedWidth_ = 0;
    int horizontalExtent_ = 0;
    bool destroyed_ = false;
    int imageCount_ = 0;
};

// An in-place editor: tells its parent to commit (Return, a chosen entry)
// and to end the edit (Escape, focus loss).
class QEL_EXPORT CInPlaceVqComboBox : public CVqComboBox {
    Q_OBJECT
public:
    static constexpr std::uint32_t kCommitMessage = 0x504;
    static constexpr std::uint32_t kEndMessage = 0x502;

    explicit CInPlaceVqComboBox(QWidget* parent = nullptr);

signals:
    // The parent's two messages, each with both parameters 0.
    void notifyParent(std::uint32_t message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
