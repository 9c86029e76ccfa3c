// makepics: builds the game's picture files (NAME.PIC with its NAME.tpc size
// file) from the text pixel maps and the colour legend kept under art/; with
// --icons, the program's icons (PNG files in the hicolor layout, and the
// window's own icon as C++ source) from the piece the legend names.
//   makepics ART_DIR OUT_DIR
//   makepics --icons ART_DIR ICON_DIR WINDOW_ICON_SOURCE
#include "../src/shared/board_place.h"
#include "../src/shared/palettes.h"
#include "../src/shared/panel.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The failure text in addBoardPictures spells this size out as 20x20, so a change here needs a
// change there too.
constexpr int squareSize = boardPlace::squareSize;
constexpr std::array<const char*, 6> pieceNames = {"pawn", "knight", "bishop",
                                                   "rook", "queen",  "king"};

// Smallest colour distances (6-bit RGB) allowed between a square and a piece
// standing on it: its edge, so the silhouette reads, and its main body colour.
constexpr double minEdgeContrast = 10.0;
constexpr double minBodyContrast = 16.0;

// Carries a finished "where: what" message from any depth up to main, which prints it and returns
// 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& where, const std::string& what)
{
    throw Failure(where + ": " + what);
}

std::string at(const std::string& path, int row, int column)
{
    return path + ":" + std::to_string(row + 1) + ":" + std::to_string(column + 1);
}

// The game's palette: the BIOS default with a red ramp at 66..81 and a grey
// ramp at 100..150, as the program sets it at start-up.
Palette gamePalette()
{
    using namespace startupPalette;
    // The defaults go in first because the two ramps then overwrite part of them. The contrast
    // checks and the icons both read colours from this table, so it must match what the program
    // shows.
    Palette p = vgaDefaultPalette();
    for (int i = redFirst; i <= redLast; ++i)
        p[i] = {std::uint8_t(redLevel(i)), 0, 0};
    for (int i = greyFirst; i <= greyLast; ++i)
        p[i] = {std::uint8_t(greyLevel(i)), std::uint8_t(greyLevel(i)), std::uint8_t(greyLevel(i))};
    return p;
}

// Straight-line distance in 6-bit RGB. Two greys that differ by n levels are about 1.73 * n apart,
// so the edge limit of 10 needs 6 levels of grey and the body limit of 16 needs 10.
double distance(const Rgb6& a, const Rgb6& b)
{
    const double r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
    return std::sqrt(r * r + g * g + bl * bl);
}

std::vector<std::string> readLines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(path.string(), "cannot open");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // A carriage return left in place would count as one more pixel in every row of a map
        // saved with CRLF line ends, and paint would then reject it as an unknown character.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// ---------------------------------------------------------------- pixel maps

// A text pixel map: one character per pixel, one line per row, after any
// '#' comment lines at the top.
struct PixelMap {
    std::string path;
    std::vector<std::string> rows;
    int firstLine = 0;  // line of the file holding the top row
    int width() const { return rows.empty() ? 0 : int(rows.front().size()); }
    int height() const { return int(rows.size()); }
    std::string where(int y, int x) const { return at(path, firstLine + y, x); }
};

