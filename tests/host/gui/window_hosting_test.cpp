// Windows opened through the application's templates, over the real core
// and target GUI libraries (for the error texts): frames in a real window
// area, views on the one document, and the built-in window commands of the
// main window taking the same path.
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/templates/built_in_windows.h"
#include "host/frame/views/core_view.h"
#include "host/frame/views/sizeable.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/support/case_folder.h"
#include "tests/support/loaded_library.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <QMenuBar>

#include <filesystem>
#include <fstream>
#include <memory>

// Opens windows from pairs of frame and view meta-objects, either directly with
// CreateMDIChildFrame or through commands run on a main frame's router, then checks the QMdiArea,
// the document's views and the recorded message boxes. The small widget classes at the top serve
// as good and unusable inputs to the templates. The cases share the process-wide vqbApp(), so init
// installs a new UI recorder and cleanup resets the application. A window area has to be
// registered before a frame can open; a CMainFrame registers its own. The metatype declaration
// lets class pointers travel through a Qt Test data table.
Q_DECLARE_METATYPE(const QMetaObject*)

namespace qel::host::test {

// A data window's frame as a window library writes one.
class CHostTestWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    // Q_INVOKABLE lets a frame be made from the meta-object alone, which is what a template is
    // given. The name set here is also the profile section that holds the saved window size, so
    // the form test must write to the same "HostTestWindow".
    Q_INVOKABLE explicit CHostTestWnd(QWidget* parent = nullptr) : CVqbCoreWnd(parent) {
        m_strWndName = QStringLiteral("HostTestWindow");
        m_strTitle = QStringLiteral("Host Test Window");
    }
};

// A view that counts its initial updates and draws its class name.
class CHostTestView : public CCoreView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CHostTestView(QWidget* parent = nullptr) : CCoreView(parent) {}
    // Passes on to the base, so the normal first update still happens; a freshly opened window is
    // expected to show a count of exactly 1.
    void OnInitialUpdate() override {
        ++initialUpdates;
        CCoreView::OnInitialUpdate();
    }
    void OnDraw(QPainter* painter) override {
        // The meta-object gives the run-time class, so CHostDerivedView draws its own name through
        // this inherited method.
        painter->drawText(QRect(QPoint(0, 0), viewport()->size()), Qt::AlignCenter,
                          QString::fromLatin1(metaObject()->className()));
    }
    int initialUpdates = 0;
};

// Another class whose name is CHostTestView's in other letters.
class CHOSTTESTVIEW : public CCoreView {
    Q_OBJECT
public:
    // No window of this class is ever opened; its meta-object is used in lookups, where a match
    // can come only from comparing names without regard to case.
    Q_INVOKABLE explicit CHOSTTESTVIEW(QWidget* parent = nullptr) : CCoreView(parent) {}
};

// Derived under another name: not counted as its base.
class CHostDerivedView : public CHostTestView {
    Q_OBJECT
public:
    // Being a real subclass, it would satisfy an inheritance check for CHostTestView. The expected
    // counts therefore hold only if views are matched by name.
    Q_INVOKABLE explicit CHostDerivedView(QWidget* parent = nullptr) : CHostTestView(parent) {}
};

// A form of two fixed-size fields.
class CHostFormView : public CSizeableFormView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CHostFormView(QWidget* parent = nullptr) : CSizeableFormView(parent) {
        auto* layout = new QVBoxLayout;
        for (const char* text : {"Address:", "Value:"}) {
            auto* field = new QLabel(QString::fromLatin1(text));
            // Fixed sizes give the form a known lower bound: two fields make it at least 160 wide
            // and 2 * 24 = 48 high, the figures the size test checks.
            field->setFixedSize(160, 24);
            layout->addWidget(field);
        }
        SetLayoutMap(layout);
    }
};

