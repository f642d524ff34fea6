// art-sheet: bakes every frame of art files in every bake mode into one PNG
// contact sheet, so that art can be reviewed by eye.
//
//   art-sheet [--scale N] [--no-glow] [--modes shade,white,...] -o sheet.png file.txt...
//
// Each file is a band of rows, one per bake mode (all five unless --modes
// names some: shade, white, flat, hurt, hurtFade), with one column per frame, each frame with its own remap and its
// glow behind it, on a dark checkerboard. Files that are refused are reported and left out.

#include "base/AtomicFile.h"
#include "hibit/ArtFile.h"
#include "hibit/HiBitBaker.h"
#include "hibit/Ramps.h"
#include "raster/Png.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kestrovan;

// The byte limit handed to readFileLimited, 1 << 20 = 1048576. When that read returns an error,
// main reports the file and goes on to the next one.
constexpr std::size_t maxArtFileBytes = std::size_t{1} << 20;
constexpr int gap = 2;  // art pixels between cells
// Counted in output pixels, after scaling: at the default scale of 4 a side may hold 4096 art
// pixels. The largest sheet allowed needs 16384 x 16384 x 4 bytes, which is 1 GiB.
constexpr int maxSheetSide = 16384;

// One input file's share of the sheet. All its cells have one size, that of its largest baked
// frame plus padding, so the frames line up in columns. A cellWidth of 0 means that nothing was
// baked, and main drops such a band.
struct Band {
    std::string name;
    // An empty optional marks a frame that did not bake; it keeps its place so that later frames
    // stay in their own columns.
    std::vector<std::vector<std::optional<BakedFrame>>> rows;  // by mode, then frame
    int cellWidth = 0;
    int cellHeight = 0;
};

// A premultiplied canvas the sheet is composed on.
struct Sheet {
    int width;
    int height;
    std::vector<std::uint8_t> bytes;

    // Fills the canvas with the checkerboard at alpha 255. The pixels must start opaque, because
    // draw only composites over what is already there.
    Sheet(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Squares are 8 output pixels wide at any scale: (0, 0) sums to 0 and gets 0x2c,
                // (8, 0) sums to 1 and gets 0x22, (8, 8) sums to 2 and gets 0x2c again.
                const std::uint8_t shade = ((x / 8 + y / 8) % 2) ? 0x22 : 0x2c;
                std::uint8_t* p = at(x, y);
                p[0] = shade;
                p[1] = shade;
                p[2] = static_cast<std::uint8_t>(shade + 8);
                p[3] = 255;
            }
        }
    }

    // Does no bounds check, so callers must clip first, as draw does. The casts come before the
    // multiplication so that the offset is computed in std::size_t rather than int.
    std::uint8_t* at(int x, int y) {
        return bytes.data() +
               (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    }

    // Lays the image over the sheet with its top-left at (left, top), every
    // pixel a scale x scale block.
    void draw(const raster::Image& image, int left, int top, int scale) {
        for (int y = 0; y < image.height() * scale; ++y) {
            for (int x = 0; x < image.width() * scale; ++x) {
                const int sx = left + x;
                const int sy = top + y;
                // Parts of an image that fall outside the sheet are dropped pixel by pixel, which
                // keeps at() within the buffer.
                if (sx < 0 || sy < 0 || sx >= width || sy >= height) {
                    continue;
                }
                // Integer division repeats each source pixel: at scale 4, x from 0 to 3 reads
                // column 0 and x from 4 to 7 reads column 1.
                const raster::Pixel src = image.pixel(x / scale, y / scale);
                std::uint8_t* dst = at(sx, sy);
                const unsigned keep = 255u - src.a;
                const std::uint8_t channels[] = {src.r, src.g, src.b, src.a};
                for (int c = 0; c < 4; ++c) {
                    // Source-over for premultiplied colour, where adding 127 rounds the division
                    // to nearest. A channel of 100 with alpha 128 over 44 gives 100 + (44 * 127 +
                    // 127) / 255 = 122, and an opaque destination keeps alpha 128 + 127 = 255. The
                    // sum fits a byte only while no source channel exceeds its alpha.
                    dst[c] = static_cast<std::uint8_t>(channels[c] + (dst[c] * keep + 127) / 255);
                }
            }
        }
    }
};