PixelMap readMap(const fs::path& path)
{
    PixelMap map{path.string(), readLines(path)};
    // Blank lines at the end are dropped before the width check, which would reject them. A blank
    // line anywhere else stays and counts as a row of width 0.
    while (!map.rows.empty() && map.rows.back().empty())
        map.rows.pop_back();
    // Stops at the first line that does not start with '#'. A '#' further down is an ordinary
    // pixel character, but the top row of a picture cannot begin with one.
    while (map.firstLine < map.height() && map.rows[map.firstLine].starts_with('#'))
        ++map.firstLine;
    map.rows.erase(map.rows.begin(), map.rows.begin() + map.firstLine);
    if (map.rows.empty())
        fail(map.path, "empty pixel map");
    // Once this passes, width() holds for every row, and the code that reads the map can index
    // rows[y][x] without checking each row's length.
    for (int y = 0; y < map.height(); ++y)
        if (int(map.rows[y].size()) != map.width())
            fail(map.where(y, 0), "row is " + std::to_string(map.rows[y].size()) +
                                      " pixels wide, the first row is " +
                                      std::to_string(map.width()));
    return map;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // row by row from the top, each row from the left
    // No range check: the caller keeps x and y inside the picture. In a picture 20 wide, (3, 2) is
    // element 2 * 20 + 3 = 43.
    std::uint8_t operator()(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

using ColourSet = std::map<char, std::uint8_t>;

Picture paint(const PixelMap& map, const ColourSet& colours)
{
    Picture pic{map.width(), map.height(), {}};
    pic.pixels.reserve(std::size_t(pic.width) * pic.height);
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x) {
            const char c = map.rows[y][x];
            const auto found = colours.find(c);
            // A character without a colour stops the build instead of getting a default, so a
            // typing slip in a map is reported with its exact place.
            if (found == colours.end())
                fail(map.where(y, x), std::string("unknown character '") + c + "'");
            pic.pixels.push_back(found->second);
        }
    return pic;
}

Picture filled(int width, int height, std::uint8_t colour)
{
    return {width, height, std::vector<std::uint8_t>(std::size_t(width) * height, colour)};
}

// -------------------------------------------------------------------- legend

struct Legend {
    // -1 means not given yet, which no parsed index can be. The positions 0 and 1 are also the
    // shade digit that ends a board picture's name.
    std::array<int, 2> square = {-1, -1};  // dark, light
    std::map<std::string, ColourSet> sets;
    std::array<std::string, 2> playerSet;  // players 1 and 2
    std::map<std::string, std::string> panelSet;
    ColourSet fixed;                 // same colour in every panel picture
    std::string iconPiece, iconSet;  // the icon: a board piece in a colour set

    // Returns a reference into the legend, so callers that add '.' or the fixed colours take a
    // copy first. An unknown name fails at the place given in where.
    const ColourSet& set(const std::string& name, const std::string& where) const
    {
        const auto found = sets.find(name);
        if (found == sets.end())
            fail(where, "no colour set named '" + name + "'");
        return found->second;
    }
};

std::uint8_t parseIndex(const std::string& text, const std::string& where)
{
    std::size_t used = 0;
    int value = -1;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The whole text must be used up: "12x" stops after 2 of 3 characters and fails. Empty or
    // overflowing text makes stoi throw, which leaves used at 0 and value at -1, so even the empty
    // text, whose size is also 0, is refused.
    if (used != text.size() || value < 0 || value > 255)
        fail(where, "'" + text + "' is not a palette index 0..255");
    return std::uint8_t(value);
}

// Reads "C=INDEX" pairs into a colour set.
void parseAssignments(std::istringstream& words, ColourSet& into, const std::string& where)
{
    for (std::string word; words >> word;) {
        // '.' is reserved for the background, which the picture builders set themselves. A
        // character assigned twice keeps its last colour.
        if (word.size() < 3 || word[1] != '=' || word[0] == '.')
            fail(where, "'" + word + "' should be CHAR=INDEX with CHAR other than '.'");
        into[word[0]] = parseIndex(word.substr(2), where);
    }
}

int parsePlayer(const std::string& text, const std::string& where)
{
    if (text != "1" && text != "2")
        fail(where, "player must be 1 or 2, not '" + text + "'");
    return text[0] - '1';
}

// Runs once the whole legend is read, so its lines may come in any order. Later code relies on it:
// both square colours are valid indices, and each piece has a panel set that exists.
void checkLegend(const Legend& legend, const std::string& path)
{
    if (legend.square[0] < 0 || legend.square[1] < 0)
        fail(path, "needs both 'square dark' and 'square light'");
    for (int p = 0; p < 2; ++p) {
        if (legend.playerSet[p].empty())
            fail(path, "no colour set chosen for player " + std::to_string(p + 1));
        // checkSquarePicture takes any pixel of the square's colour for empty square, so a piece
        // that used either square colour would seem to have holes and escape the contrast checks.
        for (const auto& [c, colour] : legend.set(legend.playerSet[p], path))
            if (colour == legend.square[0] || colour == legend.square[1])
                fail(path, "player " + std::to_string(p + 1) + "'s pieces use a square colour");
    }
    for (const char* name : pieceNames) {
        const auto found = legend.panelSet.find(name);
        if (found == legend.panelSet.end())
            fail(path, std::string("no colour set chosen for the panel ") + name);
        // addPanelPictures merges the two with insert, which keeps the entry already there, so
        // without this check the fixed colour of a shared character would be dropped silently.
        for (const auto& [c, colour] : legend.set(found->second, path))
            if (legend.fixed.count(c))
                fail(path, std::string("character '") + c + "' is both fixed and in set '" +
                               found->second + "'");
    }
}

Legend readLegend(const fs::path& path)
{
    Legend legend;
    const auto lines = readLines(path);
    for (int n = 0; n < int(lines.size()); ++n) {
        const std::string where = path.string() + ":" + std::to_string(n + 1);
        // Without a '#', find gives npos and substr takes the whole line. Since '#' starts a
        // comment and blanks part the words, neither can be a colour character in the legend.
        std::istringstream words(lines[n].substr(0, lines[n].find('#')));
        std::string keyword, name;
        if (!(words >> keyword))
            continue;
        // Handled before the name is read, because here the first word after the keyword is
        // already an assignment.
        if (keyword == "fixed") {
            parseAssignments(words, legend.fixed, where);
            continue;
        }
        if (!(words >> name))
            fail(where, "'" + keyword + "' needs an argument");
        if (keyword == "square") {
            if (name != "dark" && name != "light")
                fail(where, "square shade must be 'dark' or 'light'");
            std::string index;
            words >> index;
            // The comparison serves as the index: false is dark (0), true is light (1). A missing
            // number leaves the string empty, and parseIndex refuses it.
            legend.square[name == "light"] = parseIndex(index, where);
        } else if (keyword == "set") {
            // Lines that repeat a set's name add to the same set, so a long set can be spread over
            // several lines.
            parseAssignments(words, legend.sets[name], where);
        } else if (keyword == "player") {
            // A missing set name is not noticed here; it leaves the entry empty, and checkLegend
            // reports it at the end.
            words >> legend.playerSet[parsePlayer(name, where)];
        } else if (keyword == "panel") {
            words >> legend.panelSet[name];
        } else if (keyword == "icon") {
            legend.iconPiece = name;
            words >> legend.iconSet;
        } else {
            fail(where, "unknown keyword '" + keyword + "'");
        }
        if (std::string extra; words >> extra)
            fail(where, "unexpected '" + extra + "'");
    }
    checkLegend(legend, path.string());
    return legend;
}

// --------------------------------------------------------------- board squares

void checkSquarePicture(const Picture& pic, const std::string& name, std::uint8_t square,
                        const Palette& palette)
{
    // Counts, by palette index, only the pixels with no square colour beside them. Edge pixels are
    // left out, so an outline cannot be chosen as the body colour.
    std::array<int, 256> uses{};
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const std::uint8_t c = pic(x, y);
            const std::string where =
                name + " (" + std::to_string(x) + "," + std::to_string(y) + ")";
            if (c == 0)
                fail(where, "colour 0 is not allowed in a square picture");
            const bool border = x == 0 || y == 0 || x == pic.width - 1 || y == pic.height - 1;
            // This must come before the neighbour test below: any pixel that gets past both this
            // check and the next one lies off the border, so its four neighbours exist.
            if (border && c != square)
                fail(where, "a piece must leave a one-pixel margin of square colour");
            if (c == square)
                continue;
            const bool touchesSquare = pic(x - 1, y) == square || pic(x + 1, y) == square ||
                                       pic(x, y - 1) == square || pic(x, y + 1) == square;
            // A diagonal neighbour does not count as touching. Each edge pixel is tested by
            // itself, while inner pixels are only counted for the body test after the loop.
            if (!touchesSquare)
                ++uses[c];
            else if (distance(palette[c], palette[square]) < minEdgeContrast)
                fail(where, "edge colour " + std::to_string(c) + " is too close to square colour " +
                                std::to_string(square));
        }
    // The body colour is the commonest one inside the silhouette.
    const int body = int(std::max_element(uses.begin(), uses.end()) - uses.begin());
    // With no inner pixels all counts are 0 and the test is skipped. When colours tie for
    // commonest, max_element returns the first, so the lowest index is the body.
    if (uses[body] > 0 && distance(palette[body], palette[square]) < minBodyContrast)
        fail(name, "body colour " + std::to_string(body) + " is too close to square colour " +
                       std::to_string(square));
}

