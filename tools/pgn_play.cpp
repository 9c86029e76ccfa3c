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

// The board part of the position's FEN.
std::string placementOf(const chess::Position& position)
{
    const std::string fen = chess::fenOf(position);
    return fen.substr(0, fen.find(' '));
}

bool isStartPosition(const chess::Position& position)
{
    return position.squares == positionOfGrid(state.startGrid, Player::one).squares;
}

// The move the chess core lists that turned `before` into `after`.
std::optional<std::string> moveBetween(const chess::Position& before, const chess::Position& after)
{
    for (const chess::Move& move : chess::legalMoves(before))
        if (chess::play(before, move) == after)
            return chess::uciOf(move);
    return std::nullopt;
}

}  // namespace

void MoveWatcher::observe()
{
    // The winner line of the game-over dialogue names the result; it is only
    // written while a check is on record, and the screen's text is read only
    // then: reading it is most of the work of a replay.
    for (const std::string& row :
         state.playerInCheck ? screenTextRows() : std::vector<std::string>{}) {
        if (row.find("Player 1 Wins") != std::string::npos)
            games.back().result = "1-0";
        if (row.find("Player 2 Wins") != std::string::npos)
            games.back().result = "0-1";
    }
    const chess::Position& position = state.position;
    if (position.kings[0] == chess::noSquare)
        return;  // starting up: no game on the board yet
    const auto newGame = [&] { beginGame(false); };
    if (lastPosition && state.currentPlayer != lastPlayer) {
        if (const auto move = moveBetween(*lastPosition, position)) {
            Game& game = games.back();
            game.moves.push_back(*move);
            const chess::Move made = *chess::moveFromUci(*move);
            const bool resets = lastPosition->at(made.from).type == chess::PieceType::pawn ||
                                lastPosition->at(made.to).type != chess::PieceType::none;
            game.halfmoveClock = resets ? 0 : game.halfmoveClock + 1;
            if (lastPosition->sideToMove == chess::Color::black)
                ++game.fullmoveNumber;
        } else if (isStartPosition(position))
            newGame();  // the new-game key or a restart, from the middle of a move pair
        else
            unreadable.push_back(placementOf(*lastPosition) + " to " + placementOf(position));
    } else if (lastPosition && isStartPosition(position) && !isStartPosition(*lastPosition)) {
        newGame();
    }
    lastPosition = position;
    lastPlayer = state.currentPlayer.text();
}

void MoveWatcher::beginGame(bool programStart)
{
    const Game& last = games.back();
    if (last.moves.empty() && last.result == "*") {
        if (programStart)
            games.back().number = 1;
        return;
    }
    Game next;
    next.started = last.started;
    next.number = programStart ? 1 : last.number + 1;
    if (!keepAll) {
        // Only the last game with a move is written: the others go, so that
        // a script of many games is watched in flat memory.
        std::vector<Game> kept;
        for (auto game = games.rbegin(); game != games.rend(); ++game)
            if (!game->moves.empty()) {
                kept.push_back(std::move(*game));
                break;
            }
        games = std::move(kept);
    }
    games.push_back(next);
}

void MoveWatcher::programStarted(const std::string& date)
{
    beginGame(true);
    games.back().started = date;
}

void MoveWatcher::numberGame(int number)
{
    if (games.back().moves.empty())
        games.back().number = number;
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

std::string MoveWatcher::fen() const
{
    return chess::fenOf(state.position, games.back().halfmoveClock, games.back().fullmoveNumber);
}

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
        const std::string placement = placementOf(state.position);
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
