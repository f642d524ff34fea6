/*
 * Turns character art, one character per pixel, into a shaded and outlined image with optional
 * glow and lists of side edges. The bake function sorts the characters into kinds, derives a
 * height for each solid cell from its distance to edges and to other materials, and lights the
 * slopes of that height field to pick a shade from the material's ramp. The outline is painted
 * before the cells, and the glow and the rims follow from the same grids. The finished frame then
 * feeds rimMask and emissive, which make further images of the same size as the baked one. The
 * lookup tables are built once and shared by all bakes.
 */
#include "hibit/HiBitBaker.h"

#include "hibit/Ramps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace kestrovan {

// Serves both as the outline colour and as the tint of the hurt mode. The hex text is parsed on
// the first call only.
RGBA HiBitBaker::hurtOutline() {
    static const RGBA colour = RGBA::hex("#e0283a");
    return colour;
}

RGBA HiBitBaker::paleTint() {
    static const RGBA colour = RGBA::hex("#ffe0ea");
    return colour;
}

// Lists the 69 offsets within 4 cells each way whose distance is below 5, nearest first. For
// example (4, 2) at about 4.47 is in, while (4, 3) at exactly 5 is out. The bake function stops
// its search early on the strength of this order, so the sort is required and not cosmetic.
const std::vector<HiBitBaker::Offset>& HiBitBaker::offsets() {
    static const std::vector<Offset> disc = [] {
        std::vector<Offset> all;
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                const double distance = std::sqrt(static_cast<double>(dx * dx + dy * dy));
                if (distance < 5) {
                    all.push_back({dx, dy, distance});
                }
            }
        }
        std::stable_sort(all.begin(), all.end(),
                         [](const Offset& a, const Offset& b) { return a.distance < b.distance; });
        return all;
    }();
    return disc;
}

// Flattens the keyed tables into arrays indexed by ASCII code, so the loops over cells need no map
// lookups.
const HiBitBaker::Tables& HiBitBaker::Tables::shared() {
    static const Tables tables = [] {
        Tables t;
        const auto fill = [](auto& list, const auto& table) {
            for (const auto& [key, value] : table) {
                // char may be signed, so the cast keeps a key above 127 from becoming a negative
                // index; such keys are then skipped.
                const auto code = static_cast<unsigned char>(key);
                if (code < 128) {
                    list[code] = value;
                }
            }
        };
        fill(t.materials, Ramps::materials());
        fill(t.flat, Ramps::flat());
        fill(t.flatGlow, Ramps::flatGlow());
        fill(t.flatOutline, Ramps::flatOutline());
        fill(t.fx, Ramps::fx());
        fill(t.fxGlow, Ramps::fxGlow());
        return t;
    }();
    return tables;
}

namespace {

// Empty cells stay clear and effect cells are painted without being part of the body. The last
// three kinds form the solid body that gets height, outline and rims.
enum class Kind : std::uint8_t { empty, effect, flat, material, other };

// A lower-case letter names the same material as its capital; bake paints it in the ramp's darker
// shades.
unsigned char materialLetter(unsigned char code) {
    return code >= 'a' && code <= 'z' ? static_cast<unsigned char>(code - 'a' + 'A') : code;
}

// The order of the tests decides when a character is in several tables: effect wins over flat, and
// flat over material. A character found in none, a space included, is other and therefore solid;
// only the dot and codes above 127 are empty. The remap plays no part, so it can recolour a
// material but not create one.
Kind kindOf(unsigned char code, const HiBitBaker::Tables& tables) {
    if (code >= 128 || code == '.') {
        return Kind::empty;
    }
    if (tables.fx[code]) {
        return Kind::effect;
    }
    if (tables.flat[code]) {
        return Kind::flat;
    }
    if (tables.materials[materialLetter(code)]) {
        return Kind::material;
    }
    return Kind::other;
}

bool isSolid(Kind kind) {
    return kind == Kind::flat || kind == Kind::material || kind == Kind::other;
}

// Moves each channel the given share of the way to the tint: 100 towards 200 by 0.45 gives 145.
// The result is opaque whatever the alpha of the inputs.
RGBA mix(RGBA colour, RGBA tint, double amount) {
    const auto channel = [amount](std::uint8_t c, std::uint8_t t) {
        return roundToByte(c + amount * (static_cast<double>(t) - c));
    };
    return {channel(colour.r, tint.r), channel(colour.g, tint.g), channel(colour.b, tint.b), 255};
}

// Maps brightness to a ramp index, 0 being the brightest. The bounds are exclusive, so exactly
// 0.93 gives 1. Index 5 is never returned; only the outline uses that shade.
int shadeLevel(double lit) {
    if (lit > 0.93) {
        return 0;
    }
    if (lit > 0.77) {
        return 1;
    }
    if (lit > 0.58) {
        return 2;
    }
    if (lit > 0.43) {
        return 3;
    }
    return 4;
}

constexpr int margin = 5;  // the art's place in the work grids: outline plus glow padding

}  // namespace

