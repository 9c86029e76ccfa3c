// The WebRTC library as the desktop's remote play builds it (third_party/):
// two peers in one process, their descriptions and candidates handed across
// directly, open a data channel and carry messages both ways, whole and in
// order, on the one thread the program gives the library.
#include <gtest/gtest.h>
#include <rtc/rtc.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What a peer's callbacks saw, read by the test under the lock.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    std::vector<std::string> messages;

    template <class Condition> bool waitFor(Condition condition)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), condition);
    }
    void note(const std::function<void()>& change)
    {
        {
            std::lock_guard lock(mutex);
            change();
        }
        changed.notify_all();
    }
};

void watch(const std::shared_ptr<rtc::DataChannel>& channel, Seen& seen)
{
    channel->onOpen([&seen] { seen.note([&seen] { seen.open = true; }); });
    channel->onMessage([&seen](rtc::message_variant message) {
        if (const auto* text = std::get_if<std::string>(&message))
            seen.note([&seen, line = *text] { seen.messages.push_back(line); });
    });
}

}  // namespace

TEST(DataChannel, TwoPeersInOneProcessCarryMessagesWholeAndInOrder)
{
    rtc::SetThreadPoolSize(1);
    rtc::Configuration config;
    auto offerer = std::make_shared<rtc::PeerConnection>(config);
    auto answerer = std::make_shared<rtc::PeerConnection>(config);
    // Each side's description and candidates go straight to the other.
    offerer->onLocalDescription(
        [answerer](rtc::Description d) { answerer->setRemoteDescription(d); });
    offerer->onLocalCandidate([answerer](rtc::Candidate c) { answerer->addRemoteCandidate(c); });
    answerer->onLocalDescription(
        [offerer](rtc::Description d) { offerer->setRemoteDescription(d); });
    answerer->onLocalCandidate([offerer](rtc::Candidate c) { offerer->addRemoteCandidate(c); });

    Seen atOfferer, atAnswerer;
    std::shared_ptr<rtc::DataChannel> incoming;
    std::mutex incomingMutex;
    answerer->onDataChannel([&](std::shared_ptr<rtc::DataChannel> channel) {
        std::lock_guard lock(incomingMutex);
        incoming = channel;
        watch(channel, atAnswerer);
        atAnswerer.note([&] { atAnswerer.open = channel->isOpen(); });
    });
    auto outgoing = offerer->createDataChannel("dc_smoke");
    watch(outgoing, atOfferer);

    ASSERT_TRUE(atOfferer.waitFor([&] { return atOfferer.open; })) << "the channel never opened";
    // Short lines, an empty one, and one far over a packet's size.
    std::vector<std::string> sent = {"pointer 262 120", "", std::string(60000, 'x')};
    for (int i = 0; i < 200; ++i)
        sent.push_back("at " + std::to_string(i) + ".000 buttons " + std::to_string(i % 3));
    for (const auto& line : sent)
        outgoing->send(line);
    ASSERT_TRUE(atAnswerer.waitFor([&] { return atAnswerer.messages.size() >= sent.size(); }))
        << atAnswerer.messages.size() << " of " << sent.size() << " messages came";
    EXPECT_EQ(atAnswerer.messages, sent);

    // And back the other way, on the channel the answerer was given.
    std::shared_ptr<rtc::DataChannel> back;
    {
        std::lock_guard lock(incomingMutex);
        back = incoming;
    }
    ASSERT_TRUE(back);
    ASSERT_TRUE(atAnswerer.waitFor([&] { return back->isOpen(); }));
    back->send("beat");
    ASSERT_TRUE(atOfferer.waitFor([&] { return !atOfferer.messages.empty(); }));
    EXPECT_EQ(atOfferer.messages, std::vector<std::string>{"beat"});

    outgoing->close();
    offerer->close();
    answerer->close();
}