void addBoardPictures(const fs::path& artDir, const Legend& legend,
                      std::map<std::string, Picture>& out)
{
    // Besides the two empty squares, each piece gives four pictures named piece, player, shade:
    // pawn10 is player 1's pawn on a dark square, pawn21 is player 2's on a light one.
    const Palette palette = gamePalette();
    out["bsq"] = filled(squareSize, squareSize, std::uint8_t(legend.square[0]));
    out["wsq"] = filled(squareSize, squareSize, std::uint8_t(legend.square[1]));
    for (const char* piece : pieceNames) {
        const PixelMap map = readMap(artDir / "board" / (std::string(piece) + ".txt"));
        if (map.width() != squareSize || map.height() != squareSize)
            fail(map.path, "is " + std::to_string(map.width()) + "x" +
                               std::to_string(map.height()) + ", board pictures must be 20x20");
        for (int player = 0; player < 2; ++player)
            for (int shade = 0; shade < 2; ++shade) {
                // A fresh copy for each picture, because '.' takes the colour of the square
                // beneath. The stored picture is therefore a full square, piece and background
                // together.
                ColourSet colours = legend.set(legend.playerSet[player], map.path);
                colours['.'] = std::uint8_t(legend.square[shade]);
                const std::string name = piece + std::to_string(player + 1) + std::to_string(shade);
                out[name] = paint(map, colours);
                checkSquarePicture(out[name], name, colours['.'], palette);
            }
    }
}

