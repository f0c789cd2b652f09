// Window services of real compiled programs, run through the engine into a
// window model that draws on a recording canvas.
#include "support/service_numbers.h"
#include "support/window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace qel::test::macro {
namespace {

using window::CustomViewModel;
namespace w = qel::macro::window;

// A row runs a program of service calls in a fresh window and checks three things: the answers of
// the calls, the canvas record, and what check asserts about the model and the program's memory.
struct ServiceCase {
    const char* what;
    std::vector<ServiceCallSpec> before;  // before the program waits
    std::vector<HandlerSpec> handlers;
    std::function<void(CustomViewModel&, WindowHarness&)> act;  // after creation
    // Numbered in the order the calls are listed in the program. A row leaves it empty and uses
    // check when an answer is a handle, whose value is not fixed.
    std::vector<std::uint32_t> results;                           // result<i>, in order
    std::vector<std::string> drawn;                               // canvas calls, in order, among others
    std::function<void(CustomViewModel&, WindowHarness&, const WindowProgram&)> check;
};

void paint(CustomViewModel& view, WindowHarness&) { view.paint(); }

TEST(CustomWindowServices, EdgeCases) {
    const std::vector<std::string> twoFiles{"/tmp/picked/a.c", "/tmp/picked/b c.c"};
    // In the INT 204 row the refused indexes answer 0, and the 0 for 3 is the index in force at
    // the start; 5 then answers 3, and the text comes out in colour 5. INT 312 differs: refused 16
    // answers 7, the index still in force, and so does 14, which replaces it. The INT 206 rows
    // show how long a drawing context lives: in key down the last call answers 0, set by the
    // first, and the text is transparent; in key up each call starts anew, so the text is opaque
    // and the old value is 1 again.
    const ServiceCase cases[] = {
        {"INT 201 before the window exists answers 1 and draws nothing",
         {svc(201, {std::string("early")})}, {}, nullptr, {1}, {}, nullptr},
        {"INT 201 with a tab draws one segment and moves the cursor to column 9",
         {}, {{kDraw, {svc(201, {std::string("ab\tc")})}}}, paint, {1},
         {"output 0,0,72,16 'ab      c' #000000 on #ffffff opaque font 0/0"},
         [](CustomViewModel& v, WindowHarness&, const WindowProgram&) {
             // a and b take columns 0 and 1, the tab fills with blanks up to column 8 and c stands
             // there, so the cursor ends on 9. With cells of 8 by 16 the segment is 72 wide.
             EXPECT_EQ(v.cursorColumn, 9);
             EXPECT_EQ(v.cursorRow, 0);
         }},
        {"INT 201 with a newline moves to column 0 of the next row",
         {}, {{kDraw, {svc(200, {3u, 1u}), svc(201, {std::string("x\n")})}}}, paint, {1, 1},
         {"output 24,16,32,32 'x' #000000 on #ffffff opaque font 0/0"},
         [](CustomViewModel& v, WindowHarness&, const WindowProgram&) {
             // The cursor was set to column 3, row 1, hence x at 24,16; the newline ends that row
             // and itself draws nothing.
             EXPECT_EQ(v.cursorColumn, 0);
             EXPECT_EQ(v.cursorRow, 2);
         }},
        {"INT 204 refuses 16 and -1 and gives the previous index for 3",
         {}, {{kDraw, {svc(204, {16u}), svc(204, {0xFFFFFFFFu}), svc(204, {3u}), svc(204, {5u}),
                       svc(203, {1u, 2u, std::string("t")})}}},
         paint, {0, 0, 0, 3, 1}, {"text 1,2 't' #ff00ff on #ffffff opaque font 0/0"}, nullptr},
        {"INT 207 makes a font once, reuses it, and refuses face 6",
         {}, {{kDraw, {svc(207, {20u, 0x8003u}), svc(207, {20u, 0x8003u}), svc(207, {20u, 6u}),
                       svc(203, {0u, 0u, std::string("f")})}}},
         paint, {1, 1, 0, 1}, {"text 0,0 'f' #000000 on #ffffff opaque font 3/20b"},
         [](CustomViewModel& v, WindowHarness&, const WindowProgram&) {
             // Two calls ask for height 20 with 0x8003 and one font is made; the refused face 6
             // leaves neither a font nor a change to the selection.
             EXPECT_EQ(v.fontsMade(), 1u);
             EXPECT_EQ(v.cachedFonts(), 1u);
         }},
        {"INT 206 in a key-down handler lasts for the handler's text",
         {}, {{kKeyDown, {svc(206, {0u}), svc(203, {5u, 6u, std::string("k")}), svc(206, {1u})}}},
         [](CustomViewModel& v, WindowHarness&) { v.onKeyDown(0x41, 1, 0); }, {1, 1, 0},
         {"text 5,6 'k' #000000 on #ffffff transparent font 0/0"}, nullptr},
        {"INT 206 in a key-up handler lives only for its own call",
         {}, {{kKeyUp, {svc(206, {0u}), svc(203, {5u, 6u, std::string("k")}), svc(206, {0u})}}},
         [](CustomViewModel& v, WindowHarness&) { v.onKeyUp(0x41, 1, 0); }, {1, 1, 1},
         {"text 5,6 'k' #000000 on #ffffff opaque font 0/0"}, nullptr},
        {"INT 221 then a drag to the right end gives the maximum",
         {}, {{kCreate, {svc(221, {0u, 100u})}}, {6, {}}},
         [](CustomViewModel& v, WindowHarness&) { v.onScroll(true, w::SB_THUMBTRACK, v.horizontal.maximum); }, {1}, {},
         [](CustomViewModel& v, WindowHarness& h, const WindowProgram& p) {
             EXPECT_EQ(h.word(v, p, WindowProgram::word(6, 0)), w::SB_THUMBTRACK);
             // The model's own maximum comes out as 100, the upper end the program gave to INT
             // 221, so the word is in the program's range, whatever number the model uses.
             EXPECT_EQ(h.word(v, p, WindowProgram::word(6, 1)), 100u);
         }},
        {"INT 226 with the index equal to the pane count answers 0",
         {}, {{kCreate, {svc(225, {2u}), svc(226, {2u, 0u, 50u}), svc(226, {1u, 0u, 50u}),
                         svc(227, {1u, std::string("ready")}), svc(227, {2u, std::string("no")})}}},
         nullptr, {1, 0, 1, 1, 0}, {},
         [](CustomViewModel& v, WindowHarness&, const WindowProgram&) {
             // Indexes run from 0, so with two panes 1 is the last and 2 is refused. Pane 0 was
             // not given a width or text and keeps id 0.
             ASSERT_EQ(v.panes().size(), 2u);
             EXPECT_EQ(v.panes()[1].id, w::kPaneId);
             EXPECT_EQ(v.panes()[1].width, 50);
             EXPECT_EQ(v.panes()[1].text, "ready");
             EXPECT_EQ(v.panes()[0].id, 0u);
         }},
        {"INT 228 cancelled leaves the answer untouched",
         {}, {{kDraw, {svc(228, {std::string("Name?"), At{"buffer"}})}}}, paint, {0}, {},
         [](CustomViewModel& v, WindowHarness& h, const WindowProgram& p) {
             // The buffer starts out filled with Z; a cancelled prompt must leave these bytes
             // alone and not write an empty string over them.
             EXPECT_EQ(h.text(v, p.address("buffer")).substr(0, 4), "ZZZZ");
             ASSERT_EQ(h.prompt.textRequests.size(), 1u);
             EXPECT_EQ(h.prompt.textRequests[0].title, "Input Dialog");
             EXPECT_EQ(h.prompt.textRequests[0].label, "Name?");
         }},
        {"INT 242 gives the start of the third line of a three-line edit",
         {}, {{kCreate, {svc(230, {0u, 0u, 100u, 60u, w::ES_MULTILINE, 7u}),
                         svc(308, {WordAt{"result0"}, std::string("ab\r\ncd\r\nef")}),
                         svc(242, {WordAt{"result0"}, 2u}), svc(236, {WordAt{"result0"}}),
                         svc(242, {WordAt{"result0"}, 3u})}}},
         nullptr, {}, {},
         [](CustomViewModel& v, WindowHarness& h, const WindowProgram& p) {
             // result0 is the edit's handle, which the later calls read from memory through WordAt
             // as they run, since it is not known when the program is built.
             EXPECT_NE(h.word(v, p.resultAddress(0)), 0u);
             EXPECT_EQ(h.word(v, p.resultAddress(1)), 1u);
             // The third line starts at 8: the two lines before it have two letters and a CR LF
             // pair, 4 bytes each. Index 3 is past the end and gives -1, seen here as 0xFFFFFFFF.
             EXPECT_EQ(h.word(v, p.resultAddress(2)), 8u);
             EXPECT_EQ(h.word(v, p.resultAddress(3)), 3u);
             EXPECT_EQ(h.word(v, p.resultAddress(4)), 0xFFFFFFFFu);
         }},
        {"INT 303 then INT 294 gives the item's data back",
         {}, {{kCreate, {svc(283, {0u, 0u, 100u, 60u, w::CBS_DROPDOWNLIST, 8u}),
                         svc(284, {WordAt{"result0"}, std::string("a")}), svc(284, {WordAt{"result0"}, std::string("b")}),
                         svc(303, {WordAt{"result0"}, 1u, 77u}), svc(294, {WordAt{"result0"}, 1u}),
                         svc(303, {WordAt{"result0"}, 2u, 5u})}}},
         nullptr, {}, {},
         [](CustomViewModel& v, WindowHarness& h, const WindowProgram& p) {
             EXPECT_EQ(h.word(v, p.resultAddress(3)), 1u);
             EXPECT_EQ(h.word(v, p.resultAddress(4)), 77u);
             EXPECT_EQ(h.word(v, p.resultAddress(5)), 0u);
         }},
        {"INT 316 with two files writes the folder and the names, a blank quoted",
         {}, {{kDraw, {svc(316, {std::string("Pick"), 1u, 0u, std::string("start.c"), w::OFN_ALLOWMULTISELECT,
                                 std::string("C files|*.c||"), At{"buffer"}})}}},
         [&](CustomViewModel& v, WindowHarness& h) {
             // The answer has to be queued before the paint, because the handler asks for it
             // during the paint.
             h.prompt.files.push_back(twoFiles);
             v.paint();
         },
         {1}, {},
         [&](CustomViewModel& v, WindowHarness& h, const WindowProgram& p) {
             EXPECT_EQ(h.text(v, p.address("buffer")), "/tmp/picked a.c \"b c.c\"");
             ASSERT_EQ(h.prompt.fileRequests.size(), 1u);
             EXPECT_EQ(h.prompt.asked.back(), "open several");
             EXPECT_EQ(h.prompt.fileRequests[0].initialName, "start.c");
             EXPECT_EQ(h.prompt.fileRequests[0].title, "Pick");
             EXPECT_EQ(v.engine()->pickedFiles(), twoFiles);
         }},
        {"INT 209 to 214 draw with the palette and refuse colour 16",
         {}, {{kDraw, {svc(209, {1u, 2u, 3u, 4u, 4u}), svc(210, {0u, 0u, 10u, 10u, 2u}), svc(211, {0u, 0u, 10u, 10u, 16u}),
                       svc(212, {1u, 1u, 5u, 5u}), svc(213, {0u, 0u, 20u, 20u, 20u, 10u, 0u, 10u, 1u}),
                       svc(214, {0u, 0u, 20u, 20u, 20u, 10u, 0u, 10u, 0u, 16u}),
                       svc(214, {0u, 0u, 20u, 20u, 20u, 10u, 0u, 10u, 0u, 14u})}}},
         paint, {1, 1, 0, 1, 1, 0, 1},
         {"line 1,2 3,4 #0000ff", "fill 0,0,10,10 #00ff00", "invert 1,1,5,5", "arc 0,0,20,20 20,10 0,10 #ff0000",
          "pie 0,0,20,20 20,10 0,10 #000000 #008080"},
         nullptr},
        {"INT 215 erases and asks for a paint; INT 314 only asks",
         {}, {{kCreate, {svc(215), svc(314)}}}, nullptr, {1, 1}, {"erase"},
         [](CustomViewModel&, WindowHarness& h, const WindowProgram&) { EXPECT_EQ(h.port.paintRequests, 2); }},
        {"INT 218 during the create message sets the caption",
         {}, {{kCreate, {svc(218, {std::string("Gauges")})}}}, nullptr, {1}, {},
         [](CustomViewModel&, WindowHarness& h, const WindowProgram&) {
             EXPECT_EQ(h.port.captions, std::vector<std::string>{"Gauges"});
         }},
        {"INT 313 and 208 measure cells and the drawing font",
         {}, {{kDraw, {svc(313, {2u, 3u, At{"buffer"}, At{WindowProgram::word(18, 0)}}),
                       svc(208, {At{WindowProgram::word(18, 1)}, At{WindowProgram::word(18, 2)}})}}},
         paint, {1, 1}, {},
         [](CustomViewModel& v, WindowHarness& h, const WindowProgram& p) {
             // 2 by 3 cells of 8 by 16 give 16 and 48. The word slots of code 18 serve as spare
             // memory: this program has no handler for that code that would write its message
             // words there.
             EXPECT_EQ(h.word(v, p.address("buffer")), 16u);
             EXPECT_EQ(h.word(v, p, WindowProgram::word(18, 0)), 48u);
             EXPECT_EQ(h.word(v, p, WindowProgram::word(18, 1)), 8u);
             EXPECT_EQ(h.word(v, p, WindowProgram::word(18, 2)), 16u);
         }},
        {"INT 311 and 312 colour the text output",
         {}, {{kDraw, {svc(311, {4u}), svc(312, {16u}), svc(312, {14u}), svc(201, {std::string("r")})}}}, paint,
         {0, 7, 7, 1}, {"output 0,0,8,16 'r' #0000ff on #008080 opaque font 0/0"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Harness and program are new for each row, so counts such as paintRequests and fontsMade
        // start from zero.
        WindowHarness harness;
        const WindowProgram program(c.before, c.handlers);
        CustomViewModel* view = harness.open(program);
        ASSERT_NE(view, nullptr) << harness.ports.output;
        // Rows without act are finished once open returns: the create message has run by then.
        if (c.act) c.act(*view, harness);
        for (std::size_t i = 0; i < c.results.size(); ++i)
            EXPECT_EQ(harness.word(*view, program.resultAddress(i)), c.results[i]) << "result " << i;
        const auto& calls = harness.port.recorded.calls;
        // The search goes on after the last match, which checks the order of the wanted calls and
        // lets others stand between them. A missing call does not move the start, so the ones
        // after it are still looked for.
        auto from = calls.begin();
        for (const auto& wanted : c.drawn) {
            const auto found = std::find(from, calls.end(), wanted);
            EXPECT_NE(found, calls.end()) << "not drawn: " << wanted << "\n" << testing::PrintToString(calls);
            if (found != calls.end()) from = found + 1;
        }
        // For calls made before there is a window an empty drawn list is a demand: nothing at all
        // may be recorded. In other rows it leaves the record unchecked.
        if (c.before.size() && c.drawn.empty()) {
            EXPECT_TRUE(calls.empty()) << testing::PrintToString(calls);
        }
        if (c.check) c.check(*view, harness, program);
        EXPECT_EQ(harness.ports.output, "");
    }
}

TEST(CustomWindowServices, UnknownNumbersStopTheProgramOnlyInAWindow) {
    WindowHarness harness;
    // The same number twice: before the window is there it passes without a word, and in the draw
    // handler it prints the message and ends the program.
    const WindowProgram program({svc(317)}, {{kDraw, {svc(317)}}});
    CustomViewModel* view = harness.open(program);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(harness.ports.output, "");
    view->paint();
    EXPECT_EQ(harness.ports.output, "INT 317 has not imprimented yet.\n");
    EXPECT_FALSE(view->hasProgram());
}

TEST(CustomWindowServices, RefusesHandlesItDidNotIssue) {
    WindowHarness harness;
    const WindowProgram owner({}, {{kCreate, {svc(230, {0u, 0u, 50u, 20u, 0u, 1u}), svc(255, {0u, 30u, 50u, 90u, 0u, 2u})}}});
    CustomViewModel* first = harness.open(owner);
    ASSERT_NE(first, nullptr);
    const std::uint32_t edit = harness.word(*first, owner.resultAddress(0));
    const std::uint32_t list = harness.word(*first, owner.resultAddress(1));
    ASSERT_NE(edit, 0u);
    ASSERT_NE(list, edit);

    // Another window's handles, 0, and a number never issued.
    const std::vector<HandlerSpec> asks{{kDraw,
                                         {svc(236, {WordAt{"buffer"}}), svc(232, {WordAt{"buffer"}}),
                                          svc(261, {WordAt{"buffer"}}), svc(276, {WordAt{"buffer"}, 0u}),
                                          svc(288, {WordAt{"buffer"}}), svc(217, {WordAt{"buffer"}, 0u}),
                                          svc(308, {WordAt{"buffer"}, std::string("x")})}}};
    const WindowProgram other({}, asks);
    CustomViewModel* second = harness.open(other);
    ASSERT_NE(second, nullptr);
    for (const std::uint32_t handle : {edit, list, 0u, 0x7FFFFFu}) {
        SCOPED_TRACE(handle);
        // The handle is poked into buffer, from where the handler's WordAt arguments read it, so
        // one program can be painted again for the four handles.
        second->engine()->WriteMemory(other.address("buffer"), handle, 4);
        harness.port.changed.clear();
        second->paint();
        // What a refusal looks like depends on the service: -1 from 261, the list count, and from
        // 288, but 0 from the other five. A 0 from 261 would read as an empty list.
        const std::vector<std::uint32_t> expected{0, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0};
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(harness.word(*second, other.resultAddress(i)), expected[i]) << "result " << i;
        EXPECT_TRUE(harness.port.changed.empty());
    }
    // Service 308 tried to write x through this very handle from the other window.
    EXPECT_EQ(first->control(edit)->edit->text(), "");
}

}  // namespace
}  // namespace qel::test::macro

namespace qel::test::macro {
namespace {

TEST(CustomWindowServices, ListsFoldersOnlyUnderTheFileRoots) {
    WindowHarness harness;
    // The mask takes a.c and b.c; x.h does not match, and .hidden.c is left out although it ends
    // in .c. The folder sub.c matches too and turns up just where folders are asked for.
    for (const char* name : {"b.c", "a.c", "x.h", ".hidden.c"}) std::ofstream(harness.folder.path() / name) << "x";
    std::filesystem::create_directory(harness.folder.path() / "sub.c");
    const std::string inside = (harness.folder.path() / "*.c").string();
    const WindowProgram program(
        {}, {{kCreate,
              {svc(255, {0u, 0u, 50u, 90u, 0u, 2u}), svc(258, {WordAt{"result0"}, 0u, inside}),
               svc(258, {WordAt{"result0"}, w::DDL_DIRECTORY | w::DDL_EXCLUSIVE, inside}),
               svc(258, {WordAt{"result0"}, 0u, std::string("/etc/*")}), svc(261, {WordAt{"result0"}}),
               svc(283, {0u, 0u, 50u, 90u, 0u, 3u}), svc(286, {WordAt{"result5"}, 0u, std::string("/proc/*")}),
               svc(229, {std::string("Save?"), std::string("Gauges"), w::MB_YESNO | w::MB_ICONQUESTION})}}});
    // Queued before open, since the create handler puts up the box while the window is being
    // opened.
    harness.prompt.boxes.push_back(w::IDNO);
    CustomViewModel* view = harness.open(program);
    ASSERT_NE(view, nullptr);
    // The answer is the index of the last name added: 1 after two files, then 2 for the folder,
    // which DDL_EXCLUSIVE lists without the files again.
    EXPECT_EQ(harness.word(*view, program.resultAddress(1)), 1u);  // a.c, b.c
    EXPECT_EQ(harness.word(*view, program.resultAddress(2)), 2u);  // [sub.c]
    // /etc lies outside the file roots, so the call answers -1 and the count below stays 3.
    EXPECT_EQ(harness.word(*view, program.resultAddress(3)), 0xFFFFFFFFu);
    EXPECT_EQ(harness.word(*view, program.resultAddress(4)), 3u);
    EXPECT_EQ(harness.word(*view, program.resultAddress(6)), 0xFFFFFFFFu);
    EXPECT_EQ(harness.word(*view, program.resultAddress(7)), std::uint32_t(w::IDNO));
    const auto& items = view->control(harness.word(*view, program.resultAddress(0)))->list->list().items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].text, "[sub.c]");
    ASSERT_EQ(harness.prompt.boxRequests.size(), 1u);
    EXPECT_EQ(harness.prompt.boxRequests[0].caption, "Gauges");
    EXPECT_EQ(harness.prompt.boxRequests[0].style, w::MB_YESNO | w::MB_ICONQUESTION);
}

TEST(CustomWindowServices, WritesNoFileChoiceLongerThanItsRoom) {
    WindowHarness harness;
    const WindowProgram program({}, {{kCreate, {svc(316, {std::string("Save"), 0u, std::string("log"), 0u, 0u, 0u, At{"buffer"}}),
                                                svc(316, {std::string("Save"), 0u, std::string("log"), 0u, 0u, 0u, At{"buffer"}})}}});
    // These 1105 bytes of path are more than the room for the answer, so the first call gives 0;
    // the second call gets the short path.
    harness.prompt.files.push_back(std::vector<std::string>{"/tmp/" + std::string(1100, 'n')});
    harness.prompt.files.push_back(std::vector<std::string>{"/tmp/out"});
    CustomViewModel* view = harness.open(program);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(harness.word(*view, program.resultAddress(0)), 0u);
    EXPECT_EQ(harness.word(*view, program.resultAddress(1)), 1u);
    // The extension log that the program passed is added to a picked name that has none.
    EXPECT_EQ(harness.text(*view, program.address("buffer")), "/tmp/out.log");
    EXPECT_EQ(harness.prompt.asked, (std::vector<std::string>{"save", "save"}));
    EXPECT_FALSE(harness.prompt.fileRequests[0].confirmOverwrite);
}

}  // namespace
}  // namespace qel::test::macro
