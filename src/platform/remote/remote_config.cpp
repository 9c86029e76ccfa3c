// Remote play's configuration file, read into the signalling server's place
// and the ICE servers' URLs.
#include "platform/remote/remote_config.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/machine/file_reader.h"

namespace {

// 65536 bytes; readRemoteConfig hands this limit to readBoundedFile.
constexpr std::size_t configFileLimit = 64u << 10;
constexpr const char* peerKey = "chess";      // web/signal.js's key
constexpr const char* peerVersion = "1.5.5";  // the page's PeerJS

// A member's text, or `otherwise` when it is missing or not text.
std::string textOf(const nlohmann::json& object, const char* key, std::string otherwise = {})
{
    // A member of the wrong type counts as absent, so a number given for "host" leaves the default
    // in place without an error.
    const auto member = object.find(key);
    return member != object.end() && member->is_string() ? member->get<std::string>() : otherwise;
}

// "user:password@" for a TURN URL, each part percent-encoded where it holds a
// character the URL gives a meaning to.
std::string credentials(const std::string& user, const std::string& password)
{
    const auto encoded = [](const std::string& text) {
        static const char* digits = "0123456789ABCDEF";
        std::string out;
        // Taken as unsigned so that a byte above 127 gives an index from 0 to 15 below, not a
        // negative one. A password "p@s" becomes "p%40s", and its '@' cannot be taken for the end
        // of the credentials.
        for (const unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += digits[c >> 4];
                out += digits[c & 15];
            }
        }
        return out;
    };
    return encoded(user) + ":" + encoded(password) + "@";
}

// One ICE server's URLs, as a browser's RTCIceServer gives them.
bool addIceServer(const nlohmann::json& server, std::vector<std::string>& urls, std::string& why)
{
    if (!server.is_object() || !server.contains("urls")) {
        why = "an ICE server is not an object with \"urls\"";
        return false;
    }
    std::vector<std::string> given;
    // "urls" may be one text or a list of them; entries of a list that are not text are passed
    // over.
    if (server["urls"].is_string())
        given.push_back(server["urls"]);
    else if (server["urls"].is_array())
        for (const auto& url : server["urls"])
            if (url.is_string())
                given.push_back(url);
    const std::string user = textOf(server, "username");
    const std::string password = textOf(server, "credential");
    for (const auto& url : given) {
        // rfind from position 0 matches only at the very start, so it tests a prefix without
        // searching the rest.
        if (url.rfind("stun:", 0) == 0 || url.rfind("stuns:", 0) == 0) {
            urls.push_back(url);
        } else if (url.rfind("turn:", 0) == 0 || url.rfind("turns:", 0) == 0) {
            // The credentials go in right after the scheme's colon: "turn:HOST:PORT" with user "u"
            // and password "p@" becomes "turn:u:p%40@HOST:PORT".
            const auto colon = url.find(':');
            urls.push_back(url.substr(0, colon + 1) + credentials(user, password) +
                           url.substr(colon + 1));
        } else {
            // One URL of another kind refuses the whole configuration: parseRemoteConfig then
            // returns nullopt, and the URLs added so far go with it.
            why = "the ICE server \"" + url + "\" is neither stun: nor turn:";
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<RemoteConfig> parseRemoteConfig(const std::string& text, std::string& why)
{
    const auto given = nlohmann::json::parse(text, nullptr, false);
    if (given.is_discarded() || !given.is_object()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    // Starts from the defaults of the struct, and each member found replaces its own; members with
    // other names are ignored.
    RemoteConfig config;
    if (const auto signal = given.find("signal"); signal != given.end()) {
        if (!signal->is_object()) {
            why = "\"signal\" is not an object";
            return std::nullopt;
        }
        config.signal.host = textOf(*signal, "host", config.signal.host);
        if (const auto port = signal->find("port"); port != signal->end()) {
            // The type is tested first, so 80.5 or "80" is refused before the range from 1 to
            // 65535 is looked at.
            if (!port->is_number_integer() || *port < 1 || *port > 65535) {
                why = "\"signal\": \"port\" is not a port number";
                return std::nullopt;
            }
            config.signal.port = *port;
        }
        config.signal.path = textOf(*signal, "path", config.signal.path);
        // signalUrl appends its own part straight after the path, so the path must end in a slash.
        // This step also makes it non-empty, which front() below needs: "" becomes "/", and "game"
        // becomes "game/" and then "/game/".
        if (config.signal.path.empty() || config.signal.path.back() != '/')
            config.signal.path += '/';
        if (config.signal.path.front() != '/')
            config.signal.path.insert(0, "/");
        const auto secure = signal->find("secure");
        // Only a JSON true turns it on; the text "true" or the number 1 leaves it off.
        config.signal.secure =
            secure != signal->end() && secure->is_boolean() && secure->get<bool>();
    }
    config.page = textOf(given, "page", config.page);
    if (const auto servers = given.find("iceServers"); servers != given.end()) {
        if (!servers->is_array()) {
            why = "\"iceServers\" is not a list";
            return std::nullopt;
        }
        for (const auto& server : *servers)
            if (!addIceServer(server, config.iceServers, why))
                return std::nullopt;
    }
    // Any other text, or none, leaves the direct ways open as well.
    config.relayOnly = textOf(given, "iceTransportPolicy") == "relay";
    return config;
}

std::optional<RemoteConfig> readRemoteConfig(const std::string& path, std::string& why)
{
    std::string text;
    // readBoundedFile returns what went wrong as text, empty when the file was read.
    if (const std::string problem = readBoundedFile(path, configFileLimit, text);
        !problem.empty()) {
        why = path + ": " + problem;
        return std::nullopt;
    }
    auto config = parseRemoteConfig(text, why);
    // The parser knows only the text, so the file's name is put before its reason here.
    if (!config)
        why = path + ": " + why;
    return config;
}

std::string signalUrl(const RemoteConfig::Signal& signal, const std::string& id,
                      const std::string& token)
{
    // The id and the token are put in as they stand, so they may hold only characters that a URL's
    // query takes literally, as hex digits and '-' are.
    return std::string(signal.secure ? "wss://" : "ws://") + signal.host + ":" +
           std::to_string(signal.port) + signal.path + "peerjs?key=" + peerKey + "&id=" + id +
           "&token=" + token + "&version=" + peerVersion;
}
