#include "recording_load.h"

namespace qel::test {

namespace {

class RecordingProgress : public core::loaders::ReaderProgress {
public:
    explicit RecordingProgress(RecordingServices& owner) : owner_(owner) {}
    bool update(std::uint64_t) override {
        ++owner_.updates;
        return owner_.cancelAtUpdate == 0 || owner_.updates < owner_.cancelAtUpdate;
    }

private:
    RecordingServices& owner_;
};

}  // namespace

std::unique_ptr<core::loaders::ReaderProgress> RecordingServices::openProgress(std::uint64_t, std::string_view,
                                                                               std::string_view text) {
    progressTexts.emplace_back(text);
    return std::make_unique<RecordingProgress>(*this);
}

}  // namespace qel::test
