// Asking the board: squares, kinds, attacks and rays in words, and the cursor.
#include "platform/words/board_talk.h"

#include <array>
#include <bit>
#include <cctype>

#include "platform/words/game_words.h"

namespace {

// Indexed by kind, so the order must match kindLetters: index 4 is the king in both, index 5 the
// queen.
const std::array<const char*, 6> plurals = {"pawns", "knights", "bishops",
                                            "rooks", "kings",   "queens"};
constexpr std::string_view kindLetters = "pnbrkq";  // by kind 0..5

int codeAt(const ProgramView& view, int square)
{
    return view.board[static_cast<std::size_t>(square)];
}
// Two codes share each kind, starting at 2: codes 2 and 3 give 0, codes 10 and 11 give 4. Lower
// codes give no meaningful kind (0 gives -1, but 1 gives 0 since division truncates), so callers
// test pieceOwner first.
int kindOf(int code) { return (code - 2) / 2; }
std::string spoken(int square) { return spokenSquare(square / 8, square % 8); }

// "player 1's knight", or "empty".
std::string standing(const ProgramView& view, int square)
{
    const int code = codeAt(view, square);
    const int owner = pieceOwner(code);
    if (owner == 0)
        return "empty";
    return "player " + std::to_string(owner) + "'s " + pieceKindName(code);
}

// Commas between items and "and" before the last: three items read "a, b and c", two "a and b",
// one stands alone, and none gives an empty string.
std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

std::optional<int> squareOf(std::string_view text)
{
    if (text.size() != 2)
        return std::nullopt;
    const char file = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    if (file < 'a' || file > 'h' || text[1] < '1' || text[1] > '8')
        return std::nullopt;
    // Row 0 is rank 8, so the rank counts downwards: e4 gives (8 - 4) * 8 + 4 = 36.
    return ('8' - text[1]) * 8 + (file - 'a');
}

}  // namespace

std::string squareWords(const ProgramView& view, int square)
{
    return spoken(square) + ", " + standing(view, square);
}

std::string kindWords(const ProgramView& view, int kind)
{
    std::string words;
    for (const int owner : {1, 2}) {
        std::vector<std::string> squares;
        // Files go on the outside and rows run from 7 up to 0, so squares are listed from file a
        // to h, and within a file from rank 1 to 8.
        for (int col = 0; col < 8; ++col)
            for (int row = 7; row >= 0; --row) {
                const int code = codeAt(view, row * 8 + col);
                if (pieceOwner(code) == owner && kindOf(code) == kind)
                    squares.push_back(spokenSquare(row, col));
            }
        const std::string side = "Player " + std::to_string(owner);
        words +=
            (words.empty() ? "" : " ") +
            (squares.empty() ? side + " has no " + plurals[static_cast<std::size_t>(kind)] + "."
                             : side + "'s " + plurals[static_cast<std::size_t>(kind)] + ": " +
                                   listed(squares) + ".");
    }
    return words;
}

std::string attackWords(const ProgramView& view, int square, std::uint64_t attackers)
{
    std::string words = "On " + spoken(square) + ": " +
                        (pieceOwner(codeAt(view, square)) ? standing(view, square) : "nothing") +
                        ".";
    std::vector<std::string> sides;
    for (const int owner : {1, 2}) {
        std::vector<std::string> pieces;
        // Bit s belongs to square s in the board's own numbering, so bit 36 is e4. Both sides are
        // gathered whatever stands on the square asked about, and a bit on an empty square is
        // dropped because its owner is neither 1 nor 2.
        for (int s = 0; s < 64; ++s)
            if ((attackers >> s) & 1 && pieceOwner(codeAt(view, s)) == owner)
                pieces.push_back(pieceKindName(codeAt(view, s)) + " " + spoken(s));
        if (!pieces.empty())
            sides.push_back("player " + std::to_string(owner) + "'s " + listed(pieces));
    }
    return words +
           (sides.empty() ? " No piece attacks it." : " Attacked by " + listed(sides) + ".");
}

std::string rayWords(const ProgramView& view, int square, bool diagonals)
{
    struct Ray {
        int dr, dc;
        const char* name;
    };
    static const std::array<Ray, 4> diagonalRays = {
        {{-1, -1, "up left"}, {-1, 1, "up right"}, {1, -1, "down left"}, {1, 1, "down right"}}};
    static const std::array<Ray, 4> straightRays = {
        {{-1, 0, "up"}, {1, 0, "down"}, {0, -1, "left"}, {0, 1, "right"}}};
    std::string words =
        std::string(diagonals ? "Diagonals" : "Rank and file") + " from " + spoken(square) + ":";
    for (const Ray& ray : diagonals ? diagonalRays : straightRays) {
        int row = square / 8 + ray.dr, col = square % 8 + ray.dc;
        // A ray whose first step leaves the board is not mentioned at all: from a1 (row 7, column
        // 0) only "up right" remains of the diagonals.
        if (row < 0 || row > 7 || col < 0 || col > 7)
            continue;
        int empty = 0;
        // Stands unless the walk meets a piece. From a1 up an otherwise empty file the count
        // reaches 7 and the words are "up, 7 empty, then the edge"; with a piece on the very next
        // square the count is left out.
        std::string end = "the edge";
        for (; row >= 0 && row <= 7 && col >= 0 && col <= 7; row += ray.dr, col += ray.dc) {
            if (pieceOwner(codeAt(view, row * 8 + col))) {
                end = squareWords(view, row * 8 + col);
                break;
            }
            ++empty;
        }
        words += std::string(" ") + ray.name + ", " +
                 (empty == 0 ? "" : std::to_string(empty) + " empty, then ") + end + ".";
    }
    return words;
}

