// The show's pinned outputs: the whole headless show at a few clocks must write the
// committed trace and snapshots exactly. A failure names the first trace line, the
// first snapshot pixel or the first text row that differs.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mg {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(MATHGALLERY_SOURCE_DIR) / "tests" / "golden";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string readGzipFile(const fs::path& path) {
  gzFile in = gzopen(path.c_str(), "rb");
  if (in == nullptr) return {};
  std::string text;
  char buffer[1 << 16];
  for (int n; (n = gzread(in, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  gzclose(in);
  return text;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) result.push_back(line);
  return result;
}

// Empty when equal; otherwise where the two texts first part, with both lines.
std::string firstDifferingLine(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> e = lines(expected), a = lines(actual);
  for (size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
    const std::string want = i < e.size() ? e[i] : "(end)";
    const std::string got = i < a.size() ? a[i] : "(end)";
    if (want != got)
      return "line " + std::to_string(i + 1) + ": expected [" + want + "], got [" + got + "]";
  }
  return expected == actual ? "" : "the texts differ in their line endings";
}

struct RgbPicture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

bool readPng(const fs::path& path, RgbPicture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  const bool ok = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

std::string rgbText(const unsigned char* p) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", p[0], p[1], p[2]);
  return text;
}

// Empty when the pictures are the same pixel for pixel; otherwise the first difference.
std::string firstDifferingPixel(const fs::path& expected, const fs::path& actual) {
  RgbPicture e, a;
  if (!readPng(expected, e)) return "cannot read " + expected.string();
  if (!readPng(actual, a)) return "cannot read " + actual.string();
  if (e.width != a.width || e.height != a.height)
    return "size " + std::to_string(a.width) + "x" + std::to_string(a.height) + ", expected " +
           std::to_string(e.width) + "x" + std::to_string(e.height);
  for (unsigned y = 0; y < e.height; ++y)
    for (unsigned x = 0; x < e.width; ++x) {
      const size_t at = (size_t{y} * e.width + x) * 3;
      if (std::equal(&e.rgb[at], &e.rgb[at] + 3, &a.rgb[at])) continue;
      return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): expected " +
             rgbText(&e.rgb[at]) + ", got " + rgbText(&a.rgb[at]);
    }
  return "";
}

struct GoldenShow {
  const char* clock;
  const char* folder;
};

void PrintTo(const GoldenShow& show, std::ostream* os) { *os << show.clock; }

class GoldenShowTest : public ::testing::TestWithParam<GoldenShow> {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() /
            ("mathgallery-golden-" + std::to_string(::getpid()) + "-" + GetParam().folder);
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  int runShow() {
    const std::string command =
        std::string(MATHGALLERY_RUNNER) + MATHGALLERY_BINARY + " --headless --count-ns 0 --clock " +
        GetParam().clock + " --trace " + (work_ / "trace.txt").string() + " --snapshots " +
        (work_ / "shots").string() + " </dev/null >/dev/null 2>" + (work_ / "stderr").string();
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  fs::path work_;
};

TEST_P(GoldenShowTest, TraceAndSnapshotsMatchThePinnedOutputs) {
  const fs::path golden = kGoldenDir / GetParam().folder;
  ASSERT_EQ(runShow(), 0) << readFile(work_ / "stderr");

  const std::string expectedTrace = readGzipFile(golden / "trace.txt.gz");
  ASSERT_FALSE(expectedTrace.empty()) << "no golden trace in " << golden;
  const std::string traceDifference =
      firstDifferingLine(expectedTrace, readFile(work_ / "trace.txt"));
  EXPECT_EQ(traceDifference, "") << "trace";

  for (int n = 1; n <= 13; ++n) {
    char number[4];
    std::snprintf(number, sizeof number, "%02d", n);
    const std::string name = number;
    SCOPED_TRACE("snapshot " + name);
    const fs::path shots = work_ / "shots";
    ASSERT_TRUE(fs::exists(shots / (name + ".png"))) << "missing snapshot";
    EXPECT_EQ(firstDifferingPixel(golden / (name + ".png"), shots / (name + ".png")), "");
    EXPECT_EQ(
        firstDifferingLine(readFile(golden / (name + ".txt")), readFile(shots / (name + ".txt"))),
        "");
  }
  EXPECT_FALSE(fs::exists(work_ / "shots" / "14.png")) << "more snapshots than the show takes";
}

INSTANTIATE_TEST_SUITE_P(Clocks, GoldenShowTest,
                         ::testing::Values(GoldenShow{"12:34:56.78", "12345678"},
                                           GoldenShow{"00:00:00.00", "00000000"},
                                           GoldenShow{"23:59:59.99", "23595999"},
                                           GoldenShow{"07:15:30.25", "07153025"}),
                         [](const auto& info) { return std::string("At") + info.param.folder; });

// The recording of the README's first three demonstrations, byte for byte.
TEST(GoldenRecording, FirstThreeDemonstrationsMatchTheReadmeGif) {
  const fs::path gif =
      fs::temp_directory_path() / ("mathgallery-golden-" + std::to_string(::getpid()) + ".gif");
  const std::string command = std::string(MATHGALLERY_RUNNER) + MATHGALLERY_BINARY +
                              " --headless --count-ns 0 --clock 12:34:56.78 --record " +
                              gif.string() + " --record-from 1 --record-to 3 </dev/null >/dev/null";
  const int raw = std::system(command.c_str());
  if (WIFEXITED(raw) && WEXITSTATUS(raw) == 2) GTEST_SKIP() << "this build does not record";
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  const std::string actual = readFile(gif),
                    expected = readFile(fs::path(MATHGALLERY_SOURCE_DIR) / "docs" / "show.gif");
  fs::remove(gif);
  ASSERT_EQ(actual.size(), expected.size());
  EXPECT_TRUE(actual == expected) << "the GIF differs from docs/show.gif";
}

}  // namespace
}  // namespace mg
