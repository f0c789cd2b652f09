/*
 * Checks that an installed services object gets the calls made through uiServices(), and that
 * installing null brings back the default services. The fake counts its calls and answers No,
 * while the default answer to the same kind of question is Yes, so each result shows which object
 * gave it.
 */
#include "platform/ui/ui_services.h"

#include <gtest/gtest.h>

namespace qel::ui {
namespace {

class FixedAnswer final : public UiServices {
public:
    Answer messageBox(std::string_view, std::string_view, Buttons, Icon) override {
        ++calls;
        return Answer::No;
    }
    void beep() override {}
    std::unique_ptr<ProgressDialog> openProgress(std::string_view, std::string_view,
                                                 bool) override {
        return nullptr;
    }
    bool ask(std::string_view, std::string_view) override { return false; }
    int calls = 0;
};

TEST(UiServices, InstalledServicesAnswerUntilReset) {
    auto fixed = std::make_shared<FixedAnswer>();
    installUiServices(fixed);
    EXPECT_EQ(uiServices().messageBox("t", "T", Buttons::YesNo, Icon::Question), Answer::No);
    EXPECT_EQ(fixed->calls, 1);
    installUiServices(nullptr);
    // The console services never block and take a dialog's default button.
    EXPECT_EQ(uiServices().messageBox("t", "T", Buttons::YesNoCancel, Icon::Question),
              Answer::Yes);
    // The result is used without a null check, so the default services have to return a real
    // dialog object here, unlike the fake.
    EXPECT_FALSE(uiServices().openProgress("p", "q", true)->cancelled());
}

}  // namespace
}  // namespace qel::ui
