// What the game shows, in its own terms, for the hosts (platform/program.h),
// and what its keys mean.
#include "chess/attacks.h"
#include "chess/chess.h"
#include "game/game_state.h"
#include "platform/program.h"
#include "rules/board.h"

ProgramView programView()
{
    ProgramView view;
    // Squares are numbered row * 8 + col, so row 6, column 4 is 52; view.chosen uses the same
    // numbering.
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            view.board[static_cast<std::size_t>(row * 8 + col)] = state.board(row, col);
    view.inPlay = state.panelShown;
    view.sliding = state.sliding;
    view.playerToMove = state.currentPlayer == Player::one ? 1 : 2;
    // With no check on record the optional is empty and equals neither player, which gives false.
    view.check = state.playerInCheck == Player(state.currentPlayer);
    if (ownPieceChosen())
        view.chosen = state.chosenRow * 8 + state.chosenCol;
    // The blanks that pad the line are cut: in the refusal text the first letter is at 3 and the
    // last character at 20, giving 18 characters. An all-blank line leaves view.message unset.
    const auto first = state.messageText.find_first_not_of(' ');
    if (first != std::string::npos)
        view.message =
            state.messageText.substr(first, state.messageText.find_last_not_of(' ') - first + 1);
    view.question = state.asking;
    // The end names the other player of the last check on record.
    if (state.asking && state.playerInCheck)
        view.winner = *state.playerInCheck == Player::one ? 2 : 1;
    // A promotion is listed only as a queen, which is what a place makes of the pawn, so its from
    // and to squares appear once.
    if (view.inPlay && !view.question)
        for (const chess::Move& move : chess::legalMoves(state.position))
            if (move.promotion == chess::PieceType::none ||
                move.promotion == chess::PieceType::queen)
                view.moves.push_back({move.from, move.to});
    view.refused = state.lastRefusal;
    // Esc during the drain opens the dialogue while awaitingMovement is still set, so asking
    // overrides it here and counts as waiting for input below.
    view.awaitingMovement = state.awaitingMovement && !state.asking;
    view.waitingForInput = state.waitingForInput || state.asking;
    view.refusals = state.refusalsShown;
    view.takeBacks = state.movesTakenBack;
    return view;
}

// Tries every occupied square in turn and sets its bit when the piece there reaches the given
// square. Pieces of both colours count, and whose turn it is plays no part.
std::uint64_t programAttackers(int square)
{
    namespace a = chess::attacks;
    if (square < 0 || square > 63)
        return 0;
    const chess::Position& p = state.position;
    const chess::Bitboard occupied = p.byColor[0] | p.byColor[1];
    std::uint64_t found = 0;
    for (chess::Square s = 0; s < 64; ++s) {
        const chess::Piece piece = p.squares[static_cast<std::size_t>(s)];
        chess::Bitboard reach = 0;
        switch (piece.type) {
        case chess::PieceType::none:
            continue;
        case chess::PieceType::pawn:
            reach =
                a::pawn[piece.color == chess::Color::white ? 0 : 1][static_cast<std::size_t>(s)];
            break;
        case chess::PieceType::knight:
            reach = a::knight[static_cast<std::size_t>(s)];
            break;
        case chess::PieceType::king:
            reach = a::king[static_cast<std::size_t>(s)];
            break;
        case chess::PieceType::bishop:
            reach = a::bishop(s, occupied);
            break;
        case chess::PieceType::rook:
            reach = a::rook(s, occupied);
            break;
        case chess::PieceType::queen:
            reach = a::bishop(s, occupied) | a::rook(s, occupied);
            break;
        }
        if (reach & a::bit(square))
            found |= a::bit(s);
    }
    return found;
}

// The same key means different things by context: N is "no" to the question but a new game
// otherwise, and Esc gives up only outside the question, so the dialogue just asks again.
GameKey gameKeyOf(const std::string& key, bool question)
{
    const bool n = key == "n" || key == "N", y = key == "y" || key == "Y";
    if (question)
        return n ? GameKey::no : y ? GameKey::yes : GameKey::other;
    if (key == "\x1b")
        return GameKey::giveUp;
    return n ? GameKey::newGame : GameKey::other;
}
