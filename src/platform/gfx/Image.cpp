/*
 * Resolves bundle image names to Image values and derives stretchable copies. named caches results
 * by the name as asked for; load prefers a "@2x" file over a plain one and turns the PNG header's
 * pixel size into points; stretchable turns two caps into the insets that resizable stores on a
 * copy.
 */
#include "platform/gfx/Image.h"

#include "platform/gfx/Bundle.h"

#include <fstream>
#include <map>
#include <optional>

namespace platform {

namespace {
// Width and height from a PNG file's header.
std::optional<Size> pngPixelSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24];
    // Fewer than 24 bytes or a wrong signature gives no size; load then keeps the path with a size
    // of zero.
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (int i = 0; i < 8; ++i)
        if (header[i] != signature[i]) return std::nullopt;
    auto be32 = [&](int at) {
        return (uint32_t(header[at]) << 24) | (uint32_t(header[at + 1]) << 16) | (uint32_t(header[at + 2]) << 8) |
               uint32_t(header[at + 3]);
    };
    // Bytes 16 and 20 hold the IHDR width and height, big-endian.
    return Size{static_cast<double>(be32(16)), static_cast<double>(be32(20))};
}

std::shared_ptr<const Image> load(const std::string& name)
{
    std::string base = name;
    // Only a trailing ".png" after at least one other character is dropped: "a.png" becomes "a",
    // ".png" stays.
    if (base.size() > 4 && base.ends_with(".png")) base.resize(base.size() - 4);
    for (auto [suffix, scale] : {std::pair{"@2x", 2.0}, std::pair{"", 1.0}}) {
        auto path = Bundle::imagePath(base + suffix);
        if (!path) continue;
        Size pixels = pngPixelSize(*path).value_or(Size{});
        // A 200x100 pixel "@2x" file gives a 100x50 point image of scale 2.
        return std::make_shared<Image>(base, Size{pixels.width / scale, pixels.height / scale}, scale, *path);
    }
    return std::make_shared<Image>(base, Size{});
}
}  // namespace

Image::Image(std::string name, Size size, double scale, std::string path)
    : name_(std::move(name)), size_(size), scale_(scale), path_(std::move(path))
{
}

std::shared_ptr<const Image> Image::named(const std::string& name)
{
    // Names that find no file are cached too, as their size-zero image, so the bundle is searched
    // once per name.
    static std::map<std::string, std::shared_ptr<const Image>> cache;
    if (name.empty()) return nullptr;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    auto image = load(name);
    cache.emplace(name, image);
    return image;
}

std::shared_ptr<const Image> Image::stretchable(double leftCap, double topCap) const
{
    EdgeInsets caps;
    caps.left = leftCap;
    caps.top = topCap;
    // The right cap leaves one column after the left cap: a 30 point wide image with leftCap 10
    // gets right 19, so only the eleventh column stretches; a zero cap gives zero on the far side.
    caps.right = leftCap > 0 ? std::max(0.0, size_.width - leftCap - 1) : 0;
    caps.bottom = topCap > 0 ? std::max(0.0, size_.height - topCap - 1) : 0;
    return resizable(caps);
}

std::shared_ptr<const Image> Image::resizable(EdgeInsets caps) const
{
    auto copy = std::make_shared<Image>(*this);
    copy->caps_ = caps;
    copy->stretchable_ = true;
    return copy;
}

}  // namespace platform
