#include "outputs/snapshots.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace mg {

namespace {

std::string temporaryNameFor(const std::string& path) {
  return path + ".tmp" + std::to_string(::getpid());
}

[[noreturn]] void failWriting(const std::string& path, const std::string& why) {
  throw OutputError("cannot write " + path + ": " + why);
}

// Closes the file, then moves it into place, or removes it if anything failed.
void commit(std::FILE* file, const std::string& temporary, const std::string& path) {
  const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
  const int savedErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!flushed || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string why = std::strerror(flushed ? errno : savedErrno);
    std::remove(temporary.c_str());
    failWriting(path, why);
  }
}

void writePng(std::FILE* file, const Screen& screen) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    throw OutputError("out of memory");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw OutputError("PNG encoding failed");
  }
  png_init_io(png, file);
  // Pictures of a few colours compress well at the fastest level.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, screen.width(), screen.height(), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (const Rgb c : screen.palette()) palette.push_back(png_color{c.r, c.g, c.b});
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  const std::vector<std::uint8_t>& pixels = screen.pixels();
  for (int row = 0; row < screen.height(); ++row) {
    png_write_row(png, const_cast<png_bytep>(pixels.data() + row * screen.width()));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

std::string twoDigits(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

}  // namespace

void writeScreenPng(const Screen& screen, const std::string& path) {
  const std::string temporary = temporaryNameFor(path);
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) failWriting(path, std::strerror(errno));
  try {
    writePng(file, screen);
  } catch (const OutputError& e) {
    std::fclose(file);
    std::remove(temporary.c_str());
    failWriting(path, e.what());
  }
  commit(file, temporary, path);
}

void writeFileAtomically(const std::string& path, const std::string& content) {
  const std::string temporary = temporaryNameFor(path);
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) failWriting(path, std::strerror(errno));
  if (std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
    const std::string why = std::strerror(errno);
    std::fclose(file);
    std::remove(temporary.c_str());
    failWriting(path, why);
  }
  commit(file, temporary, path);
}

std::string screenText(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= kTextRows; ++row) {
    const std::string& cells = screen.textRow(row);
    const std::size_t end = cells.find_last_not_of(' ');
    if (end != std::string::npos) text.append(cells, 0, end + 1);
    text += '\n';
  }
  return text;
}

std::unique_ptr<SnapshotWriter> SnapshotWriter::open(const std::string& folder,
                                                     std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    error = "cannot create the folder " + folder + (ec ? ": " + ec.message() : "");
    return nullptr;
  }
  // Try it for real: permission bits say nothing of a read-only file system.
  const std::string probe = folder + "/.mathgallery-probe" + std::to_string(::getpid());
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (!file) {
    error = "cannot write into the folder " + folder + ": " + std::strerror(errno);
    return nullptr;
  }
  std::fclose(file);
  std::remove(probe.c_str());
  return std::unique_ptr<SnapshotWriter>(new SnapshotWriter(folder));
}

void SnapshotWriter::take(const Screen& screen) {
  ++taken_;
  const std::string stem = folder_ + "/" + twoDigits(taken_);
  writeScreenPng(screen, stem + ".png");
  writeFileAtomically(stem + ".txt", screenText(screen));
}

}  // namespace mg
