// Moves as players write them, read against the view's list of moves.
#include "platform/words/written_move.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/words/game_words.h"

namespace {

// The kinds as the board codes have them (code = 2 + 2 * kind + side), and
// their letters on a score sheet.
constexpr int pawn = 0, king = 4;
constexpr std::string_view kindLetters = "PNBRKQ";

int kindOfCode(int code) { return (code - 2) / 2; }

std::string square(int index) { return spokenSquare(index / 8, index % 8); }

const std::array<const char*, 9> countWords = {"No",   "One", "Two",   "Three", "Four",
                                               "Five", "Six", "Seven", "Eight"};

struct Written {
    int kind = pawn;
    int file = -1, rank = -1;  // what the text says of the piece's square: column, row
    int to = -1;
    bool castles = false, queenSide = false;
    char promotion = 0;
};

// The text as a written move, or nothing when it is none.
std::optional<Written> parse(std::string_view text)
{
    std::string t;
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '+' && c != '#' && c != '!' && c != '?')
            t += c;
    Written w;
    std::string upper;
    for (const char c : t)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "O-O" || upper == "0-0" || upper == "O-O-O" || upper == "0-0-0") {
        w.castles = true;
        w.queenSide = upper.size() == 5;
        return w;
    }
    std::size_t at = 0;
    // A piece letter: capital, or small but for b, which is a file.
    if (!t.empty() &&
        kindLetters.find(static_cast<char>(std::toupper(t[0]))) != std::string::npos &&
        t[0] != 'b' && t[0] != 'p') {
        w.kind = static_cast<int>(kindLetters.find(static_cast<char>(std::toupper(t[0]))));
        ++at;
    }
    // The promotion at the end: "=Q" or "Q" after the target.
    if (t.size() >= at + 3) {
        const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(t.back())));
        if (std::string_view("NBRQ").find(last) != std::string_view::npos &&
            (std::isdigit(static_cast<unsigned char>(t[t.size() - 2])) || t[t.size() - 2] == '=')) {
            w.promotion = last;
            t.pop_back();
            if (t.back() == '=')
                t.pop_back();
        }
    }
    std::string rest = t.substr(at);
    // The target is the last letter and digit; before it a take and what
    // is said of the piece's square.
    if (rest.size() < 2)
        return std::nullopt;
    const char toFile = static_cast<char>(std::tolower(rest[rest.size() - 2]));
    const char toRank = rest.back();
    if (toFile < 'a' || toFile > 'h' || toRank < '1' || toRank > '8')
        return std::nullopt;
    w.to = ('8' - toRank) * 8 + (toFile - 'a');
    rest.resize(rest.size() - 2);
    if (!rest.empty() && (rest.back() == 'x' || rest.back() == 'X' || rest.back() == ':'))
        rest.pop_back();
    for (const char c : rest) {
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (l >= 'a' && l <= 'h' && w.file < 0)
            w.file = l - 'a';
        else if (c >= '1' && c <= '8' && w.rank < 0)
            w.rank = '8' - c;
        else
            return std::nullopt;
    }
    return w;
}

}  // namespace

TypedMoveReading readWrittenMove(std::string_view text, const ProgramView& view)
{
    // Two squares are the piece's and its target's, as ever.
    const TypedMoveReading squares = readTypedMove(text);
    if (squares.move)
        return squares;
    const std::optional<Written> written = parse(text);
    if (!written)
        return squares;
    if (view.question)
        return {std::nullopt, "Answer Y or N first."};
    if (written->promotion && written->promotion != 'Q')
        return {std::nullopt, "A pawn always becomes a queen in this game: write e8=Q or e8."};
    const int own = view.playerToMove;
    const auto ownKind = [&](int index, int kind) {
        const int code = view.board[static_cast<std::size_t>(index)];
        return pieceOwner(code) == own && kindOfCode(code) == kind;
    };
    std::vector<ProgramView::Move> found;
    for (const ProgramView::Move& move : view.moves) {
        if (written->castles) {
            const int step = move.to % 8 - move.from % 8;
            if (ownKind(move.from, king) && (written->queenSide ? step == -2 : step == 2))
                found.push_back(move);
            continue;
        }
        if (move.to != written->to || !ownKind(move.from, written->kind) ||
            (written->file >= 0 && move.from % 8 != written->file) ||
            (written->rank >= 0 && move.from / 8 != written->rank))
            continue;
        found.push_back(move);
    }
    const std::string kindName = pieceKindName(2 + 2 * written->kind);
    if (found.empty()) {
        if (written->castles)
            return {std::nullopt, std::string("Player ") + std::to_string(own) +
                                      " cannot castle on the " +
                                      (written->queenSide ? "queen's" : "king's") + " side now."};
        return {std::nullopt, "No " + kindName + " of player " + std::to_string(own) +
                                  " can go to " + square(written->to) + "."};
    }
    if (found.size() > 1) {
        // By file, a to h, and up the board in each.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return a.from % 8 != b.from % 8 ? a.from % 8 < b.from % 8 : a.from / 8 > b.from / 8;
        });
        std::vector<std::string> froms;  // as written
        std::string list;                // as said
        for (std::size_t i = 0; i < found.size(); ++i) {
            froms.push_back(squareName(found[i].from / 8, found[i].from % 8));
            list += (i == 0 ? "" : i + 1 == found.size() ? " and " : ", ") + square(found[i].from);
        }
        // The file tells them apart where it can, else the rank.
        const std::string first = froms[0];
        bool sameFile = false;
        for (std::size_t i = 1; i < froms.size(); ++i)
            sameFile = sameFile || froms[i][0] == first[0];
        const std::string letter =
            written->kind == pawn ? "" : std::string(1, kindLetters[written->kind]);
        const std::string example = letter + (sameFile ? first.substr(1) : first.substr(0, 1)) +
                                    squareName(written->to / 8, written->to % 8);
        return {std::nullopt, std::string(countWords[std::min<std::size_t>(found.size(), 8)]) +
                                  " " + kindName + "s can go to " + square(written->to) +
                                  ": from " + list + ". Say which, such as " + example + "."};
    }
    const ProgramView::Move& move = found.front();
    return {TypedMove{move.from / 8, move.from % 8, move.to / 8, move.to % 8}, ""};
}
