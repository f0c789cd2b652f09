// Stand-ins of the held-close tests for those who meet the desktop from
// outside while it closes: an automation client on its socket and the
// person who reads and answers the boxes it shows.
#pragma once

#include "host/frame/automation/frame_codec.h"
#include "host/frame/automation/local_socket.h"
#include "tests/support/screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qel::host::test::helpers {

// What an automation client heard after its request.
enum class Heard { Reply, End, Nothing };

// One automation client over the desktop's Unix socket: connects, sends
// each request and waits, bounded, for its reply or the connection's end.
class AutomationClient {
public:
    explicit AutomationClient(const std::filesystem::path& socket) {
        fd_ = qel::host::automation::connectTo(socket).release();
    }
    ~AutomationClient() { close(); }
    bool connected() const { return fd_ >= 0; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // `whenSent`, when given, is called once the request is in the socket.
    Heard call(const char* method, std::chrono::milliseconds limit, const QJsonArray& params = {},
               const std::function<void()>& whenSent = {}) {
        const int id = send(method, params);
        if (id < 0) return Heard::End;
        if (whenSent) whenSent();
        return awaitReply(id, limit);
    }

    // The request written without waiting for its answer: its id, -1 when
    // it could not be written.
    int send(const char* method, const QJsonArray& params = {}) {
        const int id = nextId_++;
        const QJsonObject request{{"id", id}, {"method", method}, {"params", params}};
        const std::string frame =
            qel::host::automation::encodeFrame(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString());
        {
            const std::lock_guard lock(mutex_);
            answered_ = false;
        }
        if (::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size())) return -1;
        return id;
    }

    // Waits for the answer to the request `id`, passing over the messages
    // before it; reply() is that answer.
    Heard awaitReply(int id, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            {
                const std::lock_guard lock(mutex_);
                if (replyIn(id)) {
                    answered_ = true;
                    return Heard::Reply;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return Heard::Nothing;
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, int(left.count())) <= 0) return Heard::Nothing;
            const std::lock_guard lock(mutex_);
            char chunk[4096];
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0) {
                answered_ = true;
                return Heard::End;
            }
            buffer_.append(chunk, std::size_t(got));
        }
    }

    // Whether the event `code` reached this client's sink (`advise` first)
    // within `limit`; the messages before it are passed over.
    bool hears(int code, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        const std::lock_guard lock(mutex_);
        for (;;) {
            while (buffer_.size() >= 4) {
                std::uint32_t size = 0;
                for (int i = 0; i < 4; ++i) size = (size << 8) | std::uint8_t(buffer_[std::size_t(i)]);
                if (buffer_.size() < 4 + std::size_t(size)) break;
                const QJsonObject message =
                    QJsonDocument::fromJson(QByteArray::fromStdString(buffer_.substr(4, size))).object();
                buffer_.erase(0, 4 + std::size_t(size));
                if (message.contains("event") && message.value("event").toInt() == code) return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, int(left.count())) <= 0) return false;
            char chunk[4096];
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0) return false;
            buffer_.append(chunk, std::size_t(got));
        }
    }

    // From another thread: whether the server has answered the call under
    // way (its reply taken, or waiting in the socket, or the connection's
    // end), so whatever happens in the desktop after this comes after the
    // call has returned.
    bool answered() {
        const std::lock_guard lock(mutex_);
        if (answered_) return true;
        pollfd ready{fd_, POLLIN, 0};
        return ::poll(&ready, 1, 0) > 0;
    }

    // From another thread: whether the desktop has read everything sent so
    // far off the socket (a local socket's bytes count against their sender
    // until the reader has taken them).
    bool requestRead() const {
        int unread = 0;
        return fd_ >= 0 && ::ioctl(fd_, SIOCOUTQ, &unread) == 0 && unread == 0;
    }

    // The reply to the last call that heard one.
    QJsonObject reply() {
        const std::lock_guard lock(mutex_);
        return reply_;
    }
    // Its ret; -1 when it had none.
    int ret() { return reply().value("out").toObject().value("ret").toInt(-1); }

private:
    // Takes the frames received so far; true once the one answering `id`
    // was among them.
    bool replyIn(int id) {
        while (buffer_.size() >= 4) {
            std::uint32_t size = 0;
            for (int i = 0; i < 4; ++i) size = (size << 8) | std::uint8_t(buffer_[std::size_t(i)]);
            if (buffer_.size() < 4 + std::size_t(size)) break;
            const QJsonObject message =
                QJsonDocument::fromJson(QByteArray::fromStdString(buffer_.substr(4, size))).object();
            buffer_.erase(0, 4 + std::size_t(size));
            if (message.value("id").toInt() == id) {
                reply_ = message;
                return true;
            }
        }
        return false;
    }

    int fd_ = -1;
    int nextId_ = 1;
    std::mutex mutex_;
    std::string buffer_;
    QJsonObject reply_;
    bool answered_ = false;
};

// Stands in for the person at the desktop once the real boxes are in use:
// notes each box and dialog that shows, and answers only the boxes it is
// told of, by their default button, once each has been on the screen for
// its reading time (a picture of it is saved first). Any other box is left
// to whatever ends it.
class Person final : public QObject {
public:
    struct Shown {
        std::string text;
        QPointer<QDialog> dialog;
        std::chrono::steady_clock::time_point at;
        bool answered = false;
        bool pictured = false;
    };

    Person() {
        QApplication::instance()->installEventFilter(this);
        QObject::connect(&look_, &QTimer::timeout, this, [this] { answerWhatIsRead(); });
        look_.start(10);
    }
    ~Person() override { QApplication::instance()->removeEventFilter(this); }

    // Boxes whose text starts with `text` are answered after `readFor`.
    void answers(std::string text, std::chrono::milliseconds readFor, std::string picture = {}) {
        reads_.push_back({std::move(text), readFor, std::move(picture)});
    }

    const std::vector<Shown>& shown() const { return shown_; }
    const Shown* first(const std::string& text) const {
        for (const Shown& one : shown_)
            if (one.text.rfind(text, 0) == 0) return &one;
        return nullptr;
    }
    std::string report() const {
        std::string text;
        for (const Shown& one : shown_) text += (one.answered ? "answered: " : "not answered: ") + one.text + "\n";
        return text;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow() || !(dialog->isModal() || dialog->testAttribute(Qt::WA_ShowModal)))
            return false;
        const auto* box = qobject_cast<QMessageBox*>(dialog);
        const QString text = box ? box->text() : dialog->windowTitle();
        shown_.push_back({text.toStdString(), dialog, std::chrono::steady_clock::now()});
        return false;
    }

private:
    struct Read {
        std::string text;
        std::chrono::milliseconds readFor;
        std::string picture;
    };

    void answerWhatIsRead() {
        for (Shown& one : shown_) {
            auto* box = qobject_cast<QMessageBox*>(one.dialog.data());
            if (one.answered || !box || !box->isVisible()) continue;
            for (const Read& read : reads_) {
                if (one.text.rfind(read.text, 0) != 0) continue;
                if (std::chrono::steady_clock::now() - one.at < read.readFor) break;
                if (!read.picture.empty()) {
                    std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
                    one.pictured = qel::test::saveScreenshot(*box, std::filesystem::path(QEL_TEST_ARTIFACTS) / read.picture);
                }
                one.answered = true;
                QAbstractButton* press = box->defaultButton();
                if (!press && !box->buttons().isEmpty()) press = box->buttons().front();
                if (press) press->click();
                return;
            }
        }
    }

    QTimer look_;
    std::vector<Read> reads_;
    std::vector<Shown> shown_;
};

}  // namespace qel::host::test::helpers
