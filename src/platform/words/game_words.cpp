// The game told in words, read off its board's cells and the screen's text.
#include "platform/words/game_words.h"

#include <cstddef>

#include "platform/machine/control.h"

namespace {

// Turns board codes and view fields into English sentences, either from one view (positionWords,
// panelWords) or from the difference between two (GameWords::after). GameTeller::settled takes a
// fresh view once something was marked as changed and passes it to after, which compares it with
// the view kept from the call before and hands board changes to moveWords. The sentences are plain
// strings that fewerWords later recognises by their wording, so the two places have to agree.
// Whether files are said as words is a flag shared by the whole file, read in spokenSquare.
const std::array<const char*, 6> kindNames = {"pawn", "knight", "bishop", "rook", "king", "queen"};
const std::array<const char*, 6> kindPlurals = {"pawns", "knights", "bishops",
                                                "rooks", "kings",   "queens"};
// The order in which a side's pieces are named.
constexpr std::array<int, 6> namingOrder = {4, 5, 3, 2, 1, 0};

// Codes 2 to 13 are pieces, odd for player 1 and even for player 2: 11 gives 1, 10 gives 2. Any
// other code counts as empty.
int ownerOf(int code) { return code >= 2 && code <= 13 ? (code % 2 == 1 ? 1 : 2) : 0; }
// Needs a piece code: 10 and 11 both give 4, a king, but 1 would give 0 and pass for a pawn, so
// ownerOf is tested first.
int kindOf(int code) { return (code - 2) / 2; }
std::string kindName(int code) { return kindNames[static_cast<std::size_t>(kindOf(code))]; }
std::string nameOf(int index) { return spokenSquare(index / 8, index % 8); }

bool filesAsWords = false;

// The player the panel names as the one to move: '1' or '2', or 0 while no
// game is on the board (the title, the start-up's text).
char playerShown(const GameView& view)
{
    if (!view.inPlay)
        return 0;
    // A digit character rather than a number, so that playerWords can append it to its text as it
    // is.
    return view.playerToMove == 2 ? '2' : '1';
}

const std::string question = "PLAY AGAIN Y / N ?";

// The winner line the end shows, if it names one.
std::string winnerLine(const GameView& view)
{
    if (view.winner == 0)
        return "";
    return "Check Mate - Player " + std::to_string(view.winner) + " Wins";
}

// The message line while the last click's refusal stands: once a later click
// was taken, what the line still shows is of the past.
std::string messageShown(const GameView& view)
{
    // A click with nothing chosen counts as a refusal too, but its message is left out.
    const bool shown = view.refused != Refusal::none && view.refused != Refusal::nothingChosen;
    return shown ? view.message : "";
}

std::string chosenShown(const GameView& view)
{
    if (!view.chosen)
        return "";
    const int code = view.board[static_cast<std::size_t>(*view.chosen)];
    return ownerOf(code) ? kindName(code) + " " + nameOf(*view.chosen) : "";
}

std::string playerWords(char player) { return std::string("Player ") + player; }
std::string toMove(char player) { return playerWords(player) + " to move."; }

// "a, b and c"
std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Three items come out as "a, b and c": the second gets the comma, the last gets " and ".
        // No items give "".
        if (i > 0)
            text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

// The words for one move: the board before and after, the mover's pieces
// that left a square and arrived on one, and the other player's taken.
std::string moveWords(const GameView& before, const GameView& now, char mover)
{
    const int own = mover == '1' ? 1 : 2;
    std::vector<int> left, arrived, taken;
    for (int i = 0; i < 64; ++i) {
        const int was = before.board[static_cast<std::size_t>(i)];
        const int is = now.board[static_cast<std::size_t>(i)];
        if (was == is)
            continue;
        // A capture puts its target in both arrived and taken, as the square went from the other
        // player's piece to the mover's. A pawn taken in passing is in taken alone, because its
        // square ends empty.
        if (ownerOf(was) == own && ownerOf(is) != own)
            left.push_back(i);
        if (ownerOf(is) == own)
            arrived.push_back(i);
        if (ownerOf(was) != 0 && ownerOf(was) != own)
            taken.push_back(i);
    }
    const auto code = [](const GameView& v, int i) { return v.board[static_cast<std::size_t>(i)]; };
    const std::string who = playerWords(mover);
    if (left.size() == 2 && arrived.size() == 2 && taken.empty()) {
        // Castling: the king and a rook.
        const int kingFrom = kindOf(code(before, left[0])) == 4 ? left[0] : left[1];
        const int rookFrom = kingFrom == left[0] ? left[1] : left[0];
        // For player 1's short castling left is {60, 63} and arrived is {61, 62}. Square 61 now
        // holds the rook, so kingTo is 62 and rookTo 61; column 6 is beyond column 4, hence the
        // king's side.
        const int kingTo = kindOf(code(now, arrived[0])) == 4 ? arrived[0] : arrived[1];
        const int rookTo = kingTo == arrived[0] ? arrived[1] : arrived[0];
        // The choices above fall back to the other square when the first holds no king, so all
        // four pieces are confirmed before the change is called castling.
        if (kindOf(code(before, kingFrom)) == 4 && kindOf(code(before, rookFrom)) == 3 &&
            kindOf(code(now, kingTo)) == 4 && kindOf(code(now, rookTo)) == 3)
            return who + " castles on the " +
                   std::string(kingTo % 8 > kingFrom % 8 ? "king's" : "queen's") + " side: king " +
                   nameOf(kingFrom) + " to " + nameOf(kingTo) + ", rook " + nameOf(rookFrom) +
                   " to " + nameOf(rookTo) + ".";
    }
    if (left.size() == 1 && arrived.size() == 1 && taken.size() <= 1) {
        const int from = left[0], to = arrived[0];
        std::string words =
            who + ": " + kindName(code(before, from)) + " " + nameOf(from) + " to " + nameOf(to);
        // Taken on the target square is an ordinary capture. Otherwise the piece stood elsewhere:
        // a pawn going from e5 (28) to d6 (19) takes the one on d5 (27), which then has to be
        // named with its own square.
        if (!taken.empty() && taken[0] == to)
            words += ", takes the " + kindName(code(before, to));
        else if (!taken.empty())
            words += ", takes the " + kindName(code(before, taken[0])) + " on " + nameOf(taken[0]) +
                     " in passing";
        // A promotion shows as a different kind on arrival than the one that left.
        if (kindOf(code(now, to)) != kindOf(code(before, from)))
            words += ", becomes a " + kindName(code(now, to));
        return words + ".";
    }
    // Anything else: each square that changed, as it is now.
    std::vector<std::string> squares;
    // Reached when the difference fits no single move, for instance when several moves lie between
    // the two views.
    for (int i = 0; i < 64; ++i) {
        const int is = code(now, i);
        if (is == code(before, i))
            continue;
        squares.push_back(nameOf(i) + (ownerOf(is) == 0 ? " empty"
                                                        : " player " + std::to_string(ownerOf(is)) +
                                                              "'s " + kindName(is)));
    }
    return "The board changed: " + listed(squares) + ".";
}

std::string sideWords(const GameView& view, int owner)
{
    std::vector<std::string> kinds;
    for (const int kind : namingOrder) {
        // By file, a to h, and up the board in each.
        std::vector<std::string> squares;
        for (int col = 0; col < 8; ++col)
            for (int row = 7; row >= 0; --row) {
                const int code = view.board[static_cast<std::size_t>(row * 8 + col)];
                // The owner is tested as well as the kind, since an empty square with code 1 has
                // the kind number of a pawn.
                if (ownerOf(code) == owner && kindOf(code) == kind)
                    squares.push_back(spokenSquare(row, col));
            }
        if (!squares.empty())
            kinds.push_back(std::string(squares.size() == 1
                                            ? kindNames[static_cast<std::size_t>(kind)]
                                            : kindPlurals[static_cast<std::size_t>(kind)]) +
                            " " + listed(squares));
    }
    const std::string side =
        owner == 1 ? "Player 1 (grey, at the bottom)" : "Player 2 (red, at the top)";
    std::string pieces;
    for (const std::string& kind : kinds)
        pieces += (pieces.empty() ? "" : ", ") + kind;
    return side + ": " + (kinds.empty() ? "no pieces" : pieces) + ".";
}

}  // namespace

