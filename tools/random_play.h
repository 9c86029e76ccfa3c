// Random play, made as it is needed: clicks of the left, right or both
// buttons on and off the board, pointer moves, keys, N, Esc with every kind
// of answer, and waits, each turned into the timed actions of a person
// making it. Half the moves tried are legal ones of the position the game
// stands at, so games go on. The soak and the checkpoint test play it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/script/input_script.h"
#include "rules/board.h"

class RandomPlay {
public:
    RandomPlay(unsigned seed, long events) : random(seed), eventsLeft(events) {}

    std::optional<ScriptAction> next()
    {
        while (pending.empty()) {
            if (eventsLeft == 0)
                return std::nullopt;
            --eventsLeft;
            ++made;
            makeEvent();
        }
        ScriptAction action = std::move(pending.front());
        pending.pop_front();
        return action;
    }

    long eventsMade() const { return made; }

private:
    int below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    void add(ScriptAction::Kind kind, int x = 0, int y = 0, int buttons = 0, std::string text = {})
    {
        pending.push_back({.atMilliseconds = time,
                           .kind = kind,
                           .x = x,
                           .y = y,
                           .buttons = buttons,
                           .text = std::move(text)});
    }

    void moveTo(int x, int y)
    {
        add(ScriptAction::Kind::pointer, x, y);
        pointerX = x;
        pointerY = y;
        time += 1 + below(30);
    }

    // Somewhere on a board square, or anywhere on the screen.
    std::pair<int, int> spot(bool onBoard)
    {
        if (!onBoard)
            return {below(640), below(200)};
        return {2 * (131 + 20 * below(8) + below(20)) + below(2), 20 + 20 * below(8) + below(20)};
    }

    // A pointer position on board square (row, col).
    std::pair<int, int> onSquare(int row, int col)
    {
        return {2 * (131 + 20 * col + below(20)) + below(2), 20 + 20 * row + below(20)};
    }

    void click(int buttons, bool onBoard) { click(buttons, spot(onBoard)); }

    void click(int buttons, std::pair<int, int> at)
    {
        const auto [x, y] = at;
        if (x == pointerX && y == pointerY)
            moveTo(x ^ 1, y);
        moveTo(x, y);
        add(ScriptAction::Kind::buttons, 0, 0, buttons);
        time += 1 + below(150);  // now and then released within a poll or two
        add(ScriptAction::Kind::buttons, 0, 0, 0);
        time += 1 + below(40);
    }

    void key(const std::string& key)
    {
        add(ScriptAction::Kind::key, 0, 0, 0, key);
        time += 1 + below(40);
    }

    // One of the player's own pieces chosen and placed: half the time by a
    // legal move the chess core lists, so that games go on long enough to
    // reach castling, taking in passing and promotion; otherwise on a square
    // near it, where a move is likelier to be allowed than anywhere.
    void tryMove()
    {
        const chess::MoveList legal = chess::legalMoves(rules.position);
        if (!legal.empty() && below(2) == 0) {
            const chess::Move move =
                legal[static_cast<std::size_t>(below(static_cast<int>(legal.size())))];
            click(1, onSquare(chess::rowOf(move.from), chess::colOf(move.from)));
            click(2, onSquare(chess::rowOf(move.to), chess::colOf(move.to)));
            return;
        }
        const chess::Bitboard own =
            rules.position.byColor[static_cast<std::size_t>(rules.position.sideToMove)];
        std::vector<std::pair<int, int>> pieces;
        for (chess::Square s = 0; s < 64; ++s)
            if (own & (chess::Bitboard{1} << s))
                pieces.push_back({chess::rowOf(s), chess::colOf(s)});
        if (pieces.empty())
            return;
        const auto [row, col] =
            pieces[static_cast<std::size_t>(below(static_cast<int>(pieces.size())))];
        const int toRow = std::clamp(row + below(5) - 2, 0, 7);
        const int toCol = std::clamp(col + below(5) - 2, 0, 7);
        click(1, onSquare(row, col));
        click(2, onSquare(toRow, toCol));
    }

    void makeEvent()
    {
        static const std::string keys[] = {"a",
                                           "z",
                                           "Y",
                                           "N",
                                           "n",
                                           "y",
                                           "1",
                                           " ",
                                           "\r",
                                           "\b",
                                           std::string("\0H", 2),
                                           std::string("\0;", 2)};
        const int kind = below(100);
        if (kind < 30) {
            tryMove();
        } else if (kind < 45) {
            click(1, below(10) != 0);  // choose
        } else if (kind < 60) {
            click(2, below(10) != 0);  // place
        } else if (kind < 64) {
            click(3, below(2) != 0);  // both buttons
        } else if (kind < 78) {
            const auto [x, y] = spot(below(2) != 0);
            moveTo(x, y);
        } else if (kind < 89) {
            key(keys[below(static_cast<int>(std::size(keys)))]);
        } else if (kind < 90) {
            key("n");  // a new game
        } else if (kind < 91) {
            // Give up, then answer: keys that are no answer first, now and
            // then, then Y (play again) or, rarely, N (leave).
            key("\x1b");
            for (int i = below(3); i > 0; --i)
                key(keys[below(4)]);
            key(below(8) == 0 ? "n" : "y");
        } else {
            time += below(10) == 0 ? 1000 * (1 + below(600)) : below(3000);  // a wait
        }
    }

    std::mt19937 random;
    long eventsLeft;
    long made = 0;
    std::deque<ScriptAction> pending;
    std::int64_t time = 0;
    int pointerX = 320, pointerY = 100;  // where the mouse driver starts
};