// Gives no frame when the art is empty, larger than maxSide on a side or uneven in row length, or
// when the image can't be made. The remap replaces ramps by material letter for this call only.
std::optional<BakedFrame> HiBitBaker::bake(const std::vector<std::string>& rows, BakeMode mode, const ArtRemap& remap) {
    // The emptiness tests must precede front() and the size reads, and the upper limit keeps the
    // casts to int below exact.
    if (rows.empty() || rows.front().empty() || rows.size() > static_cast<std::size_t>(maxSide) ||
        rows.front().size() > static_cast<std::size_t>(maxSide)) {
        return std::nullopt;
    }
    const int W = static_cast<int>(rows.front().size());
    const int H = static_cast<int>(rows.size());
    // The grids take their width from the first row, so a shorter row would be read past its end.
    for (const std::string& row : rows) {
        if (row.size() != rows.front().size()) {
            return std::nullopt;
        }
    }
    const Tables& tables = Tables::shared();

    // Codes and classes of the art cells, row by row.
    const auto artIndex = [W](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(x);
    };
    std::vector<unsigned char> codes(static_cast<std::size_t>(W) * static_cast<std::size_t>(H));
    std::vector<Kind> kinds(codes.size());
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            auto code = static_cast<unsigned char>(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
            // Folding these codes to the dot lets every later step index the 128-entry tables with
            // a stored code unchecked.
            if (code >= 128) {
                code = '.';
            }
            codes[artIndex(x, y)] = code;
            kinds[artIndex(x, y)] = kindOf(code, tables);
        }
    }

    // Ramps after the remap, by ASCII code.
    std::array<const Ramp*, 128> ramps{};
    for (std::size_t code = 0; code < 128; ++code) {
        ramps[code] = tables.materials[code] ? &*tables.materials[code] : nullptr;
    }
    for (const auto& [key, ramp] : remap) {
        const auto code = static_cast<unsigned char>(key);
        if (code < 128) {
            // Points at the caller's map entry without copying it, which holds because the
            // pointers don't outlive this call. Keys must be capitals to have an effect on
            // letters, as rampOf folds the letter before the lookup.
            ramps[code] = &ramp;
        }
    }
    // Valid for cells of kind material only: kindOf has found a ramp for their letter, so the
    // pointer is not null. For other codes it may be.
    const auto rampOf = [&](unsigned char code) -> const Ramp& { return *ramps[materialLetter(code)]; };

    // The grid: solid cells and their material ids, the art at an offset of 5.
    const int GW = W + 2 * margin;
    const int GH = H + 2 * margin;
    const auto gridIndex = [GW](int x, int y) {
        return static_cast<std::size_t>(y + margin) * static_cast<std::size_t>(GW) +
               static_cast<std::size_t>(x + margin);
    };
    const std::size_t gridSize = static_cast<std::size_t>(GW) * static_cast<std::size_t>(GH);
    // 0 for a cell that is not solid, else its material id + 1 (ids are below 128).
    std::vector<std::uint8_t> cells(gridSize, 0);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const Kind kind = kinds[artIndex(x, y)];
            if (isSolid(kind)) {
                // All flat characters share id 0, so two touching flat colours form no border. A
                // letter and its capital also share an id: both R and r are stored as 83, and
                // shading a part in lower case leaves the relief unbroken.
                const unsigned char id = kind == Kind::flat ? 0 : materialLetter(codes[artIndex(x, y)]);
                cells[gridIndex(x, y)] = static_cast<std::uint8_t>(id + 1);
            }
        }
    }
    const auto solidAt = [&](std::size_t index) { return cells[index] != 0; };

    // Distances to the nearest empty cell (E) and to the nearest empty cell or
    // other material (B), and from them the heights.
    const std::vector<Offset>& disc = offsets();
    std::vector<std::ptrdiff_t> steps(disc.size());
    std::vector<float> reach(disc.size());
    for (std::size_t k = 0; k < disc.size(); ++k) {
        // Turns each offset into a distance in the flat grid, negative for cells above or to the
        // left, hence the signed type. Offsets reach 4 cells and the margin is 5, so a step from
        // an art cell can't leave the grid or wrap into another row.
        steps[k] = static_cast<std::ptrdiff_t>(disc[k].dy) * GW + disc[k].dx;
        reach[k] = static_cast<float>(disc[k].distance);
    }
    std::vector<double> heights(gridSize, 0.0);
    int lastSolidRow = -1;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const std::size_t here = gridIndex(x, y);
            const std::uint8_t mine = cells[here];
            if (mine == 0) {
                continue;
            }
            lastSolidRow = y;
            // These starting values stand when nothing is found within reach, and both lie at or
            // above the caps used in the height formula.
            float E = 5;
            float B = 4;
            for (std::size_t k = 0; k < disc.size(); ++k) {
                // With the offsets sorted by distance, no later one can lower either value. Both
                // must be settled, since a nearby material border says nothing about how far the
                // empty cells are.
                if (E <= disc[k].distance && B <= disc[k].distance) {
                    break;
                }
                const std::uint8_t there =
                    cells[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(here) + steps[k])];
                // An empty cell counts for both distances, so B never ends up larger than E.
                if (there == 0) {
                    E = std::min(E, reach[k]);
                    B = std::min(B, reach[k]);
                } else if (there != mine) {
                    B = std::min(B, reach[k]);
                }
            }
            // Heights run up to 1, and the square roots make the rise steepest at the border. A
            // cell beside an empty one has E and B of 1 and gets 0.325 + 0.202, about 0.53. Beside
            // another material but deep in the body it gets 0.65 + 0.202, about 0.85, so seams are
            // shallower than outer edges. From E 4 and B 3 on it is 1.
            heights[here] = std::sqrt(std::min(static_cast<double>(E), 4.0) * 0.25) * 0.65 +
                            std::sqrt(std::min(static_cast<double>(B), 3.0) / 3) * 0.35;
        }
    }

    // One pixel wider on each side to make room for the outline, so the art cell (x, y) is at (x +
    // 1, y + 1).
    PixelBuffer canvas(W + 2, H + 2);
    std::optional<RGBA> tint;
    double amount = 0;
    if (mode == BakeMode::hurt) {
        tint = hurtOutline();
        amount = 0.45;
    } else if (mode == BakeMode::hurtFade) {
        tint = paleTint();
        amount = 0.3;
    }

    // The outline loop asks about positions outside the art, and the code and kind arrays have no
    // margin, so the bounds are tested here.
    const auto solidArt = [&](int x, int y) { return x >= 0 && y >= 0 && x < W && y < H && solidAt(gridIndex(x, y)); };

    // Outline: each empty position takes its colour from the first solid
    // neighbour below, right, left or above.
    if (mode != BakeMode::flat) {
        struct Neighbour {
            int dx;
            int dy;
            std::size_t shade;  // ramp index: 4 when the body lies right or below, 5 when left or above
        };
        // The order settles corners: a position with body both below and to the left takes the
        // lighter shade 4. Edges facing the light at the upper left thus get a softer outline than
        // those turned away from it.
        constexpr Neighbour neighbours[] = {{0, 1, 4}, {1, 0, 4}, {-1, 0, 5}, {0, -1, 5}};
        for (int y = -1; y <= H; ++y) {
            for (int x = -1; x <= W; ++x) {
                // Only solid cells are skipped, so an effect cell next to the body gets an outline
                // colour here too, which its own colour replaces in the later loop.
                if (solidArt(x, y)) {
                    continue;
                }
                for (const Neighbour& n : neighbours) {
                    const int nx = x + n.dx;
                    const int ny = y + n.dy;
                    if (!solidArt(nx, ny)) {
                        continue;
                    }
                    const unsigned char code = codes[artIndex(nx, ny)];
                    RGBA colour;
                    // Only the hurt mode recolours the outline. In the white and hurtFade modes it
                    // keeps the colours chosen below.
                    if (mode == BakeMode::hurt) {
                        colour = hurtOutline();
                    } else if (kinds[artIndex(nx, ny)] == Kind::material) {
                        colour = rampOf(code)[n.shade];
                    } else if (tables.flatOutline[code]) {
                        colour = *tables.flatOutline[code];
                    } else {
                        colour = Ramps::defaultOutline();
                    }
                    canvas.set(x + 1, y + 1, colour);
                    break;
                }
            }
        }
    }

    // Colours of the art cells.
    const auto height = [&](int x, int y) { return heights[gridIndex(x, y)]; };
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const unsigned char code = codes[artIndex(x, y)];
            const Kind kind = kinds[artIndex(x, y)];
            RGBA colour;
            if (kind == Kind::empty) {
                continue;
            } else if (kind == Kind::effect) {
                // Tested before the mode, so effects keep their own colour in every mode, neither
                // whitened nor tinted.
                colour = *tables.fx[code];
            } else if (mode == BakeMode::white) {
                colour = RGBA(255, 255, 255, 255);
            } else if (kind == Kind::flat) {
                colour = tint ? mix(*tables.flat[code], *tint, amount) : *tables.flat[code];
            } else if (kind == Kind::material) {
                const Ramp& ramp = rampOf(code);
                if (mode == BakeMode::flat) {
                    // The flat mode uses the middle shade alone and, as no outline was drawn,
                    // leaves the border pixels clear.
                    colour = ramp[2];
                } else {
                    // The slope is the height on one side minus the height on the other, so the
                    // normal leans towards the lower side: where the body rises to the right, nx
                    // is negative and faces left. Neighbours outside the art fall in the margin,
                    // where the height is 0.
                    const double nx = (height(x - 1, y) - height(x + 1, y)) * 1.7;
                    const double ny = (height(x, y - 1) - height(x, y + 1)) * 1.7;
                    const double length = std::sqrt(nx * nx + ny * ny + 1);
                    const double ux = nx / length;
                    const double uy = ny / length;
                    const double uz = 1 / length;
                    // The light comes from the upper left and the front; the divisor is the length
                    // of that vector, so the result is a true cosine.
                    const double dot = (ux * -0.45 + uy * -0.7 + uz * 0.55) / 0.9974968671630001;
                    // Level ground gives 0.551 * 0.86 + 0.22, about 0.694, in the top row, which
                    // is shade 2. The last term darkens towards the feet: in the last of 32 rows
                    // the same ground has 0.578 and drops to shade 3. The product is evaluated
                    // from the left in double; grouping y / H would divide integers and always
                    // give 0.
                    const double lit = std::max(dot, 0.0) * 0.86 + 0.22 - 0.12 * y / H;
                    int level = shadeLevel(lit);
                    // Lower-case cells keep a trace of the lighting but stay dark: levels 0 to 2
                    // become 3, and 3 and 4 become 4.
                    if (code >= 'a' && code <= 'z') {
                        level = level <= 2 ? 3 : 4;
                    }
                    colour = ramp[static_cast<std::size_t>(level)];
                    if (tint) {
                        colour = mix(colour, *tint, amount);
                    }
                }
            } else {
                continue;  // another character: solid, but unpainted
            }
            canvas.set(x + 1, y + 1, colour);
        }
    }

    // Glow colours, in every mode.
    PixelBuffer glowRaw(W + 2 * margin, H + 2 * margin);
    bool glows = false;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const unsigned char code = codes[artIndex(x, y)];
            // The effect table is asked first, so its glow wins when a character has an entry in
            // both.
            const std::optional<RGBA>& colour = tables.fxGlow[code] ? tables.fxGlow[code] : tables.flatGlow[code];
            if (colour) {
                glowRaw.set(x + margin, y + margin, *colour);
                glows = true;
            }
        }
    }

    BakedFrame frame;
    // The image and the blurred glow are both made from buffers that are moved into the frame
    // afterwards, so these steps can't be swapped.
    frame.image = canvas.image();
    if (!frame.image) {
        return std::nullopt;
    }
    if (glows) {
        frame.glow = blurredGlow(glowRaw).image();
        frame.glowRaw = std::move(glowRaw);
    }

    // Rims: the body's side edges, all but its two lowest rows.
    for (int y = 0; y <= lastSolidRow - 2; ++y) {
        for (int x = 0; x < W; ++x) {
            if (!solidArt(x, y)) {
                continue;
            }
            // A gap inside the body counts as an edge like the outer contour, and a cell with no
            // solid neighbour on either side enters both lists. The positions are art coordinates,
            // without the outline's offset.
            if (x == W - 1 || !solidArt(x + 1, y)) {
                frame.rimRight.push_back({x, y});
            }
            if (x == 0 || !solidArt(x - 1, y)) {
                frame.rimLeft.push_back({x, y});
            }
        }
    }

    frame.pixels = std::move(canvas);
    frame.width = W;
    frame.height = H;
    frame.mode = mode;
    return frame;
}

