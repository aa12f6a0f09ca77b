// artcheck: the check sheets of the game's sprites.
//
// Loads every SVG under the sprites folder with IMG_Load (SDL2_image's nanosvg reader, the same
// one the game uses) and fails, naming the file, when one does not load, comes out fully
// transparent, has the wrong size for its kind, or when a family does not have its expected
// count. It then draws contact sheets (each picture with its file name under it) and placement
// sheets that put markers and real nail pictures on the hands and fingers by the transforms of
// skin/nails.json and finger/nail.json, so a person can see that they land on the nails.
//
//   artcheck --sprites DIR [--out DIR] [--font TTF]
//
// Without --out the sheets go to a fresh temporary folder that is removed at the end (test use).

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace lacq::artcheck {

// ------------------------------------------------------------------------------------------------
// RAII for the SDL handles.

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// SDL, SDL_image and SDL_ttf are up for the lifetime of one session object.
class SdlSession {
public:
    // No SDL subsystem is asked for: the tool draws into surfaces in memory and needs no window or
    // display. TTF_Init is skipped when SDL_Init fails.
    SdlSession() {
        m_ok = SDL_Init(0) == 0 && TTF_Init() == 0;
    }
    // Runs after a failed start as well, so TTF_Quit depends on whether TTF_Init got through.
    ~SdlSession() {
        if (TTF_WasInit()) {
            TTF_Quit();
        }
        IMG_Quit();
        SDL_Quit();
    }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

// ------------------------------------------------------------------------------------------------
// A plain RGBA picture (straight alpha, 8 bits a channel) to compose sheets in.

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // 0..1
};

class Image {
public:
    Image() = default;
    Image(int w, int h, Rgba fill = {}) : m_w(w), m_h(h), m_px(static_cast<size_t>(w) * h) {
        std::fill(m_px.begin(), m_px.end(), fill);
    }
    int w() const { return m_w; }
    int h() const { return m_h; }
    bool empty() const { return m_w == 0 || m_h == 0; }
    // No range check: callers keep x and y inside the picture, and the drawing helpers go through
    // blend, which clips. The product is taken in size_t so that a large sheet cannot overflow
    // int.
    Rgba& at(int x, int y) { return m_px[static_cast<size_t>(y) * m_w + x]; }
    const Rgba& at(int x, int y) const { return m_px[static_cast<size_t>(y) * m_w + x]; }

    // Paints c over the pixel, weighted by coverage k.
    void blend(int x, int y, Rgba c, float k = 1.0f) {
        // Clipping here lets shapes and captions hang over the edge of a sheet without tests of
        // their own in the drawing helpers.
        if (x < 0 || y < 0 || x >= m_w || y >= m_h) {
            return;
        }
        Rgba& d = at(x, y);
        const float sa = c.a * k;
        // Source-over for straight alpha. Each colour is weighted by its share of the resulting
        // alpha and divided by that alpha again: red at 0.5 over opaque white gives oa = 1 and an
        // even mix, while over an empty pixel oa = 0.5 and the red stays pure.
        const float oa = sa + d.a * (1 - sa);
        if (oa <= 0) {
            d = {};
            return;
        }
        d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
        d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
        d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
        d.a = oa;
    }

private:
    int m_w = 0;
    int m_h = 0;
    std::vector<Rgba> m_px;
};

// Copies an SDL surface into an Image. A failed conversion gives an empty Image, which load_all
// then reports as fully transparent.
Image from_surface(SDL_Surface* s) {
    // RGBA32 means the bytes lie as R, G, B, A on any machine, which is what the indexes p[0] to
    // p[3] rely on.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        return {};
    }
    Image img(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const uint8_t* p = row + 4 * x;
            img.at(x, y) = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
        }
    }
    return img;
}

// The way back for save: 0..1 is clamped and rounded to a byte, so 0.5 becomes lround(127.5) =
// 128. The result is null when SDL cannot make the surface.
SurfacePtr to_surface(const Image& img) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, img.w(), img.h(), 32, SDL_PIXELFORMAT_RGBA32));
    if (!s) {
        return s;
    }
    auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (int y = 0; y < img.h(); ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < img.w(); ++x) {
            const Rgba& c = img.at(x, y);
            row[4 * x + 0] = to8(c.r);
            row[4 * x + 1] = to8(c.g);
            row[4 * x + 2] = to8(c.b);
            row[4 * x + 3] = to8(c.a);
        }
    }
    return s;
}

