// fuzz-seeds DATA_DIR CORPUS_DIR: the first inputs of the fuzz targets, in
// CORPUS_DIR/setup, /picture and /title: the game's own files, and for the
// title reader GIF files of many kinds written with giflib (sequential and
// interlaced, 1 to 250 rows, 2 to 256 colours, with and without a colour
// table and extensions), large enough for 12-bit codes and full tables.
#include <gif_lib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A file that cannot be opened ends the whole program with status 1, so callers need no check of
// their own; an empty file gives empty Bytes.
Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz-seeds: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& path, const Bytes& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement. It creates no
    // directories, so the parent must exist already.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// giflib's output callback: UserData is the pointer handed to EGifOpen, here the Bytes being
// built. Returning less than length would tell giflib that the write failed.
int appendBytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// colours must be a power of two from 2 to 256, as GifMakeMapObject accepts no other count and the
// cut in giflibFile relies on a table of exactly 3 * colours bytes.
struct Kind {
    int width, height, colours;
    bool interlaced, colourTable, extensions;
};

Bytes giflibFile(const Kind& k, unsigned seed)
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendBytes, &error);
    std::vector<GifColorType> colours(static_cast<std::size_t>(k.colours));
    for (int i = 0; i < k.colours; ++i)
        colours[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(i * 37),
                                                static_cast<GifByteType>(i * 11),
                                                static_cast<GifByteType>(255 - i)};
    ColorMapObject* map = GifMakeMapObject(k.colours, colours.data());
    // The version goes out with the screen descriptor, so it has to be chosen first; comment
    // extensions belong to GIF89a.
    EGifSetGifVersion(gif, k.extensions);
    EGifPutScreenDesc(gif, k.width, k.height, 8, 0, map);
    if (k.extensions)
        EGifPutComment(gif, "seed");
    // The interlaced flag changes how a reader places the lines, not the order giflib writes them
    // in: with 7 rows, the second line put below belongs to row 4.
    EGifPutImageDesc(gif, 0, 0, k.width, k.height, k.interlaced, nullptr);
    // mt19937 gives the same sequence for the same seed everywhere, so each run writes the same
    // pictures.
    std::mt19937 random(seed);
    Bytes line(static_cast<std::size_t>(k.width));
    // About a quarter of the pixels take x / 7, which is 2 for x from 14 to 20; the rest are
    // noise. The remainder keeps every index inside the colour table.
    for (int y = 0; y < k.height; ++y) {
        // Runs of one colour among noise: short and long strings both.
        for (int x = 0; x < k.width; ++x)
            line[static_cast<std::size_t>(x)] = static_cast<GifByteType>(
                (random() % 4 == 0 ? x / 7 : random()) % static_cast<unsigned>(k.colours));
        EGifPutLine(gif, line.data(), k.width);
    }
    // Closing writes the trailer and frees gif, so out is complete only from here on. The map is
    // still ours to free.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    // giflib needs a colour table to write the image, so a file without one is made by cutting it
    // out afterwards. Byte 10 follows the 6-byte signature and two 2-byte sizes, and its top bit
    // announces the table, which starts at byte 13. For 16 colours, 48 bytes go. Flag and table
    // must go together, or a reader would lose its place.
    if (!k.colourTable) {
        out[10] &= 0x7F;
        out.erase(out.begin() + 13, out.begin() + 13 + 3 * k.colours);
    }
    return out;
}

