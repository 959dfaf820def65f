/*
 * Sets up a child's standard descriptors and judges what a run of the program left behind:
 * temporary files, trace text and GIFs.
 */
#include "tests/support/program_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <system_error>

namespace mg::test {

std::function<void()> quietly(const std::filesystem::path& err) {
  // The path is captured by value, so the returned function stays usable after the caller's
  // argument is gone.
  return [err] {
    const int null = ::open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(errFd, STDERR_FILENO);
  };
}

std::vector<std::string> partFiles(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().extension() == ".part") found.push_back(entry.path().string());
  }
  return found;
}

bool anyPartFileWithBytes(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::error_code ec;
    if (entry.path().extension() == ".part" && entry.file_size(ec) > 0) return true;
  }
  return false;
}

std::string lastLine(const std::string& text) {
  const std::vector<std::string> all = splitLines(text);
  return all.empty() ? std::string() : all.back();
}

bool wellFormedTrace(const std::string& text) {
  static const std::set<std::string> words{"cls",  "mode",  "window", "colour", "point",
                                           "line", "print", "pause",  "end",    "fault"};
  // Checked before splitting, because splitLines gives the same lines with or without the last
  // line end.
  if (text.empty() || text.back() != '\n') return false;
  for (const std::string& line : splitLines(text)) {
    // Without a space, find gives npos and the whole line is the word, so a bare "cls" passes; an
    // empty line fails.
    if (words.count(line.substr(0, line.find(' '))) == 0) return false;
  }
  return true;
}

bool completeGif(const std::filesystem::path& path) {
  const std::string gif = readFile(path);
  // A GIF's signature and screen descriptor take 6 + 7 = 13 bytes. Searching from position 0
  // matches only at the very start.
  return gif.size() > 13 && gif.rfind("GIF89a", 0) == 0 && gif.back() == ';';
}

}  // namespace mg::test
