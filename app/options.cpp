#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <regex>

#include "outputs/output_file.h"

namespace mg {

namespace {

constexpr const char* kKeys =
    "Keys, in the window and in the terminal:\n"
    "  Escape, Q      end the program (also closing the window)\n"
    "  Space          end the current pause\n"
    "  N              skip to the next demonstration\n"
    "  + / -          double / halve the length of a pause count\n"
    "  F11, Alt+Enter toggle fullscreen (window)\n"
    "  F12            save a PNG of the screen in the current folder (window)\n";

int toInt(const std::string& digits) {
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

// The longest pause count: a second, the longest the keys choose too. At that the
// show's 95 million counts still fit in the 64-bit nanoseconds of its pauses and
// of its recording, with room to spare.
constexpr long long kLongestCountNs = 1'000'000'000;

std::optional<long long> parseCount(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || value > kLongestCountNs) return std::nullopt;
  return value;
}

std::optional<int> parseDemoNumber(const std::string& text) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '7') return std::nullopt;
  return text[0] - '0';
}

struct BadOption {
  std::string option;
  std::string accepted;
  std::string given;
};

// Whether `path` is one of the files that --snapshots writes into `folder`.
bool isSnapshotIn(const std::string& path, const std::string& folder) {
  const std::filesystem::path file(path);
  const std::string name = file.filename().string();
  const bool snapshotName = name.size() == 6 && std::isdigit(static_cast<unsigned char>(name[0])) &&
                            std::isdigit(static_cast<unsigned char>(name[1])) &&
                            (name.substr(2) == ".png" || name.substr(2) == ".txt");
  const std::string parent = file.parent_path().empty() ? "." : file.parent_path().string();
  return snapshotName && sameOutputFile(parent, folder);
}

// Two outputs on one file would lose one of them; an output on standard output
// would land in the terminal's picture.
std::optional<BadOption> conflictingOutputs(const Options& options, bool terminal) {
  const std::string& trace = options.tracePath;
  const std::string& record = options.recordPath;
  const std::string& folder = options.snapshotFolder;
  for (const auto& [option, path] : {std::pair{"--trace", trace}, std::pair{"--record", record}}) {
    if (terminal && path == "-")
      return BadOption{option, "a file name: standard output shows the terminal display", path};
  }
  if (!trace.empty() && !record.empty() && sameOutputFile(trace, record))
    return BadOption{"--record", "a file other than the trace's", record};
  for (const auto& [option, path] : {std::pair{"--trace", trace}, std::pair{"--record", record}}) {
    if (path.empty() || path == "-" || folder.empty()) continue;
    if (sameOutputFile(path, folder) || isSnapshotIn(path, folder))
      return BadOption{option, "a file outside the snapshots of --snapshots", path};
  }
  return std::nullopt;
}

void complain(const BadOption& bad) {
  std::cerr << "mathgallery: " << bad.option << ": expected " << bad.accepted << ", got '"
            << bad.given << "'\n";
}

}  // namespace

std::optional<TimeOfDay> parseClock(const std::string& text) {
  static const std::regex form(R"((\d\d):(\d\d):(\d\d)\.(\d\d))");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  const TimeOfDay t{toInt(m[1]), toInt(m[2]), toInt(m[3]), toInt(m[4])};
  if (t.hours > 23 || t.minutes > 59 || t.seconds > 59) return std::nullopt;
  return t;
}

std::optional<std::pair<int, int>> parseWindowSize(const std::string& text) {
  static const std::regex form(R"((\d{3,5})x(\d{3,5}))");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  const int width = toInt(m[1]);
  const int height = toInt(m[2]);
  if (width < 160 || height < 100 || width > 16384 || height > 16384) return std::nullopt;
  return std::pair{width, height};
}