// Area-average reduction (premultiplied), so thin lines and text stay readable when shrunk.
Image resized(const Image& src, int w, int h) {
    Image out(w, h);
    // Source pixels per output pixel. Shrinking 3 to 2 gives 1.5: output 0 covers 0 to 1.5, that
    // is all of source pixel 0 and half of pixel 1, and output 1 takes the other half and pixel 2.
    const double sx = static_cast<double>(src.w()) / w;
    const double sy = static_cast<double>(src.h()) / h;
    for (int y = 0; y < h; ++y) {
        const double y0 = y * sy;
        const double y1 = (y + 1) * sy;
        for (int x = 0; x < w; ++x) {
            const double x0 = x * sx;
            const double x1 = (x + 1) * sx;
            double r = 0, g = 0, b = 0, a = 0, area = 0;
            for (int yy = static_cast<int>(y0); yy < std::min(src.h(), static_cast<int>(std::ceil(y1))); ++yy) {
                // Overlap of source row yy with the output row's span: 1 for a row wholly inside,
                // less for one cut by either end.
                const double wy = std::min<double>(yy + 1, y1) - std::max<double>(yy, y0);
                for (int xx = static_cast<int>(x0); xx < std::min(src.w(), static_cast<int>(std::ceil(x1))); ++xx) {
                    const double wx = std::min<double>(xx + 1, x1) - std::max<double>(xx, x0);
                    const double k = wx * wy;
                    const Rgba& c = src.at(xx, yy);
                    // Colour is summed weighted by alpha, so transparent pixels add no colour to
                    // the edges; dividing by a further down gives straight colour again, while
                    // alpha is averaged over the area.
                    r += c.r * c.a * k;
                    g += c.g * c.a * k;
                    b += c.b * c.a * k;
                    a += c.a * k;
                    area += k;
                }
            }
            if (a > 0) {
                out.at(x, y) = {static_cast<float>(r / a), static_cast<float>(g / a), static_cast<float>(b / a),
                                static_cast<float>(a / area)};
            }
        }
    }
    return out;
}

Image fit(const Image& src, int box_w, int box_h) {
    // The 1.0 keeps small pictures at their own size. A 1080x1920 picture in a 300x300 box gets k
    // = min(1, 0.278, 0.156) and comes out 169x300.
    const double k = std::min({1.0, static_cast<double>(box_w) / src.w(), static_cast<double>(box_h) / src.h()});
    return resized(src, std::max(1, static_cast<int>(std::lround(src.w() * k))),
                   std::max(1, static_cast<int>(std::lround(src.h() * k))));
}

// src is blended, not copied, so its transparent parts show what is already on dst. An empty src
// draws nothing.
void draw(Image& dst, const Image& src, int ox, int oy) {
    for (int y = 0; y < src.h(); ++y) {
        for (int x = 0; x < src.w(); ++x) {
            dst.blend(ox + x, oy + y, src.at(x, y));
        }
    }
}

void fill_rect(Image& dst, int x0, int y0, int w, int h, Rgba c) {
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            dst.blend(x, y, c);
        }
    }
}

// A light checkerboard shows where a picture is see-through.
void checker(Image& dst, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const bool odd = (((x - x0) / 12) + ((y - y0) / 12)) % 2 != 0;
            dst.blend(x, y, odd ? Rgba{0.86f, 0.86f, 0.9f, 1} : Rgba{0.96f, 0.96f, 0.98f, 1});
        }
    }
}

void disc(Image& dst, double cx, double cy, double r, Rgba c) {
    for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y) {
        for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double k = std::clamp(r + 0.5 - d, 0.0, 1.0);
            if (k > 0) {
                dst.blend(x, y, c, static_cast<float>(k));
            }
        }
    }
}

void line(Image& dst, double x0, double y0, double x1, double y1, double width, Rgba c) {
    // Coverage from the distance to the segment, round ends; good enough for markers.
    const double r = width / 2;
    const double vx = x1 - x0;
    const double vy = y1 - y0;
    // A line of no length would divide by zero below; the floor turns it into a round dot.
    const double len2 = std::max(vx * vx + vy * vy, 1e-9);
    for (int y = static_cast<int>(std::min(y0, y1) - r - 1); y <= static_cast<int>(std::max(y0, y1) + r + 1); ++y) {
        for (int x = static_cast<int>(std::min(x0, x1) - r - 1); x <= static_cast<int>(std::max(x0, x1) + r + 1);
             ++x) {
            const double px = x + 0.5 - x0;
            const double py = y + 0.5 - y0;
            // t is the nearest point along the segment, 0 at the start and 1 at the end. The clamp
            // makes pixels beyond an end measure their distance to that end, which rounds it.
            const double t = std::clamp((px * vx + py * vy) / len2, 0.0, 1.0);
            const double d = std::hypot(px - t * vx, py - t * vy);
            const double k = std::clamp(r + 0.5 - d, 0.0, 1.0);
            if (k > 0) {
                dst.blend(x, y, c, static_cast<float>(k));
            }
        }
    }
}

