// The per-window font of a column-list view, kept through the real core's
// font settings.
#include "host/frame/views/vqb_view.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/app/vqb_doc.h"
#include "qt_application_fixture.h"
#include "tests/host/host_fixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

namespace qel::host::test {
namespace {

class VqbViewFontTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Views measure their font, which needs a running Qt application, so this comes before a
        // test makes one.
        ensureQApplication();
        // The core keeps its settings in the application's file, as start-up sets it.
        const auto setFile = reinterpret_cast<const char* (*)(const char*)>(
            dlsym(core_.get(), "ENV_SetInitFile"));
        // Stops the setup here: the call below goes through this pointer.
        ASSERT_NE(setFile, nullptr);
        setFile(profile_.c_str());
    }
};

TEST_F(VqbViewFontTest, SavedFontComesBackInAnotherView) {
    CVqbView saved;
    // Starts from the view's own description, so the fields not set here keep usable values.
    qel::FontDescription font = saved.FontDescription();
    font.height = -21;
    font.weight = 700;
    std::strncpy(font.faceName, "DejaVu Sans Mono", sizeof font.faceName - 1);
    saved.SetFontDescription(font);
    ASSERT_EQ(saved.SaveInformation("SourceWindow", "SourceWindow", nullptr), 1);

    CVqbView loaded;
    ASSERT_EQ(loaded.LoadInformation("SourceWindow", "SourceWindow", nullptr), 1);
    EXPECT_EQ(loaded.FontDescription().height, -21);
    EXPECT_EQ(loaded.FontDescription().weight, 700);
    EXPECT_STREQ(loaded.FontDescription().faceName, "DejaVu Sans Mono");
    // Equal character heights show that the loaded font was measured again, not just its
    // description stored.
    EXPECT_EQ(loaded.GetcyChar(), saved.GetcyChar());
}

// A view joins the document when constructed and leaves when destroyed, so the inner block decides
// when the count drops back.
TEST_F(VqbViewFontTest, DisplayFontEventReachesViewsThroughTheDocument) {
    class CountingView : public CVqbView {
    public:
        int sizes = 0;
        void OnSize(unsigned, int, int) override { ++sizes; }
    };
    CVqbDoc* document = vqbApp().GetDocument();
    ASSERT_NE(document, nullptr);
    const std::size_t before = document->Views().size();
    {
        CountingView view;
        EXPECT_EQ(document->Views().size(), before + 1);
        // Made outside a window template: whole once its initial update runs.
        view.OnInitialUpdate();
        // Taken after the initial update, which may lay the view out itself. Just the change from
        // here on counts.
        const int sizes = view.sizes;
        // Another hint number must cause no new layout, while the font hint causes exactly one.
        document->UpdateAllViews(nullptr, 1201);
        EXPECT_EQ(view.sizes, sizes);
        document->UpdateAllViews(nullptr, CVqbView::kHintDisplayFont);
        EXPECT_EQ(view.sizes, sizes + 1);
    }
    EXPECT_EQ(document->Views().size(), before);
}

}  // namespace
}  // namespace qel::host::test
