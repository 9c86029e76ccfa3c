// Program control: restart, end, the jump into a new game, fatal errors.
#include "platform/machine/control.h"

#include "platform/platform.h"

void restartProgram()
{
    closeFiles();
    throw ProgramJump{Jump::restart};
}

void endProgram()
{
    closeFiles();
    throw ProgramJump{Jump::end};
}

void jumpToNewGame() { throw ProgramJump{Jump::newGame}; }

void fatalError(std::string_view message, std::string_view subject)
{
    std::string text(message);
    // "File not found: chess.gif", but "Bad screen descriptor. (chess.gif)"
    const bool sentence = !text.empty() && (text.back() == '.' || text.back() == '!');
    if (!subject.empty())
        text += (sentence ? " (" + std::string(subject) + ")" : ": " + std::string(subject));
    throw FatalError{text};
}
