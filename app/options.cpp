/*
 * Describes the command line to CLI11, reads it into one Options and returns either that or an
 * exit status. Each option's own check runs while the line is parsed; whatever depends on two
 * options, or on what the build contains, is checked afterwards, once the recording range has
 * taken its defaults from the shown range. Refusals from CLI11 and from the helpers here travel
 * alike as CLI::ParseError to one handler, which prints a single line and gives status 2. Help,
 * version and the list of demonstrations go to standard output with status 0.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <functional>
#include <iostream>
#include <regex>

#include "demos/catalogue.h"
#include "outputs/output_file.h"
#include "outputs/quoted_name.h"

namespace mg {

namespace {

constexpr const char* kKeys =
    "Keys, in the window, the terminal and the page:\n"
    "  Escape, Q       end the program (also closing the window)\n"
    "  Space           end the current pause\n"
    "  N, Right        skip to the next demonstration\n"
    "  B, Left         back to the demonstration before (the first starts again)\n"
    "  R               start the current demonstration again\n"
    "  Home            start the show again (from --from)\n"
    "  P, Pause        freeze the show where it is; again to go on\n"
    "  + / -           faster / slower: speed 2x halves a pause count, 1/2x doubles it\n"
    "  F11, Alt+Enter  toggle full screen (window)\n"
    "  F12             save a 640x480 PNG of the screen in the current folder (window)\n"
    "Going back plays the show again from its start with the same clock, unseen up to\n"
    "the demonstration asked for, so every number is as before; never before --from.\n"
    "\n";

// These statuses are produced elsewhere: 2 by parseOptions and, for outputs, by runShow, 1 for a
// fault, 128 plus the number for a stop signal. A change there needs the same change in this text.
constexpr const char* kEndings =
    "With --loop, the trace and the snapshots go on over every round (snapshot\n"
    "numbers count on); the recording holds the first round.\n"
    "\n"
    "Exit status:\n"
    "  0    the show ended, or the user ended it\n"
    "  1    a fault stopped the show\n"
    "  2    a bad option, or an output that cannot be written (before or during the show)\n"
    "  130  Ctrl+C (SIGINT)\n"
    "  143  SIGTERM\n"
    "  any other signal that ends a program: 128 + its number (129 a hangup or\n"
    "       a lost X display, 131 Ctrl+\\, 141 a broken pipe)\n";

// Conversion errors are not reported: text without leading digits would give 0. The caller passes
// three to five digits matched by a regex, which fit in an int.
int toInt(const std::string& digits) {
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

// A check in the program's words: "expected ACCEPTED, got 'TEXT'".
CLI::Validator expecting(const std::string& accepted,
                         std::function<bool(const std::string&)> accepts) {
  // CLI11 takes an empty string as acceptance and any other as the error text. The inner lambda
  // holds copies of both arguments, because the validator is used after this function has
  // returned.
  return CLI::Validator(
      [accepted, accepts](std::string& text) {
        return accepts(text) ? std::string()
                             : "expected " + accepted + ", got " + shellQuoted(text);
      },
      "");
}

// The demonstrations, one a line: "5  fit  Five-point polynomial fit".
std::string demoList() {
  std::string list;
  for (const DemoInfo& demo : demoCatalogue()) {
    list += std::to_string(demo.number) + "  " + std::string(demo.name) + "  " +
            std::string(demo.title) + "\n";
  }
  return list;
}

std::string footer() {
  std::string list;
  for (const DemoInfo& demo : demoCatalogue()) {
    std::string name(demo.name);
    // Pads the name to nine characters so that the titles line up: "fit" gets six spaces. A name
    // of eight characters or more still gets one space before its title.
    name.resize(std::max<std::size_t>(name.size() + 1, 9), ' ');
    list += "  " + std::to_string(demo.number) + "  " + name + std::string(demo.title) + "\n";
  }
  return "The demonstrations (a number or a name for --from, --to, --record-from,\n"
         "--record-to; --list prints them):\n" +
         list + "\n" + kKeys + kEndings;
}

// A demonstration given by its number or its short name, turned into its number.
CLI::Validator demoChoice() {
  return CLI::Validator(
      [](std::string& text) {
        // The text is rewritten in place, so an option bound to an int can then convert it: with
        // "fit" as number 5, "fit" becomes "5". This works only when attached with transform(),
        // which keeps the changed text; check() would throw the change away.
        if (const std::optional<int> number = demoNumberFor(text)) {
          text = std::to_string(*number);
          return std::string();
        }
        return "expected a demonstration, " + acceptedDemoNames() + ", got '" + text + "'";
      },
      "");
}

// An option for a part this build was configured without is refused, with the line
// that says so.
struct PartOption {
  bool built;
  const char* option;
  // Finishes the sentence "this build cannot ...", so it has to start with a verb.
  const char* cannot;
};
constexpr PartOption kPartOptions[] = {
    {MATHGALLERY_HAS_WINDOW, "--window", "open a window: built with MATHGALLERY_WINDOW=OFF"},
    {MATHGALLERY_HAS_TERMINAL, "--terminal",
     "play in the terminal: built with MATHGALLERY_TERMINAL=OFF"},
    {MATHGALLERY_HAS_RECORDER, "--record", "record: built with MATHGALLERY_RECORDER=OFF"},
    {MATHGALLERY_HAS_RECORDER, "--record-from", "record: built with MATHGALLERY_RECORDER=OFF"},
    {MATHGALLERY_HAS_RECORDER, "--record-to", "record: built with MATHGALLERY_RECORDER=OFF"},
};

void refuseMissingParts(const CLI::App& app) {
  // app.count() throws for a name that was never registered, and that exception is not a
  // ParseError. An option renamed in parseOptions must therefore be renamed in the table too.
  for (const PartOption& p : kPartOptions)
    if (!p.built && app.count(p.option))
      throw CLI::ValidationError(p.option, std::string("this build cannot ") + p.cannot);
}

std::string windowText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// The checks that involve two options, once each has been read.
void checkRanges(const Options& options) {
  const ShowPlan& plan = options.plan;
  // Comes first because the later messages offer ranges that end at plan.to, which would make no
  // sense with the two ends reversed.
  if (plan.from > plan.to) {
    throw CLI::ValidationError("--to", "expected a demonstration no earlier than --from " +
                                           std::to_string(plan.from) + ", got '" +
                                           std::to_string(plan.to) + "'");
  }
  // A recording shows what the show shows: its range lies within the shown one.
  const auto shown = [&](int first) {
    return std::to_string(first) + " to " + std::to_string(plan.to);
  };
  // With --from 3 --to 5, a --record-from of 2 is refused and the message offers "3 to 5".
  if (options.recordFrom < plan.from || options.recordFrom > plan.to) {
    throw CLI::ValidationError("--record-from", "expected one of the demonstrations shown, " +
                                                    shown(plan.from) + ", got '" +
                                                    std::to_string(options.recordFrom) + "'");
  }
  // Measured from the first one recorded, not the first one shown: with --from 2 --to 6
  // --record-from 4, a --record-to of 3 is refused and the message offers "4 to 6".
  if (options.recordTo < options.recordFrom || options.recordTo > plan.to) {
    throw CLI::ValidationError(
        "--record-to", "expected one of the demonstrations shown from the first recorded on, " +
                           shown(options.recordFrom) + ", got '" +
                           std::to_string(options.recordTo) + "'");
  }
}

// Whether `path` is one of the files that --snapshots writes into `folder`.
bool isSnapshotIn(const std::string& path, const std::string& folder) {
  const std::filesystem::path file(path);
  const std::string name = file.filename().string();
  // Matches two digits and an extension, such as "07.png"; "7.png" and "007.png" do not match. The
  // casts matter because std::isdigit is undefined for a negative char, which a byte outside ASCII
  // can be.
  const bool snapshotName = name.size() == 6 && std::isdigit(static_cast<unsigned char>(name[0])) &&
                            std::isdigit(static_cast<unsigned char>(name[1])) &&
                            (name.substr(2) == ".png" || name.substr(2) == ".txt");
  // A bare file name has an empty parent path, which stands for the current folder. Writing it as
  // "." lets `--trace 01.txt --snapshots .` be recognised as a clash.
  const std::string parent = file.parent_path().empty() ? "." : file.parent_path().string();
  return snapshotName && sameOutputFile(parent, folder);
}

// What to record is asked only of a recording (after a build without the recorder
// has refused these options for that).
void refuseRecordingRangeWithoutRecording(const CLI::App& app) {
  // Asks what was typed, not what Options holds: recordFrom and recordTo have values from the
  // start, so they cannot show whether the option was given.
  for (const char* option : {"--record-from", "--record-to"})
    if (app.count(option) && !app.count("--record"))
      throw CLI::ValidationError(option, "only with --record, which records the show");
}

// A flag is given once, and takes no value: `--loop=0` or `--loop --loop` are
// refused, as a repeated option is.
CLI::Option* oneFlag(CLI::Option* flag) {
  // A flag given alone holds "true"; `--loop=0` holds "0".
  return flag->multi_option_policy(CLI::MultiOptionPolicy::Throw)
      ->check(expecting("the flag alone, without a value",
                        [](const std::string& text) { return text == "true"; }));
}

void refuse(const std::string& option, const std::string& accepted, const std::string& given) {
  throw CLI::ValidationError(option, "expected " + accepted + ", got " + shellQuoted(given));
}

// Two outputs on one file would lose one of them; an output on standard output
// would land in the terminal's picture.
void checkOutputs(const Options& options, bool terminal) {
  const std::string& trace = options.tracePath;
  const std::string& record = options.recordPath;
  const std::string& folder = options.snapshotFolder;
  // Only an explicit --terminal is refused here. When the display is chosen automatically,
  // chooseDisplay passes over the terminal if either output goes to standard output.
  for (const auto& [option, path] : {std::pair{"--trace", trace}, std::pair{"--record", record}}) {
    if (terminal && path == "-")
      refuse(option, "a file name: standard output shows the terminal display", path);
  }
  // An empty path means the output was not asked for, so two empty paths are no clash.
  if (!trace.empty() && !record.empty() && sameOutputFile(trace, record))
    refuse("--record", "a file other than the trace's", record);
  for (const auto& [option, path] : {std::pair{"--trace", trace}, std::pair{"--record", record}}) {
    // Standard output has no place in a folder, so "-" is left out of the comparison.
    if (path.empty() || path == "-" || folder.empty()) continue;
    // Other names inside the folder are accepted: "show.gif" beside the snapshots is fine,
    // "03.png" is not.
    if (sameOutputFile(path, folder) || isSnapshotIn(path, folder))
      refuse(option, "a file outside the snapshots of --snapshots", path);
  }
}

}  // namespace

std::optional<std::pair<int, int>> parseWindowSize(const std::string& text) {
  // Static, so the regex is built once. The limit of five digits keeps toInt from overflowing; the
  // real bounds follow below, so "99999x99999" fits this form and is still refused. The "x" must
  // be lower case.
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
  app.footer(footer());
  bool list = false;
  app.add_flag("--list", list, "Print the demonstrations, one a line: number, name, title");

  // CLI11 keeps references to these fields and to the local variables below, and writes through
  // them in app.parse(). They must stay in place until parsing is over.
  Options options;
  ShowPlan& plan = options.plan;

  // Pacing and the clock.
  long long countNs = options.countLength.count();
  // The check sees the text before CLI11 converts it, so a sign or a unit, as in "-5" or "5ms", is
  // refused in the program's own words. The number becomes a chrono length only after parsing.
  app.add_option("--count-ns", countNs,
                 "Length of one pause count in nanoseconds, 0 to " +
                     std::to_string(kLongestCountLength.count()) + " (0: no waiting)")
      ->type_name("N")
      ->capture_default_str()
      ->check(expecting(kCountLengthAccepted, [](const std::string& text) {
        return parseCountLength(text).has_value();
      }));
  // The check runs before the callback, so parseClock gives a value here. Without the option,
  // clock stays empty and the show uses the system's time.
  app.add_option_function<std::string>(
         "--clock", [&](const std::string& text) { options.clock = parseClock(text); },
         "Fixed time of day for the clock, so a show repeats")
      ->type_name("HH:MM:SS.CC")
      ->check(expecting(kClockAccepted,
                        [](const std::string& text) { return parseClock(text).has_value(); }));

  // Which demonstrations, how often.
  app.add_option("--from", plan.from, "First demonstration shown; those before run unseen")
      ->type_name("N|NAME")
      ->capture_default_str()
      ->transform(demoChoice());
  app.add_option("--to", plan.to, "Last demonstration shown; the final pause follows it")
      ->type_name("M|NAME")
      ->capture_default_str()
      ->transform(demoChoice());
  oneFlag(app.add_flag("--loop", plan.loop,
                       "Start the show again after its final pause, until stopped"));

  // The display.
  bool headless = false;
  bool terminal = false;
  CLI::Option* headlessFlag = oneFlag(
      app.add_flag("--headless", headless, "No display: only the trace, snapshots and recording"));
  // CLI11 refuses the two flags together in whichever order they come, so at most one of the two
  // bools is true after parsing.
  oneFlag(app.add_flag("--terminal", terminal, "Play the show inside this terminal"))
      ->excludes(headlessFlag);
  app.add_option_function<std::string>(
         "--window",
         [&](const std::string& text) {
           // The optional may be dereferenced because the check below has already put the same
           // text through parseWindowSize. Without that check, a bad size would dereference an
           // empty optional.
           std::tie(options.windowWidth, options.windowHeight) = *parseWindowSize(text);
         },
         "Starting size of the window")
      ->type_name("WxH")
      ->default_str(windowText(options.windowWidth, options.windowHeight))
      ->check(expecting("WIDTHxHEIGHT in pixels, such as " +
                            windowText(options.windowWidth, options.windowHeight),
                        [](const std::string& text) { return parseWindowSize(text).has_value(); }));

  // The outputs.
  const auto named = [](const std::string& what) {
    // An empty path in Options means "no such output", so `--trace ""` would otherwise be dropped
    // without a word.
    return expecting(what, [](const std::string& text) { return !text.empty(); });
  };
  app.add_option("--trace", options.tracePath,
                 "Write a line for every screen operation and pause to FILE (- for stdout)")
      ->type_name("FILE")
      ->check(named("a file name, or - for standard output"));
  app.add_option("--snapshots", options.snapshotFolder,
                 "Write a PNG and a text file of every finished screen into DIR")
      ->type_name("DIR")
      ->check(named("a folder name"));
  app.add_option("--record", options.recordPath,
                 "Record the show as an animated GIF in FILE (- for stdout)")
      ->type_name("FILE")
      ->check(named("a file name for the GIF"));
  // No default is captured for the help text, because it depends on --from; the description says
  // so in words.
  app.add_option("--record-from", options.recordFrom,
                 "First demonstration recorded (default: --from)")
      ->type_name("N|NAME")
      ->transform(demoChoice());
  app.add_option("--record-to", options.recordTo, "Last demonstration recorded (default: --to)")
      ->type_name("M|NAME")
      ->transform(demoChoice());

  try {
    app.parse(argc, argv);
    // Answered after parsing but before the checks across options: `--list --from 5 --to 2` prints
    // the list, while a value that fails its own check is refused first.
    if (list) {
      std::cout << demoList();
      return {std::nullopt, 0};
    }
    refuseMissingParts(app);
    refuseRecordingRangeWithoutRecording(app);
    options.countLength = std::chrono::nanoseconds(countNs);
    // Must come before checkRanges. Options starts with the full range, so with `--from 3` alone
    // recordFrom would still be 1 and be refused as outside the shown range; `--to` and recordTo
    // need the same care.
    if (!app.count("--record-from")) options.recordFrom = plan.from;
    if (!app.count("--record-to")) options.recordTo = plan.to;
    checkRanges(options);
    checkOutputs(options, terminal);
  } catch (const CLI::CallForHelp&) {
    // CLI11 throws its calls for help and version as kinds of ParseError, so both handlers have to
    // stand before the general one; after it, they would end with status 2.
    std::cout << app.help();
    return {std::nullopt, 0};
  } catch (const CLI::CallForVersion&) {
    std::cout << "mathgallery " << MATHGALLERY_VERSION << "\n";
    return {std::nullopt, 0};
  } catch (const CLI::ParseError& e) {
    std::string message = e.what();
    // A message can hold line breaks, for instance from the text that was given; as spaces they
    // keep the refusal on one line.
    std::replace(message.begin(), message.end(), '\n', ' ');
    std::cerr << "mathgallery: " << withEscapedControls(message)
              << " (see --help for the options)\n";
    return {std::nullopt, 2};
  }
  // With neither flag the display stays Automatic. It is set only here, which is why checkOutputs
  // is handed the terminal flag separately.
  if (headless) options.display = DisplayChoice::Headless;
  if (terminal) options.display = DisplayChoice::Terminal;
  return {options, 0};
}

}  // namespace mg
