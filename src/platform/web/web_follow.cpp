// A remote game's guest keeps no journal of its own: the page keeps the
// host's stream, and the game it has so far is played back, then followed
// as the stream goes on.
#include <cstdio>
#include <cstdlib>

#include "platform/script/checkpoint.h"
#include "platform/web/remote_web.h"
#include "platform/web/web_host.h"

namespace {

// The host's checkpoint remote.js was sent, whole (its text), or empty.
EM_JS(char*, webRemoteCheckpointIn, (), {
    const text = Module.chess.remoteCheckpointIn ? Module.chess.remoteCheckpointIn() : '';
    const size = lengthBytesUTF8(text) + 1;
    const memory = _malloc(size);
    stringToUTF8(text, memory, size);
    return memory;
});
// The checkpoint cannot be taken: the page plays the whole stream instead.
EM_JS(void, webRemoteWholeStream, (), { Module.chess.remoteWholeStream(); });

std::optional<Checkpoint> beginsAt;

std::optional<Checkpoint> hostCheckpoint()
{
    char* given = webRemoteCheckpointIn();
    const std::string text = given;
    std::free(given);
    if (text.empty())
        return std::nullopt;
    std::string why = "not a checkpoint";
    std::optional<Checkpoint> checkpoint;
    if (const auto bytes = checkpointBytesOfText(text))
        checkpoint = checkpointOfBytes(*bytes, why);
    if (!checkpoint) {
        std::fprintf(stderr, "chess: the host's checkpoint is %s: the whole game instead\n",
                     why.c_str());
        webRemoteWholeStream();
    }
    return checkpoint;
}

}  // namespace

void followHost(const GameInProgress& game)
{
    page.clockAtBegin = game.clockAtBegin;
    replayThenFollow();
    if ((beginsAt = hostCheckpoint())) {
        // Nothing before the first settled moment takes an event.
        replayStart({}, localClockMilliseconds());
        page.lastYield = now();
        return;
    }
    ScriptSource kept;
    if (game.found)
        kept = gameInProgressEvents(page.lastJournal, game);
    replayStart(remoteStream(std::move(kept)),
                game.clockAtBegin >= 0 ? game.clockAtBegin : localClockMilliseconds());
    page.lastYield = now();
}

void followSettled()
{
    if (!beginsAt)
        return;
    const Checkpoint checkpoint = std::move(*beginsAt);
    beginsAt.reset();
    if (restoreCheckpoint(checkpoint))
        replayResume(remoteStream({}), checkpoint.timing);
    else
        webRemoteWholeStream();
}

// A guest's replay of the game it kept is used up: from here it follows the
// host's stream as it comes, drawing and sounding as a live page does.
void goFollow()
{
    page.eventsSeen = page.events;
    live().inputNow();
    page.byTouch = webTouchMode() != 0;
    page.mustPresent = true;
}

// An input poll of a guest: what of the stream is due happens; while nothing
// is pending it sleeps as a live page does, until more of the stream comes.
void followStream(InputPoll what)
{
    // A line or the host's heartbeat wakes it.
    while (followWaitsForStream(remoteKnownUntil())) {
        presentIfDue();
        webWait(50);
    }
    const bool nothingPending = followPoll(what, remoteKnownUntil());
    // Caught up with the stream: its words are told, and a move typed here
    // goes to the host click by click, as taps do.
    if (nothingPending)
        settledStep();
    if (what == InputPoll::key) {
        if (!nothingPending || page.events != page.eventsSeen) {
            page.eventsSeen = page.events;
            live().inputNow();
        } else {
            idlePoll();
            waitFor(live().idle() ? 50 : pollWaitMilliseconds);
        }
    }
    presentIfDue();
}
