/*
 * Turns a screen into palette PNG bytes or plain text and puts them into files through OutputFile,
 * which is opened, written and then committed; a failing step becomes an OutputError.
 * SnapshotWriter builds on this: open() prepares the folder and tries out writing, take() writes a
 * numbered pair, and finish() clears leftovers with higher numbers. An OutputError during a take
 * is caught and its text kept in failure_, which stops further takes and is handed out by
 * finish().
 */
#include "outputs/snapshots.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "outputs/four_by_three.h"
#include "outputs/quoted_name.h"

namespace mg {

namespace {

namespace fs = std::filesystem;

// At least two digits, not at most: 7 gives 07 and 100 gives 100.
std::string twoDigits(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

void writeWhole(OutputFile& file, const std::string& content) {
  if (!file.write(content) || !file.commit()) throw OutputError(file.error());
}

// The folders of `folder` that do not exist yet, the outermost first.
std::vector<fs::path> missingFolders(const std::string& folder) {
  std::vector<fs::path> missing;
  fs::path level = fs::path(folder).lexically_normal();
  // A trailing slash leaves an empty last part, which would list the same folder twice. So
  // out/run/ becomes out/run, and with neither there the result is out, out/run.
  if (!level.has_filename()) level = level.parent_path();
  std::error_code ec;
  // Asks about a link itself, not its target, so a dangling link counts as existing.
  for (; !level.empty() && !fs::exists(fs::symlink_status(level, ec));
       level = level.parent_path()) {
    missing.insert(missing.begin(), level);
    if (level == level.parent_path()) break;
  }
  return missing;
}

// Innermost first, because fs::remove deletes a folder only when it is empty. Errors are dropped,
// as the caller has its own failure to report.
void removeFolders(const std::vector<fs::path>& created) {
  std::error_code ec;
  for (auto it = created.rbegin(); it != created.rend(); ++it) fs::remove(*it, ec);
}

}  // namespace

std::string screenPng(const Screen& screen, PictureSize size) {
  const bool seen = size == PictureSize::FourByThree;
  const std::vector<std::uint8_t> pixels = seen ? fourByThreePixels(screen) : screen.pixels();
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(seen ? kSeenWidth : screen.width());
  image.height = static_cast<png_uint_32>(seen ? kSeenHeight : screen.height());
  // The pixels stay palette indices, one byte each, and the colours go along as a flat list of r,
  // g, b triples. The 640 x 480 form uses the same palette.
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(screen.palette().size());
  std::vector<png_byte> palette;
  for (const Rgb c : screen.palette()) palette.insert(palette.end(), {c.r, c.g, c.b});
  std::string png(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
  // In goes the room in the buffer, a worst case for this picture; out comes the length used, to
  // which the string is then cut.
  png_alloc_size_t bytes = png.size();
  if (!png_image_write_to_memory(&image, png.data(), &bytes, 0, pixels.data(), 0, palette.data())) {
    throw OutputError(std::string("cannot make a PNG: ") + image.message);
  }
  png.resize(bytes);
  return png;
}

void writeScreenPng(const Screen& screen, const std::string& path, WriteCall write) {
  std::string error;
  std::unique_ptr<OutputFile> file = OutputFile::open(path, TargetName::Made, error, write);
  if (!file) throw OutputError(error);
  writeWhole(*file, screenPng(screen));
}

std::string writeScreenPngAsNew(const Screen& screen, const std::string& folder,
                                const std::function<std::string(int)>& nameFor) {
  std::string error;
  std::unique_ptr<OutputFile> file = OutputFile::openNew(folder, error);
  if (!file) throw OutputError(error);
  std::string path;
  if (!file->write(screenPng(screen, PictureSize::FourByThree)) ||
      (path = file->commitAsNew(nameFor)).empty())
    throw OutputError(file->error());
  return path;
}

void writeFileAtomically(const std::string& path, const std::string& content, WriteCall write) {
  std::string error;
  std::unique_ptr<OutputFile> file = OutputFile::open(path, TargetName::Made, error, write);
  if (!file) throw OutputError(error);
  writeWhole(*file, content);
}

std::string screenText(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= kTextRows; ++row) {
    const std::string& cells = screen.textRow(row);
    // A blank row gives npos and becomes a bare new line; HI followed by blanks has end 1, so 2
    // characters are kept.
    const std::size_t end = cells.find_last_not_of(' ');
    if (end != std::string::npos) text.append(cells, 0, end + 1);
    text += '\n';
  }
  return text;
}

std::unique_ptr<SnapshotWriter> SnapshotWriter::open(const std::string& folder, std::string& error,
                                                     WriteCall write) {
  std::unique_ptr<SnapshotWriter> writer(new SnapshotWriter(folder, write));
  const std::vector<fs::path> missing = missingFolders(folder);
  std::vector<fs::path> created;
  std::error_code ec;
  for (const fs::path& level : missing) {
    if (!fs::create_directory(level, ec) || ec) break;
    // Holds just the folders made here, so that undoing a failure leaves those that were there
    // before.
    created.push_back(level);
  }
  if (ec || !fs::is_directory(folder)) {
    removeFolders(created);
    error = "cannot create the folder " + quotedName(folder) + (ec ? ": " + ec.message() : "");
    return nullptr;
  }
  // Try it for real: permission bits say nothing of a read-only file system. The
  // snapshots of an earlier run must be replaceable too.
  std::unique_ptr<OutputFile> probe = OutputFile::openNew(folder, error);
  // Walks 01, 02 and so on until a number has neither file: with 01 and 02 present it stops at 03.
  // A file found is opened for replacing and let go uncommitted, as a trial.
  for (int number = 1; probe && !probe->failed(); ++number) {
    bool any = false;
    for (const char* end : {".png", ".txt"}) {
      struct stat entry {};
      const std::string path = writer->stem(number) + end;
      if (::lstat(path.c_str(), &entry) != 0) continue;
      any = true;
      if (!OutputFile::open(path, TargetName::Made, error)) probe.reset();
      if (!probe) break;
    }
    if (!any) break;
  }
  if (!probe) {
    removeFolders(created);
    return nullptr;
  }
  return writer;
}

std::string SnapshotWriter::stem(int number) const {
  return (fs::path(folder_) / twoDigits(number)).string();
}

void SnapshotWriter::take(const Screen& screen) {
  if (!failure_.empty()) return;
  const std::string name = stem(taken_ + 1);
  try {
    writeScreenPng(screen, name + ".png", write_);
    writeFileAtomically(name + ".txt", screenText(screen), write_);
    // Counted once both files are written: if the text fails, finish() starts at this same number
    // and removes the picture just written.
    ++taken_;
  } catch (const OutputError& e) {
    failure_ = e.what();
  }
}

bool SnapshotWriter::finish(std::string& error) {
  // With 3 taken and 04 and 05 left over, it removes those and stops at 06.
  for (int number = taken_ + 1;; ++number) {
    bool any = false;
    for (const char* end : {".png", ".txt"}) {
      const std::string path = stem(number) + end;
      struct stat entry {};
      if (::lstat(path.c_str(), &entry) != 0 || S_ISDIR(entry.st_mode)) continue;
      any = true;
      // A file already gone is no failure. The first failure is kept, one from take() included,
      // and the loop still goes on to the remaining files.
      if (::unlink(path.c_str()) != 0 && errno != ENOENT && failure_.empty())
        failure_ =
            "cannot remove the earlier snapshot " + quotedName(path) + ": " + std::strerror(errno);
    }
    if (!any) break;
  }
  error = failure_;
  return failure_.empty();
}

}  // namespace mg
