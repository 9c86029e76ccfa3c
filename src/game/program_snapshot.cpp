// The game state as plain bytes for a checkpoint, and back.
#include "game/game_state.h"
#include "platform/machine/snapshot_bytes.h"
#include "platform/program.h"

namespace {

// One list of the fields both ways, so that reading follows writing exactly.
template <class Io> void eachField(Io& io, GameState& s)
{
    // A field left out of this list, such as asking, comes back from restoreProgram with the value
    // a fresh GameState gives it.
    io.plain(s.position);
    io.plain(s.beforeMove);
    io.plain(s.shadeGrid);
    io.plain(s.startGrid);
    // No count is written for this table, so reading relies on a fresh GameState holding as many
    // names as the one that was written.
    for (std::string& name : s.pieceNameTable)
        io.text(name);
    io.plain(s.toCol);
    io.plain(s.toRow);
    io.plain(s.fromCol);
    io.plain(s.fromRow);
    io.plain(s.pieceChosen);
    io.plain(s.chosenPiece);
    io.plain(s.chosenRow);
    io.plain(s.chosenCol);
    io.text(s.chosenName);
    io.plain(s.chosenOwner);
    io.plain(s.playerInCheck);

    io.plain(s.drawCol);
    io.plain(s.drawRow);
    io.text(s.messageText);
    io.text(s.messageTime);
    io.plain(s.messageAge);
    io.plain(s.squareSize);
    io.plain(s.boardLeft);
    io.plain(s.boardTop);
    io.plain(s.panelWidth);
    io.plain(s.slideStopX);
    io.bytes(s.slideBuffer);
    io.text(s.pictureName);
    io.plain(s.pictureSpec);
    io.bytes(s.pictureBuffer);
    // The kept pictures travel too, so after a restore loadPicture finds them in the map and does
    // not open their files again.
    io.pictures(s.loadedPictures);

    io.plain(s.command);
    io.plain(s.buttonCode);
    io.plain(s.pointerX);
    io.plain(s.pointerY);
    io.plain(s.pointerOnBoard);
    io.text(s.mouseCallRoutine);
    io.plain(s.interruptCallRoutine);
    io.plain(s.dataReadPosition);

    io.text(s.playAgainAnswer);
    io.plain(s.refusalsShown);
    io.plain(s.movesTakenBack);
}

// The non-template overloads of plain win over the template for an optional player and for a
// Position, so eachField can call plain without knowing which form a field needs.
struct Writing {
    SnapshotWriter out;
    template <class T> void plain(const T& value) { out.put(value); }
    void plain(const std::optional<Player>& value) { out.putOptional(value); }
    // These members and those in Reading are two separate lists: a member added or moved here must
    // change there in the same way, or every later field is read from the wrong place.
    void plain(const chess::Position& p)
    {
        out.put(p.squares);
        out.put(p.byColor);
        out.put(p.byType);
        out.put(p.sideToMove);
        out.put(p.castlingRights);
        out.put(p.passedSquare);
        out.put(p.kings);
    }
    void text(const std::string& value) { out.putText(value); }
    void bytes(const std::vector<std::uint8_t>& value) { out.putBytes(value); }
    void pictures(const std::map<std::string, LoadedPicture>& loaded)
    {
        // The fixed 64-bit count matches the type Reading takes it back into, whatever the width
        // of size_t.
        out.put(static_cast<std::uint64_t>(loaded.size()));
        for (const auto& [name, picture] : loaded) {
            out.putText(name);
            out.put(picture.description);
            out.putBytes(picture.buffer);
        }
    }
};

struct Reading {
    SnapshotReader in;
    template <class T> void plain(T& value) { in.get(value); }
    void plain(std::optional<Player>& value) { in.getOptional(value); }
    void plain(chess::Position& p)
    {
        in.get(p.squares);
        in.get(p.byColor);
        in.get(p.byType);
        in.get(p.sideToMove);
        in.get(p.castlingRights);
        in.get(p.passedSquare);
        in.get(p.kings);
    }
    void text(std::string& value) { in.getText(value); }
    void bytes(std::vector<std::uint8_t>& value) { in.getBytes(value); }
    void pictures(std::map<std::string, LoadedPicture>& loaded)
    {
        // Each picture takes more than a byte, so a count beyond the bytes
        // left is damage, stopped at the first picture that runs short.
        std::uint64_t count = 0;
        in.get(count);
        for (std::uint64_t i = 0; i < count && in.ok(); ++i) {
            std::string name;
            LoadedPicture picture;
            in.getText(name);
            in.get(picture.description);
            in.getBytes(picture.buffer);
            // An entry cut short may still land here, but restoreProgram then drops the whole
            // state it was building.
            loaded[name] = std::move(picture);
        }
    }
};

}  // namespace

std::string programSnapshot()
{
    Writing writing;
    eachField(writing, state);
    return std::move(writing.out.bytes);
}

// Reads into a separate GameState and replaces the running one only when every field was read and
// no byte is left over, so a result of false leaves the game as it was.
bool restoreProgram(std::string_view snapshot)
{
    Reading reading{SnapshotReader(snapshot)};
    GameState restored;
    eachField(reading, restored);
    if (!reading.in.ok() || !reading.in.atEnd())
        return false;
    // Assigning keeps the state object in place, so the references rules, display and input still
    // refer to it.
    state = std::move(restored);
    return true;
}
