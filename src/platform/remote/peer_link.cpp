// The PeerJS client and the data channels, on libdatachannel. The signalling
// messages are JSON objects {type, src, dst, payload}: OPEN once the server
// took the id, OFFER and ANSWER with a session description, CANDIDATE with
// an ICE candidate, HEARTBEAT from the client every 5 s, ID-TAKEN, LEAVE and
// EXPIRE from the server. The answers and the candidates go from the
// library's thread as they come; everything the program sees is queued.
#include "platform/remote/peer_link.h"

#include <nlohmann/json.hpp>
#include <rtc/rtc.hpp>

#include <map>
#include <mutex>
#include <random>

using nlohmann::json;

namespace {

// Both intervals are measured against the `now` handed to tick, so they share its clock and its
// unit.
constexpr double heartbeatMilliseconds = 5000;
constexpr double retryMilliseconds = 1000;

// Gives two characters for each byte: 16 bytes make the 32-character token, 8 bytes the 16
// characters after "dc_" in a connection id.
std::string randomHex(int bytes)
{
    static std::random_device device;
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        // Only the low eight bits of the device's number are used: 0xa7 gives 'a' from the high
        // half, then '7' from the low one.
        const unsigned value = device() & 0xff;
        out += digits[value >> 4];
        out += digits[value & 15];
    }
    return out;
}

}  // namespace

// Held by a shared_ptr so that the library's callbacks can keep weak pointers to it: one that
// comes after the PeerLink is gone finds nothing to lock and does nothing. The mutex is not
// recursive, so each method lets it go before it calls another that locks, or the library's send,
// open and close.
struct PeerLink::State : std::enable_shared_from_this<PeerLink::State> {
    struct Connection {
        std::string peer, id;  // the other device's PeerJS id, and this connection's
        std::shared_ptr<rtc::PeerConnection> peerConnection;
        std::shared_ptr<rtc::DataChannel> channel;
    };

    // This and the other members above the mutex are set before the first tick or connect can
    // start any callback, and only read from then on, so they are used without the lock.
    rtc::Configuration rtcConfig;
    RemoteConfig::Signal signal;
    // Made once for each State, so every new registration after a lost socket shows the server the
    // same id with the same token.
    std::string id, token = randomHex(16);
    std::function<void()> wake;

    std::mutex mutex;  // guards what follows
    // Set from the moment a socket starts to open, so non-null does not mean open or registered;
    // null is what makes tick open another.
    std::shared_ptr<rtc::WebSocket> socket;
    bool registered = false;
    // The last try starts far in the past so that the first tick opens a socket at once, whatever
    // value its clock begins at.
    double lastBeat = 0, lastTry = -1e18;
    std::map<int, Connection> connections;
    // Starts at 1 because 0 stands for no connection: channelOf returns it when nothing matches,
    // and the signalling events carry it. Numbers are not used again, so a late callback cannot
    // hit a newer connection.
    int nextChannel = 1;
    std::vector<Event> events;
    // Connections gone, let go on the loop's thread (never in their own callbacks).
    std::vector<Connection> released;
    std::vector<std::shared_ptr<rtc::WebSocket>> releasedSockets;

    // The lock ends before wake is called, so a wake that leads straight to take does not deadlock
    // on the mutex.
    void queue(Event event)
    {
        {
            std::lock_guard lock(mutex);
            events.push_back(std::move(event));
        }
        wake();
    }

    // Copies the pointer under the lock and sends outside it. With no open socket the message is
    // dropped, not kept for the next one.
    void sendSignal(const json& message)
    {
        std::shared_ptr<rtc::WebSocket> to;
        {
            std::lock_guard lock(mutex);
            to = socket;
        }
        if (to && to->isOpen()) {
            try {
                to->send(message.dump());
            } catch (const std::exception&) {
                // The socket closed meanwhile: its close is an event of its own.
            }
        }
    }