// Returns the exit status so that main can write "return usage()". Bad arguments exit with 2,
// while failures in reading, baking or writing exit with 1.
int usage() {
    std::fputs("usage: art-sheet [--scale N] [--no-glow] [--modes shade,white,...] -o sheet.png file.txt...\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int scale = 4;
    bool glow = true;
    std::vector<BakeMode> modes(allBakeModes.begin(), allBakeModes.end());
    std::filesystem::path output;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) {
            const std::string value = argv[++i];
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
            // The end test refuses trailing text such as "4x", and a number too large for int
            // comes back as an error from from_chars.
            if (error != std::errc() || end != value.data() + value.size() || scale < 1 || scale > 32) {
                std::fputs("art-sheet: the scale must be a whole number from 1 to 32\n", stderr);
                return 2;
            }
        } else if (arg == "--modes" && i + 1 < argc) {
            // Replaces the default of all modes, and also the list of any earlier --modes.
            modes.clear();
            std::string_view list = argv[++i];
            while (!list.empty()) {
                // Without a comma, find gives npos and substr takes the whole rest, so the last
                // word needs no special case. "shade,flat" yields "shade", then "flat", then an
                // empty list that ends the loop; one trailing comma is therefore accepted.
                const std::size_t comma = list.find(',');
                const std::string_view word = list.substr(0, comma);
                const std::optional<BakeMode> mode = bakeModeFromRaw(word);
                if (!mode) {
                    std::fprintf(stderr, "art-sheet: unknown bake mode \"%.*s\"\n", static_cast<int>(word.size()),
                                 word.data());
                    return 2;
                }
                modes.push_back(*mode);
                list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
            }
            // Only an empty --modes value gets here, since each pass of the loop adds a mode or
            // returns. The sizing below needs at least one row in each band.
            if (modes.empty()) {
                return usage();
            }
        } else if (arg == "--no-glow") {
            glow = false;
        } else if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            // Also reached when --scale, --modes or -o is the last argument, because their tests
            // need a value to follow.
            return usage();
        } else {
            inputs.emplace_back(arg);
        }
    }
    if (output.empty() || inputs.empty()) {
        return usage();
    }

    // Remembers that some file was left out. The others are still drawn and written, but the exit
    // status becomes 1.
    bool refused = false;
    std::vector<Band> bands;
    for (const std::filesystem::path& input : inputs) {
        std::string text;
        if (const std::error_code error = readFileLimited(input, maxArtFileBytes, text)) {
            std::fprintf(stderr, "%s: %s\n", input.c_str(), error.message().c_str());
            refused = true;
            continue;
        }
        const ArtFileResult parsed = ArtFile::parse(text);
        if (const ArtFileError* error = parsed.error()) {
            std::fprintf(stderr, "%s: %s\n", input.c_str(), error->description().c_str());
            refused = true;
            continue;
        }
        const ArtFile& file = *parsed.file();
        Band band{file.name, {}, 0, 0};
        for (const BakeMode mode : modes) {
            // This reference points into band.rows and holds only until the next emplace_back
            // there, so it is taken afresh for each mode.
            std::vector<std::optional<BakedFrame>>& row = band.rows.emplace_back();
            for (const ArtFrame& frame : file.animation.frames) {
                row.push_back(HiBitBaker::bake(frame.rows, mode, frame.remap.value_or(ArtRemap{})));
                if (row.back()) {
                    // Room for the glow on both sides plus two spare art pixels. The maximum runs
                    // over all modes and frames of the file.
                    band.cellWidth = std::max(band.cellWidth, row.back()->width + 2 + 2 * Ramps::glowPadding);
                    band.cellHeight = std::max(band.cellHeight, row.back()->height + 2 + 2 * Ramps::glowPadding);
                }
            }
        }
        // Still 0 when no bake succeeded, which includes a file without frames.
        if (band.cellWidth == 0) {
            std::fprintf(stderr, "%s: no frame of %s could be baked\n", input.c_str(), file.name.c_str());
            refused = true;
            continue;
        }
        bands.push_back(std::move(band));
    }
    if (bands.empty()) {
        std::fputs("art-sheet: nothing to draw\n", stderr);
        return 1;
    }

    // Sizes are in art pixels and in long long, so that the products with scale can be tested
    // before they are narrowed to int.
    long long width = 0;
    long long height = gap;
    for (const Band& band : bands) {
        // The first row speaks for all: each mode adds one entry per frame, baked or not.
        const long long columns = static_cast<long long>(band.rows.front().size());
        width = std::max(width, gap + columns * (band.cellWidth + gap));
        // Must match the steps of top in the drawing loop: one gap after each row and one more
        // after each band. Two rows with cells 20 high add 2 * (20 + 2) + 2 = 46.
        height += static_cast<long long>(band.rows.size()) * (band.cellHeight + gap) + gap;
    }
    if (width * scale > maxSheetSide || height * scale > maxSheetSide) {
        std::fprintf(stderr, "art-sheet: the sheet would be %lld x %lld pixels; use a smaller scale or fewer files\n",
                     width * scale, height * scale);
        return 1;
    }

    Sheet sheet(static_cast<int>(width * scale), static_cast<int>(height * scale));
    int top = gap;
    for (const Band& band : bands) {
        for (const auto& row : band.rows) {
            int left = gap;
            for (const std::optional<BakedFrame>& frame : row) {
                if (frame) {
                    // The glow goes down first, at the cell's corner, so that the sprite covers
                    // it. The sprite is moved in by the padding the glow reaches beyond it.
                    if (glow && frame->glow) {
                        sheet.draw(*frame->glow, left * scale, top * scale, scale);
                    }
                    sheet.draw(*frame->image, (left + Ramps::glowPadding) * scale, (top + Ramps::glowPadding) * scale,
                               scale);
                }
                // Advances for a missing frame too, leaving its cell as bare checkerboard.
                left += band.cellWidth + gap;
            }
            top += band.cellHeight + gap;
        }
        top += gap;
    }

    // The sheet gives up its bytes here, so nothing may be drawn on it afterwards.
    const raster::ImageRef image = raster::Image::make(sheet.width, sheet.height, std::move(sheet.bytes));
    const std::string png = image ? raster::encodePng(*image) : std::string();
    if (png.empty()) {
        std::fputs("art-sheet: the sheet could not be encoded\n", stderr);
        return 1;
    }
    if (const std::error_code error = writeFileAtomically(output, png)) {
        std::fprintf(stderr, "%s: %s\n", output.c_str(), error.message().c_str());
        return 1;
    }
    return refused ? 1 : 0;
}
