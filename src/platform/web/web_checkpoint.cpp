// The page's checkpoints of the whole machine, kept in the browser's storage
// beside its journal (as the window keeps them beside its file): after each
// move placed and every 500 lines while live, one from a replay of the
// journal once live. A reload comes back from the newest that matches the
// stored journal, which this page's journal then goes on from, and replays
// only the lines after it; one passed over is said on the console.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/live/live_checkpoints.h"
#include "platform/script/checkpoint.h"
#include "platform/web/remote_web.h"
#include "platform/web/web_host.h"

namespace {

EM_JS(char*, webCheckpoint, (int which), {
    const text = Module.chess.checkpoint(which);
    const size = lengthBytesUTF8(text) + 1;
    const memory = _malloc(size);
    stringToUTF8(text, memory, size);
    return memory;
});
EM_JS(void, webKeepCheckpoint, (const char* text),
      { Module.chess.keepCheckpoint(UTF8ToString(text)); });
EM_JS(void, webForgetCheckpoints, (), { Module.chess.forgetCheckpoints(); });
EM_JS(int, webJournalKeep, (double bytes), { return Module.chess.journalKeep(bytes) ? 1 : 0; });

struct PageCheckpoints {
    JournalReading reading;  // of this page's journal so far
    std::string lastLine;
    std::int64_t written = 0;  // the journal's length
    std::int64_t keptLastTime = 0;
    std::optional<Checkpoint> comeBackFrom;
    GameInProgress game;  // the game brought back
    bool eventsGiven = true;
    LiveCheckpoints live;
};
PageCheckpoints kept;

// The newest stored checkpoint that matches the stored journal, which is
// read from the earliest place a checkpoint needs (the line it stands after)
// on; the whole journal when none is readable.
std::optional<Checkpoint> newestCheckpoint()
{
    std::vector<Checkpoint> readable;
    for (const int which : {0, 1}) {
        char* stored = webCheckpoint(which);
        const std::string text = stored;
        std::free(stored);
        if (text.empty())
            continue;
        std::string why = "damaged";
        std::optional<Checkpoint> checkpoint;
        if (const auto bytes = checkpointBytesOfText(text))
            checkpoint = checkpointOfBytes(*bytes, why);
        if (checkpoint)
            readable.push_back(std::move(*checkpoint));
        else
            std::fprintf(stderr, "chess: a checkpoint %s; passed over\n", why.c_str());
    }
    if (readable.empty())
        return std::nullopt;
    std::int64_t from = std::numeric_limits<std::int64_t>::max();
    for (const Checkpoint& checkpoint : readable)
        from = std::min<std::int64_t>(from, checkpoint.reading.game.wholeEnd -
                                                checkpoint.lastLineLength - 1);
    readStoredJournal(std::max<std::int64_t>(0, from));
    std::optional<Checkpoint> best;
    for (Checkpoint& checkpoint : readable) {
        if (!gameFromCheckpoint(page.lastJournal, checkpoint)) {
            std::fprintf(stderr,
                         "chess: a checkpoint not of the journal as it stands; passed over\n");
            continue;
        }
        if (!best || best->reading.game.wholeEnd < checkpoint.reading.game.wholeEnd)
            best = std::move(checkpoint);
    }
    // Read from its start when no checkpoint is taken.
    page.lastJournal.clear();
    page.lastJournal.seekg(page.lastJournal.base());
    return best;
}

}  // namespace

void journalLineWritten(const std::string& line)
{
    const std::int64_t here = kept.written;
    kept.written += static_cast<std::int64_t>(line.size());
    kept.lastLine.assign(line, 0, line.empty() ? 0 : line.size() - 1);
    kept.reading.take(kept.lastLine, here, kept.written);
}

