#pragma once
// Frames saved as PNG into the frames folder, numbered in the order they were
// taken: "0001.png", "0002-title.png" ... and, at the end of a run, one
// contact sheet of them all ("contact-sheet.png").
#include "engine/image.h"

#include <string>
#include <vector>

namespace host {

class FrameWriter {
  public:
    static constexpr const char* kContactSheetName = "contact-sheet.png";

    // `fresh`: frames of an earlier run in the folder (our names only) are
    // removed first, so the folder shows this run; otherwise numbering goes on
    // after the highest number there (the window's screenshots).
    FrameWriter(std::string folder, bool fresh);

    bool enabled() const { return !folder_.empty(); }
    // Saves one frame; answers the file's path, or empty text (with a log line).
    std::string save(const eng::Image& frame, const std::string& name = {});
    const std::vector<std::string>& saved() const { return saved_; }

    // Takes the frames already in the folder (those other processes of the
    // same run saved) as saved by this writer, in the order of their numbers.
    void takeFolderFrames();

    // The contact sheet of the frames saved by this writer; empty text when
    // there were none or it could not be written.
    std::string writeContactSheet() const;

    // Does the file name look like one of ours ("0001.png", "0002-x.png")?
    static bool isFrameFileName(const std::string& name);

  private:
    std::string folder_;
    int next_ = 1;
    std::vector<std::string> saved_;
};

// The frames side by side in rows, each scaled down to `thumbWidth` pixels
// wide (box filter), on a dark background with a gap around each.
eng::Image makeContactSheet(const std::vector<eng::Image>& frames, int thumbWidth, int columns);

} // namespace host
