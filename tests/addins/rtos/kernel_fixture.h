// The kernel-state window's model on qelvarsim: a loaded kernel image, the
// target stopped at a chosen address, and the errors the model shows
// recorded instead of shown.
#pragma once

#include "addins/rtos/kernel/kernel_view_model.h"
#include "rtos_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace qel::rtos::test {

// The core's target with the error display recorded.
class RecordingTarget final : public KernelTarget {
public:
    std::optional<std::uint32_t> symbol(const char* name) override { return core().symbol(name); }
    std::optional<std::string> currentObject() override { return core().currentObject(); }
    bool setObjectScope(const char* name) override { return core().setObjectScope(name); }
    std::optional<std::uint32_t> programCounter() override { return core().programCounter(); }
    bool read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer) override {
        ++reads;
        return core().read(address, count, buffer);
    }
    bool readValue(std::uint32_t address, std::uint32_t size, std::uint32_t& value) override {
        ++reads;
        return core().readValue(address, size, value);
    }
    bool writeValue(std::uint32_t address, std::uint32_t size, std::uint32_t value) override {
        return core().writeValue(address, size, value);
    }
    bool bigEndian() override { return core().bigEndian(); }
    std::uint32_t topAddress() override { return core().topAddress(); }
    std::optional<std::uint32_t> evaluate(const std::string& text, int radix) override {
        return core().evaluate(text, radix);
    }
    std::optional<std::string> labelAt(std::uint32_t value) override { return core().labelAt(value); }
    void showError(int number) override { shown.push_back("error " + std::to_string(number)); }
    void showCurrentError() override { shown.push_back("current"); }

    std::vector<std::string> shown;
    int reads = 0;

private:
    static KernelTarget& core() { return coreKernelTarget(); }
};

// The table whose symbol is the name.
KnTable tableByName(const std::string& symbol);

class KernelModelTest : public RtosTargetTest {
protected:
    void SetUp() override;

    // Loads the image, stops at `pc` and gives a model its initial update.
    KernelViewModel& open(const KernelImage& image, std::uint32_t pc = qel::test::kCodeBase);
    // The texts of every row of a mode, cells joined by "|".
    std::vector<std::string> rows(int mode);

    RecordingTarget target_;
    std::unique_ptr<KernelViewModel> model_;
};

}  // namespace qel::rtos::test
