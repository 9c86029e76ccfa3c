// Remote play's configuration, the same JSON object scripts/web reads for the
// page (--remote-config FILE): where the signalling server is ("signal":
// host, port, path, secure) and which ICE servers to use ("iceServers", as a
// browser names them; "iceTransportPolicy": "relay" for the relay only).
// Without one there are none: the program contacts no public server unless
// the user names one.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct RemoteConfig {
    struct Signal {
        std::string host = "127.0.0.1";
        int port = 8001;
        std::string path = "/";
        bool secure = false;
    } signal;
    // The page's address, which the link for the other player opens.
    std::string page = "http://127.0.0.1:8000/";
    // Each server as one URL: "stun:HOST:PORT", "turn:USER:PASSWORD@HOST:PORT".
    std::vector<std::string> iceServers;
    bool relayOnly = false;
};

// The configuration a file's text gives, over the defaults; nullopt with
// `why` when it is not one.
std::optional<RemoteConfig> parseRemoteConfig(const std::string& text, std::string& why);
// The same, read from a file (bounded, a regular file only); `why` names it.
std::optional<RemoteConfig> readRemoteConfig(const std::string& path, std::string& why);

// The URL of the signalling server's WebSocket for the device `id`, as the
// page's PeerJS client opens it.
std::string signalUrl(const RemoteConfig::Signal& signal, const std::string& id,
                      const std::string& token);