int pieceOwner(int code) { return ownerOf(code); }
// The owner test also keeps kindOf's -1 for code 0 from being used as an index into kindNames.
std::string pieceKindName(int code) { return ownerOf(code) ? kindName(code) : ""; }

std::string spokenSquare(int row, int col)
{
    static const std::array<const char*, 8> files = {"alfa", "bravo",   "charlie", "delta",
                                                     "echo", "foxtrot", "golf",    "hotel"};
    // A column outside the eight files has no word, so it falls back to squareName instead of
    // reading past the array.
    if (!filesAsWords || col < 0 || col > 7)
        return squareName(row, col);
    return std::string(files[static_cast<std::size_t>(col)]) + " " + static_cast<char>('8' - row);
}

// Affects sentences made from now on; moves already stored in GameWords keep the form they were
// said in.
void sayFilesAsWords(bool on) { filesAsWords = on; }
bool filesSaidAsWords() { return filesAsWords; }

std::string squareName(int row, int col)
{
    // Row 6, column 4 gives 'e' and '2'. Nothing is checked here, so both numbers must be 0 to 7
    // for a real square.
    return std::string(1, static_cast<char>('a' + col)) + static_cast<char>('8' - row);
}

GameView gameViewOf(const ProgramView& program)
{
    GameView view;
    // Assigns just the base part, leaving jumps to be filled from the program's own counter on the
    // next line.
    static_cast<ProgramView&>(view) = program;
    view.jumps = programJumpCount();
    return view;
}

