// The desktop's end of remote play's transport: a PeerJS client of the
// signalling server (web/signal.js) over a WebSocket, and WebRTC data
// channels to the other devices, speaking what the page's PeerJS speaks, so
// that the window and the page meet as two pages do. The library's threads
// only queue what happens and wake the program's loop; the loop takes the
// events and sends.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/remote/remote_config.h"

class PeerLink {
public:
    struct Event {
        enum class Kind {
            registered,  // the signalling server took this device's id
            idTaken,     // another device holds it
            signalLost,  // the signalling server is away (channels go on)
            opened,      // a channel to another device is open
            message,     // a message on a channel
            closed,      // a channel closed (or its connection failed)
        };
        Kind kind;
        int channel = 0;
        std::string text;
    };

    // Registers `id` with the signalling server. `wake` is called (on a
    // library thread) when an event is queued.
    PeerLink(const RemoteConfig& config, std::string id, std::function<void()> wake);
    ~PeerLink();
    PeerLink(const PeerLink&) = delete;
    PeerLink& operator=(const PeerLink&) = delete;

    // A data channel to the device registered as `peerId` (the page's
    // `peer.connect(id, {serialization: 'raw', reliable: true})`); its number.
    int connect(const std::string& peerId);
    // A text message on a channel; false when it is not open.
    bool send(int channel, const std::string& text);
    void close(int channel);
    // The events since the last call.
    std::vector<Event> take();
    // The loop's tick: the server's heartbeat every 5 s and, while it is
    // away, a new registration every `retrySeconds`.
    void tick(double nowMilliseconds);

    struct State;

private:
    std::shared_ptr<State> state;
};