ParseResult parseOptions(int argc, char** argv) {
  CLI::App app{
      "A self-running gallery of seven mathematical demonstrations on an emulated colour "
      "screen.\nWith no options it plays the show in a window, or in the terminal when no "
      "window can be opened."};
  app.name("mathgallery");
  app.set_version_flag("--version", std::string("mathgallery ") + MATHGALLERY_VERSION);
  app.footer(kKeys);

  std::string countText, clockText, windowText, fromText, toText;
  Options options;
  bool headless = false;
  bool terminal = false;
  app.add_option("--count-ns", countText,
                 "Length of one pause count in nanoseconds, 0 to " +
                     std::to_string(kLongestCountNs) + " (default 1000; 0: no waiting)")
      ->type_name("N");
  app.add_option("--clock", clockText, "Fixed time of day for the clock, so a show repeats")
      ->type_name("HH:MM:SS.CC");
  app.add_flag("--headless", headless, "No display: only the trace, snapshots and recording");
  app.add_flag("--terminal", terminal, "Play the show inside this terminal");
  app.add_option("--window", windowText, "Starting size of the window (default 960x720)")
      ->type_name("WxH");
  app.add_option("--trace", options.tracePath,
                 "Write a line for every screen operation and pause to FILE (- for stdout)")
      ->type_name("FILE");
  app.add_option("--snapshots", options.snapshotFolder,
                 "Write a PNG and a text file of every finished screen into DIR")
      ->type_name("DIR");
  app.add_option("--record", options.recordPath,
                 "Record the show as an animated GIF in FILE (- for stdout)")
      ->type_name("FILE");
  app.add_option("--record-from", fromText, "First demonstration recorded (1 to 7)")
      ->type_name("N");
  app.add_option("--record-to", toText, "Last demonstration recorded (1 to 7)")->type_name("N");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return {std::nullopt, 0};
  } catch (const CLI::CallForVersion&) {
    std::cout << "mathgallery " << MATHGALLERY_VERSION << "\n";
    return {std::nullopt, 0};
  } catch (const CLI::ParseError& e) {
    std::string message = e.what();
    std::replace(message.begin(), message.end(), '\n', ' ');
    std::cerr << "mathgallery: " << message << " (see --help for the options)\n";
    return {std::nullopt, 2};
  }

  std::optional<BadOption> bad;
  if (!countText.empty() || app.count("--count-ns")) {
    if (const auto count = parseCount(countText)) {
      options.countLength = std::chrono::nanoseconds(*count);
    } else {
      bad = BadOption{"--count-ns",
                      "a whole number of nanoseconds from 0 to " + std::to_string(kLongestCountNs) +
                          " (one second)",
                      countText};
    }
  }
  if (!bad && app.count("--clock")) {
    if (const auto t = parseClock(clockText)) {
      options.clock = t;
    } else {
      bad = BadOption{"--clock", "HH:MM:SS.CC, a time of day such as 12:34:56.78", clockText};
    }
  }
  if (!bad && app.count("--window")) {
    if (const auto size = parseWindowSize(windowText)) {
      options.windowWidth = size->first;
      options.windowHeight = size->second;
    } else {
      bad = BadOption{"--window", "WIDTHxHEIGHT in pixels, such as 960x720", windowText};
    }
  }
  if (!bad && app.count("--record-from")) {
    if (const auto n = parseDemoNumber(fromText))
      options.recordFrom = *n;
    else
      bad = BadOption{"--record-from", "a demonstration number from 1 to 7", fromText};
  }
  if (!bad && app.count("--record-to")) {
    if (const auto n = parseDemoNumber(toText))
      options.recordTo = *n;
    else
      bad = BadOption{"--record-to", "a demonstration number from 1 to 7", toText};
  }
  if (!bad && options.recordFrom > options.recordTo) {
    bad = BadOption{"--record-to", "a number no smaller than --record-from", toText};
  }
  if (!bad && headless && terminal) {
    bad = BadOption{"--terminal", "one display, not both --headless and --terminal", "--terminal"};
  }
  if (!bad && app.count("--trace") && options.tracePath.empty()) {
    bad = BadOption{"--trace", "a file name, or - for standard output", ""};
  }
  if (!bad && app.count("--snapshots") && options.snapshotFolder.empty()) {
    bad = BadOption{"--snapshots", "a folder name", ""};
  }
  if (!bad && app.count("--record") && options.recordPath.empty()) {
    bad = BadOption{"--record", "a file name for the GIF", ""};
  }
  if (!bad) bad = conflictingOutputs(options, terminal);
  if (bad) {
    complain(*bad);
    return {std::nullopt, 2};
  }
  if (headless) options.display = DisplayChoice::Headless;
  if (terminal) options.display = DisplayChoice::Terminal;
  return {options, 0};
}

}  // namespace mg