namespace {

// One box pass along a line of `count` values `step` doubles apart (each
// value `width` doubles wide): every value becomes (previous + own + next) / 3,
// a value beyond either end counting as 0.
void boxPass(const double* in, double* out, std::size_t count, std::size_t step, std::size_t width) {
    // The two ranges must not overlap, since each result needs the unchanged value before it. A
    // line of 9, 0, 0 becomes 3, 3, 0: the share that falls off the end is lost.
    for (std::size_t i = 0; i < count; ++i) {
        const double* own = in + i * step;
        const double* previous = i > 0 ? own - step : nullptr;
        const double* next = i + 1 < count ? own + step : nullptr;
        double* result = out + i * step;
        if (previous && next) {
            for (std::size_t k = 0; k < width; ++k) {
                result[k] = (previous[k] + own[k] + next[k]) / 3;
            }
        } else {
            for (std::size_t k = 0; k < width; ++k) {
                result[k] = ((previous ? previous[k] : 0.0) + own[k] + (next ? next[k] : 0.0)) / 3;
            }
        }
    }
}

}  // namespace

PixelBuffer HiBitBaker::blurredGlow(const PixelBuffer& buffer) {
    const int w = buffer.width;
    const int h = buffer.height;
    PixelBuffer out(w, h);
    // The loops below index the bytes directly, so a buffer whose byte count doesn't fit its size
    // must not get past this point.
    if (w == 0 || h == 0 || buffer.bytes.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
        return out;
    }
    // Three passes each way spread a pixel at most 3 pixels in x and in y, and
    // everything beyond stays exactly 0: work only on the pixels that glow,
    // widened by 3.
    int left = w;
    int right = -1;
    int top = h;
    int bottom = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (buffer.bytes[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
                                 4 +
                             3] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return out;
    }
    constexpr int spread = 3;
    // Where the box is clamped to the buffer, light spreading past the border is dropped.
    left = std::max(left - spread, 0);
    top = std::max(top - spread, 0);
    right = std::min(right + spread, w - 1);
    bottom = std::min(bottom + spread, h - 1);
    const auto bw = static_cast<std::size_t>(right - left + 1);
    const auto bh = static_cast<std::size_t>(bottom - top + 1);
    const auto bufferIndex = [&](std::size_t x, std::size_t y) {
        return ((y + static_cast<std::size_t>(top)) * static_cast<std::size_t>(w) + x +
                static_cast<std::size_t>(left)) *
               4;
    };

    // Colours premultiplied by alpha, as doubles in 0...1.
    std::vector<double> source(bw * bh * 4);
    for (std::size_t y = 0; y < bh; ++y) {
        for (std::size_t x = 0; x < bw; ++x) {
            const std::uint8_t* p = buffer.bytes.data() + bufferIndex(x, y);
            double* v = source.data() + (y * bw + x) * 4;
            const double a0 = p[3] / 255.0;
            for (std::size_t c = 0; c < 3; ++c) {
                // Without the premultiplying, the colour bytes of clear pixels would bleed into
                // the blur and darken its edge.
                v[c] = p[c] / 255.0 * a0;
            }
            v[3] = a0;
        }
    }

    // A copy, because the unblurred source is needed again when the layers are combined.
    std::vector<double> work = source;
    std::vector<double> next(work.size());
    for (int round = 0; round < 3; ++round) {
        for (std::size_t y = 0; y < bh; ++y) {  // along each row, four channels a pixel
            boxPass(work.data() + y * bw * 4, next.data() + y * bw * 4, bw, 4, 4);
        }
        // Each pass reads work and writes next, so the swap makes its result the input of the
        // following one. After the last swap the finished blur is in work.
        work.swap(next);
        boxPass(work.data(), next.data(), bh, bw * 4, bw * 4);  // along each column, a whole row at a time
        work.swap(next);
    }

    for (std::size_t y = 0; y < bh; ++y) {
        for (std::size_t x = 0; x < bw; ++x) {
            const std::size_t i = (y * bw + x) * 4;
            const double a0 = source[i + 3];
            const double ab = work[i + 3];
            // ab * (2 - ab) is the alpha of the blurred layer laid over itself, which strengthens
            // the faint halo; the raw glow at 0.35 goes on top. A lone opaque pixel has ab =
            // 49/729 at its centre, which doubles to about 0.13 and gives a = 0.35 + 0.65 * 0.13,
            // about 0.43.
            const double a = 0.35 * a0 + ab * (2 - ab) * (1 - 0.35 * a0);
            // Skipping these pixels leaves them clear and keeps the division by a below from
            // dividing by zero.
            if (a <= 0) {
                continue;
            }
            std::uint8_t* p = out.bytes.data() + bufferIndex(x, y);
            for (std::size_t c = 0; c < 3; ++c) {
                // Combines the premultiplied colours with the same weights as the alpha, then
                // divides by a, because the buffer stores plain colours.
                p[c] = roundToByte((0.35 * source[i + c] + (1 - 0.35 * a0) * work[i + c] * (2 - ab)) / a * 255);
            }
            p[3] = roundToByte(a * 255);
        }
    }
    return out;
}