// Draws src scaled to (w, h), rotated by angle degrees clockwise about its centre, centred on
// (cx, cy): the placement rule of the art data files.
void place(Image& dst, const Image& src, double cx, double cy, double angle, double w, double h) {
    const double a = angle * M_PI / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // Half the diagonal of the box reaches its corners at any angle; the 2 is a margin for
    // rounding.
    const double reach = std::hypot(w, h) / 2 + 2;
    for (int y = static_cast<int>(cy - reach); y <= static_cast<int>(cy + reach); ++y) {
        for (int x = static_cast<int>(cx - reach); x <= static_cast<int>(cx + reach); ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            // Into the picture's frame: rotate back, then to source pixels.
            const double lx = dx * c + dy * s;
            const double ly = -dx * s + dy * c;
            // lx / w runs from -0.5 to 0.5 across the box. The last 0.5 puts pixel centres on
            // whole numbers: the middle of a 100 pixel wide picture is u = 49.5, halfway between
            // pixels 49 and 50.
            const double u = (lx / w + 0.5) * src.w() - 0.5;
            const double v = (ly / h + 0.5) * src.h() - 0.5;
            if (u < -0.5 || v < -0.5 || u > src.w() - 0.5 || v > src.h() - 0.5) {
                continue;
            }
            const int u0 = static_cast<int>(std::floor(u));
            const int v0 = static_cast<int>(std::floor(v));
            const double fu = u - u0;
            const double fv = v - v0;
            double r = 0, g = 0, b = 0, al = 0;
            // Bilinear mix of four neighbours: bit 0 of k picks the column and bit 1 the row. The
            // clamp repeats the edge pixels in the outer half pixel.
            for (int k = 0; k < 4; ++k) {
                const int uu = std::clamp(u0 + (k & 1), 0, src.w() - 1);
                const int vv = std::clamp(v0 + (k >> 1), 0, src.h() - 1);
                const double wgt = ((k & 1) ? fu : 1 - fu) * ((k >> 1) ? fv : 1 - fv);
                const Rgba& p = src.at(uu, vv);
                r += p.r * p.a * wgt;
                g += p.g * p.a * wgt;
                b += p.b * p.a * wgt;
                al += p.a * wgt;
            }
            if (al > 0) {
                dst.blend(x, y,
                          {static_cast<float>(r / al), static_cast<float>(g / al), static_cast<float>(b / al),
                           static_cast<float>(al)});
            }
        }
    }
}

// The outline of a rotated box: the marker of a nail box.
void box_outline(Image& dst, double cx, double cy, double angle, double w, double h, double width, Rgba col) {
    const double a = angle * M_PI / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    std::array<std::array<double, 2>, 4> p{};
    // Corners in order round the box, so that joining each to the next, and the last to the first,
    // draws the four sides.
    const double hx[4] = {-w / 2, w / 2, w / 2, -w / 2};
    const double hy[4] = {-h / 2, -h / 2, h / 2, h / 2};
    for (int i = 0; i < 4; ++i) {
        // Turns the corners the same way as place, so marker and picture agree. At 90 degrees a
        // 4x2 box sends its upper-left corner (-2, -1) to (1, -2), the upper right: clockwise,
        // since y points down.
        p[i] = {cx + hx[i] * c - hy[i] * s, cy + hx[i] * s + hy[i] * c};
    }
    for (int i = 0; i < 4; ++i) {
        line(dst, p[i][0], p[i][1], p[(i + 1) % 4][0], p[(i + 1) % 4][1], width, col);
    }
}

void crosshair(Image& dst, double cx, double cy, double r, double width) {
    const Rgba dark{0.1f, 0.1f, 0.25f, 0.9f};
    const Rgba cyan{0.0f, 0.85f, 1.0f, 1.0f};
    // Both dark strokes go down before the cyan ones; drawn in turn, the second dark stroke would
    // cut the first cyan one at the centre. Being 3 wider, they leave a 1.5 pixel rim on each
    // side.
    line(dst, cx - r, cy, cx + r, cy, width + 3, dark);
    line(dst, cx, cy - r, cx, cy + r, width + 3, dark);
    line(dst, cx - r, cy, cx + r, cy, width, cyan);
    line(dst, cx, cy - r, cx, cy + r, width, cyan);
    disc(dst, cx, cy, width * 1.6, dark);
    disc(dst, cx, cy, width * 1.0, {1, 0.2f, 0.5f, 1});
}

// ------------------------------------------------------------------------------------------------
// Text under the pictures.

class Labeller {
public:
    // Opens the font at two sizes, 15 for captions and 26 for sheet titles. ok() has to be asked
    // before text(), since either pointer may be null.
    explicit Labeller(const std::string& font_path) {
        m_font.reset(TTF_OpenFont(font_path.c_str(), 15));
        m_big.reset(TTF_OpenFont(font_path.c_str(), 26));
    }
    bool ok() const { return m_font && m_big; }

    Image text(const std::string& s, bool big = false) const {
        const SDL_Color ink{60, 30, 60, 255};
        SurfacePtr surf(TTF_RenderUTF8_Blended(big ? m_big.get() : m_font.get(), s.c_str(), ink));
        // A failed rendering comes back as an empty Image, which draw and the centring in compose
        // take without a special case.
        return surf ? from_surface(surf.get()) : Image{};
    }

private:
    FontPtr m_font;
    FontPtr m_big;
};

// ------------------------------------------------------------------------------------------------
// What the sprites folder must hold.