// The title target's input: offsets and the skipped colour, then the file.
Bytes titleInput(int xOffset, int yOffset, int skipColour, const Bytes& file)
{
    Bytes input;
    // Low byte first, as the title target's word() joins them and restores the sign: -13 becomes
    // F3 FF, and -1 becomes FF FF.
    for (const int value : {xOffset, yOffset, skipColour}) {
        input.push_back(static_cast<std::uint8_t>(value & 0xFF));
        input.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }
    input.insert(input.end(), file.begin(), file.end());
    return input;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz-seeds DATA_DIR CORPUS_DIR\n");
        return 2;
    }
    const fs::path data = argv[1], corpus = argv[2];
    // Made before anything is written, because writeFile cannot make them; directories that
    // already exist are left as they are.
    for (const char* target : {"setup", "picture", "title", "script", "settings", "chess-options",
                               "replay-options", "remote-messages"})
        fs::create_directories(corpus / target);

    const auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
    // The script target reads each input both as a script and as a journal, so seeds of both kinds
    // share this directory.
    writeFile(corpus / "script" / "clicks",
              text("left 6 4\nright 4 4\nmove 10 10\nkey n\nwait 1.5\nshot board\n"));
    writeFile(corpus / "script" / "journal",
              text("# chess --record, 2026.12.31 10:00:00\n"
                   "at 0.000 # start 2026.12.31 10:00:00\nat 0.000 pointer 320 100\n"
                   "at 0.000 buttons 0\nat 1.250 pointer 443 145\nat 1.300 buttons 1\n"
                   "at 1.400 buttons 0\nat 2.000 key esc\nat 2.500 key y\n"
                   "at 2.600 # start 2026.12.31 10:00:02\nat 2.600 pointer 443 145\n"
                   "at 2.600 buttons 0\nat 9.000 key n\nat 9.000 # over\n# archived\n"));
    writeFile(corpus / "settings" / "settings",
              text("# The chess window as it was last left.\nwidth=960\nheight=720\n"
                   "fullscreen=0\n"));
    // Arguments between NUL bytes.
    const auto arguments = [&](const std::string& t) {
        // The seeds spell NUL as '|', since a real one in the literal would end the std::string
        // there. No argument may therefore contain a '|' of its own.
        Bytes b = text(t);
        for (auto& c : b)
            if (c == '|')
                c = 0;
        return b;
    };
    writeFile(corpus / "chess-options" / "all",
              arguments("--data|DIR|--scale|3|--fullscreen|--window|--mute|--new|--record=a.txt"));
    writeFile(corpus / "chess-options" / "help", arguments("--help|--version"));
    // Plain names and "." are used because the replay target returns early on any argument that
    // contains a slash or is "..".
    writeFile(corpus / "replay-options" / "script",
              arguments("--data|.|--shot-dir|.|--title-shot|t|--opl|o|--wav|w|--pgn-out|p|s"));
    writeFile(corpus / "replay-options" / "pgn", arguments("--pgn|g.pgn|--game|2|--archive|a"));

    // A remote game's messages, one after another, each ended by a NUL.
    const auto messages = [](std::initializer_list<std::string> each) {
        // The target splits at each NUL, so the last one leaves an empty message at the end: four
        // messages are heard as five, and the guest's game begins before the third.
        Bytes bytes;
        for (const std::string& message : each) {
            bytes.insert(bytes.end(), message.begin(), message.end());
            bytes.push_back(0);
        }
        return bytes;
    };
    // The same 32 letters with which fuzzRemoteMessages builds its guest end.
    const std::string token(32, 'a');
    writeFile(
        corpus / "remote-messages" / "game",
        messages(
            {R"({"k": "hello", "token": ")" + token + R"(", "game": "g", "have": 0, "hash": 0})",
             R"({"k": "lines", "game": "g", "side": 2, "from": 0, "lines": ["left 6 4", "buttons 0"]})",
             R"({"k": "input", "line": "buttons 1", "s": "x", "n": 1})",
             R"({"k": "beat", "game": "g", "at": 2, "hash": 7, "took": 1})"}));
    writeFile(
        corpus / "remote-messages" / "checkpoint",
        messages(
            {R"({"k": "checkpoint", "game": "g", "at": 1, "hash": 7, "part": 0, "parts": 2, "sum": 1, "data": "AAAA"})",
             R"({"k": "checkpoint", "game": "g", "at": 1, "hash": 7, "part": 1, "parts": 2, "sum": 1, "data": "BBBB"})",
             R"({"k": "full"})"}));

    writeFile(corpus / "setup" / "chessdat.dat", readFile(data / "chessdat.dat"));
    for (const char* name : {"wsq", "bsq", "pawn10", "king21", "queen"}) {
        const Bytes description = readFile(data / (std::string(name) + ".tpc"));
        const Bytes picture = readFile(data / (std::string(name) + ".PIC"));
        // The braces make one byte holding the length; parentheses would make that many zero
        // bytes. One byte limits a description to 255 bytes, beyond which the target would split
        // the input in the wrong place.
        Bytes input{static_cast<std::uint8_t>(description.size())};
        input.insert(input.end(), description.begin(), description.end());
        input.insert(input.end(), picture.begin(), picture.end());
        writeFile(corpus / "picture" / name, input);
    }

    writeFile(corpus / "title" / "chess", titleInput(0, 0, -1, readFile(data / "chess.gif")));
    writeFile(corpus / "title" / "ymchess", titleInput(70, 30, 52, readFile(data / "ymchess.gif")));
    // The file name below is built from size, colours and interlacing, so two kinds differing only
    // in colour table or extensions would overwrite each other.
    const Kind kinds[] = {
        {1, 1, 2, false, true, false},     {11, 3, 4, true, true, false},
        {13, 7, 16, true, false, true},    {40, 30, 2, false, false, false},
        {64, 250, 64, true, true, true},   {200, 150, 256, false, true, false},
        {240, 200, 256, true, true, true}, {330, 20, 128, false, true, false},
    };
    unsigned seed = 1;
    for (const Kind& k : kinds) {
        const std::string name = std::to_string(k.width) + "x" + std::to_string(k.height) + "-" +
                                 std::to_string(k.colours) + (k.interlaced ? "-interlaced" : "");
        // Seed 1 gives offsets -13 and -3 with no skipped colour; seed 8 gives -4 and 4 and skips
        // colour 1, which even a two-colour table has.
        writeFile(corpus / "title" / name,
                  titleInput(static_cast<int>(seed * 7) % 40 - 20, static_cast<int>(seed) % 9 - 4,
                             seed % 2 ? -1 : 1, giflibFile(k, seed)));
        // The seed sets both noise and offsets, so a kind inserted before others changes their
        // files too.
        ++seed;
    }
    return 0;
}
