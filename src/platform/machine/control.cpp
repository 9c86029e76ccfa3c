// Program control: restart, end, the jump into a new game, fatal errors.
#include "platform/machine/control.h"

#include "platform/host.h"
#include "platform/platform.h"

namespace {

// Ends or restarts the running game by throwing, so these calls never return to their caller.
// Restart, end and new game pass through announce, which counts the jump and tells the watcher;
// leaveProgram does neither. The open channels are closed before the throw, except for a new game.
std::function<void(Jump)> jumpWatcher;
unsigned jumps = 0;

void announce(Jump jump)
{
    // Counted first, so a watcher that asks programJumpCount finds this jump included.
    ++jumps;
    if (jumpWatcher)
        jumpWatcher(jump);
}

}  // namespace

void watchProgramJumps(std::function<void(Jump)> watcher) { jumpWatcher = std::move(watcher); }

void restartProgram()
{
    announce(Jump::restart);
    closeFiles();
    throw ProgramJump{Jump::restart};
}

void endProgram()
{
    announce(Jump::end);
    closeFiles();
    throw ProgramJump{Jump::end};
}

void leaveProgram()
{
    closeFiles();
    throw ProgramJump{Jump::end};
}

void jumpToNewGame()
{
    announce(Jump::newGame);
    throw ProgramJump{Jump::newGame};
}

unsigned programJumpCount() { return jumps; }

void programSettled() { hostProgramSettled(); }

void resetProgramJumpCount(unsigned count) { jumps = count; }

void fatalError(std::string_view message, std::string_view subject)
{
    std::string text(message);
    // "File not found: chess.gif", but "Bad screen descriptor. (chess.gif)"
    const bool sentence = !text.empty() && (text.back() == '.' || text.back() == '!');
    // An empty subject leaves the message as it is.
    if (!subject.empty())
        text += (sentence ? " (" + std::string(subject) + ")" : ": " + std::string(subject));
    throw FatalError{text};
}
