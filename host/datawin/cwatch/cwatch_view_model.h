// One window of the C watch family without its drawing: which list it
// shows, its selection, scrolling and commands, what each target event
// means for it, its name panes, finding, and its part in drag and drop.
// The rows themselves are the program-wide CwatchModel's.
#pragma once

#include "host/datawin/cwatch/cwatch_model.h"
#include "host/datawin/cwatch/cwatch_prompts.h"
#include "platform/window/target_turn.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CVFileScope;
class CVLocalScope;

namespace qel::host {

namespace cwatch_command {
inline constexpr std::uint32_t kFont = 42000;
inline constexpr std::uint32_t kColour = 42002;
inline constexpr std::uint32_t kRadix = 42105;
inline constexpr std::uint32_t kClear = 42300;
inline constexpr std::uint32_t kRamMonitorArea = 42302;
inline constexpr std::uint32_t kSampling = 42303;
inline constexpr std::uint32_t kAdd = 42500;
inline constexpr std::uint32_t kAddPointer = 42501;
inline constexpr std::uint32_t kDel = 42502;
inline constexpr std::uint32_t kSet = 42503;
inline constexpr std::uint32_t kCancel = 42504;
inline constexpr std::uint32_t kDelAll = 42505;
inline constexpr std::uint32_t kLayout = 42506;
inline constexpr std::uint32_t kSort = 42507;
inline constexpr std::uint32_t kDisplayString = 42508;
inline constexpr std::uint32_t kRamMonitorEnable = 42509;
inline constexpr std::uint32_t kCwatch = 42510;
inline constexpr std::uint32_t kCwatchPointer = 42511;
inline constexpr std::uint32_t kFind = 57636;
}  // namespace cwatch_command

// The texts of a window's name bar: pane 1, and pane 3 of the local window.
struct CwatchNamePanes {
    std::string name;
    std::string fileName;
};

enum class CwatchDropEffect { None, Copy, Move };

class CwatchViewModel {
public:
    // A window of the kind is being made: its bit in the open mask is set.
    // Nothing reaches the target and nothing is shown until `Open`.
    CwatchViewModel(CwatchModel& model, int kind, CwatchPrompts& prompts);
    // The window has gone: its list is emptied, and with the last window of
    // the family the C watch's too.
    ~CwatchViewModel();
    CwatchViewModel(const CwatchViewModel&) = delete;
    CwatchViewModel& operator=(const CwatchViewModel&) = delete;

    CwatchModel& model() { return model_; }
    const CwatchModel& model() const { return model_; }
    int kind() const { return kind_; }
    CwatchList& rows() { return model_.list(kind_); }
    const CwatchList& rows() const { return model_.list(kind_); }

    // What the window should do; each may be left empty.
    void setRepaint(std::function<void()> repaint) { repaint_ = std::move(repaint); }
    void setPanesChanged(std::function<void()> changed) { panesChanged_ = std::move(changed); }
    // The error module's display of the current error; its kind.
    void setCurrentErrorDisplay(std::function<std::int32_t()> show) { showCurrentKind_ = std::move(show); }
    // Writes the family's settings (the RAM-monitor commands change them).
    void setSaveSettings(std::function<void()> save) { saveSettings_ = std::move(save); }
    // Asked before the target is read: false while target work is under
    // way, when the window keeps what it shows and reads later.
    void setReadGate(std::function<bool()> mayRead) { mayRead_ = std::move(mayRead); }
    // What a stop reads: the RAM-monitor copy, the program counter and the
    // rows shown.
    void ReadAgain();

    // The window is whole and opens: the RAM-monitor copy is refreshed, the
    // C watch's file loaded (its errors shown) and the program counter read.
    void Open();
    // The window closes: an opened C watch's rows go to the program's file.
    void Close();

    // Lines that fit the window (the last may be cut) and whole lines.
    void setGeometry(int visibleLines, int fullLines, int columns);
    int visibleLines() const { return visibleLines_; }
    int fullLines() const { return fullLines_; }
    // The window grew or shrank.
    void OnSize(int visibleLines, int fullLines, int columns, bool grew);

    // A target event or a hint of the document.
    void OnUpdate(std::int32_t code);
    const CwatchNamePanes& panes() const { return panes_; }

    bool hideTypes() const { return hideTypes_; }
    int hScrollPos() const { return hScrollPos_; }
    static constexpr int kHScrollRange = 256;
    // The highest top row, 0 when every row fits (the bar hidden).
    int verticalRange() const;

    bool hasSelection() const { return rows().selectedIndex() >= 0; }
    bool delAllowed() const;
    bool setAllowed() const;
    bool enabled(std::uint32_t command) const;
    bool checked(std::uint32_t command) const;
    // Runs a command of the window's "&Option" menu; false for one it does
    // not have (the font and the find dialog are the window's).
    bool run(std::uint32_t command);

    // The row of a visible line, -1 below the rows.
    int rowAt(int line) const;
    // A press on a line: selects its row; true when it was already selected
    // (a drag may start).
    bool press(int line);
    // A double click: a leaf's radix cycles, a collapsed row expands, an
    // expanded one collapses.
    void doubleClick(int line);
    enum class Key { PageUp, PageDown, Home, End, Up, Down, Left, Right, Delete };
    void key(Key key);
    enum class Scroll { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom };
    // The rows moved by (towards the head positive).
    int scrollVertical(Scroll how, int thumb = 0);
    // The characters moved by.
    int scrollHorizontal(Scroll how, int thumb = 0);

    // The find dialog's next match: no wrap-around, 402 when none.
    void findNext(const std::string& pattern, bool matchCase, bool wildcards, bool down);

    // Dragging a row: its expression; none below the rows.
    std::optional<std::string> startDrag(int line);
    // The drag ended; a move onto this window removes the row it started on.
    void finishDrag(bool moved);
    bool dragging() const { return dragRow_ >= 0; }
    bool draggingChild() const { return dragging() && draggingChild_; }
    CwatchDropEffect dropEffect(bool hasText, bool ownDrag, int line) const;
    // The dropped text (own drag, or through AddCWatch / AddCWatchPointer
    // with Shift into the C watch) goes in front of the row at the line.
    bool drop(const std::string& text, bool ownDrag, bool shift, int line);

private:
    void repaint();
    void refresh();
    void maintainList();
    void selectOnly(int index);
    void clearSelection();
    void sampleTick();
    void askRamMonitorArea();
    void addFromDialog(bool pointer);
    void setSelected();
    int showCurrentError() const;
    void saveSettings();

    CwatchModel& model_;
    int kind_;
    CwatchPrompts& prompts_;
    std::function<void()> repaint_;
    std::function<bool()> mayRead_ = [] { return !win::targetTurnHeld(); };
    std::function<void()> panesChanged_;
    std::function<std::int32_t()> showCurrentKind_;
    std::function<void()> saveSettings_;

    int visibleLines_ = 0;
    int fullLines_ = 0;
    int columns_ = 0;
    int hScrollPos_ = 0;
    bool hideTypes_ = false;
    bool globalsBuilt_ = false;
    const CVFileScope* fileScope_ = nullptr;
    const CVLocalScope* localScope_ = nullptr;
    CwatchNamePanes panes_;
    int dragRow_ = -1;
    bool draggingChild_ = false;
    bool droppedOnItself_ = false;
    bool opened_ = false;
    bool closed_ = false;
};

}  // namespace qel::host