struct FamilyRule {
    const char* family;
    int count;
    bool indexed;  // files are <family>0.svg ... <family><count-1>.svg
};

// Families the scene builders load by index, the thumbnails (one per catalogue item, named after
// its lock key) and the named interface families. A change of counts here goes with the art.
constexpr std::array<FamilyRule, 20> k_families{{
    {"skin", 4, true},      {"finger", 4, true},    {"bg", 6, true},         {"ring", 10, true},
    {"ringset", 10, true},  {"simplenail", 10, true}, {"nail_des", 10, true}, {"nail", 1, true},
    {"color", 20, true},    {"nailcolor", 20, true}, {"pattren", 5, true},    {"art", 14, true},
    {"stone", 12, true},    {"sticker", 12, true},   {"thumb", 103, false},   {"ui", 51, false},
    {"panel", 14, false},   {"splash", 5, false},    {"hint", 7, false},      {"ads", 9, false},
}};

// The catalogue: lock-key prefix and item count; every key needs thumb/<key>.svg.
constexpr std::array<std::pair<const char*, int>, 10> k_catalogue{{
    {"skin", 4}, {"bg", 6}, {"ring", 10}, {"simplenail", 10}, {"nail_des", 10},
    {"color", 20}, {"pattren", 5}, {"art", 14}, {"stone", 12}, {"sticker", 12},
}};

struct SizeRule {
    const char* prefix;  // path relative to the sprites folder, up to the index
    int w;
    int h;
};

// Sizes the screen and the ad formats fix.
constexpr std::array<SizeRule, 8> k_sizes{{
    {"bg/bg", 1080, 1920},       {"ads/banner", 320, 50},   {"ads/mrec", 300, 250},
    {"ads/full", 1080, 1920},    {"splash/bg", 1080, 1920}, {"panel/loading", 1080, 1920},
    {"panel/waiting", 1080, 1920}, {"thumb/", 160, 160},
}};

struct Sprite {
    std::string rel;     // e.g. "bg/bg3.svg"
    std::string family;  // first folder
    std::string name;    // file name
    Image image;
};

class Checker {
public:
    // Reports and counts but does not stop, so one run can list many problems; run turns a count
    // above zero into exit code 1.
    void fail(const std::string& msg) {
        fmt::print(stderr, "artcheck: FAIL {}\n", msg);
        ++m_failures;
    }
    int failures() const { return m_failures; }

private:
    int m_failures = 0;
};

// Loads and checks in one pass and returns the pictures that loaded, sorted by path. One that
// fails to load is left out, so check_counts misses it too; one that is transparent or has the
// wrong size is reported but kept.
std::vector<Sprite> load_all(const fs::path& root, Checker& check) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file() && e.path().extension() == ".svg") {
            files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<Sprite> out;
    for (const auto& f : files) {
        Sprite s;
        s.rel = fs::relative(f, root).generic_string();
        s.family = s.rel.substr(0, s.rel.find('/'));
        s.name = f.filename().string();
        SurfacePtr surf(IMG_Load(f.string().c_str()));
        if (!surf) {
            check.fail(fmt::format("{}: does not load ({})", s.rel, IMG_GetError()));
            continue;
        }
        s.image = from_surface(surf.get());
        bool any = false;
        for (int y = 0; y < s.image.h() && !any; ++y) {
            for (int x = 0; x < s.image.w(); ++x) {
                if (s.image.at(x, y).a > 0) {
                    any = true;
                    break;
                }
            }
        }
        if (!any) {
            check.fail(fmt::format("{}: comes out empty (fully transparent)", s.rel));
        }
        for (const auto& r : k_sizes) {
            // rfind at position 0 is a starts-with test: bg/bg3.svg meets the rule bg/bg and must
            // be 1080x1920.
            if (s.rel.rfind(r.prefix, 0) == 0 && (s.image.w() != r.w || s.image.h() != r.h)) {
                check.fail(fmt::format("{}: is {}x{}, must be {}x{}", s.rel, s.image.w(), s.image.h(), r.w, r.h));
            }
        }
        out.push_back(std::move(s));
    }
    return out;
}