// Paints one side's edge cells in a single colour on a clear image the size of the baked one, so
// the two can be drawn at the same place. The added 1 is the outline's offset.
raster::ImageRef HiBitBaker::rimMask(const BakedFrame& frame, RimLight::Side side, RGBA color) {
    PixelBuffer mask(frame.width + 2, frame.height + 2);
    for (const ArtPixel& p : side == RimLight::Side::left ? frame.rimLeft : frame.rimRight) {
        mask.set(p.x + 1, p.y + 1, color);
    }
    return mask.image();
}

// Gives the part of the frame that shines by itself. In white mode that is the whole baked image;
// otherwise it is the painted pixels, in their painted colours, wherever the raw glow has alpha.
// The result is null when nothing glows.
raster::ImageRef HiBitBaker::emissive(const BakedFrame& frame) {
    if (frame.mode == BakeMode::white) {
        return frame.image;
    }
    if (!frame.glowRaw) {
        return nullptr;
    }
    const int padding = Ramps::glowPadding;
    PixelBuffer lit(frame.pixels.width, frame.pixels.height);
    for (int y = 0; y < lit.height; ++y) {
        for (int x = 0; x < lit.width; ++x) {
            // A position in the baked image is 1 past its art cell and one in the raw glow is 5
            // past it, so the padding has to equal the margin minus 1 for the two to line up.
            if (frame.glowRaw->at(x + padding, y + padding).a != 0) {
                lit.set(x, y, frame.pixels.at(x, y));
            }
        }
    }
    return lit.image();
}

}  // namespace kestrovan
