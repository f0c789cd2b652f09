// A client's stream of calls: the loop's look for the next request has
// asked the sockets already, and the round it leads to must not ask again.
#include "host/frame/automation/frame_codec.h"
#include "tests/host/automation/automation_fixture.h"
#include "tests/support/time_scale.h"

#include <dlfcn.h>
#include <poll.h>

#include <chrono>

namespace {

// The polls of this process while counted: only the test's thread counts,
// and only the server polls in it meanwhile.
bool counting = false;
int counted = 0;

}  // namespace

extern "C" __attribute__((visibility("default"))) int poll(pollfd* fds, nfds_t count, int timeout) {
    using Poll = int (*)(pollfd*, nfds_t, int);
    static const auto real = reinterpret_cast<Poll>(::dlsym(RTLD_NEXT, "poll"));
    if (counting) ++counted;
    return real(fds, count, timeout);
}

namespace qel::host::automation::test {
namespace {

// Asks waiting() until it sees the request, within a bound.
bool lookFinds(AutomationServer& server) {
    const auto until = std::chrono::steady_clock::now() + qel::test::scaled(std::chrono::seconds(5));
    while (std::chrono::steady_clock::now() < until) {
        if (server.waiting()) return true;
    }
    return false;
}

const std::string kRequest = R"({"id":1,"method":"NoSuchThing"})";

TEST_F(AutomationServerTest, ARoundAfterALookThatFoundARequestServesItWithoutAskingTheSocketsAgain) {
    auto c = client();
    ASSERT_TRUE(c->connected());
    c->sendRaw(encodeFrame(kRequest));
    ASSERT_TRUE(lookFinds(*server_)) << "the look never saw the request";
    counting = true;
    counted = 0;
    server_->poll(std::chrono::milliseconds(0));
    counting = false;
    EXPECT_EQ(counted, 0);
    const QJsonObject reply = c->next();
    EXPECT_NE(reply.value("error").toString().toStdString().find("no method named"), std::string::npos)
        << "the request was not answered";
}

// What became ready after the look is served too, in a later round: the
// look only ever stands for what it saw.
TEST_F(AutomationServerTest, RequestsThatCameAfterTheLookAreServedAsWell) {
    auto first = client();
    auto second = client();
    ASSERT_TRUE(first->connected() && second->connected());
    first->sendRaw(encodeFrame(kRequest));
    ASSERT_TRUE(lookFinds(*server_)) << "the look never saw the first request";
    second->sendRaw(encodeFrame(kRequest));
    server_->poll(std::chrono::milliseconds(0));
    EXPECT_FALSE(first->next().isEmpty()) << "the first request was not answered";
    EXPECT_FALSE(second->next().isEmpty()) << "the second request was not answered";
    // A look that found nothing stands for nothing either.
    EXPECT_FALSE(server_->waiting());
    first->sendRaw(encodeFrame(kRequest));
    EXPECT_FALSE(first->next().isEmpty()) << "a request after an empty look was not answered";
}

}  // namespace
}  // namespace qel::host::automation::test