    void openSocket()
    {
        auto ws = std::make_shared<rtc::WebSocket>();
        // The socket stores these callbacks and State owns the socket, so a strong pointer here
        // would be a cycle that keeps both alive.
        std::weak_ptr<State> weak = weak_from_this();
        ws->onMessage([weak](rtc::message_variant message) {
            if (auto self = weak.lock(); self && std::holds_alternative<std::string>(message))
                self->signalMessage(std::get<std::string>(message));
        });
        // The raw pointer serves only to tell which socket is speaking and is never dereferenced;
        // capturing `ws` itself would make the socket own itself.
        ws->onClosed([weak, raw = ws.get()] {
            if (auto self = weak.lock())
                self->socketClosed(raw);
        });
        ws->onError([weak, raw = ws.get()](const std::string&) {
            if (auto self = weak.lock())
                self->socketClosed(raw);
        });
        {
            // Stored before open is called, so that a failure reported during the opening finds
            // its own socket in socketClosed and clears it.
            std::lock_guard lock(mutex);
            socket = ws;
        }
        try {
            ws->open(signalUrl(signal, id, token));
        } catch (const std::exception&) {
            // A URL or socket that fails at once takes the same way as a later close: the socket
            // is cleared, and tick tries again when the retry time is over.
            socketClosed(ws.get());
        }
    }

    void socketClosed(rtc::WebSocket* which)
    {
        bool was = false;
        {
            std::lock_guard lock(mutex);
            // An error and a close may both come for one socket, and a replaced socket may still
            // report its end: only the first report from the current one counts.
            if (socket.get() != which)
                return;
            socket.reset();
            // Remembered so that signalLost is told only after a registration; tries that fail
            // while the server is away would otherwise queue an event each time.
            was = registered;
            registered = false;
        }
        if (was)
            queue({Event::Kind::signalLost, 0, {}});
    }

    // A connection's number by its PeerJS connection id, 0 if none.
    int channelOf(const std::string& connectionId)
    {
        std::lock_guard lock(mutex);
        for (const auto& [number, connection] : connections)
            if (connection.id == connectionId)
                return number;
        return 0;
    }

    void signalMessage(const std::string& text)
    {
        // With exceptions off, bad JSON gives a discarded value, which is not an object and so is
        // turned away by the next test.
        const json message = json::parse(text, nullptr, false);
        if (!message.is_object() || !message.contains("type") || !message["type"].is_string())
            return;
        const std::string type = message["type"];
        const std::string src = message.contains("src") && message["src"].is_string()
                                    ? message["src"].get<std::string>()
                                    : std::string{};
        // Without a payload an empty object stands in, so the test for a connection id below
        // covers that case as well.
        const json payload = message.contains("payload") ? message["payload"] : json::object();
        if (type == "OPEN") {
            {
                std::lock_guard lock(mutex);
                registered = true;
            }
            queue({Event::Kind::registered, 0, {}});
        } else if (type == "ID-TAKEN") {
            // Given up; the tick registers again a moment later.
            {
                // Moving the socket out leaves `socket` null, so tick opens a new one once the
                // retry time since the last try is over. The old one is closed by take, not here
                // inside its own callback, and its later close no longer matches in socketClosed.
                std::lock_guard lock(mutex);
                if (socket)
                    releasedSockets.push_back(std::move(socket));
                registered = false;
            }
            queue({Event::Kind::idTaken, 0, {}});
        } else if (!payload.is_object() || !payload.contains("connectionId") ||
                   !payload["connectionId"].is_string()) {
            // These name a device rather than a connection, so all the connections to that device
            // are closed.
            if (type == "LEAVE" || type == "EXPIRE")
                closePeer(src);
        } else if (type == "OFFER") {
            offered(src, payload);
        } else if (type == "ANSWER") {
            described(payload, "answer");
        } else if (type == "CANDIDATE") {
            candidate(payload);
        }
    }

    std::shared_ptr<rtc::PeerConnection> peerConnectionOf(const std::string& connectionId)
    {
        // channelOf takes the lock itself, so it must run before the lock below. The connection
        // may go between the two; the second search then finds nothing and gives null, as it does
        // for number 0, which is never a key.
        const int number = channelOf(connectionId);
        std::lock_guard lock(mutex);
        const auto found = connections.find(number);
        return found == connections.end() ? nullptr : found->second.peerConnection;
    }

