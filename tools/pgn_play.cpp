// Playing a PGN game through the game's own mouse path, and watching any
// replay for the moves the game accepts.
#include <cctype>

#include "game/game_state.h"
#include "pgn.h"
#include "platform/machine/screen_text.h"
#include "rules/board.h"

namespace {

// A watch point's shot name starts with a character no script name has.
constexpr char watchMark = '#';

// Piece codes 2..13 in pairs, player 2's (black) even and player 1's
// (white) odd: pawn, knight, bishop, rook, king, queen.
constexpr const char* pieceLetters = "ppnnbbrrkkqq";

char fenLetter(int code)
{
    if (code < 2 || code > 13)
        return 0;
    const char letter = pieceLetters[code - 2];
    return code % 2 == 1 ? static_cast<char>(std::toupper(letter)) : letter;
}

int owner(int code) { return code < 2 || code > 13 ? 0 : (code % 2 == 1 ? 1 : 2); }

BoardCodes boardNow()
{
    BoardCodes board{};
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            board.cells[row][col] = state.board(row, col);
    return board;
}

std::string squareName(int row, int col)
{
    return {static_cast<char>('a' + col), static_cast<char>('8' - row)};
}

bool isStartPosition(const BoardCodes& board)
{
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            const int code = board.cells[row][col];
            const int start = state.startGrid[row][col];
            if ((code > 1 || start > 1) && code != start)
                return false;
        }
    return true;
}

// The move that turned `before` into `after`, made by `mover`: the squares
// the mover's pieces left and reached; for castling the king's. A pawn that
// arrives as another piece was promoted.
std::optional<std::string> moveBetween(const BoardCodes& before, const BoardCodes& after, int mover)
{
    struct Square {
        int row, col;
    };
    std::vector<Square> left, reached;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            const int was = before.cells[row][col], is = after.cells[row][col];
            if (owner(was) == owner(is) && fenLetter(was) == fenLetter(is))
                continue;
            if (owner(was) == mover && owner(is) == 0)
                left.push_back({row, col});
            else if (owner(is) == mover)
                reached.push_back({row, col});
        }
    const auto king = [](int code) { return code == 10 || code == 11; };
    if (left.size() == 2 && reached.size() == 2) {  // castling: keep the king's squares
        std::erase_if(left, [&](const Square& s) { return !king(before.cells[s.row][s.col]); });
        std::erase_if(reached, [&](const Square& s) { return !king(after.cells[s.row][s.col]); });
    }
    if (left.size() != 1 || reached.size() != 1)
        return std::nullopt;
    const int was = before.cells[left[0].row][left[0].col],
              is = after.cells[reached[0].row][reached[0].col];
    std::string move =
        squareName(left[0].row, left[0].col) + squareName(reached[0].row, reached[0].col);
    if (was != is) {
        if (was != 2 && was != 3)
            return std::nullopt;
        move += static_cast<char>(std::tolower(fenLetter(is)));
    }
    return move;
}

}  // namespace

std::string fenPlacement(const BoardCodes& board)
{
    std::string fen;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int col = 0; col < 8; ++col) {
            const char letter = fenLetter(board.cells[row][col]);
            if (!letter) {
                ++empty;
                continue;
            }
            if (empty)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += letter;
        }
        if (empty)
            fen += static_cast<char>('0' + empty);
        if (row < 7)
            fen += '/';
    }
    return fen;
}

void MoveWatcher::observe()
{
    // The winner line of the game-over dialogue names the result.
    for (const std::string& row : screenTextRows()) {
        if (row.find("Player 1 Wins") != std::string::npos)
            games.back().result = "1-0";
        if (row.find("Player 2 Wins") != std::string::npos)
            games.back().result = "0-1";
    }
    if (state.currentPlayer != "1" && state.currentPlayer != "2")
        return;  // starting up: no game on the board yet
    const BoardCodes board = boardNow();
    const auto newGame = [&] {
        if (games.back().moves.empty() && games.back().result == "*")
            return;
        // Only the last game with a move is ever written: the others go, so
        // that a script of many games is watched in flat memory.
        std::vector<Game> kept;
        for (auto game = games.rbegin(); game != games.rend(); ++game)
            if (!game->moves.empty()) {
                kept.push_back(std::move(*game));
                break;
            }
        kept.emplace_back();
        games = std::move(kept);
    };
    if (lastBoard && state.currentPlayer != lastPlayer) {
        const int mover = lastPlayer == "1" ? 1 : 2;
        if (const auto move = moveBetween(*lastBoard, board, mover))
            games.back().moves.push_back(*move);
        else if (isStartPosition(board))
            newGame();  // the new-game key or a restart, from the middle of a move pair
        else
            unreadable.push_back(fenPlacement(*lastBoard) + " to " + fenPlacement(board));
    } else if (lastBoard && isStartPosition(board) && !isStartPosition(*lastBoard)) {
        newGame();
    }
    lastBoard = board;
    lastPlayer = state.currentPlayer;
}

