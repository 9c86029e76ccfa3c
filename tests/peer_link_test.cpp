// The desktop's PeerJS client and data channels against the page's
// signalling server (tests/with_signal.sh gives its port): two devices find
// each other by id and carry messages both ways, whole and in order; an id
// held already is refused; a device gone is seen gone.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/remote/peer_link.h"

namespace {

using Kind = PeerLink::Event::Kind;

RemoteConfig localConfig()
{
    RemoteConfig config;
    const char* port = std::getenv("CHESS_SIGNAL_PORT");
    config.signal.port = port ? std::atoi(port) : 0;
    return config;
}

// One device: its link and the events it has seen, waited on with a deadline.
struct Device {
    std::mutex mutex;
    std::condition_variable woken;
    bool wake = false;
    PeerLink link;
    std::vector<PeerLink::Event> seen;

    explicit Device(const std::string& id)
        : link(localConfig(), id, [this] {
              {
                  std::lock_guard lock(mutex);
                  wake = true;
              }
              woken.notify_all();
          })
    {
    }

    double now() const
    {
        return std::chrono::duration<double, std::milli>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // Ticks and takes events until one of `kind` came (kept in `seen`).
    const PeerLink::Event* waitFor(Kind kind, std::size_t count = 1)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            link.tick(now());
            for (auto& event : link.take())
                seen.push_back(std::move(event));
            std::size_t found = 0;
            for (const auto& event : seen)
                if (event.kind == kind && ++found == count)
                    return &event;
            std::unique_lock lock(mutex);
            woken.wait_for(lock, std::chrono::milliseconds(100), [this] { return wake; });
            wake = false;
        }
        return nullptr;
    }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& event : seen)
            if (event.kind == Kind::message)
                texts.push_back(event.text);
        return texts;
    }
};

}  // namespace

TEST(PeerLink, TwoDevicesFindEachOtherByIdAndCarryMessagesBothWays)
{
    ASSERT_NE(localConfig().signal.port, 0) << "run under tests/with_signal.sh";
    Device host("chess-0123456789abcdef0123456789abcdef"), guest("chess-guest-one");
    ASSERT_TRUE(host.waitFor(Kind::registered));
    ASSERT_TRUE(guest.waitFor(Kind::registered));

    const int toHost = guest.link.connect("chess-0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(guest.waitFor(Kind::opened));
    const auto* opened = host.waitFor(Kind::opened);
    ASSERT_TRUE(opened);
    const int toGuest = opened->channel;

    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i)
        lines.push_back("{\"k\":\"input\",\"line\":\"pointer " + std::to_string(i) + " 120\"}");
    lines.push_back(std::string(100000, 'x'));  // a batch of a host's lines is this long
    for (const auto& line : lines)
        ASSERT_TRUE(guest.link.send(toHost, line));
    ASSERT_TRUE(host.waitFor(Kind::message, lines.size()));
    EXPECT_EQ(host.messages(), lines);

    ASSERT_TRUE(host.link.send(toGuest, "{\"k\":\"beat\"}"));
    ASSERT_TRUE(guest.waitFor(Kind::message));
    EXPECT_EQ(guest.messages(), std::vector<std::string>{"{\"k\":\"beat\"}"});

    // Another device under the host's id is refused by the server.
    Device second("chess-0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(second.waitFor(Kind::idTaken));

    // The host closes the guest's channel: the guest sees it closed, and
    // sending on it fails on both sides.
    host.link.close(toGuest);
    EXPECT_TRUE(guest.waitFor(Kind::closed));
    EXPECT_FALSE(host.link.send(toGuest, "late"));
    EXPECT_FALSE(guest.link.send(toHost, "late"));
}
