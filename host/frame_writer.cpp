/*
 * Saves frames as numbered PNG files and puts them together on one contact sheet. An empty folder_
 * switches the whole class off: the methods then return without doing anything. save() and
 * takeFolderFrames() fill the list of paths, and writeContactSheet() loads those files again from
 * disk, so frames of an earlier run can be used as well. File names carry the order, and next_
 * stays above the highest number taken over.
 */
#include "host/frame_writer.h"

#include "engine/log.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr int kThumbWidth = 216;
constexpr int kColumns = 8;
constexpr int kGap = 8;
constexpr eng::Color4B kSheetBackground{24, 24, 28, 255};

// "0012-menu.png" gives 12. Other names give 0, which cannot raise next_ past 1; the check also
// guarantees four digits, so stoi cannot throw.
int frameNumber(const std::string& name) {
    if (!FrameWriter::isFrameFileName(name)) return 0;
    return std::stoi(name.substr(0, 4));
}

// One thumbnail pixel is the average of the frame pixels it covers.
void drawThumbnail(const eng::Image& frame, eng::Image& sheet, int x0, int y0, int w, int h) {
    for (int ty = 0; ty < h; ++ty) {
        int sy0 = ty * frame.height() / h;
        // For 1920 rows shrunk to 384, thumbnail row 1 covers rows 5 to 9. When the frame is
        // smaller than the thumbnail a band could be empty; taking at least one row keeps the
        // divisor n above zero.
        int sy1 = std::max(sy0 + 1, (ty + 1) * frame.height() / h);
        for (int tx = 0; tx < w; ++tx) {
            int sx0 = tx * frame.width() / w;
            int sx1 = std::max(sx0 + 1, (tx + 1) * frame.width() / w);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy) {
                const uint8_t* p = frame.row(sy) + size_t(sx0) * 4;
                for (int sx = sx0; sx < sx1; ++sx, p += 4)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c];
            }
            unsigned n = unsigned((sy1 - sy0) * (sx1 - sx0));
            sheet.setPixel(x0 + tx, y0 + ty,
                           {uint8_t((sum[0] + n / 2) / n), uint8_t((sum[1] + n / 2) / n),
                            uint8_t((sum[2] + n / 2) / n), 255});
        }
    }
}

} // namespace

bool FrameWriter::isFrameFileName(const std::string& name) {
    // Eight characters is the shortest form, "0001.png".
    if (name.size() < 8 || !name.ends_with(".png")) return false;
    for (int i = 0; i < 4; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return name[4] == '.' || name[4] == '-';
}

FrameWriter::FrameWriter(std::string folder, bool fresh) : folder_(std::move(folder)) {
    if (folder_.empty()) return;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        ENG_ERROR("game", "cannot make the frames folder %s: %s", folder_.c_str(),
                  ec.message().c_str());
        folder_.clear();
        return;
    }
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file()) continue;
        // A fresh start removes only earlier frames and the contact sheet; other files stay.
        // Otherwise numbering goes on after the highest one found: with 0007 there, the next is 8.
        if (fresh && (isFrameFileName(name) || name == kContactSheetName)) {
            fs::remove(entry.path(), ec);
        } else if (!fresh) {
            next_ = std::max(next_, frameNumber(name) + 1);
        }
    }
}

std::string FrameWriter::save(const eng::Image& frame, const std::string& name) {
    if (folder_.empty() || frame.empty()) return {};
    // A fifth digit would break the name pattern, and isFrameFileName() would no longer know the
    // file.
    if (next_ > 9999) {
        ENG_WARN("game", "the frames folder holds 9999 frames: no more are saved");
        return {};
    }
    char number[16];
    std::snprintf(number, sizeof number, "%04d", next_);
    std::string file = std::string(number) + (name.empty() ? "" : "-" + name) + ".png";
    std::string path = (fs::path(folder_) / file).string();
    if (!frame.saveToFile(path)) {
        ENG_ERROR("game", "cannot write the frame %s", path.c_str());
        return {};
    }
    // Counted up only after a successful write, so a failed save leaves no gap and its number is
    // used again.
    ++next_;
    saved_.push_back(path);
    return path;
}

void FrameWriter::takeFolderFrames() {
    if (folder_.empty()) return;
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && isFrameFileName(name))
            found.emplace_back(frameNumber(name), entry.path().string());
    }
    // A folder is listed in no particular order; sorting the pairs orders by number, then by path.
    std::sort(found.begin(), found.end());
    saved_.clear();
    for (auto& [number, path] : found) {
        saved_.push_back(std::move(path));
        next_ = std::max(next_, number + 1);
    }
}

std::string FrameWriter::writeContactSheet() const {
    if (folder_.empty() || saved_.empty()) return {};
    std::vector<eng::Image> frames;
    for (const std::string& path : saved_) {
        eng::Image image = eng::Image::loadFile(path);
        // Unreadable files are left out. If none can be read the sheet comes back empty, which is
        // reported below as a failure.
        if (!image.empty()) frames.push_back(std::move(image));
    }
    eng::Image sheet = makeContactSheet(frames, kThumbWidth, kColumns);
    std::string path = (fs::path(folder_) / kContactSheetName).string();
    if (sheet.empty() || !sheet.saveToFile(path)) {
        ENG_ERROR("game", "cannot write the contact sheet %s", path.c_str());
        return {};
    }
    return path;
}

eng::Image makeContactSheet(const std::vector<eng::Image>& frames, int thumbWidth, int columns) {
    if (frames.empty() || thumbWidth <= 0 || columns <= 0) return {};
    // Every thumbnail gets the first frame's proportions (a run has one screen size).
    const eng::Image& first = frames.front();
    // Thumbnails are not enlarged beyond the first frame's width. Ten frames of 1080 x 1920 at
    // width 216 in 8 columns give 216 x 384 thumbnails, (10 + 7) / 8 = 2 rows and a sheet of 1800
    // x 792.
    int w = std::min(thumbWidth, first.width());
    int h = std::max(1, first.height() * w / first.width());
    int cols = std::min<int>(columns, static_cast<int>(frames.size()));
    int rows = (static_cast<int>(frames.size()) + cols - 1) / cols;
    eng::Image sheet(kGap + cols * (w + kGap), kGap + rows * (h + kGap));
    sheet.fill(kSheetBackground);
    for (size_t i = 0; i < frames.size(); ++i) {
        // Frame index 9 in 8 columns lands in column 1, row 1, at x 8 + 224 = 232 and y 8 + 392 =
        // 400.
        int x = kGap + static_cast<int>(i % size_t(cols)) * (w + kGap);
        int y = kGap + static_cast<int>(i / size_t(cols)) * (h + kGap);
        drawThumbnail(frames[i], sheet, x, y, w, h);
    }
    return sheet;
}

} // namespace host