// Compares what loaded with the tables in both directions: folders without a rule, then rules
// whose pictures are too few, too many or wrongly numbered, and last catalogue items without a
// thumbnail.
void check_counts(const std::vector<Sprite>& sprites, Checker& check) {
    std::map<std::string, std::set<std::string>> by_family;
    for (const auto& s : sprites) {
        by_family[s.family].insert(s.rel.substr(s.family.size() + 1));
    }
    for (const auto& [family, names] : by_family) {
        const bool known = std::any_of(k_families.begin(), k_families.end(),
                                       [&](const FamilyRule& r) { return family == r.family; });
        if (!known) {
            check.fail(fmt::format("folder '{}' is no known family ({} files)", family, names.size()));
        }
    }
    for (const auto& rule : k_families) {
        // operator[] makes an empty set for a family with no files, so that it is reported with 0
        // pictures.
        const auto& names = by_family[rule.family];
        if (static_cast<int>(names.size()) != rule.count) {
            check.fail(fmt::format("family '{}' has {} pictures, expected {}", rule.family, names.size(),
                                   rule.count));
        }
        // A right total can hide a wrong name: bg0 to bg4 and bg7 are six files, yet bg5 is
        // lacking.
        if (rule.indexed) {
            for (int i = 0; i < rule.count; ++i) {
                const std::string want = fmt::format("{}{}.svg", rule.family, i);
                if (!names.count(want)) {
                    check.fail(fmt::format("family '{}' lacks {}", rule.family, want));
                }
            }
        }
    }
    // One thumbnail for each catalogue item: the counts in k_catalogue add up to 103, the thumb
    // count in k_families, so the two tables have to change together.
    const auto& thumbs = by_family["thumb"];
    for (const auto& [prefix, count] : k_catalogue) {
        for (int i = 0; i < count; ++i) {
            const std::string want = fmt::format("{}{}.svg", prefix, i);
            if (!thumbs.count(want)) {
                check.fail(fmt::format("no thumbnail thumb/{} for catalogue item {}{}", want, prefix, i));
            }
        }
    }
}

// Empty when the file is missing or is not valid JSON, with the failure already counted; run then
// goes on without the parts that need it.
std::optional<json> read_json(const fs::path& p, Checker& check) {
    std::ifstream in(p);
    if (!in) {
        check.fail(fmt::format("{}: missing", p.string()));
        return std::nullopt;
    }
    try {
        return json::parse(in);
    } catch (const json::exception& e) {
        check.fail(fmt::format("{}: {}", p.string(), e.what()));
        return std::nullopt;
    }
}

// ------------------------------------------------------------------------------------------------
// Sheets

struct Cell {
    // Already fitted to the box: compose centres it but does not scale.
    Image image;
    std::string caption;
};

// Lays the cells out row by row under a title. With 180 pixel boxes and 10 columns a cell is
// 208x248, so the sheet is 2080 wide and one row makes it 50 + 248 = 298 high.
Image compose(const std::string& title, const std::vector<Cell>& cells, int columns, int box_w, int box_h,
              const Labeller& labels) {
    const int pad = 14;
    // Room for two caption lines: they start 4 pixels below the box and are 18 apart, 4 + 2 * 18 =
    // 40.
    const int label_h = 40;
    const int cell_w = box_w + 2 * pad;
    const int cell_h = box_h + label_h + 2 * pad;
    // Rounds up: 11 cells in 10 columns need (11 + 10 - 1) / 10 = 2 rows.
    const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    const int head = 50;
    Image sheet(columns * cell_w, head + rows * cell_h, {0.99f, 0.97f, 0.98f, 1});
    draw(sheet, labels.text(title, true), pad, 10);
    for (size_t i = 0; i < cells.size(); ++i) {
        const int cx = static_cast<int>(i % columns) * cell_w + pad;
        const int cy = head + static_cast<int>(i / columns) * cell_h + pad;
        checker(sheet, cx, cy, box_w, box_h);
        const Image& img = cells[i].image;
        draw(sheet, img, cx + (box_w - img.w()) / 2, cy + (box_h - img.h()) / 2);
        // One line of text per caption line: the name, then what it is.
        int ty = cy + box_h + 4;
        size_t start = 0;
        while (start < cells[i].caption.size()) {
            const size_t end = cells[i].caption.find('\n', start);
            const Image txt = labels.text(cells[i].caption.substr(start, end == std::string::npos ? end : end - start));
            draw(sheet, txt, cx + (box_w - txt.w()) / 2, ty);
            ty += 18;
            start = end == std::string::npos ? cells[i].caption.size() : end + 1;
        }
    }
    return sheet;
}

// A sheet that cannot be written counts as a failure like a bad picture does, so run can ignore
// the returned value and still end with exit code 1.
bool save(const Image& img, const fs::path& p, Checker& check) {
    SurfacePtr s = to_surface(img);
    if (!s || IMG_SavePNG(s.get(), p.string().c_str()) != 0) {
        check.fail(fmt::format("cannot write {}: {}", p.string(), SDL_GetError()));
        return false;
    }
    fmt::print("artcheck: wrote {}\n", p.string());
    return true;
}

// cx and cy are the centre and angle is in degrees clockwise, the form place and box_outline take.
struct Box {
    double cx, cy, angle, w, h;
};

// at() and get() throw json::exception on a missing key or a wrong type; run catches it and counts
// it as a failure.
Box box_of(const json& j) {
    return {j.at("centre").at(0).get<double>(), j.at("centre").at(1).get<double>(), j.at("angle").get<double>(),
            j.at("size").at(0).get<double>(), j.at("size").at(1).get<double>()};
}