const MoveWatcher::Game& MoveWatcher::shown() const
{
    for (auto game = games.rbegin(); game != games.rend(); ++game)
        if (!game->moves.empty())
            return *game;
    return games.back();
}

const std::vector<std::string>& MoveWatcher::moves() const { return shown().moves; }

std::string MoveWatcher::result() const { return shown().result; }

bool isWatchPoint(const std::string& shotName, int& rightPressesBefore)
{
    if (shotName.empty() || shotName[0] != watchMark)
        return false;
    rightPressesBefore = std::stoi(shotName.substr(1));
    return true;
}

ScriptSource withWatchPoints(ScriptSource script)
{
    return [script = std::move(script), rightPresses = 0,
            held = std::optional<ScriptAction>()]() mutable -> std::optional<ScriptAction> {
        if (held) {
            // The action after its watch point.
            std::optional<ScriptAction> action = std::move(held);
            held.reset();
            if (action->kind == ScriptAction::Kind::buttons && action->buttons == 2)
                ++rightPresses;
            return action;
        }
        std::optional<ScriptAction> action = script();
        if (!action)
            return std::nullopt;
        const bool press = action->kind == ScriptAction::Kind::buttons && action->buttons != 0;
        if (!press && action->kind != ScriptAction::Kind::key)
            return action;
        ScriptAction point;
        point.atMilliseconds = action->atMilliseconds;
        point.kind = ScriptAction::Kind::shot;
        point.text = watchMark + std::to_string(rightPresses);
        held = std::move(action);
        return point;
    };
}

std::vector<ScriptAction> clicksForMoves(const std::vector<PgnMove>& moves)
{
    std::string script;
    for (const PgnMove& move : moves) {
        const auto square = [&](std::size_t at) {
            return std::to_string('8' - move.uci[at + 1]) + " " +
                   std::to_string(move.uci[at] - 'a');
        };
        script += "left " + square(0) + "\nright " + square(2) + "\n";
    }
    return parseInputScript(script);
}

PgnPlayer::PgnPlayer(const PgnGame& game)
{
    // The game always begins from its start position.
    if (game.setUp) {
        notPlayed = game.moves.empty() ? "1." : game.moves.front().name();
        notPlayedReason =
            "the game begins from a set-up position (a FEN tag), this game from the start position";
        return;
    }
    for (const PgnMove& move : game.moves) {
        const bool valid = move.uci.size() >= 4 && move.uci[0] >= 'a' && move.uci[0] <= 'h' &&
                           move.uci[1] >= '1' && move.uci[1] <= '8' && move.uci[2] >= 'a' &&
                           move.uci[2] <= 'h' && move.uci[3] >= '1' && move.uci[3] <= '8';
        if (!valid) {
            notPlayed = move.name();
            notPlayedReason = "not a move from square to square (" + move.uci + ")";
            return;
        }
        // The game promotes a pawn only to a queen.
        if (move.uci.size() == 5 && move.uci[4] != 'q') {
            notPlayed = move.name();
            notPlayedReason = "this game promotes a pawn only to a queen";
            return;
        }
        toPlay.push_back(move);
    }
    notPlayed = game.unplayable;
    notPlayedReason = "not a legal move (" + game.unplayableReason + ")";
}

void PgnPlayer::check(int tried)
{
    for (; checked < tried && checked < static_cast<int>(toPlay.size()); ++checked) {
        const PgnMove& move = toPlay[checked];
        const std::string next = checked % 2 == 0 ? "2" : "1";
        if (state.currentPlayer != next) {
            std::string said = state.messageText;
            while (!said.empty() && said.front() == ' ')
                said.erase(0, 1);
            while (!said.empty() && said.back() == ' ')
                said.pop_back();
            throw PgnRefusal{"move " + move.name() + " refused by the game" +
                             (said.empty() ? "" : ": " + said)};
        }
        const std::string placement = fenPlacement(boardNow());
        const std::string expected = move.fen.substr(0, move.fen.find(' '));
        if (placement != expected)
            throw PgnRefusal{"move " + move.name() + " played otherwise: the board is " +
                             placement + ", not " + expected};
    }
}

void PgnPlayer::finish()
{
    check(static_cast<int>(toPlay.size()));
    if (!notPlayed.empty())
        throw PgnRefusal{"move " + notPlayed + " refused: " + notPlayedReason};
}
