#include "scene/BossReadyArt.h"

#include "hibit/HiBitBaker.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace kestrovan {

namespace {

int widthOf(const std::vector<std::string>& rows) {
    return rows.empty() ? 0 : static_cast<int>(rows.front().size());
}

// A cell of the rows; outside the rows (or past a short row) is empty.
char cell(const std::vector<std::string>& rows, int x, int y) {
    if (y < 0 || x < 0 || y >= static_cast<int>(rows.size()) || x >= static_cast<int>(rows[y].size())) {
        return '.';
    }
    return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
}

bool isEye(char c, BossKind boss) {
    const auto [light, redEye] = BossReadyArt::eyeCharacters(boss);
    return c == light || c == redEye;
}

}  // namespace

RGBA BossReadyArt::red() {
    static const RGBA color = RGBA::hex("#ff3b75");
    return color;
}

RGBA BossReadyArt::eyeLight() {
    static const RGBA color = RGBA::hex("#ffc2d6");
    return color;
}

RGBA BossReadyArt::bodyColor() {
    static const RGBA color = RGBA::hex("#1e0712");
    return color;
}

RGBA BossReadyArt::edgeColor() {
    static const RGBA color = RGBA::hex("#9a2a4c");
    return color;
}

std::pair<char, char> BossReadyArt::eyeCharacters(BossKind boss) {
    switch (boss) {
        case BossKind::walkingTower:
            return {'K', 'k'};
        case BossKind::bugBoss:
            return {'P', 'p'};
        case BossKind::oldMossback:
            return {'E', 'e'};
        case BossKind::unthawed:
            return {'K', 'k'};
        case BossKind::undertow:
            return {'K', 'E'};
        case BossKind::lichQueen:
            return {'$', '&'};
    }
    return {'K', 'k'};
}

PixelBuffer BossReadyArt::silhouette(const std::vector<std::string>& rows, BossKind boss) {
    const int w = widthOf(rows);
    const int h = static_cast<int>(rows.size());
    PixelBuffer out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const char c = cell(rows, x, y);
            if (c == '.') {
                continue;
            }
            const bool edge = cell(rows, x, y - 1) == '.' || cell(rows, x - 1, y) == '.';
            out.set(x, y, !isEye(c, boss) && edge ? edgeColor() : bodyColor());
        }
    }
    return out;
}

PixelBuffer BossReadyArt::eyes(const std::vector<std::string>& rows, BossKind boss) {
    const int w = widthOf(rows);
    const int h = static_cast<int>(rows.size());
    const auto [light, redEye] = eyeCharacters(boss);
    PixelBuffer out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const char c = cell(rows, x, y);
            if (c == light) {
                out.set(x, y, eyeLight());
            } else if (c == redEye) {
                out.set(x, y, red());
            }
        }
    }
    return out;
}

PixelBuffer BossReadyArt::eyeGlow(const std::vector<std::string>& rows, BossKind boss) {
    const int w = widthOf(rows);
    const int h = static_cast<int>(rows.size());
    PixelBuffer out(w + 8, h + 8);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!isEye(cell(rows, x, y), boss)) {
                continue;
            }
            for (int gy = y + 3; gy <= y + 5; ++gy) {
                for (int gx = x + 3; gx <= x + 5; ++gx) {
                    out.set(gx, gy, red());
                }
            }
        }
    }
    return HiBitBaker::blurredGlow(out);
}

std::vector<std::uint8_t> BossReadyArt::edgeDistance(const std::vector<std::uint8_t>& inside, int width, int height,
                                                     bool openTop) {
    const int w = std::max(width, 0);
    const int h = std::max(height, 0);
    const auto count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<std::uint8_t> distance(count, 0);
    if (inside.size() < count) {
        return distance;
    }
    const auto at = [w](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x; };
    const auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && inside[at(x, y)] != 0; };
    std::deque<std::pair<int, int>> queue;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!in(x, y)) {
                continue;
            }
            const bool up = (y == 0 && openTop) || in(x, y - 1);
            if (!(in(x - 1, y) && in(x + 1, y) && in(x, y + 1) && up)) {
                distance[at(x, y)] = 1;
                queue.emplace_back(x, y);
            }
        }
    }
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        const std::uint8_t next = static_cast<std::uint8_t>(std::min(distance[at(x, y)] + 1, 8));
        for (const auto& [nx, ny] :
             {std::pair{x - 1, y}, std::pair{x + 1, y}, std::pair{x, y - 1}, std::pair{x, y + 1}}) {
            if (in(nx, ny) && distance[at(nx, ny)] == 0) {
                distance[at(nx, ny)] = next;
                queue.emplace_back(nx, ny);
            }
        }
    }
    return distance;
}

PixelBuffer BossReadyArt::rim(const std::vector<std::uint8_t>& distance, int width, int height) {
    PixelBuffer out(width, height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + x;
            if (i < distance.size() && distance[i] == 1) {
                out.set(x, y, red());
            }
        }
    }
    return out;
}

PixelBuffer BossReadyArt::innerGlow(const std::vector<std::uint8_t>& distance, int width, int height) {
    static constexpr double alphas[] = {0.5, 0.26, 0.12, 0.05};
    PixelBuffer out(width, height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + x;
            if (i >= distance.size() || distance[i] < 2 || distance[i] > 5) {
                continue;
            }
            RGBA c = red();
            c.a = roundToByte(alphas[distance[i] - 2] * 255);
            out.set(x, y, c);
        }
    }
    return out;
}

}  // namespace kestrovan