class Library {
public:
    // Keeps pointers into the vector, so the sprites have to outlive the Library and the vector
    // must not change meanwhile; run holds it as a const local.
    explicit Library(const std::vector<Sprite>& sprites) {
        for (const auto& s : sprites) {
            m_by_rel[s.rel] = &s.image;
        }
    }
    // Null for a picture that did not load or does not exist. The sheet code skips those, since
    // load_all and check_counts have reported them by then.
    const Image* get(const std::string& rel) const {
        auto it = m_by_rel.find(rel);
        return it == m_by_rel.end() ? nullptr : it->second;
    }

private:
    std::map<std::string, const Image*> m_by_rel;
};

// The nails of the hand data file must sit on the hand: inside the picture and on skin or nail.
void check_nail_data(const json& nails, const Library& lib, Checker& check) {
    const Image* hand = lib.get("skin/skin0.svg");
    if (!hand) {
        return;
    }
    // The boxes are in pixels of the picture, so they hold only when the data was made for this
    // size.
    if (nails.at("image_size").at(0).get<int>() != hand->w() || nails.at("image_size").at(1).get<int>() != hand->h()) {
        check.fail("skin/nails.json: image_size does not match skin0.svg");
    }
    const auto& fingers = nails.at("fingers");
    if (fingers.size() != 5) {
        check.fail(fmt::format("skin/nails.json: {} fingers, expected 5", fingers.size()));
    }
    for (const auto& f : fingers) {
        for (const char* part : {"nail", "ring"}) {
            // The nail box is stored in the finger object itself, the ring box in its member
            // "ring".
            const Box b = std::string(part) == "nail" ? box_of(f) : box_of(f.at("ring"));
            const int x = static_cast<int>(b.cx);
            const int y = static_cast<int>(b.cy);
            // The bounds come first because at() does not check them. 0.99 lets through alpha
            // bytes from 253 up (253 / 255 = 0.992), so a centre on a soft edge or beside the hand
            // fails.
            if (x < 0 || y < 0 || x >= hand->w() || y >= hand->h() || hand->at(x, y).a < 0.99f) {
                check.fail(fmt::format("skin/nails.json: the {} of finger {} at ({}, {}) is not on the hand", part,
                                       f.at("index").get<int>(), b.cx, b.cy));
            }
        }
    }
}

// Draws on a copy, so the picture in the Library stays unmarked for the later sheets.
Image hand_with_markers(const Image& hand, const json& nails) {
    Image img = hand;
    for (const auto& f : nails.at("fingers")) {
        const Box b = box_of(f);
        box_outline(img, b.cx, b.cy, b.angle, b.w, b.h, 4, {0.0f, 0.7f, 1.0f, 0.9f});
        crosshair(img, b.cx, b.cy, 26, 5);
        const Box r = box_of(f.at("ring"));
        box_outline(img, r.cx, r.cy, r.angle, r.w, r.h, 3, {1.0f, 0.6f, 0.0f, 0.9f});
    }
    return img;
}

