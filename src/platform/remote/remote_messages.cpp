// Both ends of a remote game's messages: a host's welcome of its guest and
// its stream, a guest's hello and its following of the stream, each
// refusing what it cannot read before it looks at it.
#include "platform/remote/remote_messages.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <random>

#include "shared/remote_limits.h"

using nlohmann::json;

namespace {

// Messages longer than these are refused unread, as the page refuses them: a
// guest's are one event each, a host's at most a batch of its stream (each
// line escaped at most twice over, with its quotes and comma).
constexpr std::size_t lineLimit = remoteLineLimit;
constexpr std::size_t batchLines = 500;
constexpr std::size_t fromGuestLimit = 2 * lineLimit + 256;
constexpr std::size_t fromHostLimit = batchLines * (2 * lineLimit + 4) + 256;
// A guest whose board differs from the host's at the same line this many
// beats running is out of step.
constexpr int outOfStepBeats = 3;
// A guest behind the host this many beats running, with nothing coming, asks
// for its lines again.
constexpr int behindBeatsAsk = 4;
// At most this many inputs or batches are kept ahead of a gap.
constexpr std::size_t aheadKept = 256;

// The message, or a discarded value when it is refused unread.
json parsed(const std::string& data, std::size_t most, RemoteRefusals& refused)
{
    if (data.size() > most) {
        ++refused.oversized;
        return json(json::value_t::discarded);
    }
    json message = json::parse(data, nullptr, false);
    if (message.is_object() && message.contains("k") && message["k"].is_string())
        return message;
    ++refused.unreadable;
    return json(json::value_t::discarded);
}

std::string textOf(const json& message, const char* key)
{
    const auto member = message.find(key);
    return member != message.end() && member->is_string() ? member->get<std::string>()
                                                          : std::string{};
}

// An integer member, or -1.
std::int64_t integerOf(const json& message, const char* key)
{
    const auto member = message.find(key);
    return member != message.end() && member->is_number_integer() ? member->get<std::int64_t>()
                                                                  : -1;
}

}  // namespace

