/*
 * Lists the pictures folder's JPEG and PNG files by file name, decodes each one and keeps a
 * scaled-down copy. It then builds a bar with a title and a cancel button over a scrolling grid
 * with one tappable cell per thumbnail, in the same order as files_. Layout is worked out again
 * from the view's width on each layout pass. A tap reads the full file again by its index and
 * hands it to the delegate. Cancel goes to the delegate, or dismisses the picker when there is
 * none.
 */
#include "platform/ui/ImagePicker.h"

#include "platform/gfx/ImageCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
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
    // Shared by every picker. It stays empty, which means the XDG default, until setPicturesFolder
    // is called.
    static std::string folder;
    return folder;
}

std::string envOr(const char* name, std::string fallback)
{
    const char* value = std::getenv(name);
    // A variable that is unset and one that is set to an empty string both give the fallback.
    return value && *value ? value : fallback;
}

// XDG_PICTURES_DIR of the user's user-dirs.dirs ("$HOME/..." or an absolute path), else ~/Pictures.
std::string xdgPicturesFolder()
{
    const std::string home = envOr("HOME", ".");
    std::ifstream dirs(envOr("XDG_CONFIG_HOME", home + "/.config") + "/user-dirs.dirs");
    for (std::string line; std::getline(dirs, line);) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // Only a line that starts with the key and ends with a quote counts:
        // XDG_PICTURES_DIR="$HOME/Pics" gives the value $HOME/Pics.
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // A leading $HOME is replaced by HOME's value, so $HOME/Pics becomes that home folder
        // followed by /Pics.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // Relative values are skipped and the search goes on to the next line.
        if (!value.empty() && value.front() == '/') return value;
    }
    return home + "/Pictures";
}

PixelImageRef thumbnailOf(const PixelImage& picture)
{
    const double shorter = std::min(picture.width(), picture.height());
    // A picture whose shorter side is at most 160 pixels is copied unchanged.
    if (shorter <= kThumbnailPixels) return std::make_shared<PixelImage>(picture);
    // A 320×640 picture gives the factor 0.5 and a 160×320 thumbnail.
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
    // The error_code form gives an empty list for a missing folder instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(picturesFolder(), error)) {
        std::string extension = entry.path().extension().string();
        // Lowering the case makes ".JPG" and ".Png" match too.
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (extension == ".jpg" || extension == ".jpeg" || extension == ".png")
            candidates.push_back(entry.path().string());
    }
    // The sort compares file names only, not whole paths.
    std::sort(candidates.begin(), candidates.end(), [](const std::string& a, const std::string& b) {
        return std::filesystem::path(a).filename() < std::filesystem::path(b).filename();
    });
    for (const std::string& path : candidates) {
        PixelImageRef picture = readPixelImage(path);
        // A file that fails to decode is left out of both lists, which keeps files_ and
        // thumbnails_ at matching indices.
        if (!picture) continue;
        files_.push_back(path);
        thumbnails_.push_back(thumbnailOf(*picture));
    }
}

void ImagePicker::loadView()
{
    // The folder is listed before the cells are built, since the cells come from thumbnails_.
    listFolder();
    ViewController::loadView();
    View& root = *view();
    bar_ = root.addSubview(make<View>());
    bar_->setBackgroundColor(Color::rgb(247, 247, 247));
    title_ = bar_->addSubview(make<Label>());
    // The title is set only here, so the source type must be set before the view loads.
    title_->setText(source_ == Source::Camera ? "拍照" : "照片");
    title_->setTextAlignment(TextAlignment::Center);
    cancelButton_ = bar_->addSubview(make<Button>());
    cancelButton_->setTitle(kCancelTitle);
    cancelButton_->setTitleColor(Color::rgb(0, 122, 255));
    cancelButton_->addAction(TouchUpInside, [this](Control&) { cancel(); });
    cancelButton_->setClosesOnEscape(true);
    grid_ = root.addSubview(make<ScrollView>());
    // Clearing the cells drops pointers to any cells of an earlier view.
    cells_.clear();
    for (size_t i = 0; i < thumbnails_.size(); ++i) addThumbnail(i, thumbnails_[i]);
    layoutContent();
}

void ImagePicker::viewDidLayoutSubviews() { layoutContent(); }

void ImagePicker::addThumbnail(size_t index, const PixelImageRef& pixels)
{
    auto cell = grid_->addSubview(make<Control>());
    auto picture = cell->addSubview(make<PixelImageView>());
    picture->setPixels(pixels);
    picture->setUserInteractionEnabled(false);
    // The index is captured by value, and pick looks it up in files_.
    cell->addAction(TouchUpInside, [this, index](Control&) { pick(index); });
    cells_.push_back(cell);
}

// From the view's own size: a picker made while the window lay on its side is shown upright.
void ImagePicker::layoutContent()
{
    // Nothing is built before loadView, so there is nothing to lay out yet.
    if (!grid_) return;
    const double width = view()->width();
    bar_->setFrame({0, 0, width, kBarHeight});
    title_->setFrame({70, 20, width - 140, 44});
    cancelButton_->setFrame({width - 64, 20, 60, 44});
    grid_->setFrame({0, kBarHeight, width, view()->height() - kBarHeight});
    // For a width of 320, side = (320 − 4 × 5) / 4 = 75, and the columns start at x = 4, 83, 162
    // and 241.
    const double side = (width - kGap * (kColumns + 1)) / kColumns;
    for (size_t i = 0; i < cells_.size(); ++i) {
        const double x = kGap + static_cast<double>(i % kColumns) * (side + kGap);
        const double y = kGap + static_cast<double>(i / kColumns) * (side + kGap);
        cells_[i]->setFrame({x, y, side, side});
        // The first subview is the picture view added in addThumbnail.
        cells_[i]->subviews().front()->setFrame({0, 0, side, side});
    }
    // The row count rounds up: 9 cells make 3 rows, and the content height is 4 + 3 × 79 = 241.
    const size_t rows = (cells_.size() + kColumns - 1) / kColumns;
    grid_->setContentSize({width, kGap + static_cast<double>(rows) * (side + kGap)});
}

void ImagePicker::pick(size_t index)
{
    // The original is read again: the list keeps only thumbnails.
    PixelImageRef original = index < files_.size() ? readPixelImage(files_[index]) : nullptr;
    // If the file no longer reads, the tap does nothing.
    if (!original) return;
    // This keeps the picker alive while the delegate dismisses it.
    auto keep = shared_from_this();
    if (auto* delegate = delegate_.get()) delegate->imagePickerDidFinishPicking(*this, original);
}

void ImagePicker::cancel()
{
    // This keeps the picker alive while the delegate, or dismiss, releases it.
    auto keep = shared_from_this();
    if (auto* delegate = delegate_.get())
        delegate->imagePickerDidCancel(*this);
    else
        dismiss(true);
}

}  // namespace platform