std::string lastMoveWords(const std::vector<std::string>& moves)
{
    return moves.empty() ? "No move yet in this game." : "Last move: " + moves.back();
}

std::string movesWords(const std::vector<std::string>& moves)
{
    if (moves.empty())
        return "No move yet in this game.";
    std::string words;
    // Each entry gets its own number, so the two players' moves are counted singly, not in pairs.
    for (std::size_t i = 0; i < moves.size(); ++i)
        words += (i == 0 ? "" : " ") + std::to_string(i + 1) + ". " + moves[i];
    return words;
}

std::optional<std::string> answerQuestion(std::string_view text, const ProgramView& view,
                                          const std::vector<std::string>& moves,
                                          std::uint64_t (*attackersOf)(int square))
{
    std::string t;
    // Blanks go and letters become small before anything is compared, so "? E4" is handled as
    // "?e4".
    for (const char c : text)
        if (c != ' ' && c != '\t')
            t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool asked = !t.empty() && t[0] == '?';
    if (asked)
        t.erase(0, 1);
    if (t == "l")
        return lastMoveWords(moves);
    if (t == "h")
        return movesWords(moves);
    if (t.size() == 1 && kindLetters.find(t[0]) != std::string_view::npos)
        return kindWords(view, static_cast<int>(kindLetters.find(t[0])));
    // Only text begun with "?" is bound to get an answer. A bare "e4" falls through to the empty
    // result, which lets the caller try it as a move, while "?e9" gets the help sentence.
    if (asked) {
        if (const std::optional<int> square = squareOf(t))
            return attackWords(view, *square, attackersOf ? attackersOf(*square) : 0);
        return "Ask \"?\" with a square (?e4), a piece letter (?n), l for the last move or h for "
               "the moves so far.";
    }
    return std::nullopt;
}

std::string BoardCursor::step(int rows, int columns, const ProgramView& view)
{
    // The first press only shows the cursor; its direction is not used. The fallback 4 * 8 + 4 is
    // square 36, e4, and the scan replaces it when the king is found.
    if (!at) {
        // It shows first on the king of the player to move, else in the middle.
        at = 4 * 8 + 4;
        for (int s = 0; s < 64; ++s)
            if (pieceOwner(codeAt(view, s)) == view.playerToMove && kindOf(codeAt(view, s)) == 4)
                at = s;
    } else {
        // Row and column are checked apart, before the cursor is changed. Adding to the square
        // number instead would wrap round: one step right from 7 (h8) would land on 8 (a7). A
        // refused step leaves the cursor where it was.
        const int row = *at / 8 + rows, col = *at % 8 + columns;
        if (row < 0 || row > 7 || col < 0 || col > 7)
            return "The edge of the board. " + squareWords(view, *at);
        at = row * 8 + col;
    }
    return squareWords(view, *at);
}

// The sentence is empty exactly when the button is not 0. The question is tested before the
// pieces, so no click is offered while it stands, and an own piece gives 1 even when another is
// already chosen, so the choice can change.
int cursorButton(const ProgramView& view, std::optional<int> at, std::string& why)
{
    why.clear();
    if (!at) {
        why = "Show the square cursor with the arrow keys first.";
        return 0;
    }
    if (view.question) {
        why = "Answer Y or N first.";
        return 0;
    }
    // One of the mover's own pieces is chosen; anywhere else, what is chosen goes there.
    if (pieceOwner(codeAt(view, *at)) == view.playerToMove)
        return 1;
    if (view.chosen)
        return 2;
    why = "Choose one of player " + std::to_string(view.playerToMove) + "'s pieces first.";
    return 0;
}

namespace {

std::string clickNow(std::optional<int> square, TypedMoveClicks& clicks, const ProgramView& view)
{
    std::string why;
    // A button other than 0 also means that the square is set, since cursorButton gives 0 without
    // one; the dereferences below depend on that.
    if (const int button = cursorButton(view, square, why))
        clicks.click(*square / 8, *square % 8, button);
    return why;
}

}  // namespace

std::string clickAtCursor(std::optional<int> square, TypedMoveClicks& clicks,
                          const ProgramView& view)
{
    if (clicks.pending()) {
        // The square is copied, so moving or hiding the cursor meanwhile does not change this
        // click, but `clicks` is held by reference and must outlive the callback. The empty string
        // returned here says only that nothing is refused yet; a later refusal is the callback's
        // own result.
        clicks.whenDone(
            [square, &clicks](const ProgramView& now) { return clickNow(square, clicks, now); });
        return "";
    }
    return clickNow(square, clicks, view);
}
