// The game told in words, read off its board's cells and the screen's text.
#include "platform/words/game_words.h"

#include <cstddef>

#include "platform/machine/control.h"
#include "platform/machine/screen_text.h"
#include "platform/program.h"

namespace {

const std::array<const char*, 6> kindNames = {"pawn", "knight", "bishop", "rook", "king", "queen"};
const std::array<const char*, 6> kindPlurals = {"pawns", "knights", "bishops",
                                                "rooks", "kings",   "queens"};
// The order in which a side's pieces are named.
constexpr std::array<int, 6> namingOrder = {4, 5, 3, 2, 1, 0};

int ownerOf(int code) { return code >= 2 && code <= 13 ? (code % 2 == 1 ? 1 : 2) : 0; }
int kindOf(int code) { return (code - 2) / 2; }
std::string kindName(int code) { return kindNames[static_cast<std::size_t>(kindOf(code))]; }
std::string nameOf(int index) { return squareName(index / 8, index % 8); }

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A piece of the screen's text: row 1..25, from column 1..40, so many characters.
std::string textAt(const GameView& view, int row, int column, int count)
{
    if (row < 1 || static_cast<std::size_t>(row) > view.text.size())
        return "";
    const std::string& line = view.text[static_cast<std::size_t>(row - 1)];
    if (static_cast<std::size_t>(column - 1) >= line.size())
        return "";
    return line.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(count));
}

// The player the panel names as the one to move: '1' or '2', or 0 while no
// game is on the board (the title, the start-up's text).
char playerShown(const GameView& view)
{
    if (textAt(view, 10, 2, 9) != " Player  ")
        return 0;
    const std::string digit = textAt(view, 10, 11, 1);
    return digit == "1" || digit == "2" ? digit[0] : 0;
}

bool checkShown(const GameView& view) { return textAt(view, 24, 5, 5) == "Check"; }

const std::string question = "PLAY AGAIN Y / N ?";
bool questionShown(const GameView& view)
{
    return textAt(view, 24, 1, 40).find(question) != std::string::npos;
}

// The message line, or the winner line at the end.
std::string messageShown(const GameView& view) { return trimmed(textAt(view, 2, 14, 27)); }

std::string chosenShown(const GameView& view) { return trimmed(textAt(view, 8, 5, 8)); }

std::string playerWords(char player) { return std::string("Player ") + player; }
std::string toMove(char player) { return playerWords(player) + " to move."; }

// "a, b and c"
std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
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
        const int kingTo = kindOf(code(now, arrived[0])) == 4 ? arrived[0] : arrived[1];
        const int rookTo = kingTo == arrived[0] ? arrived[1] : arrived[0];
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
        if (!taken.empty() && taken[0] == to)
            words += ", takes the " + kindName(code(before, to));
        else if (!taken.empty())
            words += ", takes the " + kindName(code(before, taken[0])) + " on " + nameOf(taken[0]) +
                     " in passing";
        if (kindOf(code(now, to)) != kindOf(code(before, from)))
            words += ", becomes a " + kindName(code(now, to));
        return words + ".";
    }
    // Anything else: each square that changed, as it is now.
    std::vector<std::string> squares;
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
                if (ownerOf(code) == owner && kindOf(code) == kind)
                    squares.push_back(squareName(row, col));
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

std::string squareName(int row, int col)
{
    return std::string(1, static_cast<char>('a' + col)) + static_cast<char>('8' - row);
}

GameView gameViewOf(const ProgramView& program)
{
    GameView view;
    view.board = program.board;
    view.refusals = program.refusals;
    view.takeBacks = program.takeBacks;
    view.jumps = programJumpCount();
    view.text = screenTextRows();
    return view;
}

std::string positionWords(const GameView& view)
{
    const char player = playerShown(view);
    if (!player)
        return "No game is on the board yet.";
    std::string words = sideWords(view, 1) + " " + sideWords(view, 2) + " " + toMove(player);
    if (checkShown(view))
        words += " Check.";
    return words;
}

std::string panelWords(const GameView& view)
{
    std::vector<std::string> parts;
    if (questionShown(view)) {
        if (const std::string winner = messageShown(view); !winner.empty())
            parts.push_back(winner);
        parts.push_back(question);
    } else if (const char player = playerShown(view)) {
        parts.push_back(playerWords(player) + " to move");
        if (const std::string chosen = chosenShown(view); !chosen.empty())
            parts.push_back(chosen + " chosen");
        if (checkShown(view))
            parts.push_back("Check");
        if (const std::string message = messageShown(view); !message.empty())
            parts.push_back(message);
    }
    std::string line;
    for (const std::string& part : parts)
        line += (line.empty() ? "" : " · ") + part;
    return line;
}

std::vector<std::string> GameWords::after(const GameView& now)
{
    std::vector<std::string> said;
    const std::optional<GameView> before = last;
    last = now;
    const char player = playerShown(now);
    const char playerBefore = before ? playerShown(*before) : 0;
    if (questionShown(now)) {
        if (!before || !questionShown(*before)) {
            if (const std::string winner = messageShown(now); !winner.empty())
                said.push_back(winner + ".");
            said.push_back(question);
        }
        return said;
    }
    if (!player)
        return said;
    // A game begins: whose turn it is. (The first words may find a game
    // brought back, or one that began unseen.)
    if (!before || !playerBefore || before->jumps != now.jumps || questionShown(*before)) {
        if (before)
            said.push_back("A new game.");
        said.push_back(toMove(player));
        if (checkShown(now))
            said.push_back("Check.");
        return said;
    }
    const bool moved = before->board != now.board;
    if (moved)
        said.push_back(moveWords(*before, now, playerBefore));
    if (now.takeBacks != before->takeBacks) {
        said.push_back("You can't do that!");
        said.push_back("The move is taken back.");
    } else if (now.refusals != before->refusals) {
        said.push_back("You can't do that!");
    }
    if (checkShown(now) && (moved || !checkShown(*before)))
        said.push_back("Check.");
    if (moved || player != playerBefore)
        said.push_back(toMove(player));
    return said;
}

std::optional<std::vector<std::string>> GameTeller::settled(ProgramView (*program)())
{
    if (!due)
        return std::nullopt;
    due = false;
    shown = gameViewOf(program());
    return words.after(shown);
}