    void described(const json& payload, const char* kind)
    {
        // The description's text is two levels down: the payload's "sdp" is an object with its own
        // "type" and "sdp". After an offer is set, the library makes the answer itself and hands
        // it to onLocalDescription.
        const auto pc = peerConnectionOf(payload["connectionId"]);
        if (!pc || !payload.contains("sdp") || !payload["sdp"].is_object() ||
            !payload["sdp"].contains("sdp") || !payload["sdp"]["sdp"].is_string())
            return;
        try {
            pc->setRemoteDescription(
                rtc::Description(payload["sdp"]["sdp"].get<std::string>(), kind));
        } catch (const std::exception&) {
            // Without a description the connection cannot be made, so a refused one closes it and
            // the program hears `closed`; a refused candidate is merely skipped.
            closeChannel(channelOf(payload["connectionId"]));
        }
    }

    void candidate(const json& payload)
    {
        const auto pc = peerConnectionOf(payload["connectionId"]);
        if (!pc || !payload.contains("candidate") || !payload["candidate"].is_object())
            return;
        const json& c = payload["candidate"];
        if (!c.contains("candidate") || !c["candidate"].is_string())
            return;
        const std::string mid =
            c.contains("sdpMid") && c["sdpMid"].is_string() ? c["sdpMid"].get<std::string>() : "0";
        try {
            pc->addRemoteCandidate(rtc::Candidate(c["candidate"].get<std::string>(), mid));
        } catch (const std::exception&) {
            // A candidate this side cannot read or use: the others may do.
        }
    }

    // A new connection's peer connection, its callbacks set; its number.
    int newConnection(const std::string& peer, const std::string& connectionId)
    {
        auto pc = std::make_shared<rtc::PeerConnection>(rtcConfig);
        int number = 0;
        {
            // Entered in the map before the callbacks are set, since they find their connection by
            // its number. The channel stays null until watchChannel gets one.
            std::lock_guard lock(mutex);
            number = nextChannel++;
            connections[number] = {peer, connectionId, pc, nullptr};
        }
        std::weak_ptr<State> weak = weak_from_this();
        // The peer and the connection id are copied into the callback, so the description can be
        // sent without the lock or a search of the map.
        pc->onLocalDescription([weak, peer, connectionId](rtc::Description description) {
            if (auto self = weak.lock()) {
                const std::string kind = description.typeString();
                json payload = {{"sdp", {{"type", kind}, {"sdp", std::string(description)}}},
                                {"type", "data"},
                                {"connectionId", connectionId}};
                // Only the offer tells how the channel is to be used; the answer carries just the
                // description and the connection id.
                if (kind == "offer") {
                    payload["label"] = connectionId;
                    payload["reliable"] = true;
                    payload["serialization"] = "raw";
                }
                self->sendSignal({{"type", kind == "offer" ? "OFFER" : "ANSWER"},
                                  {"payload", payload},
                                  {"dst", peer}});
            }
        });
        pc->onLocalCandidate([weak, peer, connectionId](rtc::Candidate candidate) {
            if (auto self = weak.lock())
                self->sendSignal({{"type", "CANDIDATE"},
                                  {"payload",
                                   {{"candidate",
                                     {{"candidate", candidate.candidate()},
                                      {"sdpMid", candidate.mid()},
                                      {"sdpMLineIndex", 0}}},
                                    {"type", "data"},
                                    {"connectionId", connectionId}}},
                                  {"dst", peer}});
        });
        // Failed may be followed by Closed, and the channel's own close may come too; channelGone
        // acts on the first and ignores the rest.
        pc->onStateChange([weak, number](rtc::PeerConnection::State state) {
            if (state == rtc::PeerConnection::State::Failed ||
                state == rtc::PeerConnection::State::Closed)
                if (auto self = weak.lock())
                    self->channelGone(number);
        });
        // Used on the side that was offered a connection; the side that calls connect makes its
        // channel and gives it to watchChannel itself.
        pc->onDataChannel([weak, number](std::shared_ptr<rtc::DataChannel> channel) {
            if (auto self = weak.lock())
                self->watchChannel(number, std::move(channel));
        });
        return number;
    }