// A view whose constructor raises a document update before its own state
// exists, as a view changing the target while it is made would.
class CHostLateStateView : public CCoreView {
    Q_OBJECT
public:
    // The base is already constructed when the update goes out, and virtual calls already reach
    // this class's OnUpdate, yet heard_ is still empty. If the document delivered 1026 to this
    // view now, it would write through a null pointer.
    Q_INVOKABLE explicit CHostLateStateView(QWidget* parent = nullptr) : CCoreView(parent) {
        if (CVqbDoc* document = vqbApp().GetDocument()) document->UpdateAllViews(nullptr, 1026);
        heard_ = std::make_unique<std::vector<long>>();
    }
    // Has no null check, so delivery before the constructor's last line cannot pass unnoticed. The
    // recorded hints keep their order of arrival, which the test compares exactly.
    void OnUpdate(CVqbDocView*, long hint, void*) override { heard_->push_back(hint); }
    const std::vector<long>& heard() const { return *heard_; }

private:
    std::unique_ptr<std::vector<long>> heard_;
};

// Classes no window can be made of.
class CHostNoFrame : public QWidget {
    Q_OBJECT
public:
    // Can be made from its meta-object, so opening gets as far as having a widget and must then
    // reject it for not being a frame.
    Q_INVOKABLE explicit CHostNoFrame(QWidget* parent = nullptr) : QWidget(parent) {}
};
class CHostNoDocView : public QWidget {
    Q_OBJECT
public:
    // Also constructible, but not a view of the document; it serves again as a class name with no
    // open window.
    Q_INVOKABLE explicit CHostNoDocView(QWidget* parent = nullptr) : QWidget(parent) {}
};
class CHostNotMadeView : public CCoreView {
    Q_OBJECT
public:
    // Without Q_INVOKABLE the meta-object knows no constructor, so creation by
    // QMetaObject::newInstance yields null although the class itself is a proper view.
    explicit CHostNotMadeView(QWidget* parent = nullptr) : CCoreView(parent) {}
};

// Qt Test runs initTestCase once, and init and cleanup around each test function and each data
// row. Members live for the whole run, so the folder and the profile file in it carry over from
// one case to the next.
class WindowHosting : public QObject {
    Q_OBJECT

    qel::test::LoadedLibrary core_{"libqelvardll.so"};
    qel::test::LoadedLibrary gui_{"libqelvargui.so"};
    ::qel::test::CaseFolder folder_{"qelvar-hosting-"};
    // Shared with the installed UI services; keeping a pointer here lets a test read the calls
    // after the host has made them.
    std::shared_ptr<ui::RecordingUiServices> ui_;

    // Picks the message boxes out of the recorded calls and copies their texts, so an empty result
    // means that no error was shown.
    std::vector<std::string> errorBoxes() const {
        std::vector<std::string> texts;
        for (const auto& call : ui_->callsOf(ui::UiCall::Kind::MessageBox)) texts.push_back(call.text);
        return texts;
    }

    // subWindowList() returns a copy, so deleting windows does not disturb the loop. Direct
    // deletion takes effect at once, without waiting for the event loop, so a count taken right
    // afterwards is already correct.
    static void closeAll(QMdiArea& area) {
        for (QMdiSubWindow* window : area.subWindowList()) delete window;
    }

    // QVERIFY returns from the function it stands in, so a failed save is recorded as a failure
    // while the calling test carries on to its next line. The helper must return void for the same
    // reason.
    static void saveScreenshot(QWidget& widget, const char* name) {
        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
        QVERIFY(widget.grab().save(QStringLiteral(QEL_TEST_ARTIFACTS "/") + QLatin1String(name)));
    }

private slots:
    // A failed load here makes Qt Test skip the test functions. ERR_Init comes after the modules
    // are set and is not repeated in cleanup, unlike the settings before it.
    void initTestCase() {
        QVERIFY2(core_, core_.error().c_str());
        QVERIFY2(gui_, gui_.error().c_str());
        vqbApp().SetModules(core_.get(), gui_.get(), nullptr, nullptr);
        vqbApp().SetProfileFile(folder_.path() / "qelvar.ini");
        vqbApp().SetInitial(0);
        ERR_Init();
    }

    void init() {
        // A new recorder for each case keeps one test's message boxes out of the next one's
        // errorBoxes().
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
    }

