// The replay tool's report: the game state and the screen text as JSON.
#include <cstdio>
#include <sstream>

#include "game/game_state.h"
#include "platform/machine/screen_text.h"
#include "replay.h"
#include "rules/board.h"

std::string jsonQuoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, 0xE9 would be negative and print as ffffffe9 instead of 00e9.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7F) {
            // Six characters and the closing null fit, as a byte never needs more than the four
            // padded digits.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string replayReport(const std::string& ended, const std::string& moreFields,
                         const std::string& fen)
{
    std::ostringstream out;
    out << "{\n  \"board\": [";
    for (int row = 0; row < 8; ++row) {
        // Separators go before each item but the first, because JSON allows no comma after the
        // last.
        out << (row ? ",\n    [" : "\n    [");
        for (int col = 0; col < 8; ++col)
            out << (col ? ", " : "") << state.board(row, col);
        out << "]";
    }
    out << "\n  ],\n";
    out << "  \"currentPlayer\": " << jsonQuoted(state.currentPlayer.text()) << ",\n";
    // An empty string when neither player is in check, so the field is present either way.
    out << "  \"playerInCheck\": "
        << jsonQuoted(state.playerInCheck ? textOf(*state.playerInCheck) : "") << ",\n";
    out << "  \"messageText\": " << jsonQuoted(state.messageText) << ",\n";
    out << "  \"chosenPiece\": " << state.chosenPiece << ",\n";
    out << "  \"pieceChosen\": " << (state.pieceChosen ? 1 : 0) << ",\n";
    out << "  \"chosenName\": " << jsonQuoted(state.chosenName) << ",\n";
    // The whole position (castling rights and the square to take in passing too).
    out << "  \"fen\": " << jsonQuoted(fen.empty() ? chess::fenOf(state.position) : fen) << ",\n";
    out << "  \"screenText\": [";
    const auto rows = screenTextRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        out << (i ? ",\n    " : "\n    ") << jsonQuoted(rows[i]);
    out << "\n  ],\n";
    // Inserted as it stands, neither quoted nor checked: each line must already be valid JSON and
    // end with a comma, since "ended" follows as the last field.
    out << moreFields;
    out << "  \"ended\": " << jsonQuoted(ended) << "\n}\n";
    return out.str();
}
