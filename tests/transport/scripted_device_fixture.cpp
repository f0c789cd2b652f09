/*
 * Serves a named device from a thread of its own and passes each request to the test's function,
 * keeping a copy first. The constructor opens the server and starts the thread; the destructor
 * stops it through a pipe. The list of requests is shared between that thread and the test, under
 * the handler's mutex.
 */
#include "scripted_device.h"

#include <fcntl.h>
#include <unistd.h>

namespace qel::testing {

class ScriptedDevice::Handler final : public device::DeviceHandler {
public:
    explicit Handler(Answer answer) : answer_(std::move(answer)) {}
    bool attach(int) override { return true; }
    device::DeviceReply handle(int, const device::DeviceRequest& request) override {
        {
            // The lock ends before the answer is called, so an answer that blocks doesn't hold up
            // a test reading the requests meanwhile.
            std::lock_guard lock(mutex);
            requests.push_back(request);
        }
        return answer_(request);
    }
    void detach(int) override {}

    mutable std::mutex mutex;
    std::vector<device::DeviceRequest> requests;

private:
    Answer answer_;
};

ScriptedDevice::ScriptedDevice(const std::string& name, Answer answer)
    : server_([&] {
          std::string error;
          return device::DeviceServer::open(name, error);
      }()),
      handler_(std::make_unique<Handler>(std::move(answer))) {
    // Without a server or a pipe no thread starts, and the destructor then has none to join.
    if (!server_ || ::pipe2(stop_, O_CLOEXEC) != 0) return;
    thread_ = std::thread([this] {
        std::string ignored;
        server_->serve(*handler_, stop_[0], ignored);
    });
}

ScriptedDevice::~ScriptedDevice() {
    // The byte makes the pipe's read end ready, which ends serve. The join waits for an answer
    // still running, so whatever the answer refers to must outlive the device; the pipe is closed
    // only afterwards.
    if (thread_.joinable()) {
        (void)!::write(stop_[1], "x", 1);
        thread_.join();
    }
    for (int fd : stop_)
        if (fd >= 0) ::close(fd);
}

std::vector<device::DeviceRequest> ScriptedDevice::requests() const {
    std::lock_guard lock(handler_->mutex);
    return handler_->requests;
}

std::vector<device::DeviceRequest> ScriptedDevice::requestsOf(std::uint32_t code) const {
    std::vector<device::DeviceRequest> out;
    for (auto& r : requests())
        if (r.code == code) out.push_back(r);
    return out;
}

// Takes in every request kept, whatever its operation, in order of arrival.
std::vector<std::pair<std::uint32_t, std::size_t>> ScriptedDevice::transcript() const {
    std::vector<std::pair<std::uint32_t, std::size_t>> out;
    for (auto& r : requests()) out.emplace_back(r.code, r.data.size());
    return out;
}

}  // namespace qel::testing
