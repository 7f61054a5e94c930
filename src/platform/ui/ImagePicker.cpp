#include "platform/ui/ImagePicker.h"

#include "platform/gfx/ImageCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/PixelImageView.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform {

namespace {

// Thumbnails are kept at this many pixels on their shorter side: enough for two pixels a point.
constexpr int kThumbnailPixels = 160;

std::string& folderSetting()
{
    static std::string folder;
    return folder;
}

std::string envOr(const char* name, std::string fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// XDG_PICTURES_DIR of the user's user-dirs.dirs ("$HOME/..." or an absolute path), else ~/Pictures.
std::string xdgPicturesFolder()
{
    const std::string home = envOr("HOME", ".");
    std::ifstream dirs(envOr("XDG_CONFIG_HOME", home + "/.config") + "/user-dirs.dirs");
    for (std::string line; std::getline(dirs, line);) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (!value.empty() && value.front() == '/') return value;
    }
    return home + "/Pictures";
}

PixelImageRef thumbnailOf(const PixelImage& picture)
{
    const double shorter = std::min(picture.width(), picture.height());
    if (shorter <= kThumbnailPixels) return std::make_shared<PixelImage>(picture);
    const double factor = kThumbnailPixels / shorter;
    return picture.scaled(std::max(1, static_cast<int>(picture.width() * factor)),
                          std::max(1, static_cast<int>(picture.height() * factor)));
}

}  // namespace

const ClassInfo& ImagePicker::classInfo()
{
    static const ClassInfo info("ImagePicker", &ViewController::classInfo());
    return info;
}

std::string ImagePicker::picturesFolder()
{
    return folderSetting().empty() ? xdgPicturesFolder() : folderSetting();
}

void ImagePicker::setPicturesFolder(std::string folder) { folderSetting() = std::move(folder); }

void ImagePicker::listFolder()
{
    files_.clear();
    thumbnails_.clear();
    std::vector<std::string> candidates;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(picturesFolder(), error)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (extension == ".jpg" || extension == ".jpeg" || extension == ".png")
            candidates.push_back(entry.path().string());
    }
    std::sort(candidates.begin(), candidates.end(), [](const std::string& a, const std::string& b) {
        return std::filesystem::path(a).filename() < std::filesystem::path(b).filename();
    });
    for (const std::string& path : candidates) {
        PixelImageRef picture = readPixelImage(path);
        if (!picture) continue;
        files_.push_back(path);
        thumbnails_.push_back(thumbnailOf(*picture));
    }
}

void ImagePicker::loadView()
{
    listFolder();
    auto root = make<View>(MainScreen::bounds());
    root->setBackgroundColor(Color::white());
    setView(root);
    const double width = root->width();

    auto bar = root->addSubview(make<View>(Rect{0, 0, width, kBarHeight}));
    bar->setBackgroundColor(Color::rgb(247, 247, 247));
    auto title = bar->addSubview(make<Label>(Rect{70, 20, width - 140, 44}));
    title->setText(source_ == Source::Camera ? "拍照" : "照片");
    title->setTextAlignment(TextAlignment::Center);
    auto cancelButton = bar->addSubview(make<Button>(Rect{width - 64, 20, 60, 44}));
    cancelButton->setTitle(kCancelTitle);
    cancelButton->setTitleColor(Color::rgb(0, 122, 255));
    cancelButton->addAction(TouchUpInside, [this](Control&) { cancel(); });

    auto grid = root->addSubview(make<ScrollView>(Rect{0, kBarHeight, width, root->height() - kBarHeight}));
    grid->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    for (size_t i = 0; i < thumbnails_.size(); ++i) addThumbnail(*grid, i, thumbnails_[i]);
    const double side = (width - kGap * (kColumns + 1)) / kColumns;
    const size_t rows = (thumbnails_.size() + kColumns - 1) / kColumns;
    grid->setContentSize({width, kGap + static_cast<double>(rows) * (side + kGap)});
}

void ImagePicker::addThumbnail(View& grid, size_t index, const PixelImageRef& pixels)
{
    const double side = (grid.width() - kGap * (kColumns + 1)) / kColumns;
    const double x = kGap + static_cast<double>(index % kColumns) * (side + kGap);
    const double y = kGap + static_cast<double>(index / kColumns) * (side + kGap);
    auto cell = grid.addSubview(make<Control>(Rect{x, y, side, side}));
    auto picture = cell->addSubview(make<PixelImageView>(Rect{0, 0, side, side}));
    picture->setPixels(pixels);
    picture->setUserInteractionEnabled(false);
    cell->addAction(TouchUpInside, [this, index](Control&) { pick(index); });
}

void ImagePicker::pick(size_t index)
{
    // The original is read again: the list keeps only thumbnails.
    PixelImageRef original = index < files_.size() ? readPixelImage(files_[index]) : nullptr;
    if (!original) return;
    auto keep = shared_from_this();
    if (auto* delegate = delegate_.get()) delegate->imagePickerDidFinishPicking(*this, original);
}

void ImagePicker::cancel()
{
    auto keep = shared_from_this();
    if (auto* delegate = delegate_.get())
        delegate->imagePickerDidCancel(*this);
    else
        dismiss(true);
}

}  // namespace platform
