// Feeds arbitrary text to the Intel HEX and S-record readers: every input
// must end in an image or a CLoadError, never a crash or a stray access.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/loaders/download_image.h"
#include "core/loaders/intel_hex_reader.h"
#include "core/loaders/load_error.h"
#include "core/loaders/srecord_reader.h"
#include "platform/ui/ui_services.h"

namespace {

// Dialogs that show nothing and are never cancelled: no person is there, and
// a recorder would grow with every input.
class SilentDialog final : public qel::ui::ProgressDialog {
public:
    void setText(std::string_view) override {}
    void setPercent(int) override {}
    bool cancelled() const override { return false; }
};

class SilentUi final : public qel::ui::UiServices {
public:
    qel::ui::Answer messageBox(std::string_view, std::string_view, qel::ui::Buttons,
                               qel::ui::Icon) override {
        return qel::ui::Answer::Ok;
    }
    void beep() override {}
    std::unique_ptr<qel::ui::ProgressDialog> openProgress(std::string_view, std::string_view,
                                                          bool) override {
        return std::make_unique<SilentDialog>();
    }
    bool ask(std::string_view, std::string_view) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel::core::loaders;
    static const bool installed = [] {
        qel::ui::installUiServices(std::make_shared<SilentUi>());
        return true;
    }();
    (void)installed;

    const std::span<const std::uint8_t> text(data, size);
    for (int format = 0; format < 2; ++format) {
        DownloadImage image;
        try {
            if (format == 0)
                IntelHexReader(&image).readText(text);
            else
                SRecordReader(&image).readText(text);
        } catch (const CLoadError&) {
        }
        for (const DownloadBlock& block : image.blocks())
            if (block.GetLength() > 0 && block.GetEnd() > 0xFFFFFF) __builtin_trap();
    }
    return 0;
}