// ------------------------------------------------------------------ side panel

// Character cells the title text later blanks: x, y, width, height.
struct Cells {
    const char* text;
    int x, y, width, height;
};
constexpr Cells cellsOf(const panel::Text& t)
{
    // Counted from the text itself, so the blanked area follows a change of wording. Columns and
    // rows start at 1 and a character is 8 pixels square: five letters at column 3 cover x 16 to
    // 55.
    const int length = static_cast<int>(std::char_traits<char>::length(t.text));
    return {t.text, 8 * (t.column - 1), 8 * (t.row - 1), 8 * length, 8};
}
constexpr std::array<Cells, 2> panelText = {cellsOf(panel::ymText), cellsOf(panel::chessText)};

constexpr int panelWidth = 102, panelHeight = 200;

// The area where pictures may paint freely. Outside it checkPanelPile accepts a pixel only if it
// repeats the background colour already there.
bool insideFrame(int x, int y) { return x >= 6 && x <= 95 && y >= 6 && y <= 193; }

// The panel before any picture: the frame's nested one-pixel box outlines on
// black.
std::uint8_t panelBackground(int x, int y)
{
    // The first outline that passes through the pixel decides its colour, so the order of
    // panel::frame matters wherever outlines meet.
    for (const panel::Outline& o : panel::frame) {
        const bool inside = x >= o.left && x <= o.right && y >= o.top && y <= o.bottom;
        if (inside && (x == o.left || x == o.right || y == o.top || y == o.bottom))
            return static_cast<std::uint8_t>(o.colour);
    }
    return 0;
}

