// The example program (examples/first_program.c, built by its own script)
// on qelvarsim, loaded, then File > Reload: the program and source windows
// show the break column's marks of their code lines again, as the screen
// holds them once the reload is over, without a click or a scroll to
// repaint them. The views hear the load's final event while the load is
// still under way; a wait for the target then runs the events (a slow
// reply does), which the test does on purpose, so that the windows are
// drawn with the load unfinished.
#include "frame_target_fixture.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/app/vqb_doc.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/download/load_file.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/rundialogs/startup_symbol.h"
#include "host/srcwin/prg_view.h"
#include "host/srcwin/source_view_commands.h"
#include "host/srcwin/src_view.h"

#include "core/api/in1.h"
#include "core/api/load.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>

#include <string>

namespace qel::host::test {
namespace {

using qel::srcwin::kDisasmMode;
using qel::srcwin::kSourceMode;

constexpr std::uint32_t kReloadStart = 0x18000;      // the start-up code, no line
constexpr std::uint32_t kReloadMain = 0x1001C;  // main, line 23

// Pixels of a cell's inside that differ from its face: the text drawn.
int markInk(const QImage& screen, const QRect& cell) {
    const QRect inside = cell.adjusted(3, 3, -3, -3).intersected(screen.rect());
    if (inside.isEmpty()) return 0;
    const QRgb face = screen.pixel(inside.topLeft());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(screen.pixel(x, y)) + 60 < qGray(face)) ++count;
    return count;
}

// What the screen holds of a view's rows: the rows with code (in source
// mode the lines the symbol tables give an address, in disassembly mode the
// rows whose address cell has text), and of them the rows whose break cell
// has a mark.
struct DrawnRows {
    int code = 0;
    int marked = 0;
};

DrawnRows drawnRowsOf(const QImage& screen, const QWidget& frame, CSrcView& view) {
    DrawnRows drawn;
    auto& model = view.Model();
    const QPoint origin = view.viewport()->mapTo(&frame, QPoint(0, 0));
    for (int row = 1; row < int(view.GetLineMax()); ++row) {
        QRect address, mark;
        if (!view.GetRectColumn(CSrcView::kColBreak, row, mark)) continue;
        bool code = false;
        if (model.displayMode() == kSourceMode) {
            const std::int32_t line = model.topLine() + row - 1;
            std::uint32_t at = 0;
            code = line <= model.file().GetFileMaxLine() &&
                   LOAD_LineToAddr(model.file().GetFilename().c_str(), std::uint32_t(line), &at) == 1;
        } else {
            code = view.GetRectColumn(CSrcView::kColAddress, row, address) &&
                   markInk(screen, address.translated(origin)) > 0;
        }
        if (!code) continue;
        ++drawn.code;
        if (markInk(screen, mark.translated(origin)) > 0) ++drawn.marked;
    }
    return drawn;
}

// Hears the document's updates after the windows and, on "program loaded",
// runs the pending events as a wait for the target's reply does.
class EventsRunOnLoad : public CVqbDocView {
public:
    void OnUpdate(CVqbDocView*, long hint, void*) override {
        if (hint != 1010) return;
        ++heard;
        QApplication::processEvents();
    }
    int heard = 0;
};

class ProgramWindowReload : public FirstProgramTest {
protected:
    // The window's content as the screen holds it: painted earlier, not
    // drawn again for the picture.
    static QImage screenOf(CMainFrame& frame) {
        QApplication::processEvents();
        return frame.screen()->grabWindow(frame.winId()).toImage();
    }
};

TEST_P(ProgramWindowReload, TheBreakColumnsMarksStayAfterReload) {
    if (!built_) FAIL() << "gcc -m32 cannot build the example here";
    ASSERT_TRUE(connect({}));
    writeStartupSymbol(coreFunctions(), "");
    runStateCache().reset();
    vqbApp().CreateWindowTemplates();
    CMainFrame frame;
    frame.setLoadFile([](const std::string& path, int kind) { return Utility::LoadFile(path.c_str(), kind); });
    int errors = 0;
    frame.setErrorDisplay([&] { ++errors; });
    frame.resize(1000, 700);
    frame.show();
    frame.updateCommands();
    frame.action(41250)->trigger();
    auto* program = vqbApp().GetMDIClient()->findChild<CPrgView*>();
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(Utility::LoadFile(program_.c_str(), 4), 1);
    ASSERT_TRUE(waitFor([] { return pc() == kReloadStart; })) << std::hex << pc();
    ASSERT_EQ(program->Model().displayMode(), kDisasmMode);
    // A source window on the example's text, beside the program window.
    ASSERT_EQ(IN1_Put_PC(kReloadMain), 1);
    frame.updateCommands();
    frame.action(kCmdNewSourceWindow)->trigger();
    QMdiSubWindow* window = vqbApp().GetMDIClient()->activeSubWindow();
    ASSERT_NE(window, nullptr);
    auto* source = window->findChild<CSrcView*>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source, program);
    ASSERT_EQ(source->Model().displayMode(), kSourceMode);
    vqbApp().GetMDIClient()->tileSubWindows();
    ASSERT_EQ(errors, 0);

    const struct {
        const char* name;
        CSrcView* view;
    } views[] = {{"program window", program}, {"source window", source}};
    {
        const QImage screen = screenOf(frame);
        for (const auto& v : views) {
            const DrawnRows drawn = drawnRowsOf(screen, frame, *v.view);
            EXPECT_GT(drawn.code, 0) << v.name;
            EXPECT_EQ(drawn.marked, drawn.code) << v.name << " after the first load";
        }
    }

    EventsRunOnLoad pump;
    vqbApp().GetDocument()->AddView(&pump);
    struct Leave {
        EventsRunOnLoad& pump;
        ~Leave() { vqbApp().GetDocument()->RemoveView(&pump); }
    } leave{pump};
    frame.updateCommands();
    QAction* reload = frame.action(kCmdReload);
    ASSERT_NE(reload, nullptr);
    ASSERT_TRUE(reload->isEnabled());
    reload->trigger();
    ASSERT_TRUE(waitFor([] { return LOAD_IsLoading() == 0 && pc() == kReloadStart; }));
    EXPECT_EQ(pump.heard, 1);
    EXPECT_EQ(errors, 0);
    // Given its time (bounded) the screen comes to show every mark.
    QImage screen;
    const auto allMarked = [&] {
        screen = screenOf(frame);
        for (const auto& v : views) {
            const DrawnRows drawn = drawnRowsOf(screen, frame, *v.view);
            if (drawn.code == 0 || drawn.marked != drawn.code) return false;
        }
        return true;
    };
    const bool marked = waitFor(allMarked);
    screen.save(QString::fromStdString(artifact("program-window-reloaded.png").string()));
    EXPECT_TRUE(marked);
    for (const auto& v : views) {
        const DrawnRows drawn = drawnRowsOf(screen, frame, *v.view);
        EXPECT_GT(drawn.code, 0) << v.name;
        EXPECT_EQ(drawn.marked, drawn.code) << v.name << " after File > Reload";
    }
}

INSTANTIATE_TEST_SUITE_P(Links, ProgramWindowReload, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