    void watchChannel(int number, std::shared_ptr<rtc::DataChannel> channel)
    {
        {
            std::lock_guard lock(mutex);
            const auto found = connections.find(number);
            // The connection was let go in the meantime: its channel gets no callbacks and no
            // event is queued.
            if (found == connections.end())
                return;
            found->second.channel = channel;
        }
        std::weak_ptr<State> weak = weak_from_this();
        channel->onOpen([weak, number] {
            if (auto self = weak.lock())
                self->queue({Event::Kind::opened, number, {}});
        });
        channel->onMessage([weak, number](rtc::message_variant message) {
            if (auto self = weak.lock()) {
                // Text and binary messages become the same kind of event; a binary one's bytes are
                // copied unchanged into the string, zeros included.
                if (const auto* text = std::get_if<std::string>(&message))
                    self->queue({Event::Kind::message, number, *text});
                else if (const auto* bytes = std::get_if<rtc::binary>(&message))
                    self->queue(
                        {Event::Kind::message, number,
                         std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size())});
            }
        });
        channel->onClosed([weak, number] {
            if (auto self = weak.lock())
                self->channelGone(number);
        });
        // Open before the callback was set: said now.
        if (channel->isOpen())
            queue({Event::Kind::opened, number, {}});
    }

    void offered(const std::string& peer, const json& payload)
    {
        // An offer repeated for a connection id already known is ignored, so it makes no second
        // connection.
        if (peer.empty() || channelOf(payload["connectionId"]) != 0)
            return;
        // The connection must be in the map first, because described looks it up by the same id.
        newConnection(peer, payload["connectionId"]);
        described(payload, "offer");
    }

    // A connection gone: said once, and let go.
    void channelGone(int number)
    {
        Connection gone;
        {
            // Finding and erasing happen under one lock, so of several callers with the same
            // number only one goes on to queue `closed`. The connection is moved to `released`,
            // which keeps its objects alive until take closes them.
            std::lock_guard lock(mutex);
            const auto found = connections.find(number);
            if (found == connections.end())
                return;
            gone = std::move(found->second);
            connections.erase(found);
        }
        {
            std::lock_guard lock(mutex);
            released.push_back(std::move(gone));
        }
        queue({Event::Kind::closed, number, {}});
    }

    void closeChannel(int number)
    {
        // A copy of the pointer is needed because channelGone takes the entry out of the map, and
        // take on another thread might let the connection go before close is called.
        std::shared_ptr<rtc::PeerConnection> pc;
        {
            std::lock_guard lock(mutex);
            const auto found = connections.find(number);
            if (found == connections.end())
                return;
            pc = found->second.peerConnection;
        }
        // Before the close, so that the state change which close brings about finds no entry and
        // queues nothing more.
        channelGone(number);
        pc->close();
    }

    void closePeer(const std::string& peer)
    {
        // The numbers are gathered first: closeChannel locks the mutex itself and erases from the
        // map being walked.
        std::vector<int> numbers;
        {
            std::lock_guard lock(mutex);
            for (const auto& [number, connection] : connections)
                if (connection.peer == peer)
                    numbers.push_back(number);
        }
        for (const int number : numbers)
            closeChannel(number);
    }
};

PeerLink::PeerLink(const RemoteConfig& config, std::string id, std::function<void()> wake)
    : state(std::make_shared<State>())
{
    // One thread for the library's work (its default is one a core).
    rtc::SetThreadPoolSize(1);
    for (const auto& url : config.iceServers) {
        try {
            state->rtcConfig.iceServers.emplace_back(url);
        } catch (const std::exception&) {
            // A server the library cannot read: the others serve.
        }
    }
    if (config.relayOnly)
        state->rtcConfig.iceTransportPolicy = rtc::TransportPolicy::Relay;
    state->signal = config.signal;
    // No socket is opened here; the first tick does that, once everything the callbacks read is in
    // place.
    state->id = std::move(id);
    state->wake = std::move(wake);
}