// Draws the pile as the game does, failing if a picture would damage the frame
// or lose pixels under the title text.
void checkPanelPile(const std::map<std::string, Picture>& pictures)
{
    // Plays the pile through in memory: later pictures overwrite earlier ones, and owner remembers
    // who painted each pixel last, so that a failure can name the picture that is really visible.
    std::vector<std::uint8_t> panel(panelWidth * panelHeight);
    std::vector<const char*> owner(panelWidth * panelHeight, "");
    for (int y = 0; y < panelHeight; ++y)
        for (int x = 0; x < panelWidth; ++x)
            panel[y * panelWidth + x] = panelBackground(x, y);
    for (const auto& [name, left, top] : panel::pile) {
        const Picture& pic = pictures.at(name);
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                const int px = left + x, py = top + y;
                const std::string where = std::string("panel ") + name + " at (" +
                                          std::to_string(px) + "," + std::to_string(py) + ")";
                // Must come before the array is indexed. The largest position allowed is 198 * 102
                // + 100 = 20296, inside the 20400 pixels of the panel, and the outermost ring is
                // never painted.
                if (px < 1 || px > 100 || py < 1 || py > 198)
                    fail(where, "lies outside the panel frame");
                // Compared with the bare frame, not with what earlier pictures left: a black
                // corner may lie over a black gap between outlines, but not over an outline.
                if (!insideFrame(px, py) && pic(x, y) != panelBackground(px, py))
                    fail(where,
                         "would paint colour " + std::to_string(pic(x, y)) + " over the frame");
                panel[py * panelWidth + px] = pic(x, y);
                owner[py * panelWidth + px] = name;
            }
    }
    // Checked only when the whole pile is drawn, so a coloured pixel that a later picture covers
    // with black does no harm.
    for (const auto& [text, left, top, width, height] : panelText)
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                if (panel[y * panelWidth + x] != 0)
                    fail("panel (" + std::to_string(x) + "," + std::to_string(y) + ")",
                         std::string("the ") + owner[y * panelWidth + x] + " reaches under the \"" +
                             text + "\" title");
}

void addPanelPictures(const fs::path& artDir, const Legend& legend,
                      std::map<std::string, Picture>& out)
{
    for (const char* piece : pieceNames) {
        const PixelMap map = readMap(artDir / "panel" / (std::string(piece) + ".txt"));
        // A copy again, since the fixed colours and '.' are added to it. Here '.' is 0, the
        // panel's black, and the picture's name has no digits, which keeps it apart from the board
        // pictures in the same map.
        ColourSet colours = legend.set(legend.panelSet.at(piece), map.path);
        colours.insert(legend.fixed.begin(), legend.fixed.end());
        colours['.'] = 0;
        out[piece] = paint(map, colours);
    }
    checkPanelPile(out);
}

// ------------------------------------------------------------------- writing

void putWord(std::ostream& out, unsigned value)
{
    // Low byte first: 0xA000 is written as 00 A0. Bits above the lowest 16 are dropped, so
    // writePicture checks its sizes beforehand.
    out.put(char(value & 0xFF));
    out.put(char((value >> 8) & 0xFF));
}

// NAME.PIC holds a memory image (0xFD, segment, offset, length) of a stored
// picture: width*8, height, then the colour bytes. NAME.tpc tells how many
// 4-byte elements the loader's buffer needs.
void writePicture(const fs::path& dir, const std::string& name, const Picture& pic)
{
    // The 4 counts the stored width and height words. A 20x20 picture has length 404, its width
    // word is 160, and with the 7 header bytes the .PIC file is 411 bytes long.
    const unsigned length = 4u + unsigned(pic.pixels.size());
    // Both values go into 16-bit fields, so the limits are a width of 8191 and 65531 pixels in
    // all.
    if (pic.width * 8 > 0xFFFF || length > 0xFFFF)
        fail(name, "picture too large for its file format");
    std::ofstream data(dir / (name + ".PIC"), std::ios::binary);
    data.put(char(0xFD));
    putWord(data, 0xA000);
    putWord(data, 0);
    putWord(data, length);
    putWord(data, unsigned(pic.width) * 8);
    putWord(data, unsigned(pic.height));
    data.write(reinterpret_cast<const char*>(pic.pixels.data()),
               std::streamsize(pic.pixels.size()));

    std::ofstream size(dir / (name + ".tpc"), std::ios::binary);
    // The third number is the length in 4-byte elements, rounded up: 404 gives 101, and 405 would
    // give 102.
    for (unsigned number : {0u, 0u, (length + 3) / 4, 0u, 1u})
        size << number << "\r\n";
    if (!data || !size)
        fail((dir / name).string(), "cannot write picture files");
}