    // Repeats the settings of initTestCase after Reset. The window area is cleared because tests
    // register a local QMdiArea, which is already destroyed when cleanup runs; a kept pointer
    // would dangle.
    void cleanup() {
        ui::installUiServices(nullptr);
        vqbApp().Reset();
        vqbApp().SetModules(core_.get(), gui_.get(), nullptr, nullptr);
        vqbApp().SetProfileFile(folder_.path() / "qelvar.ini");
        vqbApp().SetInitial(0);
        vqbApp().SetMDIClient(nullptr);
    }

    void aTemplateOpensAFrameWithItsViewAndWindowId() {
        QMdiArea area;
        area.resize(640, 400);
        area.show();
        vqbApp().SetMDIClient(&area);
        CVqbDocTemplate* made = vqbApp().CreateDocTemplate(
            900, &CVqbDoc::staticMetaObject, &CHostTestWnd::staticMetaObject, &CHostTestView::staticMetaObject);
        QVERIFY(made);
        // The id is given to the template before opening; the frame then reports the same id, and
        // GetDocTemplate finds the template by it.
        made->SetWinID(43210);
        QCOMPARE(vqbApp().CreateMDIChildFrame(made), 1);
        auto* frame = qobject_cast<CHostTestWnd*>(area.activeSubWindow());
        QVERIFY(frame);
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->GetWinID(), 43210);
        QCOMPARE(frame->windowTitle(), QStringLiteral("Host Test Window"));
        auto* view = qobject_cast<CHostTestView*>(frame->View());
        QVERIFY(view);
        // One update and one document view together show that the view was made, registered and
        // initialised once, not twice by frame and template.
        QCOMPARE(view->initialUpdates, 1);
        QCOMPARE(vqbApp().GetDocument()->Views().size(), std::size_t{1});
        QCOMPARE(vqbApp().GetDocTemplate(43210), made);
        // Only sets the size for the picture; no check depends on it.
        frame->resize(360, 220);
        saveScreenshot(area, "window-template-open-in-mdi-area.png");
    }

    void aViewHearsTheDocumentOnlyOnceItIsWhole() {
        QMdiArea area;
        area.show();
        vqbApp().SetMDIClient(&area);
        CVqbDocTemplate* made = vqbApp().CreateDocTemplate(
            904, &CVqbDoc::staticMetaObject, &CHostTestWnd::staticMetaObject, &CHostLateStateView::staticMetaObject);
        QVERIFY(made);
        QCOMPARE(vqbApp().CreateMDIChildFrame(made), 1);
        auto* first = qobject_cast<CHostLateStateView*>(qobject_cast<CVqbCoreWnd*>(area.activeSubWindow())->View());
        // Opening the second window runs its constructor, which raises 1026 while the first window
        // is already listening.
        QCOMPARE(vqbApp().CreateMDIChildFrame(made), 1);
        auto* second = qobject_cast<CHostLateStateView*>(qobject_cast<CVqbCoreWnd*>(area.activeSubWindow())->View());
        QVERIFY(first && second && first != second);
        // The open window hears the update the second raised while it was made;
        // each hears its own initial update (hint 0).
        QCOMPARE(first->heard(), (std::vector<long>{0, 1026}));
        QCOMPARE(second->heard(), (std::vector<long>{0}));

        // A view made outside a template (a pane its frame adds) hears the
        // document from its initial update on.
        auto* loose = new CHostLateStateView;
        // The loose view is on the document's list from construction, yet 1002 must not reach it:
        // being listed and being ready to hear updates are separate states.
        QCOMPARE(vqbApp().GetDocument()->Views().size(), std::size_t{3});
        vqbApp().GetDocument()->UpdateAllViews(nullptr, 1002);
        QVERIFY(loose->heard().empty());
        loose->OnInitialUpdate();
        vqbApp().GetDocument()->UpdateAllViews(nullptr, 1003);
        QCOMPARE(loose->heard(), (std::vector<long>{0, 1003}));
        // Traced: 0 from its own initial update, 1026 from the second view's constructor, 1026
        // again from the loose view's constructor, then the two updates sent here, 1002 and 1003.
        QCOMPARE(first->heard(), (std::vector<long>{0, 1026, 1026, 1002, 1003}));
        // It was made without a parent, so nothing else would delete it.
        delete loose;
        closeAll(area);
    }

    // Column names and types must match the QFETCH lines of the test below. The first three rows
    // break one class at a time with an area present; the last has good classes but nowhere to put
    // the frame.
    void failedCreationsLeaveNothingBehind_data() {
        QTest::addColumn<const QMetaObject*>("frameClass");
        QTest::addColumn<const QMetaObject*>("viewClass");
        QTest::addColumn<bool>("withArea");
        QTest::newRow("frame class is no frame")
            << &CHostNoFrame::staticMetaObject << &CHostTestView::staticMetaObject << true;
        QTest::newRow("view class is no document view")
            << &CHostTestWnd::staticMetaObject << &CHostNoDocView::staticMetaObject << true;
        QTest::newRow("view class cannot be made")
            << &CHostTestWnd::staticMetaObject << &CHostNotMadeView::staticMetaObject << true;
        QTest::newRow("no window area")
            << &CHostTestWnd::staticMetaObject << &CHostTestView::staticMetaObject << false;
    }

    void failedCreationsLeaveNothingBehind() {
        QFETCH(const QMetaObject*, frameClass);
        QFETCH(const QMetaObject*, viewClass);
        QFETCH(bool, withArea);
        QMdiArea area;
        // In the row without an area the application keeps the null client left by the preceding
        // cleanup.
        if (withArea) vqbApp().SetMDIClient(&area);
        CVqbDocTemplate* made = vqbApp().CreateDocTemplate(901, &CVqbDoc::staticMetaObject, frameClass, viewClass);
        // Unusable classes do not stop the template from being made; the failure shows only when a
        // window is opened from it.
        QVERIFY(made);
        QCOMPARE(vqbApp().CreateMDIChildFrame(made), 0);
        QVERIFY(area.subWindowList().isEmpty());
        // Checks the view list as well as the area, since a view made before the failure would
        // otherwise stay registered with the document. Afterwards a null template must give the
        // same result, 0.
        QVERIFY(vqbApp().GetDocument()->Views().empty());
        QCOMPARE(vqbApp().CreateMDIChildFrame(nullptr), 0);
    }

    void openWindowsAreFoundByViewClassNameInAnyCase() {
        QMdiArea area;
        area.show();
        vqbApp().SetMDIClient(&area);
        CVqbDocTemplate* plain = vqbApp().CreateDocTemplate(
            902, &CVqbDoc::staticMetaObject, &CHostTestWnd::staticMetaObject, &CHostTestView::staticMetaObject);
        CVqbDocTemplate* derived = vqbApp().CreateDocTemplate(
            903, &CVqbDoc::staticMetaObject, &CHostTestWnd::staticMetaObject, &CHostDerivedView::staticMetaObject);
        QCOMPARE(vqbApp().CreateMDIChildFrame(plain), 1);
        QMdiSubWindow* first = area.activeSubWindow();
        QCOMPARE(vqbApp().CreateMDIChildFrame(plain), 1);
        QCOMPARE(vqbApp().CreateMDIChildFrame(derived), 1);
        QMdiSubWindow* last = area.activeSubWindow();
        QVERIFY(first != last);

        // Three windows are open, but the answer is 2: the derived view is left out.
        QCOMPARE(vqbApp().CountOpenMDIChildFrame(&CHostTestView::staticMetaObject), 2);
        QCOMPARE(vqbApp().CountOpenMDIChildFrame(&CHOSTTESTVIEW::staticMetaObject), 2);
        QCOMPARE(vqbApp().CountOpenMDIChildFrame(&CHostDerivedView::staticMetaObject), 1);
        // The name is given without a namespace, although className() of these classes includes
        // qel::host::test, so the lookup has to work on the bare class name.
        QCOMPARE(vqbApp().CountOpenMDIChildFrameByName("chosttestview"), 2);

        // The first open view of the name, in the document's order.
        QCOMPARE(vqbApp().ActiveMDIChildFrame(&CHOSTTESTVIEW::staticMetaObject), 1);
        QCOMPARE(area.activeSubWindow(), first);
        // A search that finds nothing returns 0 and leaves the active window as it was.
        QCOMPARE(vqbApp().ActiveMDIChildFrame(&CHostNoDocView::staticMetaObject), 0);
        QCOMPARE(area.activeSubWindow(), first);

        QWidget* view = nullptr;
        // With 0 as second argument the window is found and its view handed out, but the active
        // window stays. With 1, as below, it is also activated; the view pointer may be null when
        // it is not wanted.
        QCOMPARE(vqbApp().QueryOpenWindow("CHOSTDERIVEDVIEW", 0, &view), 1);
        QCOMPARE(area.activeSubWindow(), first);
        QCOMPARE(view, qobject_cast<CVqbCoreWnd*>(last)->View());
        QCOMPARE(vqbApp().QueryOpenWindow("chostderivedview", 1, nullptr), 1);
        QCOMPARE(area.activeSubWindow(), last);
        // Frames by their exact class name only.
        QCOMPARE(vqbApp().GetFrameWnd("CHostTestWnd"), first);
        QCOMPARE(vqbApp().GetFrameWnd("chosttestwnd"), nullptr);

        // A closed window is no longer counted.
        delete first;
        // Two plain windows were open and one was deleted, so the count falls from 2 to 1; the
        // view must have left the document together with its frame.
        QCOMPARE(vqbApp().CountOpenMDIChildFrame(&CHostTestView::staticMetaObject), 1);
        closeAll(area);
        QCOMPARE(vqbApp().CountOpenMDIChildFrame(&CHostTestView::staticMetaObject), 0);
    }

    // Writes a definition file describing three windows of a stub library, lets the main frame
    // load it, and then runs their commands as a menu would.
    void aWindowLibraryOpensItsWindowsThroughTheHost() {
        const auto definition = folder_.path() / "stub.def";
        std::ofstream out(definition);
        const std::vector<std::pair<int, std::string>> entries{
            {41930, "Stub Window"}, {41931, "Stub List Window"}, {41932, "Broken Stub Window"}};
        // WindowCount has to agree with the number of numbered sections that follow. The first one
        // comes out as [Window0] with Title=Stub Window and ID=41930, and the numbering ends at
        // [Window2].
        out << "[GENERAL]\nWindowCount=" << entries.size() << "\n";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            out << "[Window" << i << "]\nTitle=" << entries[i].second << "\nID=" << entries[i].first
                << "\nAppend=1\nModule=" QEL_HOST_STUB_MDI_WINDOW_LIBRARY
                   "\nInitialize=InitializeMDIChildFrame\nCreate=CreateMDIChildFrame\n"
                   "IsEnableToOpen=IsEnableToOpenMDIChildFrame\nGetOptionMenuID=GetOptionMenuID\n";
        }
        // Closing flushes the text to disk. It has to happen, and the file name has to be set,
        // before CMainFrame is constructed, because the entries are already loaded when the
        // constructor returns.
        out.close();
        vqbApp().SetDefFilename(definition.string());
        CMainFrame frame;
        QCOMPARE(frame.addIns().entries().size(), entries.size());
        QMdiArea& area = *frame.mdiArea();
        frame.resize(800, 560);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        QVERIFY(frame.router().run(41930));
        QCOMPARE(area.subWindowList().size(), 1);
        auto* single = qobject_cast<CVqbCoreWnd*>(area.activeSubWindow());
        QVERIFY(single);
        QCOMPARE(single->GetWinID(), 41930);
        QCOMPARE(QLatin1String(single->View()->metaObject()->className()), QLatin1String("CStubView"));

        frame.router().run(41931);
        frame.router().run(41931);
        // One stub window plus two list windows makes 3; unlike 41930, the list command makes a
        // new window on its second run.
        QCOMPARE(area.subWindowList().size(), 3);
        QCOMPARE(qobject_cast<CVqbCoreWnd*>(area.activeSubWindow())->GetWinID(), 41931);
        // Single: brought to the front, not made again.
        frame.router().run(41930);
        QCOMPARE(area.subWindowList().size(), 3);
        QCOMPARE(area.activeSubWindow(), single);
        QVERIFY(errorBoxes().empty());

        // With two list windows open a third is refused with error 200, while the broken window
        // fails in creation with error 201. Neither adds a subwindow, so the count stays 3.
        frame.router().run(41931);
        frame.router().run(41932);
        QCOMPARE(area.subWindowList().size(), 3);
        QCOMPARE(errorBoxes(), (std::vector<std::string>{"ERROR 200: Can't open more Stub List window.\n",
                                                        "ERROR 201: Can't Create Broken Stub window.\n"}));

        QCOMPARE(vqbApp().CountOpenMDIChildFrameByName("cstublistview"), 2);
        QCOMPARE(vqbApp().CountOpenMDIChildFrameByName("CSTUBVIEW"), 1);
        // The stub window was in front until now, so finding id 41931 active afterwards proves
        // that the lookup by name activates as well.
        QCOMPARE(vqbApp().ActiveMDIChildFrameByName("cStubListView"), 1);
        QCOMPARE(qobject_cast<CVqbCoreWnd*>(area.activeSubWindow())->GetWinID(), 41931);

        area.tileSubWindows();
        saveScreenshot(frame, "stub-window-library-in-mdi-area.png");
        closeAll(area);
    }

    void toolBarButtonsShowTheirImagesAndLabels() {
        CMainFrame frame;
        frame.resize(800, 200);
        frame.setToolBarButtons({kCmdGo, kCmdCome, 0, kCmdStep, kCmdOver, kCmdReturn, 0, kCmdStop, kCmdBreak,
                                 kCmdReset, 0, 41250});
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CVqbToolBar* bar = frame.mainToolBar();
        QCOMPARE(bar->GetFirstButtonIndex(), 0);
        // Images from the installed theme; a window kind's command has none
        // and shows its label even with labels off.
        for (const std::uint32_t id : {kCmdGo, kCmdStep, kCmdStop, kCmdBreak}) QVERIFY(!frame.action(id)->icon().isNull());
        QVERIFY(frame.action(41250)->icon().isNull());
        saveScreenshot(frame, "main-frame-toolbar-icons.png");
        // Works on a copy of the current style, so only the labels setting changes when it is
        // applied.
        ToolBarStyle style = frame.toolBarStyle();
        style.labels = false;
        frame.applyToolBarStyle(style);
        QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // The bar as a whole is now icon-only, so the greater width can come only from the label
        // drawn on the button that has no image.
        QVERIFY(bar->widgetForAction(frame.action(41250))->width() >
                bar->widgetForAction(frame.action(kCmdGo))->width());
        saveScreenshot(frame, "main-frame-toolbar-icons-without-labels.png");
    }

    void aFormShrinksItsFrameUnlessASizeWasSaved() {
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        vqbApp().SetMDIClient(&area);
        CVqbDocTemplate* made = vqbApp().CreateDocTemplate(
            904, &CVqbDoc::staticMetaObject, &CHostTestWnd::staticMetaObject, &CHostFormView::staticMetaObject);
        settings::PrivateProfile profile(vqbApp().ProfilePath());
        // An empty value stands for no saved size. It is written first because the profile file is
        // shared by the whole run.
        profile.putString("HostTestWindow", "WindowSize", "");
        QCOMPARE(vqbApp().CreateMDIChildFrame(made), 1);
        auto* fitted = qobject_cast<CVqbCoreWnd*>(area.activeSubWindow());
        QVERIFY(qobject_cast<CSizeableFormView*>(fitted->View())->IsInitialized());
        QVERIFY(fitted->width() <= fitted->sizeHint().width());
        QVERIFY(fitted->height() <= fitted->sizeHint().height());
        // Shrunk to the form, not below it: both fields show.
        QVERIFY(fitted->View()->height() >= 2 * 24);
        // Never smaller than the form allows.
        QVERIFY(fitted->View()->minimumSizeHint().width() >= 160);

        // Width comes first, so this reads back as QSize(520, 410). The frame made next takes it
        // instead of shrinking to the form.
        profile.putString("HostTestWindow", "WindowSize", "520,410");
        QCOMPARE(vqbApp().CreateMDIChildFrame(made), 1);
        auto* saved = qobject_cast<CVqbCoreWnd*>(area.activeSubWindow());
        QVERIFY(saved != fitted);
        QCOMPARE(saved->size(), QSize(520, 410));
        saveScreenshot(area, "sizeable-form-views.png");
        // Clears the size again, so that later windows with this section name are not opened at
        // 520 by 410.
        profile.putString("HostTestWindow", "WindowSize", "");
        closeAll(area);

        CSizeableDlg dialog;
        auto* layout = new QVBoxLayout;
        auto* field = new QLabel(QStringLiteral("Start address:"));
        field->setFixedSize(200, 30);
        layout->addWidget(field);
        dialog.SetLayoutMap(layout);
        dialog.show();
        // Asks for far less than the 200 by 30 field needs; the dialog's layout must hold it at or
        // above that size.
        dialog.resize(20, 20);
        QVERIFY(dialog.width() >= 200);
        QVERIFY(dialog.height() >= 30);
    }

    // Uses swapped-in window classes so that the real command ids open small test windows, then
    // checks the limit, the reuse and the failure path of the router.
    void builtInCommandsOpenThroughTheTemplates() {
        // Script: activate or create; Source: at most 30; Program: its
        // classes taken off the list, so it cannot be made.
        const std::vector<BuiltInWindow> registered = builtInWindows();
        unregisterBuiltInWindow(41250);
        registerBuiltInWindow({41262, 118, &CHostTestWnd::staticMetaObject, &CHostTestView::staticMetaObject});
        registerBuiltInWindow({41251, 117, &CHostTestWnd::staticMetaObject, &CHostDerivedView::staticMetaObject});
        // Templates are made from the list as it stands at this moment. The list is then restored
        // before the first check, because a failing QVERIFY returns at once and would leave the
        // test's classes registered; the templates already made keep them.
        vqbApp().CreateWindowTemplates();
        unregisterBuiltInWindow(41262);
        unregisterBuiltInWindow(41251);
        for (const BuiltInWindow& window : registered) registerBuiltInWindow(window);
        QVERIFY(vqbApp().GetDocTemplate(41262));
        // No template exists for 41250, which is why its command ends in error 201 further down.
        QVERIFY(!vqbApp().GetDocTemplate(41250));
        {
            // The inner block ends the main frame's life before the last check, which expects the
            // application to have dropped its pointer to the window area.
            CMainFrame frame;
            QMdiArea* area = frame.mdiArea();
            QCOMPARE(vqbApp().GetMDIClient(), area);

            frame.router().run(41262);
            QCOMPARE(area->subWindowList().size(), 1);
            QMdiSubWindow* script = area->activeSubWindow();
            QCOMPARE(qobject_cast<CVqbCoreWnd*>(script)->GetWinID(), 41262);
            // Thirty runs reach the limit without passing it: 30 Source windows and the script
            // window make 31, with no message so far.
            for (int i = 0; i < 30; ++i) frame.router().run(41251);
            QCOMPARE(area->subWindowList().size(), 31);
            QVERIFY(errorBoxes().empty());
            QCOMPARE(qobject_cast<CVqbCoreWnd*>(area->activeSubWindow())->GetWinID(), 41251);

            // The 31st Source window is refused, so the total stays at 31.
            frame.router().run(41251);
            QCOMPARE(area->subWindowList().size(), 31);
            // The script window is still open, so its command brings that same window to the front
            // instead of making another.
            frame.router().run(41262);
            QCOMPARE(area->subWindowList().size(), 31);
            QCOMPARE(area->activeSubWindow(), script);
            frame.router().run(41250);
            QCOMPARE(area->subWindowList().size(), 31);
            QCOMPARE(errorBoxes(), (std::vector<std::string>{"ERROR 200: Can't open more Source window.\n",
                                                            "ERROR 201: Can't Create Program window.\n"}));
            closeAll(*area);
        }
        QCOMPARE(vqbApp().GetMDIClient(), nullptr);
    }
};

}  // namespace qel::host::test

// Supplies main() with the application object that widgets need, then runs the private slots. The
// moc include after it is needed because the Q_OBJECT classes are defined in a source file, not a
// header.
QTEST_MAIN(qel::host::test::WindowHosting)
#include "window_hosting_test.moc"
