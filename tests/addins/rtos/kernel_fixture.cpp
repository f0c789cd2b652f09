/*
 * Puts a kernel image on the target, stops it at a chosen address and builds a fresh model from
 * that state, whose rows are then read back as joined text. The recording target outlives each
 * model.
 */
#include "kernel_fixture.h"

#include "core/api/in1.h"
#include "host/frame/app/vqb_core_app.h"

namespace qel::rtos::test {

KnTable tableByName(const std::string& symbol) {
    for (std::size_t i = 0; i < kKnTables; ++i) {
        if (symbol == tableInfo(static_cast<KnTable>(i)).symbol) return static_cast<KnTable>(i);
    }
    ADD_FAILURE() << "no table " << symbol;
    return KnTable::RUNtsk;
}

void KernelModelTest::SetUp() {
    RtosTargetTest::SetUp();
}

// Errors recorded in target_.shown are not cleared here, so a test that opens several images must
// clear them itself.
KernelViewModel& KernelModelTest::open(const KernelImage& image, std::uint32_t pc) {
    model_.reset();
    EXPECT_TRUE(loadKernel(image));
    EXPECT_EQ(IN1_Put_PC(pc), 1);
    model_ = std::make_unique<KernelViewModel>(target_);
    model_->Initialize(vqbApp().GetDocument(), true);
    return *model_;
}

std::vector<std::string> KernelModelTest::rows(int mode) {
    std::vector<std::string> lines;
    if (!model_) return lines;
    // The mode is put back afterwards, so reading rows does not disturb what the test selected.
    const int kept = model_->Mode();
    model_->SetMode(mode);
    for (int r = 0; r < model_->RowCount(); ++r) {
        std::string line;
        for (const std::string& cell : *model_->RowTexts(r)) line += (line.empty() ? "" : "|") + cell;
        lines.push_back(line);
    }
    model_->SetMode(kept);
    return lines;
}

}  // namespace qel::rtos::test