// ---------------------------------------------------------------------- icons

constexpr std::array<int, 10> iconSizes = {16, 22, 24, 32, 48, 64, 128, 192, 256, 512};
// Also written into the generated header as the side of its array, so the pixels handed to
// writeWindowIcon must be scaled to this same size: 64 * 64 = 4096 values.
constexpr int windowIconSize = 64;

using Rgba = std::array<double, 4>;  // red, green, blue premultiplied by alpha, alpha; 0..1

// The icon piece on a clear square, cut to its silhouette with a margin.
std::vector<std::vector<Rgba>> iconPicture(const fs::path& artDir, const Legend& legend)
{
    const fs::path path = artDir / "board" / (legend.iconPiece + ".txt");
    // Tested here and not in checkLegend, because the game's pictures can be built from a legend
    // that has no icon line.
    if (legend.iconPiece.empty() || legend.iconSet.empty())
        fail((artDir / "legend.txt").string(), "needs 'icon PIECE SET' for the program's icon");
    const PixelMap map = readMap(path);
    const ColourSet& colours = legend.set(legend.iconSet, map.path);
    const Palette palette = gamePalette();
    // The limits start inside out, so the first piece pixel sets all four. If right is still -1
    // afterwards, the map held nothing but '.'.
    int left = map.width(), right = -1, top = map.height(), bottom = -1;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x)
            if (map.rows[y][x] != '.') {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0)
        fail(map.path, "the icon piece has no pixels");
    // The longer side plus 2 leaves at least one clear pixel all round. A silhouette 12 wide and
    // 16 high gives side 18, with 3 clear columns left and right and 1 clear row above and below;
    // an odd remainder goes to the right or bottom.
    const int side = std::max(right - left + 1, bottom - top + 1) + 2;
    const int dx = left - (side - (right - left + 1)) / 2,
              dy = top - (side - (bottom - top + 1)) / 2;
    std::vector<std::vector<Rgba>> square(side, std::vector<Rgba>(side, Rgba{}));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int mx = x + dx, my = y + dy;
            // The margin can reach past the map when the piece is near its edge, so the range is
            // tested before the map is read. Skipped pixels keep their zero alpha.
            if (mx < 0 || my < 0 || mx >= map.width() || my >= map.height() ||
                map.rows[my][mx] == '.')
                continue;
            const auto found = colours.find(map.rows[my][mx]);
            if (found == colours.end())
                fail(map.where(my, mx), std::string("no colour in set '") + legend.iconSet + "'");
            const Rgb6 c = palette[found->second];
            square[y][x] = {eightBit(c.red) / 255.0, eightBit(c.green) / 255.0,
                            eightBit(c.blue) / 255.0, 1.0};
        }
    return square;
}

// The picture at size x size, each pixel the average of 8x8 samples.
std::vector<std::uint8_t> scaledIcon(const std::vector<std::vector<Rgba>>& picture, int size)
{
    // Samples sit at the centres of an 8x8 grid in each target pixel, so the source position stays
    // below side: from 18 to 16 pixels, the last sample is 15.9375 * 18 / 16 = 17.93, which is
    // column 17.
    constexpr int samples = 8;
    const int side = int(picture.size());
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgba sum{};
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const int px = int((x + (sx + 0.5) / samples) * side / size);
                    const int py = int((y + (sy + 0.5) / samples) * side / size);
                    for (int k = 0; k < 4; ++k)
                        sum[k] += picture[py][px][k];
                }
            const double alpha = sum[3] / (samples * samples);
            // Dividing by the summed alpha undoes the premultiplying, so half-covered edges keep
            // the piece's colour instead of darkening: 32 full red samples of 64 give red 255 with
            // alpha 128. Fully clear pixels become 0, which avoids dividing by zero.
            for (int k = 0; k < 3; ++k)
                rgba.push_back(
                    std::uint8_t(std::lround(alpha > 0 ? 255.0 * sum[k] / sum[3] : 0.0)));
            rgba.push_back(std::uint8_t(std::lround(255.0 * alpha)));
        }
    return rgba;
}