std::uint32_t chainHash(std::uint32_t before, std::string_view line)
{
    std::uint32_t hash = before;
    for (const unsigned char c : line)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

void StreamLines::add(const std::string& line)
{
    hashes.push_back(chainHash(hashes.empty() ? chainStart : hashes.back(), line));
    lines.push_back(line);
}

void StreamLines::reset(const std::vector<std::string>& from)
{
    lines.clear();
    hashes.clear();
    for (const auto& line : from)
        add(line);
}

bool remoteCodeLooksRight(std::string_view text)
{
    if (text.size() != 32)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string randomRemoteCode()
{
    std::random_device device;
    static const char* digits = "0123456789abcdef";
    std::string code;
    for (int i = 0; i < 32; ++i)
        code += digits[device() & 15];
    return code;
}

std::string remoteHostId(const std::string& code) { return "chess-" + code; }

std::string remoteGuestId(const std::string& code)
{
    return remoteHostId(code) + "-" + randomRemoteCode().substr(0, 16);
}

std::string remoteCodeOfLink(const std::string& link)
{
    if (remoteCodeLooksRight(link))
        return link;
    const auto at = link.find("join=");
    if (at == std::string::npos || (at > 0 && link[at - 1] != '#' && link[at - 1] != '&'))
        return {};
    const std::string code = link.substr(at + 5, 32);
    const auto after = at + 5 + code.size();
    if (!remoteCodeLooksRight(code) || (after < link.size() && link[after] != '&'))
        return {};
    return code;
}

// ------------------------------------------------------------------ the host

RemoteHostEnd::RemoteHostEnd(int guestSide, std::string boundToken, Hooks hooks)
    : guestSide(guestSide), token(std::move(boundToken)), hooks(std::move(hooks))
{
}

void RemoteHostEnd::send(int channel, std::string text, bool closeAfter)
{
    if (channel != 0)
        out.push_back({channel, std::move(text), closeAfter});
}

void RemoteHostEnd::heard(int channel, const std::string& data)
{
    const json message = parsed(data, fromGuestLimit, refused);
    if (message.is_discarded())
        return;
    const std::string kind = message["k"];
    if (kind == "hello") {
        const std::string given = textOf(message, "token");
        if (!remoteCodeLooksRight(given) || (!token.empty() && token != given)) {
            send(channel, json{{"k", "full"}}.dump(), true);
            return;
        }
        if (token.empty() && hooks.bound)
            hooks.bound(given);
        token = given;
        if (guest != 0 && guest != channel)
            send(guest, {}, true);  // the device's older channel goes
        guest = channel;
        welcome(channel, textOf(message, "game"), integerOf(message, "have"),
                integerOf(message, "hash"));
        return;
    }
    if (channel != guest)
        return;
    if (kind == "input") {
        const auto line = message.find("line");
        if (line == message.end() || !line->is_string() ||
            line->get<std::string>().size() > lineLimit) {
            ++refused.unreadable;
            return;
        }
        // A guest's input comes again on a new channel until the beat says
        // it was taken: each is taken once, in order. A session not heard
        // from yet begins at its number 1.
        if (const std::string session = textOf(message, "s");
            !session.empty() && message.contains("n") && message["n"].is_number_integer()) {
            const std::int64_t number = message["n"].get<std::int64_t>();
            if (session != tookSession) {
                tookSession = session;
                tookNumber = 0;
                inputsAhead.clear();
            }
            if (number <= tookNumber || inputsAhead.size() >= aheadKept)
                return;
            inputsAhead.emplace(number, line->get<std::string>());
            for (auto next = inputsAhead.find(tookNumber + 1); next != inputsAhead.end();
                 next = inputsAhead.find(tookNumber + 1)) {
                ++tookNumber;
                takeInput(next->second);
                inputsAhead.erase(next);
            }
            if (hooks.took)
                hooks.took(tookSession, tookNumber);
            return;
        }
        takeInput(line->get<std::string>());
    }
}

void RemoteHostEnd::takeInput(const std::string& line)
{
    const int verdict = hooks.input ? hooks.input(line) : 2;
    if (verdict == 1)
        ++refused.unreadable;
    if (verdict == 2)
        ++refused.notNow;
}

void RemoteHostEnd::closed(int channel)
{
    if (channel == guest)
        guest = 0;
}

// The guest's stream from where it agrees with this one, in batches.
void RemoteHostEnd::welcome(int channel, const std::string& game, std::int64_t have,
                            std::int64_t hash)
{
    std::size_t from = 0;
    if (game == lines.game() && have > 0 && static_cast<std::size_t>(have) <= lines.lines.size() &&
        hash == lines.hashAt(static_cast<std::size_t>(have)))
        from = static_cast<std::size_t>(have);
    for (std::size_t i = from; i == from || i < lines.lines.size(); i += batchLines) {
        const auto end = std::min(lines.lines.size(), i + batchLines);
        json batch = json::array();
        for (std::size_t j = i; j < end; ++j)
            batch.push_back(lines.lines[j]);
        send(channel, json{{"k", "lines"},
                           {"game", lines.game()},
                           {"side", guestSide},
                           {"from", i},
                           {"lines", batch}}
                          .dump());
    }
}

void RemoteHostEnd::streamLine(const std::string& line)
{
    if (line.rfind("at 0.000 # start ", 0) == 0)
        lines.reset({line});
    else
        lines.add(line);
    send(guest, json{{"k", "lines"},
                     {"game", lines.game()},
                     {"side", guestSide},
                     {"from", lines.lines.size() - 1},
                     {"lines", {line}}}
                    .dump());
}

void RemoteHostEnd::beat(double at, std::array<int, 2> asks, std::optional<std::uint32_t> board)
{
    send(guest, json{{"k", "beat"},
                     {"game", lines.game()},
                     {"at", at},
                     {"asks", asks},
                     {"count", lines.lines.size()},
                     {"board", board ? json(*board) : json(nullptr)},
                     {"took", json::array({tookSession, tookNumber})}}
                    .dump());
}

// ----------------------------------------------------------------- the guest

RemoteGuestEnd::RemoteGuestEnd(std::string token, Hooks hooks)
    : token(std::move(token)), hooks(std::move(hooks))
{
}

void RemoteGuestEnd::send(std::string text)
{
    if (host != 0)
        out.push_back({host, std::move(text), false});
}

void RemoteGuestEnd::hello()
{
    const std::size_t have = lines.lines.size();
    send(json{{"k", "hello"},
              {"token", token},
              {"game", lines.game()},
              {"have", have},
              {"hash", lines.hashAt(have)}}
             .dump());
}

void RemoteGuestEnd::opened(int channel)
{
    host = channel;
    hello();
    for (const auto& input : outbox)
        send(input.text);
}

void RemoteGuestEnd::input(const std::string& line)
{
    outbox.push_back(
        {++sent, json{{"k", "input"}, {"line", line}, {"s", session}, {"n", sent}}.dump()});
    send(outbox.back().text);
}

void RemoteGuestEnd::beat() { send(json{{"k", "beat"}}.dump()); }

void RemoteGuestEnd::feed()
{
    if (!fed || !hooks.line)
        return;
    while (*fed < lines.lines.size()) {
        if (hooks.line(lines.lines[*fed]) != 0)
            ++refused.unreadable;
        ++*fed;
    }
}

void RemoteGuestEnd::heard(int channel, const std::string& data)
{
    if (channel != host)
        return;
    const json message = parsed(data, fromHostLimit, refused);
    if (message.is_discarded())
        return;
    const std::string kind = message["k"];
    if (kind == "full") {
        isFull = true;
        return;
    }
    if (kind == "lines") {
        const auto given = message.find("lines");
        const std::int64_t from = integerOf(message, "from");
        if (given == message.end() || !given->is_array() || from < 0)
            return;
        const std::int64_t side = integerOf(message, "side");
        if (mySide == 0 && (side == 1 || side == 2))
            mySide = static_cast<int>(side);
        std::vector<std::string> batch;
        for (const auto& line : *given)
            if (line.is_string() && line.get<std::string>().size() <= lineLimit)
                batch.push_back(line);
        heardLines(textOf(message, "game"), from, std::move(batch));
        return;
    }
    if (kind == "beat") {
        if (const auto took = message.find("took"); took != message.end() && took->is_array() &&
                                                    took->size() == 2 && (*took)[0].is_string() &&
                                                    (*took)[0].get<std::string>() == session &&
                                                    (*took)[1].is_number_integer()) {
            const auto taken = (*took)[1].get<std::int64_t>();
            std::erase_if(outbox, [taken](const Input& input) { return input.number <= taken; });
        }
        // Behind the host beat after beat with nothing coming: its lines are
        // asked for again.
        const std::int64_t hostCount = integerOf(message, "count");
        behindBeats = textOf(message, "game") == lines.game() &&
                              hostCount > static_cast<std::int64_t>(lines.lines.size())
                          ? behindBeats + 1
                          : 0;
        if (behindBeats == behindBeatsAsk) {
            behindBeats = 0;
            hello();
        }
        if (const auto asks = message.find("asks");
            asks != message.end() && asks->is_array() && asks->size() == 2 &&
            (*asks)[0].is_number_integer() && (*asks)[1].is_number_integer())
            hostAsks = {(*asks)[0].get<int>(), (*asks)[1].get<int>()};
        const auto at = message.find("at");
        if (!fed || textOf(message, "game") != lines.game() || at == message.end() ||
            !at->is_number() || !std::isfinite(at->get<double>()) || at->get<double>() < 0 ||
            integerOf(message, "count") != static_cast<std::int64_t>(lines.lines.size()))
            return;
        if (hooks.known)
            hooks.known(at->get<double>());
        if (*fed != lines.lines.size() || !hooks.board)
            return;
        const auto board = message.find("board");
        const auto mine = hooks.board();
        if (board == message.end() || !board->is_number_unsigned() || !mine)
            return;
        differing = board->get<std::uint32_t>() == *mine ? 0 : differing + 1;
        if (differing == outOfStepBeats && hooks.replayAgain)
            hooks.replayAgain();
    }
}

// Lines that go on from what this device has, or overlap it (a batch sent on
// a new channel while the old one still brought lines): the part it lacks is
// taken (false when they do not fit).
bool RemoteGuestEnd::takeLines(std::int64_t from, const std::vector<std::string>& batch)
{
    const std::int64_t overlap = static_cast<std::int64_t>(lines.lines.size()) - from;
    if (overlap < 0 || overlap >= static_cast<std::int64_t>(batch.size()))
        return false;
    if (overlap > 0 && batch[static_cast<std::size_t>(overlap - 1)] != lines.lines.back())
        return false;
    for (auto i = static_cast<std::size_t>(overlap); i < batch.size(); ++i)
        lines.add(batch[i]);
    return true;
}

// A batch of the host's stream: one ahead of what this device has waits for
// the gap to fill; one that goes on from it or overlaps it adds what it lacks;
// one it already has changes nothing; one from the start of another game, or
// of this one where this device's copy no longer agrees, replaces it.
void RemoteGuestEnd::heardLines(const std::string& game, std::int64_t from,
                                std::vector<std::string> batch)
{
    const auto count = static_cast<std::int64_t>(lines.lines.size());
    const auto size = static_cast<std::int64_t>(batch.size());
    if (game == lines.game() && from > count) {
        if (early.size() < aheadKept)
            early.emplace(from, std::move(batch));
    } else if (game == lines.game() && takeLines(from, batch)) {
        for (bool more = true; more;) {
            more = false;
            for (auto kept = early.begin(); kept != early.end();) {
                if (kept->first > static_cast<std::int64_t>(lines.lines.size())) {
                    ++kept;
                    continue;
                }
                more = takeLines(kept->first, kept->second) || more;
                kept = early.erase(kept);
            }
        }
        feed();
    } else if (game == lines.game() && count - from >= size &&
               (size == 0 ||
                lines.lines[static_cast<std::size_t>(from + size - 1)] == batch.back())) {
        // Nothing new.
    } else if (from == 0 &&
               ((!batch.empty() && batch.front() != lines.game()) || game == lines.game())) {
        // Another game (played again), or this device's copy no longer
        // agrees: it starts again from the host's.
        early.clear();
        lines.reset(batch);
        if (fed && hooks.replayAgain)
            hooks.replayAgain();
    }
}
