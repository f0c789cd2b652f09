// A transport library that hands out scripted blocks: for the raw block
// methods, where the number of bytes that arrive at a time matters and a
// real link cannot be made to split a block on demand.
//
// StubTransport_Script gives the sizes in which a receive is answered: each
// COM_ReceiveBlock takes the next size; when it is smaller than asked, the
// call fails with 16009 and COM_Return_data_size gives the size. Byte i of
// the stream is i & 0xFF.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Stub {
    std::vector<int> sizes;
    std::size_t next = 0;
    int lastSize = 0;
    std::int32_t lastError = 0;
    std::uint32_t streamPosition = 0;
    std::string sent;
};

Stub& stub() {
    static Stub state;
    return state;
}

constexpr std::int32_t kShortReceive = 16009;
constexpr std::int32_t kNothingArrived = 16010;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void StubTransport_Script(const int* sizes, int count) {
    stub() = Stub{};
    stub().sizes.assign(sizes, sizes + count);
}

__attribute__((visibility("default"))) const char* StubTransport_Sent(int* length) {
    *length = int(stub().sent.size());
    return stub().sent.data();
}

__attribute__((visibility("default"))) int COM_SendBlock(const char* data, int length) {
    stub().sent.assign(data, std::size_t(length));
    return 1;
}

__attribute__((visibility("default"))) int COM_ReceiveBlock(char* buffer, int length) {
    auto& s = stub();
    if (s.next >= s.sizes.size()) {
        s.lastError = kNothingArrived;
        return 0;
    }
    const int size = std::min(s.sizes[s.next++], length);
    for (int i = 0; i < size; ++i) buffer[i] = char(s.streamPosition++ & 0xFF);
    s.lastSize = size;
    if (size < length) {
        s.lastError = kShortReceive;
        return 0;
    }
    return 1;
}

__attribute__((visibility("default"))) int COM_Return_data_size(int* count) {
    *count = stub().lastSize;
    return 1;
}

__attribute__((visibility("default"))) std::int32_t COM_GetLastError() { return stub().lastError; }
}