// Puts a recipe of pictures on each nail and a ring where one is named. The pictures of a recipe
// are stretched to the same nail box and the first lies lowest:
// "nailcolor/nailcolor1.svg+pattren/pattren0.svg" shows pattren0 over nailcolor1.
Image dressed_hand(const Image& hand, const json& nails, const Library& lib, const std::vector<std::string>& layers,
                   const std::vector<std::string>& rings) {
    Image img = hand;
    const auto& fingers = nails.at("fingers");
    for (size_t i = 0; i < fingers.size(); ++i) {
        const Box b = box_of(fingers[i]);
        // layers: one comma-free list per finger, several pictures separated by '+'
        const std::string& recipe = layers[i % layers.size()];
        size_t start = 0;
        while (start <= recipe.size()) {
            const size_t end = recipe.find('+', start);
            const std::string rel = recipe.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (const Image* p = lib.get(rel)) {
                place(img, *p, b.cx, b.cy, b.angle, b.w, b.h);
            }
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
        // rings may be shorter than the list of fingers; an empty string leaves that finger bare.
        if (i < rings.size() && !rings[i].empty()) {
            if (const Image* p = lib.get(rings[i])) {
                const Box r = box_of(fingers[i].at("ring"));
                place(img, *p, r.cx, r.cy, r.angle, r.w, r.h);
            }
        }
    }
    return img;
}

// Checks first, then draws the sheets, then gives the verdict. Failed checks do not stop the
// drawing, so the sheets can help to find the trouble; a failed SDL start, font or sprites folder
// ends the run at once.
int run(const fs::path& sprites, const fs::path& out_dir, const std::string& font) {
    // Declared before labels so that it is destroyed after it: the fonts close while SDL_ttf is
    // still up.
    SdlSession sdl;
    if (!sdl.ok()) {
        fmt::print(stderr, "artcheck: SDL does not start: {}\n", SDL_GetError());
        return 1;
    }
    Labeller labels(font);
    if (!labels.ok()) {
        fmt::print(stderr, "artcheck: cannot open the font {}: {}\n", font, TTF_GetError());
        return 1;
    }
    Checker check;
    if (!fs::is_directory(sprites)) {
        fmt::print(stderr, "artcheck: no sprites folder at {}\n", sprites.string());
        return 1;
    }
    const std::vector<Sprite> all = load_all(sprites, check);
    check_counts(all, check);
    const Library lib(all);
    const auto nails = read_json(sprites / "skin" / "nails.json", check);
    const auto finger = read_json(sprites / "finger" / "nail.json", check);
    if (nails) {
        try {
            check_nail_data(*nails, lib, check);
        } catch (const json::exception& e) {
            check.fail(fmt::format("skin/nails.json: {}", e.what()));
        }
    }

    fs::create_directories(out_dir);
    // Goes away before the drawing starts and is written again at the very end of a run without
    // failures, so a run that fails on the way does not keep the stamp of an earlier one.
    fs::remove(out_dir / "sheets.stamp");

    // Contact sheets, one per family.
    std::map<std::string, std::vector<const Sprite*>> families;
    for (const auto& s : all) {
        families[s.family].push_back(&s);
    }
    const std::set<std::string> large{"bg", "skin", "finger", "panel", "splash", "ads", "ringset"};
    for (auto& [family, list] : families) {
        // Index order (bg2 before bg10) reads better than name order.
        std::sort(list.begin(), list.end(), [](const Sprite* a, const Sprite* b) {
            // Splits a name at its first digit: bg10.svg becomes ("bg", 10) and sorts after ("bg",
            // 2). A name without digits keeps its whole text and gets -1.
            auto key = [](const std::string& n) {
                size_t i = n.find_first_of("0123456789");
                const std::string stem = n.substr(0, i);
                const int num = i == std::string::npos ? -1 : std::atoi(n.c_str() + i);
                return std::make_pair(stem, num);
            };
            return key(a->name) < key(b->name);
        });
        const bool big = large.count(family) > 0;
        const int box = big ? 300 : 180;
        std::vector<Cell> cells;
        for (const Sprite* s : list) {
            cells.push_back({fit(s->image, box, box), fmt::format("{}\n{}x{}", s->name, s->image.w(), s->image.h())});
        }
        const int columns = big ? 6 : 10;
        save(compose(fmt::format("{}/  ({} files)", family, list.size()), cells, columns, box, box, labels),
             out_dir / fmt::format("sheet_{}.png", family), check);
    }

    // Placement: markers from the data files, and real pictures placed by their transforms.
    if (nails && finger) {
        // A missing key in either data file throws out of the sheet being built; sheets saved
        // before that stay and the rest are not drawn.
        try {
            std::vector<Cell> cells;
            // One row for each skin picture and one recipe for each finger, matched by index with
            // the rows of rings below.
            const std::vector<std::vector<std::string>> dress{
                {"simplenail/simplenail0.svg", "simplenail/simplenail1.svg", "simplenail/simplenail2.svg",
                 "simplenail/simplenail3.svg", "simplenail/simplenail4.svg"},
                {"nailcolor/nailcolor1.svg+pattren/pattren0.svg", "nailcolor/nailcolor5.svg+art/art0.svg",
                 "nailcolor/nailcolor9.svg+stone/stone0.svg", "nailcolor/nailcolor13.svg+sticker/sticker0.svg",
                 "nailcolor/nailcolor6.svg+pattren/pattren2.svg"},
                {"nail_des/nail_des0.svg", "nail_des/nail_des3.svg", "nail_des/nail_des5.svg",
                 "nail_des/nail_des7.svg", "nail_des/nail_des9.svg"},
                {"simplenail/simplenail5.svg", "simplenail/simplenail6.svg", "simplenail/simplenail7.svg",
                 "simplenail/simplenail8.svg", "simplenail/simplenail9.svg"},
            };
            const std::vector<std::vector<std::string>> rings{
                {"", "ring/ring0.svg", "", "ring/ring1.svg", ""},
                {"", "", "ring/ring2.svg", "", "ring/ring3.svg"},
                {"", "ring/ring4.svg", "ring/ring5.svg", "ring/ring6.svg", ""},
                {"ring/ring7.svg", "", "ring/ring8.svg", "", "ring/ring9.svg"},
            };
            for (int s = 0; s < 4; ++s) {
                if (const Image* hand = lib.get(fmt::format("skin/skin{}.svg", s))) {
                    cells.push_back({fit(hand_with_markers(*hand, *nails), 540, 700),
                                     fmt::format("skin{}: nail boxes, centres (cyan), ring boxes (orange)", s)});
                }
            }
            // A second pass, not part of the loop above: with all four skins there and four
            // columns, the marked hands fill the upper row and the dressed ones stand below them.
            for (int s = 0; s < 4; ++s) {
                if (const Image* hand = lib.get(fmt::format("skin/skin{}.svg", s))) {
                    cells.push_back({fit(dressed_hand(*hand, *nails, lib, dress[s], rings[s]), 540, 700),
                                     fmt::format("skin{}: nail pictures and rings placed by transform", s)});
                }
            }
            save(compose("placement on the hand (skin/nails.json)", cells, 4, 540, 700, labels),
                 out_dir / "placement_hands.png", check);

            // Every nail shape and printed design on all five fingers.
            cells.clear();
            if (const Image* hand = lib.get("skin/skin1.svg")) {
                for (const char* fam : {"simplenail", "nail_des"}) {
                    for (int i = 0; i < 10; ++i) {
                        const std::string rel = fmt::format("{}/{}{}.svg", fam, fam, i);
                        // One recipe and no rings: dressed_hand puts the same picture on all
                        // fingers. Ten of each family in five columns make four rows.
                        cells.push_back({fit(dressed_hand(*hand, *nails, lib, {rel}, {}), 300, 390), rel});
                    }
                }
            }
            save(compose("nail shapes and designs on the hand", cells, 5, 300, 390, labels),
                 out_dir / "placement_nails.png", check);

            // Close-up finger with its nail rect, and dressed.
            cells.clear();
            // nail_rect gives the upper-left corner and the size, unlike the boxes in nails.json,
            // so the centre is worked out as x + w / 2 and y + h / 2; there is no rotation.
            const json& r = finger->at("nail_rect");
            const double x = r.at("x").get<double>();
            const double y = r.at("y").get<double>();
            const double w = r.at("w").get<double>();
            const double h = r.at("h").get<double>();
            const std::vector<std::string> on_nail{
                "nailcolor/nailcolor0.svg+pattren/pattren1.svg", "nailcolor/nailcolor4.svg+art/art3.svg",
                "nailcolor/nailcolor14.svg+stone/stone11.svg+art/art12.svg", "nailcolor/nailcolor18.svg+sticker/sticker2.svg"};
            for (int s = 0; s < 4; ++s) {
                if (const Image* f = lib.get(fmt::format("finger/finger{}.svg", s))) {
                    Image marked = *f;
                    box_outline(marked, x + w / 2, y + h / 2, 0, w, h, 6, {0.0f, 0.7f, 1.0f, 0.9f});
                    crosshair(marked, x + w / 2, y + h / 2, 40, 7);
                    cells.push_back({fit(marked, 300, 660), fmt::format("finger{}: nail_rect", s)});
                    Image dressed = *f;
                    size_t start = 0;
                    const std::string& recipe = on_nail[s];
                    while (true) {
                        const size_t end = recipe.find('+', start);
                        if (const Image* p = lib.get(recipe.substr(start, end == std::string::npos ? std::string::npos
                                                                                                 : end - start))) {
                            place(dressed, *p, x + w / 2, y + h / 2, 0, w, h);
                        }
                        if (end == std::string::npos) {
                            break;
                        }
                        start = end + 1;
                    }
                    cells.push_back({fit(dressed, 300, 660), fmt::format("finger{}: dressed", s)});
                }
            }
            save(compose("close-up finger (finger/nail.json)", cells, 8, 300, 660, labels),
                 out_dir / "placement_finger.png", check);
        } catch (const json::exception& e) {
            check.fail(fmt::format("art data files: {}", e.what()));
        }
    }

    if (check.failures() > 0) {
        fmt::print(stderr, "artcheck: {} problem(s)\n", check.failures());
        return 1;
    }
    std::ofstream(out_dir / "sheets.stamp") << all.size() << " sprites checked\n";
    fmt::print("artcheck: {} sprites load and render; sheets in {}\n", all.size(), out_dir.string());
    return 0;
}

}  // namespace lacq::artcheck