PeerLink::~PeerLink()
{
    std::vector<int> numbers;
    std::shared_ptr<rtc::WebSocket> socket;
    {
        std::lock_guard lock(state->mutex);
        for (const auto& entry : state->connections)
            numbers.push_back(entry.first);
        // With the socket moved out, nothing more is signalled while the channels close.
        socket = std::move(state->socket);
    }
    // closeChannel still queues `closed` and calls wake, so wake must stay callable until the
    // destructor ends.
    for (const int number : numbers)
        state->closeChannel(number);
    if (socket) {
        // The callbacks go before the close, so it is not reported to a State on its way out.
        socket->resetCallbacks();
        socket->close();
    }
}

int PeerLink::connect(const std::string& peerId)
{
    // Serves as both the connection's id and the channel's label, as in the offer's payload.
    const std::string connectionId = "dc_" + randomHex(8);
    const int number = state->newConnection(peerId, connectionId);
    std::shared_ptr<rtc::PeerConnection> pc = state->peerConnectionOf(connectionId);
    rtc::DataChannelInit init;  // reliable and ordered, as the page asks
    // Creating the channel makes the library produce the offer, so newConnection must have set the
    // callbacks by now. The number is returned before the channel opens: send gives false until
    // then.
    auto channel = pc->createDataChannel(connectionId, init);
    state->watchChannel(number, channel);
    return number;
}

bool PeerLink::send(int channel, const std::string& text)
{
    std::shared_ptr<rtc::DataChannel> to;
    {
        std::lock_guard lock(state->mutex);
        const auto found = state->connections.find(channel);
        if (found != state->connections.end())
            to = found->second.channel;
    }
    if (!to || !to->isOpen())
        return false;
    try {
        return to->send(text);
    } catch (const std::exception&) {
        return false;
    }
}

void PeerLink::close(int channel) { state->closeChannel(channel); }

std::vector<PeerLink::Event> PeerLink::take()
{
    std::vector<State::Connection> released;
    std::vector<std::shared_ptr<rtc::WebSocket>> sockets;
    std::vector<Event> events;
    {
        // Everything is swapped out in one step and the closing is done after the lock, because a
        // close may run callbacks that take the mutex. The connections and sockets are destroyed
        // at the end of this call, on the caller's thread, so take has to be called even when no
        // event is expected.
        std::lock_guard lock(state->mutex);
        released = std::exchange(state->released, {});
        sockets = std::exchange(state->releasedSockets, {});
        events = std::exchange(state->events, {});
    }
    for (auto& gone : released) {
        // Null when the connection ended before any channel reached watchChannel; the peer
        // connection is set from the start.
        if (gone.channel)
            gone.channel->resetCallbacks();
        gone.peerConnection->resetCallbacks();
        gone.peerConnection->close();
    }
    for (auto& socket : sockets) {
        socket->resetCallbacks();
        socket->close();
    }
    return events;
}

void PeerLink::tick(double now)
{
    bool open = false, registered = false;
    {
        std::lock_guard lock(state->mutex);
        open = state->socket != nullptr;
        registered = state->registered;
        // With a last try at 10000, a tick at 10400 returns here and one at 11000 opens a socket.
        if (!open && now - state->lastTry < retryMilliseconds)
            return;
        if (registered && now - state->lastBeat < heartbeatMilliseconds)
            return;
        // While a socket waits for its registration each tick moves lastBeat on without sending,
        // so the first heartbeat comes about 5 s after the registration.
        if (!open)
            state->lastTry = now;
        else
            state->lastBeat = now;
    }
    // Outside the lock, since openSocket and sendSignal both take it.
    if (!open)
        state->openSocket();
    else if (registered)
        state->sendSignal({{"type", "HEARTBEAT"}});
}