void writePng(const fs::path& file, int size, const std::vector<std::uint8_t>& rgba)
{
    // libpng's simplified interface needs the structure zeroed and its version set before use. The
    // RGBA format expects colours not multiplied by alpha, as scaledIcon returns them; the row
    // stride of 0 stands for tightly packed rows.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(size);
    png.height = png_uint_32(size);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, file.string().c_str(), 0, rgba.data(), 0, nullptr))
        fail(file.string(), "cannot write the icon");
}

void writeWindowIcon(const fs::path& file, const std::vector<std::uint8_t>& rgba)
{
    std::ofstream out(file, std::ios::binary);
    out << "// The window's icon, made by makepics from the art; ARGB pixels row by row.\n"
           "#pragma once\n#include <array>\n#include <cstdint>\n"
        << "constexpr int windowIconSize = " << windowIconSize << ";\n"
        << "constexpr std::array<std::uint32_t, " << windowIconSize * windowIconSize
        << "> windowIcon = {";
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        // Moves alpha from last place to the top byte: red 10, green 20, blue 30, alpha ff in hex
        // becomes 0xff102030.
        const std::uint32_t argb = std::uint32_t(rgba[i + 3]) << 24 | std::uint32_t(rgba[i]) << 16 |
                                   std::uint32_t(rgba[i + 1]) << 8 | rgba[i + 2];
        // A pixel is 4 bytes, so a new line starts after every 8 pixels. std::hex stays in force
        // on the stream, which is why the decimal sizes are written before the loop.
        out << (i % 32 == 0 ? "\n   " : "") << " 0x" << std::hex << argb << "u,";
    }
    out << "\n};\n";
    if (!out)
        fail(file.string(), "cannot write the window icon");
}

void runIcons(const fs::path& artDir, const fs::path& iconDir, const fs::path& windowIconFile)
{
    const Legend legend = readLegend(artDir / "legend.txt");
    const auto picture = iconPicture(artDir, legend);
    // Every size is scaled directly from the same source picture, so rounding does not build up
    // from one size to the next.
    for (const int size : iconSizes) {
        const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
        const fs::path dir = iconDir / "hicolor" / sizeName / "apps";
        std::error_code error;
        fs::create_directories(dir, error);
        if (error)
            fail(dir.string(), error.message());
        writePng(dir / "chess.png", size, scaledIcon(picture, size));
    }
    writeWindowIcon(windowIconFile, scaledIcon(picture, windowIconSize));
}

void run(const fs::path& artDir, const fs::path& outDir)
{
    const Legend legend = readLegend(artDir / "legend.txt");
    std::map<std::string, Picture> pictures;
    // All pictures are built and checked before the output directory is touched, so a mistake in
    // the art or the legend leaves earlier output as it was.
    addBoardPictures(artDir, legend, pictures);
    addPanelPictures(artDir, legend, pictures);
    std::error_code error;
    fs::create_directories(outDir, error);
    if (error)
        fail(outDir.string(), error.message());
    for (const auto& [name, pic] : pictures)
        writePicture(outDir, name, pic);
}

}  // namespace

int main(int argc, char** argv)
{
    // The count is tested first, so argv[1] is read only when it exists. Exit codes are 2 for
    // wrong usage, 1 for a failed build and 0 for success.
    const bool icons = argc == 5 && std::string(argv[1]) == "--icons";
    if (argc != 3 && !icons) {
        std::cerr << "usage: makepics ART_DIR OUT_DIR\n"
                     "       makepics --icons ART_DIR ICON_DIR WINDOW_ICON_SOURCE\n";
        return 2;
    }
    try {
        if (icons)
            runIcons(argv[2], argv[3], argv[4]);
        else
            run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "makepics: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