int main(int argc, char** argv) {
    fs::path sprites;
    fs::path out;
    // ARTCHECK_FONT is a macro that the build has to define as the path of a font; --font replaces
    // it.
    std::string font = ARTCHECK_FONT;
    // Options come as pairs of name and value, hence the step of two. Wrong usage returns 2, while
    // run returns 1 for problems with the art.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--sprites") {
            sprites = argv[i + 1];
        } else if (a == "--out") {
            out = argv[i + 1];
        } else if (a == "--font") {
            font = argv[i + 1];
        } else {
            fmt::print(stderr, "artcheck: unknown option {}\n", a);
            return 2;
        }
    }
    if (sprites.empty()) {
        fmt::print(stderr, "usage: artcheck --sprites DIR [--out DIR] [--font TTF]\n");
        return 2;
    }
    // No --out: a fresh temporary folder, removed afterwards (the test's way of running it).
    const bool temporary = out.empty();
    if (temporary) {
        std::random_device rd;
        // Two random 32-bit numbers give 16 hex digits, so runs side by side are very unlikely to
        // share a folder. run creates it.
        out = fs::temp_directory_path() / fmt::format("artcheck-{:08x}{:08x}", rd(), rd());
    }
    const int rc = lacq::artcheck::run(sprites, out, font);
    if (temporary) {
        std::error_code ec;
        // The error_code form reports trouble without throwing, so a failed removal does not
        // change the exit code.
        fs::remove_all(out, ec);
    }
    return rc;
}