std::string positionWords(const GameView& view)
{
    const char player = playerShown(view);
    if (!player)
        return "No game is on the board yet.";
    std::string words = sideWords(view, 1) + " " + sideWords(view, 2) + " ";
    // At the end the question takes the place of the turn and the check, since no move is awaited.
    if (view.question) {
        if (const std::string winner = winnerLine(view); !winner.empty())
            words += winner + ". ";
        return words + question;
    }
    words += toMove(player);
    if (view.check)
        words += " Check.";
    return words;
}

std::string panelWords(const GameView& view)
{
    std::vector<std::string> parts;
    if (view.question) {
        if (const std::string winner = winnerLine(view); !winner.empty())
            parts.push_back(winner);
        parts.push_back(question);
    } else if (const char player = playerShown(view)) {
        parts.push_back(playerWords(player) + " to move");
        if (const std::string chosen = chosenShown(view); !chosen.empty())
            parts.push_back(chosen + " chosen");
        if (view.check)
            parts.push_back("Check");
        if (const std::string message = messageShown(view); !message.empty())
            parts.push_back(message);
    }
    // The separator is added only once the line has text, so parts left out leave no stray dots.
    std::string line;
    for (const std::string& part : parts)
        line += (line.empty() ? "" : " · ") + part;
    return line;
}

std::vector<std::string> GameWords::after(const GameView& now)
{
    std::vector<std::string> said;
    // The old view is copied before it is overwritten, and the overwrite comes ahead of the early
    // returns, so that each call compares with the one just before it.
    const std::optional<GameView> before = last;
    last = now;
    const char player = playerShown(now);
    const char playerBefore = before ? playerShown(*before) : 0;
    if (now.question) {
        // The question stays in the view until it is answered, so it is said just when it first
        // appears.
        if (!before || !before->question) {
            if (const std::string winner = winnerLine(now); !winner.empty())
                said.push_back(winner + ".");
            said.push_back(question);
        }
        return said;
    }
    if (!player)
        return said;
    // A game begins: whose turn it is. (The first words may find a game
    // brought back, or one that began unseen.)
    if (!before || !playerBefore || before->jumps != now.jumps || before->question) {
        played.clear();
        // Without an earlier view the game may have been going on already, so it is not called
        // new.
        if (before)
            said.push_back("A new game.");
        said.push_back(toMove(player));
        if (now.check)
            said.push_back("Check.");
        return said;
    }
    const bool moved = before->board != now.board;
    if (moved) {
        // The mover is the player to move in the earlier view; in the new one the turn may already
        // have passed on.
        said.push_back(moveWords(*before, now, playerBefore));
        played.push_back(said.back());
    }
    // Counters are compared rather than the refusal itself, so the same refusal twice in a row is
    // still noticed. The take-back comes first because its words include the refusal, which would
    // otherwise be said twice.
    if (now.takeBacks != before->takeBacks) {
        said.push_back("You can't do that!");
        said.push_back("The move is taken back.");
    } else if (now.refusals != before->refusals) {
        said.push_back("You can't do that!");
    }
    // A check that merely still stands is not repeated after, say, a click that chose a piece;
    // after a move it is said again.
    if (now.check && (moved || !before->check))
        said.push_back("Check.");
    if (moved || player != playerBefore)
        said.push_back(toMove(player));
    return said;
}

std::vector<std::string> fewerWords(const std::vector<std::string>& said, int own)
{
    std::vector<std::string> kept;
    for (const std::string& sentence : said) {
        // The exact length, 17 characters, keeps a longer sentence with the same beginning and end
        // from being dropped.
        const bool turn = sentence.ends_with(" to move.") && sentence.rfind("Player ", 0) == 0 &&
                          sentence.size() == std::string("Player 1 to move.").size();
        const std::string mine = "Player " + std::to_string(own);
        // These are the two openings moveWords gives a recognised move. Its "The board changed"
        // sentence names no mover, so it is kept whoever moved.
        const bool ownMove = own != 0 && (sentence.rfind(mine + ": ", 0) == 0 ||
                                          sentence.rfind(mine + " castles", 0) == 0);
        if (!turn && !ownMove)
            kept.push_back(sentence);
    }
    return kept;
}

std::optional<std::vector<std::string>> GameTeller::settled(ProgramView (*program)())
{
    // The view is fetched only after a mark, so a host can call this at each idle poll at little
    // cost.
    if (!due)
        return std::nullopt;
    // Cleared before the view is fetched, so a change marked during that call is kept for the next
    // one.
    due = false;
    shown = gameViewOf(program());
    return words.after(shown);
}
