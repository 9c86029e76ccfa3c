// maketitles: draws the two title pictures and writes them with giflib:
// chess.gif, the full screen (sunset sky, gold "CHESS", a board in
// perspective), and ymchess.gif, the pieces standing on that board, laid over
// it at (70, 30) with colour 52 left out. Both share one colour table.
//   maketitles OUTPUT_DIR
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "../src/shared/title_overlay.h"

namespace fs = std::filesystem;

namespace {

constexpr int width = 320;
constexpr int height = 200;
constexpr int sub = 4;               // samples per pixel along each axis
constexpr double pixelAspect = 1.2;  // a 320x200 pixel is 1.2 times as tall as wide on a 4:3 screen
constexpr double pi = std::numbers::pi;

// The overlay as the game places it.
constexpr int overlayLeft = titleOverlay::left;
constexpr int overlayTop = titleOverlay::top;
constexpr int overlayWidth = width - overlayLeft;
constexpr int overlayHeight = height - overlayTop;
constexpr int transparentIndex = titleOverlay::transparentIndex;  // left out of the overlay

// ------------------------------------------------------------------ vectors

struct Vec {
    double x = 0, y = 0, z = 0;
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec operator*(const Vec& o) const { return {x * o.x, y * o.y, z * o.z}; }
};

double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(const Vec& a) { return std::sqrt(dot(a, a)); }
Vec normalize(const Vec& a) { return a * (1.0 / length(a)); }
Vec mix(const Vec& a, const Vec& b, double t) { return a * (1 - t) + b * t; }
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smoothstep(double a, double b, double v)
{
    const double t = clamp01((v - a) / (b - a));
    return t * t * (3 - 2 * t);
}

Vec rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// A colour ramp through evenly spaced stops.
Vec ramp(const std::vector<Vec>& stops, double t)
{
    t = clamp01(t) * static_cast<double>(stops.size() - 1);
    const auto i = std::min(static_cast<std::size_t>(t), stops.size() - 2);
    return mix(stops[i], stops[i + 1], smoothstep(0, 1, t - static_cast<double>(i)));
}

double hash(int a, int b)
{
    std::uint32_t h =
        static_cast<std::uint32_t>(a) * 374761393u + static_cast<std::uint32_t>(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0;
}

// ------------------------------------------------------------------ camera
// World: x to the right, y up, z away from the viewer; the board lies in
// y = 0 with squares one unit wide. Screen: display units, 320 wide and 240
// tall (pixel rows times 1.2), so that round things come out round.

constexpr double horizonY = 116;
constexpr double focal = 330;
constexpr double cameraHeight = 2.3;
constexpr double boardNear = 6.6;  // z of the board's near edge
constexpr double boardFar = boardNear + 8;
constexpr double frameWidth = 0.4;
constexpr double slabDepth = 0.3;  // the board's thickness, seen along its near side

const Vec camera{0, cameraHeight, 0};

struct ScreenPoint {
    double x, y;
};

ScreenPoint project(const Vec& p)
{
    return {160 + focal * p.x / p.z, horizonY + focal * (cameraHeight - p.y) / p.z};
}

// The point of the plane y = level under a screen point (below the horizon).
Vec onPlane(double sx, double sy, double level)
{
    const double z = focal * (cameraHeight - level) / (sy - horizonY);
    return {(sx - 160) * z / focal, level, z};
}

// ------------------------------------------------------------------ lights

const Vec keyLight = normalize({-0.55, 0.85, -0.6});  // from the front left, high
const Vec sunLight = normalize({0.0, 0.12, 1.0});     // the low sun behind the board
const Vec keyColour = rgb(255, 240, 222);
const Vec sunColour = rgb(255, 150, 70);
const Vec sunCentre{160, 86};
constexpr double sunRadius = 34;

// ------------------------------------------------------------------ backdrop

Vec skyColour(double sx, double sy)
{
    const double up = clamp01((horizonY - sy) / horizonY);
    Vec sky = ramp({rgb(255, 170, 90), rgb(247, 110, 92), rgb(190, 62, 110), rgb(104, 36, 112),
                    rgb(44, 22, 84), rgb(14, 12, 44), rgb(6, 6, 26)},
                   std::pow(up, 0.8));
    // Stars in the dark upper sky.
    const int cx = static_cast<int>(sx / 2.2), cy = static_cast<int>(sy / 2.2);
    if (up > 0.45 && hash(cx, cy) > 0.985) {
        const double twinkle = hash(cy, cx);
        const double fx = sx / 2.2 - cx - 0.5, fy = sy / 2.2 - cy - 0.5;
        const double star = std::exp(-(fx * fx + fy * fy) * 40) * smoothstep(0.45, 0.8, up);
        sky = sky + rgb(255, 240, 220) * (star * (0.4 + 0.6 * twinkle));
    }
    // The sun and its glow.
    const double dx = sx - sunCentre.x, dy = (sy - sunCentre.y);
    const double d = std::sqrt(dx * dx + dy * dy);
    sky = sky + sunColour * (0.55 * std::exp(-std::max(0.0, d - sunRadius) / 38.0));
    if (d < sunRadius + 1) {
        const double t = clamp01((sy - (sunCentre.y - sunRadius)) / (2 * sunRadius));
        Vec disc = mix(rgb(255, 248, 196), rgb(255, 136, 60), t);
        // Bands cut from the sun's lower half, narrowing upwards.
        const double band = std::fmod(sy - sunCentre.y + 100, 9.0);
        const double cut = sy > sunCentre.y ? 1.0 + 3.5 * (sy - sunCentre.y) / sunRadius : 0.0;
        const double alpha = clamp01(sunRadius + 1 - d) * (band < cut ? 0.0 : 1.0);
        sky = mix(sky, disc, alpha);
    }
    // Haze along the horizon.
    sky = sky + rgb(255, 170, 120) * (0.25 * std::exp(-(horizonY - sy) / 6.0));
    return sky;
}

// Where the sun's glow would be mirrored in a glossy floor.
double sunGlint(double sx, double sy)
{
    const double dx = (sx - sunCentre.x) / (18 + 0.9 * (sy - horizonY));
    return std::exp(-dx * dx) * std::exp(-(sy - horizonY) / 70.0);
}

Vec fogged(const Vec& colour, double z)
{
    const double fog = clamp01(std::pow(std::max(0.0, z - boardNear) / 100.0, 0.9));
    return mix(colour, rgb(236, 118, 112), fog);
}

enum class Ground { floor, frame, board };

struct GroundHit {
    Ground kind;
    Vec point;
    Vec colour;
};

GroundHit groundColour(double sx, double sy)
{
    const Vec top = onPlane(sx, sy, 0);
    const double halfFrame = 4 + frameWidth;
    if (std::abs(top.x) < halfFrame && top.z > boardNear - frameWidth &&
        top.z < boardFar + frameWidth) {
        const double glint = sunGlint(sx, sy);
        if (std::abs(top.x) < 4 && top.z > boardNear && top.z < boardFar) {
            const int col = static_cast<int>(std::floor(top.x + 4));
            const int row = static_cast<int>(std::floor(top.z - boardNear));
            const bool light = (col + row) % 2 == 1;
            // Marble veins on the light squares, a fine grain on the dark ones.
            const double u = top.x * 3.1 + std::sin(top.z * 5.3 + top.x * 1.7) * 0.8;
            const double vein = std::pow(std::abs(std::sin(u + 2.0 * std::sin(top.z * 2.3))), 14);
            const double grain = 0.5 + 0.5 * std::sin(top.x * 40 + std::sin(top.z * 9) * 3);
            Vec base = light ? mix(rgb(236, 222, 196), rgb(176, 150, 128), vein * 0.6)
                             : mix(rgb(92, 48, 40), rgb(70, 34, 30), grain);
            base = base + sunColour * (glint * (light ? 0.45 : 0.35));
            return {Ground::board, top, fogged(base, top.z)};
        }
        // The wooden frame with a bevelled inner edge.
        const double edge = std::min({std::abs(std::abs(top.x) - 4), std::abs(top.z - boardNear),
                                      std::abs(top.z - boardFar)});
        Vec wood =
            mix(rgb(60, 30, 22), rgb(104, 58, 36), 0.5 + 0.5 * std::sin(top.z * 30 + top.x * 3));
        wood = wood * (0.75 + 0.5 * smoothstep(0.0, 0.12, edge)) + sunColour * (glint * 0.3);
        return {Ground::frame, top, fogged(wood, top.z)};
    }
    // The board's near side, below its near edge.
    const double nearZ = boardNear - frameWidth;
    const ScreenPoint nearTop = project({0, 0, nearZ});
    const ScreenPoint nearBottom = project({0, -slabDepth, nearZ});
    const double sideX = (sx - 160) * nearZ / focal;
    if (sy >= nearTop.y && sy < nearBottom.y && std::abs(sideX) < halfFrame) {
        const double t = (sy - nearTop.y) / (nearBottom.y - nearTop.y);
        const Vec wood = mix(rgb(84, 44, 30), rgb(40, 20, 16), t);
        return {Ground::frame, {sideX, -t * slabDepth, nearZ}, wood};
    }
    // The floor: a dark glossy plain under the sunset.
    // The floor: a dark plain under the sunset with a glowing grid, its lines
    // drawn thinner with distance so that they do not shimmer.
    const Vec floor = onPlane(sx, sy, -slabDepth);
    const double fade = clamp01(1.4 - floor.z / 40.0);
    const double lineX = std::pow(std::abs(std::cos(floor.x * pi / 2)), 40 + floor.z * 4);
    const double lineZ = std::pow(std::abs(std::cos(floor.z * pi / 2)), 40 + floor.z * 4);
    Vec colour = mix(rgb(20, 8, 34), rgb(236, 84, 170), std::max(lineX, lineZ) * 0.8 * fade);
    colour = colour + sunColour * (sunGlint(sx, sy) * 0.6);
    return {Ground::floor, floor, fogged(colour, floor.z)};
}

// ------------------------------------------------------------------ the title
// "CHESS" in heavy geometric letters: signed distances in display units,
// negative inside.

double boxDistance(double px, double py, double x0, double y0, double x1, double y1)
{
    const double dx = std::max({x0 - px, 0.0, px - x1});
    const double dy = std::max({y0 - py, 0.0, py - y1});
    const double inside = std::min(0.0, std::max({x0 - px, px - x1, y0 - py, py - y1}));
    return std::sqrt(dx * dx + dy * dy) + inside;
}

// A ring arc of radius r and stroke t from angle a0 to a1 (radians, y up,
// counter-clockwise), with square ends.
double arcDistance(double px, double py, double cx, double cy, double r, double t, double a0,
                   double a1)
{
    const double x = px - cx, y = cy - py;
    double a = std::atan2(y, x);
    while (a < a0)
        a += 2 * pi;
    if (a <= a1)
        return std::abs(std::sqrt(x * x + y * y) - r) - t / 2;
    double best = 1e9;
    for (const double end : {a0, a1}) {
        const double ux = std::cos(end), uy = std::sin(end);
        // The square end: a segment across the stroke.
        const double along = std::clamp(x * ux + y * uy, r - t / 2, r + t / 2);
        const double ex = x - ux * along, ey = y - uy * along;
        best = std::min(best, std::sqrt(ex * ex + ey * ey));
    }
    return best;
}

constexpr double titleTop = 12;
constexpr double letterHeight = 58;
constexpr double stroke = 13;

double titleDistance(double px, double py)
{
    const double h = letterHeight, t = stroke, top = titleTop, bottom = top + h;
    const double gap = 7;
    const double wC = h * 0.92, wH = h * 0.78, wE = h * 0.62, wS = 2 * (h - t) / 4 + t;
    const double total = wC + wH + wE + 2 * wS + 4 * gap;
    double x = 160 - total / 2;
    double d = 1e9;
    // C
    {
        const double r = (h - t) / 2;
        d = std::min(d, arcDistance(px, py, x + wC / 2, top + h / 2, r, t, pi * 0.22, pi * 1.78));
        x += wC + gap;
    }
    // H
    d = std::min({d, boxDistance(px, py, x, top, x + t, bottom),
                  boxDistance(px, py, x + wH - t, top, x + wH, bottom),
                  boxDistance(px, py, x, top + h / 2 - t / 2, x + wH, top + h / 2 + t / 2)});
    x += wH + gap;
    // E
    d = std::min({d, boxDistance(px, py, x, top, x + t, bottom),
                  boxDistance(px, py, x, top, x + wE, top + t),
                  boxDistance(px, py, x, top + h / 2 - t / 2, x + wE * 0.82, top + h / 2 + t / 2),
                  boxDistance(px, py, x, bottom - t, x + wE, bottom)});
    x += wE + gap;
    // S, S: two bowls, the upper open to the lower right, the lower to the upper left.
    for (int i = 0; i < 2; ++i) {
        const double r = (h - t) / 4;
        const double cx = x + wS / 2;
        d = std::min({d, arcDistance(px, py, cx, top + t / 2 + r, r, t, pi * 0.12, pi * 1.5),
                      arcDistance(px, py, cx, bottom - t / 2 - r, r, t, -pi * 0.88, pi * 0.5)});
        x += wS + gap;
    }
    return d;
}

// The title over the sky: a dark extruded body, a gold face with a bevel, a
// thin bright rim and a soft shadow.
Vec withTitle(const Vec& behind, double sx, double sy)
{
    Vec colour = behind;
    const double shadow = titleDistance(sx - 6, sy - 8);
    colour = colour * (1 - 0.55 * (1 - smoothstep(-2, 6, shadow)));
    // The extrusion: the face pushed back down and to the right.
    double body = 1e9;
    for (int k = 1; k <= 6; ++k)
        body = std::min(body, titleDistance(sx - 0.6 * k, sy - 0.8 * k));
    const Vec bodyColour =
        mix(rgb(120, 40, 22), rgb(54, 14, 20), clamp01((sy - titleTop) / letterHeight));
    colour = mix(colour, bodyColour, clamp01(0.5 - body));
    const double face = titleDistance(sx, sy);
    if (face < 1) {
        const double e = 0.35;
        const double gx = titleDistance(sx + e, sy) - titleDistance(sx - e, sy);
        const double gy = titleDistance(sx, sy + e) - titleDistance(sx, sy - e);
        const double depth = clamp01(-face / 3.5);  // 0 at the rim, 1 on the flat of the face
        // The bevel faces outwards: lit when it faces the upper left.
        const double gl = std::sqrt(gx * gx + gy * gy) + 1e-9;
        const double bevel = (1 - depth) * (-(gx / gl) * 0.6 - (gy / gl) * 0.8);
        const double v = clamp01((sy - titleTop) / letterHeight);
        Vec gold = ramp({rgb(255, 250, 214), rgb(255, 218, 110), rgb(240, 160, 40),
                         rgb(255, 210, 96), rgb(200, 104, 24)},
                        v);
        gold = gold * (0.9 + 0.45 * bevel);
        gold = mix(gold, rgb(255, 255, 240), smoothstep(0.55, 1.0, bevel) * 0.8);
        const double rim = 1 - smoothstep(0.0, 1.2, -face);
        gold = mix(gold, rgb(80, 30, 10), rim * 0.85);
        colour = mix(colour, gold, clamp01(0.5 - face));
    }
    return colour;
}

Vec backdropSample(double sx, double sy)
{
    if (sy < horizonY)
        return withTitle(skyColour(sx, sy), sx, sy);
    return withTitle(groundColour(sx, sy).colour, sx, sy);
}

// ------------------------------------------------------------------ pieces
// Each piece is a solid of revolution: a profile of (radius, height) points
// from the axis at the bottom round to the axis at the top, sampled densely
// and turned, every point drawn with a depth test. Extra parts (the king's
// cross, the queen's balls) are drawn the same way.

struct Material {
    Vec albedo;
    double specular;
    double shininess;
    double gloss;  // how much of the sky it mirrors
};

const Material ivory{rgb(250, 236, 204), 0.35, 28, 0.1};
const Material ebony{rgb(38, 30, 34), 0.9, 70, 0.45};

struct Profile {
    std::vector<std::array<double, 2>> points;  // (radius, height)
    void lineTo(double r, double h) { points.push_back({r, h}); }
    // A quadratic curve through the control point (cr, ch).
    void curveTo(double cr, double ch, double r, double h)
    {
        const auto [r0, h0] = points.back();
        for (int i = 1; i <= 16; ++i) {
            const double t = i / 16.0;
            const double a = (1 - t) * (1 - t), b = 2 * (1 - t) * t, c = t * t;
            points.push_back({a * r0 + b * cr + c * r, a * h0 + b * ch + c * h});
        }
    }
    double radiusAt(double h) const
    {
        double best = 0;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const auto [r0, h0] = points[i - 1];
            const auto [r1, h1] = points[i];
            if ((h >= h0 && h <= h1) || (h >= h1 && h <= h0)) {
                const double t = std::abs(h1 - h0) < 1e-9 ? 1 : (h - h0) / (h1 - h0);
                best = std::max(best, r0 + (r1 - r0) * t);
            }
        }
        return best;
    }
    double top() const
    {
        double t = 0;
        for (const auto& p : points)
            t = std::max(t, p[1]);
        return t;
    }
};

// Decides which points of a surface are drawn (battlements, the crown's
// points) and which are shaded as a groove (the bishop's cut).
struct Cuts {
    std::function<bool(double angle, double h)> removed;
    std::function<bool(const Vec& local)> groove;
};

struct Piece {
    Vec base;  // centre of the foot, on the board
    Profile profile;
    Material material;
    Cuts cuts;
    std::vector<std::array<Vec, 2>> boxes;      // (low corner, high corner), local
    std::vector<std::pair<Vec, double>> balls;  // (centre, radius), local
};

struct Layer {
    std::vector<Vec> colour;
    std::vector<double> depth;
    std::vector<bool> covered;
    Layer()
        : colour(width * sub * height * sub), depth(width * sub * height * sub, 1e18),
          covered(width * sub * height * sub, false)
    {
    }
};

Vec skyReflection(const Vec& direction)
{
    // What a glossy surface mirrors: the warm horizon behind, dark sky above,
    // the board below.
    if (direction.y < 0)
        return mix(rgb(120, 70, 60), rgb(60, 30, 30), clamp01(-direction.y * 3));
    const Vec sky = ramp({rgb(255, 160, 100), rgb(200, 70, 110), rgb(70, 30, 96), rgb(12, 10, 40)},
                         std::pow(direction.y, 0.6));
    return sky * (0.4 + 0.6 * clamp01(direction.z + 0.3));
}

Vec shade(const Vec& point, Vec normal, const Material& m, bool groove)
{
    normal = normalize(normal);
    const Vec toEye = normalize(camera - point);
    if (dot(normal, toEye) < 0)
        normal = normal * -1.0;  // the inside of a hollow
    const double key = std::max(0.0, dot(normal, keyLight));
    const double wrap = std::max(0.0, (dot(normal, sunLight) + 0.35) / 1.35);
    const double facing = std::max(0.0, dot(normal, toEye));
    const double rim = std::pow(1 - facing, 2.5) * wrap;
    const Vec ambient = mix(rgb(96, 58, 52), rgb(112, 100, 136), 0.5 + 0.5 * normal.y);
    Vec colour = m.albedo * (ambient * 0.7 + keyColour * (key * 1.0) + sunColour * (wrap * 0.3));
    const Vec half = normalize(keyLight + toEye);
    colour =
        colour + keyColour * (m.specular * std::pow(std::max(0.0, dot(normal, half)), m.shininess));
    colour = colour + sunColour * (rim * 1.6);
    const Vec reflected = normal * (2 * dot(normal, toEye)) - toEye;
    const double fresnel = m.gloss * (0.3 + 0.7 * std::pow(1 - facing, 3));
    colour = mix(colour, skyReflection(reflected), fresnel);
    if (groove)
        colour = colour * 0.35;
    return colour;
}

void drawPoint(Layer& layer, const Vec& point, const Vec& normal, const Material& m, bool groove)
{
    if (point.z < 0.5)
        return;
    const ScreenPoint s = project(point);
    const int i = static_cast<int>(s.x * sub);
    const int j = static_cast<int>(s.y / pixelAspect * sub);
    if (i < 0 || i >= width * sub || j < 0 || j >= height * sub)
        return;
    const std::size_t at = static_cast<std::size_t>(j) * width * sub + static_cast<std::size_t>(i);
    const double distance = length(point - camera);
    if (distance >= layer.depth[at])
        return;
    layer.depth[at] = distance;
    layer.covered[at] = true;
    layer.colour[at] = shade(point, normal, m, groove);
}

// A step in world units that leaves no gaps at the piece's distance.
double sampleStep(const Piece& piece) { return 0.3 * (piece.base.z - 0.5) / (focal * sub); }

void drawPiece(Layer& layer, const Piece& piece)
{
    const double step = sampleStep(piece);
    const auto& pts = piece.profile.points;
    for (std::size_t k = 1; k < pts.size(); ++k) {
        const auto [r0, h0] = pts[k - 1];
        const auto [r1, h1] = pts[k];
        const double len = std::hypot(r1 - r0, h1 - h0);
        if (len < 1e-12)
            continue;
        const double nr = (h1 - h0) / len, nh = -(r1 - r0) / len;
        const int n = std::max(1, static_cast<int>(len / step));
        for (int a = 0; a < n; ++a) {
            const double t = (a + 0.5) / n;
            const double r = r0 + (r1 - r0) * t, h = h0 + (h1 - h0) * t;
            const int around = std::max(6, static_cast<int>(2 * pi * r / step));
            for (int b = 0; b < around; ++b) {
                const double angle = 2 * pi * b / around;
                if (piece.cuts.removed && piece.cuts.removed(angle, h))
                    continue;
                const Vec local{r * std::cos(angle), h, r * std::sin(angle)};
                const Vec normal{nr * std::cos(angle), nh, nr * std::sin(angle)};
                const bool groove = piece.cuts.groove && piece.cuts.groove(local);
                drawPoint(layer, piece.base + local, normal, piece.material, groove);
            }
        }
    }
    for (const auto& [low, high] : piece.boxes) {
        const Vec size = high - low;
        // Each face in turn: the axis it faces and its two spanning axes.
        for (int axis = 0; axis < 3; ++axis)
            for (const double side : {0.0, 1.0}) {
                const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
                auto component = [](const Vec& v, int c) {
                    return c == 0 ? v.x : c == 1 ? v.y : v.z;
                };
                const int nu = std::max(1, static_cast<int>(component(size, ua) / step));
                const int nv = std::max(1, static_cast<int>(component(size, va) / step));
                for (int u = 0; u <= nu; ++u)
                    for (int v = 0; v <= nv; ++v) {
                        double c[3];
                        c[axis] = component(low, axis) + side * component(size, axis);
                        c[ua] = component(low, ua) + component(size, ua) * u / nu;
                        c[va] = component(low, va) + component(size, va) * v / nv;
                        double nn[3] = {0, 0, 0};
                        nn[axis] = side > 0 ? 1 : -1;
                        // Round the box's edges a little for the light.
                        const double eu = std::abs(2.0 * u / nu - 1),
                                     ev = std::abs(2.0 * v / nv - 1);
                        nn[ua] = std::pow(eu, 8) * (u * 2 > nu ? 0.8 : -0.8);
                        nn[va] = std::pow(ev, 8) * (v * 2 > nv ? 0.8 : -0.8);
                        drawPoint(layer, piece.base + Vec{c[0], c[1], c[2]}, {nn[0], nn[1], nn[2]},
                                  piece.material, false);
                    }
            }
    }
    for (const auto& [centre, radius] : piece.balls) {
        const int rings = std::max(8, static_cast<int>(pi * radius / step));
        for (int a = 0; a <= rings; ++a) {
            const double lat = -pi / 2 + pi * a / rings;
            const double rr = radius * std::cos(lat);
            const int around = std::max(6, static_cast<int>(2 * pi * rr / step));
            for (int b = 0; b < around; ++b) {
                const double angle = 2 * pi * b / around;
                const Vec normal{std::cos(lat) * std::cos(angle), std::sin(lat),
                                 std::cos(lat) * std::sin(angle)};
                drawPoint(layer, piece.base + centre + normal * radius, normal, piece.material,
                          false);
            }
        }
    }
}

// The foot common to all pieces: a broad base with two rolls.
Profile foot(double r)
{
    Profile p;
    p.lineTo(0, 0);
    p.lineTo(r, 0);
    p.curveTo(r * 1.06, r * 0.16, r * 0.94, r * 0.28);
    p.lineTo(r * 0.86, r * 0.32);
    p.curveTo(r * 0.9, r * 0.44, r * 0.72, r * 0.52);
    return p;
}

Piece king(const Vec& base, const Material& m)
{
    Piece piece{base, foot(0.42), m, {}, {}, {}};
    Profile& p = piece.profile;
    p.curveTo(0.2, 0.7, 0.15, 1.42);
    p.lineTo(0.25, 1.46);
    p.curveTo(0.28, 1.52, 0.24, 1.56);
    p.lineTo(0.15, 1.58);
    p.curveTo(0.15, 1.9, 0.27, 2.1);
    p.lineTo(0.28, 2.16);
    p.lineTo(0.23, 2.2);
    p.curveTo(0.2, 2.3, 0.07, 2.33);
    p.lineTo(0, 2.34);
    piece.boxes = {{Vec{-0.045, 2.28, -0.045}, Vec{0.045, 2.72, 0.045}},
                   {Vec{-0.16, 2.48, -0.045}, Vec{0.16, 2.57, 0.045}}};
    return piece;
}

Piece queen(const Vec& base, const Material& m)
{
    Piece piece{base, foot(0.4), m, {}, {}, {}};
    Profile& p = piece.profile;
    p.curveTo(0.18, 0.7, 0.13, 1.34);
    p.lineTo(0.23, 1.38);
    p.curveTo(0.26, 1.44, 0.22, 1.48);
    p.lineTo(0.14, 1.5);
    p.curveTo(0.14, 1.8, 0.28, 2.04);  // the crown, its points cut below
    p.lineTo(0.24, 2.04);
    p.curveTo(0.14, 1.94, 0.0, 1.95);  // the crown's hollow
    constexpr int points = 9;
    piece.cuts.removed = [](double angle, double h) {
        if (h < 1.84)
            return false;
        const double wave = 0.5 + 0.5 * std::cos(angle * points);
        return h > 1.84 + 0.2 * std::pow(wave, 0.7);
    };
    for (int k = 0; k < points; ++k) {
        const double a = 2 * pi * k / points;
        piece.balls.push_back({Vec{0.265 * std::cos(a), 2.06, 0.265 * std::sin(a)}, 0.035});
    }
    // The dome inside the crown and the ball on top.
    piece.balls.push_back({Vec{0, 1.98, 0}, 0.17});
    piece.balls.push_back({Vec{0, 2.2, 0}, 0.07});
    return piece;
}

Piece rook(const Vec& base, const Material& m)
{
    Piece piece{base, foot(0.42), m, {}, {}, {}};
    Profile& p = piece.profile;
    p.curveTo(0.26, 0.7, 0.27, 1.02);
    p.lineTo(0.33, 1.06);
    p.lineTo(0.34, 1.36);  // the tower's wall
    p.lineTo(0.25, 1.36);
    p.lineTo(0.25, 1.22);  // the inside
    p.lineTo(0.0, 1.22);
    constexpr int merlons = 6;
    piece.cuts.removed = [](double angle, double h) {
        if (h < 1.25)
            return false;
        const double phase = std::fmod(angle / (2 * pi) * merlons + 0.25 + 10, 1.0);
        return phase < 0.32;
    };
    return piece;
}

Piece bishop(const Vec& base, const Material& m)
{
    Piece piece{base, foot(0.37), m, {}, {}, {}};
    Profile& p = piece.profile;
    p.curveTo(0.17, 0.6, 0.12, 1.08);
    p.lineTo(0.21, 1.12);
    p.curveTo(0.23, 1.17, 0.19, 1.2);
    p.lineTo(0.12, 1.22);
    p.curveTo(0.3, 1.42, 0.2, 1.66);  // the mitre
    p.curveTo(0.12, 1.8, 0.0, 1.86);
    piece.balls.push_back({Vec{0, 1.9, 0}, 0.06});
    piece.cuts.groove = [](const Vec& local) {
        if (local.y < 1.4 || local.z > 0)
            return false;
        const double across = local.x * 0.8 + (local.y - 1.6) * 0.6;
        return std::abs(across) < 0.018;
    };
    return piece;
}

Piece pawn(const Vec& base, const Material& m)
{
    Piece piece{base, foot(0.34), m, {}, {}, {}};
    Profile& p = piece.profile;
    p.curveTo(0.17, 0.5, 0.11, 0.78);
    p.lineTo(0.2, 0.82);
    p.curveTo(0.22, 0.86, 0.18, 0.89);
    p.lineTo(0.1, 0.9);
    p.lineTo(0, 0.9);
    piece.balls.push_back({Vec{0, 1.05, 0}, 0.18});
    return piece;
}

Vec square(double file, double rank)  // 0..7 from the left, 0..7 from the near edge
{
    return {file - 3.5, 0, boardNear + rank + 0.5};
}

std::vector<Piece> pieces()
{
    return {rook(square(7, 5), ebony), bishop(square(1, 5), ivory), pawn(square(4, 5), ivory),
            queen(square(3, 3), ebony), king(square(5, 1), ivory)};
}

// The outline of a piece for its shadow: the radius at each height, the
// king's cross counted as a thin post.
struct Outline {
    Vec base;
    double top = 0;
    double foot = 0;
    double widest = 0;
    std::vector<double> radius;  // at heights top * k / (size - 1)
    double at(double h) const
    {
        if (h < 0 || h > top)
            return 0;
        const double k = h / top * static_cast<double>(radius.size() - 1);
        return radius[static_cast<std::size_t>(std::lround(k))];
    }
};

Outline outline(const Piece& piece)
{
    Outline o{piece.base, piece.profile.top(), piece.profile.points[1][0], 0, {}};
    for (const auto& [low, high] : piece.boxes)
        o.top = std::max(o.top, high.y);
    for (const auto& [centre, r] : piece.balls)
        o.top = std::max(o.top, centre.y + r);
    for (int k = 0; k < 256; ++k) {
        const double h = o.top * k / 255.0;
        double r = piece.profile.radiusAt(h);
        for (const auto& [low, high] : piece.boxes)
            if (h >= low.y && h <= high.y)
                r = std::max(r, 0.05);
        for (const auto& [centre, br] : piece.balls)
            if (std::abs(h - centre.y) < br)
                r = std::max(r, std::hypot(centre.x, centre.z) +
                                    std::sqrt(br * br - (h - centre.y) * (h - centre.y)));
        o.radius.push_back(r);
        o.widest = std::max(o.widest, r);
    }
    return o;
}

// How much of the key light reaches a point of the board: the pieces throw
// soft shadows that sharpen towards their feet, and darken the board right
// around their feet.
double lightAt(const Vec& point, const std::vector<Outline>& all)
{
    const double across = std::hypot(keyLight.x, keyLight.z);
    const double ux = -keyLight.x / across, uz = -keyLight.z / across;  // where shadows fall
    double light = 1;
    for (const Outline& piece : all) {
        const double dx = point.x - piece.base.x, dz = point.z - piece.base.z;
        const double near = std::sqrt(dx * dx + dz * dz);
        light *= 1 - 0.45 * std::exp(-std::max(0.0, near - piece.foot) / 0.12);
        const double reach = piece.top / keyLight.y * across;
        const double along = dx * ux + dz * uz, aside = std::abs(dx * uz - dz * ux);
        if (along < -piece.widest - 0.3 || along > reach + piece.widest + 0.3 ||
            aside > piece.widest + 0.3)
            continue;
        // Along the ray towards the light, the closest approach to the piece.
        double worst = 1e9, at = 0;
        for (int k = 0; k <= 64; ++k) {
            const double t = piece.top / keyLight.y * k / 64.0;
            const Vec p = point + keyLight * t;
            const double gap = std::hypot(p.x - piece.base.x, p.z - piece.base.z) - piece.at(p.y);
            if (gap < worst) {
                worst = gap;
                at = t;
            }
        }
        const double softness = 0.02 + 0.05 * at;
        light *= 1 - 0.72 * (1 - smoothstep(-softness, softness, worst));
    }
    return light;
}

// ------------------------------------------------------------------ colours

using Image = std::vector<Vec>;  // width x height, colours 0..1

// The shared colour table: 255 colours fitted to both pictures (median cut,
// then a few rounds of k-means), in the DAC's 6 bits; entry 52 is kept out.
std::vector<Vec> fitPalette(const std::vector<Vec>& samples)
{
    std::map<int, int> counts;
    auto key6 = [](const Vec& c) {
        auto q = [](double v) { return std::clamp(static_cast<int>(std::lround(v * 63)), 0, 63); };
        return q(c.x) << 12 | q(c.y) << 6 | q(c.z);
    };
    for (const Vec& c : samples)
        ++counts[key6(c)];
    struct Entry {
        Vec colour;
        double weight;
    };
    std::vector<Entry> colours;
    for (const auto& [k, n] : counts)
        colours.push_back(
            {Vec{(k >> 12) / 63.0, (k >> 6 & 63) / 63.0, (k & 63) / 63.0}, static_cast<double>(n)});

    constexpr int wanted = 255;
    // Median cut: split the box with the widest weighted spread.
    std::vector<std::vector<Entry>> boxes{colours};
    while (static_cast<int>(boxes.size()) < wanted) {
        double bestScore = -1;
        std::size_t best = 0;
        int bestAxis = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            if (boxes[b].size() < 2)
                continue;
            for (int axis = 0; axis < 3; ++axis) {
                double lo = 1e9, hi = -1e9, weight = 0;
                for (const auto& e : boxes[b]) {
                    const double v = axis == 0 ? e.colour.x : axis == 1 ? e.colour.y : e.colour.z;
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                    weight += e.weight;
                }
                const double score = (hi - lo) * std::sqrt(weight);
                if (score > bestScore) {
                    bestScore = score;
                    best = b;
                    bestAxis = axis;
                }
            }
        }
        if (bestScore <= 0)
            break;
        auto& box = boxes[best];
        auto value = [bestAxis](const Entry& e) {
            return bestAxis == 0 ? e.colour.x : bestAxis == 1 ? e.colour.y : e.colour.z;
        };
        std::sort(box.begin(), box.end(),
                  [&](const Entry& a, const Entry& b) { return value(a) < value(b); });
        double total = 0, half = 0;
        for (const auto& e : box)
            total += e.weight;
        std::size_t cut = 0;
        while (cut + 1 < box.size() && half + box[cut].weight < total / 2)
            half += box[cut++].weight;
        cut = std::max<std::size_t>(cut, 1);
        std::vector<Entry> upper(box.begin() + static_cast<std::ptrdiff_t>(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }
    std::vector<Vec> centres;
    for (const auto& box : boxes) {
        Vec sum;
        double weight = 0;
        for (const auto& e : box) {
            sum = sum + e.colour * e.weight;
            weight += e.weight;
        }
        centres.push_back(sum * (1 / weight));
    }
    for (int round = 0; round < 12; ++round) {
        std::vector<Vec> sums(centres.size());
        std::vector<double> weights(centres.size());
        for (const auto& e : colours) {
            std::size_t best = 0;
            double bestDistance = 1e9;
            for (std::size_t c = 0; c < centres.size(); ++c) {
                const Vec d = e.colour - centres[c];
                const double dd = dot(d, d);
                if (dd < bestDistance) {
                    bestDistance = dd;
                    best = c;
                }
            }
            sums[best] = sums[best] + e.colour * e.weight;
            weights[best] += e.weight;
        }
        for (std::size_t c = 0; c < centres.size(); ++c)
            if (weights[c] > 0)
                centres[c] = sums[c] * (1 / weights[c]);
    }
    for (Vec& c : centres)
        c = Vec{std::round(clamp01(c.x) * 63) / 63, std::round(clamp01(c.y) * 63) / 63,
                std::round(clamp01(c.z) * 63) / 63};
    std::vector<Vec> table(256, rgb(255, 0, 255));  // 52 stays magenta: never drawn
    for (std::size_t c = 0, index = 0; c < centres.size() && index < 256; ++index)
        if (index != transparentIndex)
            table[index] = centres[c++];
    return table;
}

// The nearest table colour, with a small ordered dither against banding.
std::uint8_t nearestIndex(const std::vector<Vec>& table, const Vec& colour, int x, int y)
{
    static constexpr int bayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const double offset = ((bayer[y % 4][x % 4] + 0.5) / 16.0 - 0.5) * (1.6 / 63);
    const Vec target = colour + Vec{offset, offset, offset};
    std::size_t best = 0;
    double bestDistance = 1e9;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i == transparentIndex)
            continue;
        const Vec d = target - table[i];
        const double dd = dot(d, d);
        if (dd < bestDistance) {
            bestDistance = dd;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// ------------------------------------------------------------------ GIF files

struct GifFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void check(int result, GifFileType* gif, const std::string& what)
{
    if (result != GIF_OK)
        throw GifFailure(what + ": " + GifErrorString(gif->Error));
}

// One picture with the shared colour table, interlaced or not; the overlay
// also says which colour is transparent, for other viewers.
void writeGif(const fs::path& path, const std::vector<std::uint8_t>& pixels, int w, int h,
              const std::vector<Vec>& table, bool interlaced, int transparent)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.string().c_str(), false, &error);
    if (!gif)
        throw GifFailure(path.string() + ": " + GifErrorString(error));
    std::array<GifColorType, 256> colours{};
    for (std::size_t i = 0; i < 256; ++i) {
        auto eight = [](double v) {
            const int six = std::clamp(static_cast<int>(std::lround(v * 63)), 0, 63);
            return static_cast<GifByteType>(six * 4 + six / 16);  // div 4 gives the six bits back
        };
        colours[i] = {eight(table[i].x), eight(table[i].y), eight(table[i].z)};
    }
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifSetGifVersion(gif, transparent >= 0);
    try {
        check(EGifPutScreenDesc(gif, w, h, 8, 0, map), gif, path.string());
        if (transparent >= 0) {
            GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparent};
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), gif, path.string());
            check(EGifPutComment(gif, "Chess title, drawn by maketitles"), gif, path.string());
        }
        check(EGifPutImageDesc(gif, 0, 0, w, h, interlaced, nullptr), gif, path.string());
        std::vector<int> rows;
        if (interlaced) {
            for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int y = first; y < h; y += step)
                    rows.push_back(y);
        } else {
            for (int y = 0; y < h; ++y)
                rows.push_back(y);
        }
        std::vector<GifPixelType> line(static_cast<std::size_t>(w));
        for (const int y : rows) {
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * w, w, line.begin());
            check(EGifPutLine(gif, line.data(), w), gif, path.string());
        }
    } catch (...) {
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);
        throw;
    }
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK)
        throw GifFailure(path.string() + ": " + GifErrorString(error));
    // giflib makes the file readable by its owner only.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: maketitles OUTPUT_DIR\n";
        return 2;
    }
    try {
        const std::vector<Piece> all = pieces();
        Layer layer;
        std::vector<Outline> outlines;
        for (const Piece& piece : all) {
            drawPiece(layer, piece);
            outlines.push_back(outline(piece));
        }

        // Average the samples of each pixel: the backdrop alone, and the
        // backdrop with the pieces and their shadows.
        Image backdrop(width * height), scene(width * height);
        std::vector<bool> changed(width * height, false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Vec plain, full;
                for (int j = 0; j < sub; ++j)
                    for (int i = 0; i < sub; ++i) {
                        const double sx = x + (i + 0.5) / sub;
                        const double sy = (y + (j + 0.5) / sub) * pixelAspect;
                        const Vec behind = backdropSample(sx, sy);
                        plain = plain + behind;
                        const std::size_t at = static_cast<std::size_t>(y * sub + j) * width * sub +
                                               static_cast<std::size_t>(x * sub + i);
                        Vec sample = behind;
                        if (x >= overlayLeft && y >= overlayTop) {
                            if (layer.covered[at]) {
                                sample = layer.colour[at];
                            } else if (sy > horizonY) {
                                const GroundHit ground = groundColour(sx, sy);
                                if (ground.kind != Ground::floor) {
                                    const double light = lightAt(ground.point, outlines);
                                    sample = behind * (0.35 + 0.65 * light);
                                }
                            }
                        }
                        full = full + sample;
                    }
                const double n = sub * sub;
                backdrop[static_cast<std::size_t>(y * width + x)] = plain * (1 / n);
                scene[static_cast<std::size_t>(y * width + x)] = full * (1 / n);
                const Vec d = full * (1 / n) - plain * (1 / n);
                changed[static_cast<std::size_t>(y * width + x)] = dot(d, d) > 1e-5;
            }

        std::vector<Vec> samples = scene;
        samples.insert(samples.end(), backdrop.begin(), backdrop.end());
        const std::vector<Vec> table = fitPalette(samples);

        std::vector<std::uint8_t> title(width * height), overlay(overlayWidth * overlayHeight);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                title[static_cast<std::size_t>(y * width + x)] =
                    nearestIndex(table, backdrop[static_cast<std::size_t>(y * width + x)], x, y);
        for (int y = 0; y < overlayHeight; ++y)
            for (int x = 0; x < overlayWidth; ++x) {
                const std::size_t at =
                    static_cast<std::size_t>((y + overlayTop) * width + x + overlayLeft);
                overlay[static_cast<std::size_t>(y * overlayWidth + x)] =
                    changed[at] ? nearestIndex(table, scene[at], x + overlayLeft, y + overlayTop)
                                : static_cast<std::uint8_t>(transparentIndex);
            }

        const fs::path out = argv[1];
        fs::create_directories(out);
        writeGif(out / "chess.gif", title, width, height, table, true, -1);
        writeGif(out / "ymchess.gif", overlay, overlayWidth, overlayHeight, table, false,
                 transparentIndex);
    } catch (const std::exception& e) {
        std::cerr << "maketitles: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