bool resumeFromCheckpoint(const std::string& date)
{
    if (remoteRole() != RemoteRole::alone)
        return false;  // a remote game's stream is the whole journal's
    std::optional<Checkpoint> checkpoint = newestCheckpoint();
    if (!checkpoint)
        return false;
    page.lastJournal.seekg(checkpoint->reading.game.wholeEnd);
    JournalReading reading = readJournal(page.lastJournal, checkpoint->reading);
    page.lastJournal.clear();
    const GameInProgress game = reading.result();
    if (!game.found || !webJournalKeep(static_cast<double>(game.wholeEnd)))
        return false;
    // The journal goes on from its last whole line, its times after its own.
    kept.reading = std::move(reading);
    kept.written = game.wholeEnd;
    kept.keptLastTime = game.lastTime;
    kept.game = game;
    kept.comeBackFrom = std::move(checkpoint);
    kept.eventsGiven = false;
    page.journal.start(
        [](const std::string& line, bool settle) {
            journalLineWritten(line);
            webJournal(line.c_str(), settle);
            return true;
        },
        "resumed " + date);
    page.journal.thinPointer(true);
    // The time of day at the journal's time 0, which its clock mark gave.
    constexpr std::int64_t day = 24LL * 60 * 60 * 1000;
    page.clockAtBegin =
        game.clockAtBegin >= 0 ? ((game.clockAtBegin - game.beginTime) % day + day) % day : -1;
    replayStart({}, localClockMilliseconds());  // the events come at the first settled moment
    page.lastYield = now();
    return true;
}

std::int64_t keptJournalLastTime() { return kept.keptLastTime; }

void replayingWholeGame(const GameInProgress& game) { kept.game = game; }

void forgetCheckpoints() { webForgetCheckpoints(); }

// The replay is over: the checkpoint it kept gets its reading of the
// journal it was replayed from (the copy this page's journal began with).
void checkpointsGoLive()
{
    auto replayed = kept.live.replayOver(kept.reading.number);
    if (!replayed || page.lastJournal.base() != 0 ||
        page.lastJournal.str().size() < static_cast<std::size_t>(replayed->second))
        return;
    if (readJournalUpTo(std::string_view(page.lastJournal.str()).substr(0, replayed->second),
                        replayed->first))
        webKeepCheckpoint(checkpointText(checkpointBytes(replayed->first)).c_str());
}

void hostProgramSettled()
{
    // A remote game's journal comes back whole, not from a checkpoint: the
    // host's go to the guest, which begins at the host's newest.
    if (remoteRole() == RemoteRole::guest) {
        followSettled();
        return;
    }
    if (remoteRole() == RemoteRole::host) {
        if (!replaying() && page.journal.recording() && kept.live.dueAt(kept.reading.number)) {
            page.journal.flushPointer();
            if (auto checkpoint = kept.live.due(kept.reading, kept.lastLine, journalTime()))
                remoteCheckpoint(*checkpoint, checkpointText(checkpointBytes(*checkpoint)));
        }
        return;
    }
    if (replaying()) {
        if (kept.eventsGiven) {
            const std::streamoff at = page.lastJournal.tellg();
            if (kept.live.replayDue(at)) {
                // The line that ends there, read from the same text and the
                // replay's place put back.
                const std::streamoff from =
                    std::max<std::streamoff>(page.lastJournal.base(), at - 8192);
                std::string before(static_cast<std::size_t>(at - from), '\0');
                page.lastJournal.seekg(from);
                page.lastJournal.read(before.data(), static_cast<std::streamsize>(before.size()));
                page.lastJournal.clear();
                page.lastJournal.seekg(at);
                kept.live.whileReplaying(at, replayTiming(), replayPendingAction(),
                                         lineEndingAt(before, before.size()), kept.game.beginTime);
            }
            return;
        }
        // The game brought back from its checkpoint gets the lines after it.
        kept.eventsGiven = true;
        const Checkpoint checkpoint = std::move(*kept.comeBackFrom);
        kept.comeBackFrom.reset();
        const auto badLine = [](const std::string& why) {
            std::fprintf(stderr, "chess: the journal: %s\n", why.c_str());
        };
        if (restoreCheckpoint(checkpoint)) {
            replayResume(eventsAfterCheckpoint(page.lastJournal, kept.game, checkpoint, badLine),
                         checkpoint.timing);
            kept.live.cameBack(checkpoint.reading.number, checkpoint.reading.game.wholeEnd);
        } else {
            replayStart(gameInProgressEvents(page.lastJournal, kept.game, badLine),
                        page.clockAtBegin >= 0 ? page.clockAtBegin : localClockMilliseconds());
        }
        return;
    }
    if (!page.journal.recording() || !kept.live.dueAt(kept.reading.number))
        return;
    page.journal.flushPointer();
    if (auto checkpoint = kept.live.due(kept.reading, kept.lastLine, journalTime()))
        webKeepCheckpoint(checkpointText(checkpointBytes(*checkpoint)).c_str());
}
