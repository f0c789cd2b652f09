// The one document: target events reach every view with the run state each
// event implies, recorded before or after the views hear of it; and the
// run-state query over a core that counts its calls.
#include "host/frame/app/app_startup.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_doc.h"
#include "platform/module/module.h"
#include "tests/host/startup_fixture.h"

namespace qel::host::test {
namespace {

// Notes each update and the run state a query answers during it.
class RecordingView final : public CVqbDocView {
public:
    void OnUpdate(CVqbDocView* sender, long hint, void*) override {
        (void)sender;
        // cached() gives the recorded state without asking the core, so each entry shows what was
        // recorded at the moment this view was called.
        seen.emplace_back(hint, runStateCache().cached());
        if (onUpdate) onUpdate();
    }
    std::vector<std::pair<long, std::int32_t>> seen;
    std::function<void()> onUpdate;
};

class Document : public StartupTest {};

TEST_F(Document, EventsSetTheRunStateBeforeOrAfterTheViews) {
    CVqbDoc& document = *vqbApp().GetDocument();
    RecordingView first;
    RecordingView second;
    document.AddView(&first);
    document.AddView(&second);
    document.UpdateAllViews(nullptr, 1001);
    document.UpdateAllViews(nullptr, 1002);
    // Here the state becomes running only after the views were called: they still see the stopped
    // state left by 1002, while the check below finds running. For 1001, 1002 and 1005 the new
    // state is recorded before the views hear of it.
    document.UpdateAllViews(nullptr, 1031);  // before a step-over
    EXPECT_EQ(runStateCache().cached(), kTargetRunning);
    document.UpdateAllViews(&first, 1005);
    const std::vector<std::pair<long, std::int32_t>> expected{
        {1001, kTargetRunning}, {1002, kTargetStopped}, {1031, kTargetStopped}};
    EXPECT_EQ(first.seen, expected) << "the sender hears nothing of its own update";
    auto all = expected;
    all.emplace_back(1005, kTargetStopped);
    EXPECT_EQ(second.seen, all);
    // The document was given pointers to these local views and outlives them, so each is removed
    // before it goes out of scope.
    document.RemoveView(&first);
    document.RemoveView(&second);
}

TEST_F(Document, OutlivesItsLastViewAndAViewClosingAnother) {
    CVqbDoc* document = vqbApp().GetDocument();
    RecordingView closer;
    RecordingView closed;
    // closer was added first and is called first, so closed leaves the list while the update is
    // still going through it.
    closer.onUpdate = [&] { document->RemoveView(&closed); };
    document->AddView(&closer);
    document->AddView(&closed);
    document->UpdateAllViews(nullptr, 1010);
    EXPECT_TRUE(closed.seen.empty()) << "a view closed during the update is not called";
    document->RemoveView(&closer);
    // No view is left at this point, yet the same document stays and takes a new view below.
    EXPECT_EQ(vqbApp().GetDocument(), document);
    EXPECT_FALSE(document->AutoDelete());
    RecordingView later;
    document->AddView(&later);
    document->UpdateAllViews(nullptr, 1003);
    EXPECT_EQ(later.seen.size(), 1u);
    document->RemoveView(&later);
}

TEST_F(Document, FirstQueryAsksTheCoreAndAStepLoopRunsRegardless) {
    module::Module core = module::Module::load(QEL_HOST_STUB_CORE_FULL);
    ASSERT_TRUE(core) << core.error();
    vqbApp().SetModules(core.handle(), nullptr, nullptr, nullptr);
    std::int32_t state = 0;
    // The 0 allows an answer from the cache, but nothing is recorded yet, so the core is asked.
    EXPECT_EQ(VQB_Check_run(&state, 0), 1);
    EXPECT_EQ(stubLog(), std::vector<std::string>{"IN1_Check_run"});
    EXPECT_EQ(state, kTargetStopped);
    VQB_Check_run(&state, 0);
    EXPECT_EQ(stubLog().size(), 1u) << "later unforced queries answer from the cache";
    auto setStepping = reinterpret_cast<void (*)(int)>(core.entryPoint("qel_stub_set_stepping"));
    ASSERT_NE(setStepping, nullptr);
    // A step loop answers running even though the cache holds stopped, and adds no entry to the
    // log: the two counted at the end are the first query and the forced one.
    setStepping(1);
    VQB_Check_run(&state, 0);
    setStepping(0);
    EXPECT_EQ(state, kTargetRunning);
    VQB_Check_run(&state, 1);
    EXPECT_EQ(stubLog().size(), 2u) << "a forced query asks again";
    // Clears the handle before core, which it came from, goes out of scope.
    vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
}  // namespace qel::host::test
