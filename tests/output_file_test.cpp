// The outputs' files: written whole or not at all under names nobody can guess,
// devices and FIFOs written through, targets checked before the show, failures
// named with the system's reason; and the trace, the snapshots and saved pictures
// on top of them.
#include "outputs/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "outputs/snapshots.h"
#include "outputs/trace.h"
#include "screen/screen.h"
#include "tests/support/comparisons.h"
#include "tests/support/files.h"
#include "tests/support/program_runner.h"

namespace mg {
namespace {

namespace fs = std::filesystem;

using test::namesIn;
using test::readFile;

// Truncates and rewrites a file in place, following a link if the path is one. The stream is a
// temporary, closed at the end of the statement, so the content is there for others to read on
// return.
void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

mode_t modeOf(const fs::path& path) {
  // lstat describes a link itself, not what it leads to. The entry starts zeroed, so a failed
  // lookup gives mode 0. The result includes the file type bits, which is why callers mask it with
  // 07777.
  struct stat entry {};
  ::lstat(path.c_str(), &entry);
  return entry.st_mode;
}

mode_t currentUmask() {
  // The umask can be read only by setting it, so it is cleared and put back at once. It belongs to
  // the whole process: a file made by another thread in between would escape the mask.
  const mode_t bits = ::umask(0);
  ::umask(bits);
  return bits;
}

// A write that fails after `writesLeft` calls, as a full disk does.
int writesLeft = 0;
// Takes the place of ::write where a test passes it as the WriteCall. It takes at most 100 bytes a
// call, so callers also meet short writes and have to loop: with writesLeft at 3, a write of 1000
// bytes gets 300 through and fails on the fourth call. The counter is shared by the tests, so each
// one sets it before the writes it is to limit.
ssize_t writeUntilFull(int fd, const void* data, std::size_t size) {
  if (writesLeft-- <= 0) {
    errno = ENOSPC;
    return -1;
  }
  return ::write(fd, data, std::min<std::size_t>(size, 100));
}

// Gives each test its own fixture: open() for targets that should be accepted, refusal() for those
// that should not, and a folder whose whole listing the tests compare to find temporaries left
// behind.
class OutputFileTest : public ::testing::Test {
 protected:
  // A refusal is recorded with its reason but doesn't end the test, and null is returned, so
  // callers assert the pointer before using it.
  std::unique_ptr<OutputFile> open(const fs::path& path, TargetName name = TargetName::Given,
                                   WriteCall write = ::write) {
    std::string error;
    std::unique_ptr<OutputFile> file = OutputFile::open(path.string(), name, error, write);
    EXPECT_TRUE(file) << error;
    return file;
  }

  // Returns the reason for comparison. If the target is accepted after all, the failure is
  // recorded and the test goes on, which lets callers still undo what they set up.
  std::string refusal(const fs::path& path, TargetName name = TargetName::Given) {
    std::string error;
    EXPECT_FALSE(OutputFile::open(path.string(), name, error)) << path;
    return error;
  }

  // The fixture is built anew for each test, so the exact listings expected below depend on this
  // folder starting empty.
  const test::TempFolder dir_{"outputs"};
};

TEST_F(OutputFileTest, AFileAppearsWholeOnlyWhenCommitted) {
  writeFile(dir_ / "out.txt", "the earlier run's\n");
  std::unique_ptr<OutputFile> file = open(dir_ / "out.txt");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->write("new "));
  ASSERT_TRUE(file->write("text\n"));
  EXPECT_EQ(readFile(dir_ / "out.txt"), "the earlier run's\n") << "replaced only at the end";
  // The two names are the target and the temporary file beside it, which holds the new text until
  // commit().
  ASSERT_EQ(dir_.names().size(), 2u);
  ASSERT_TRUE(file->commit()) << file->error();
  EXPECT_EQ(readFile(dir_ / "out.txt"), "new text\n");
  EXPECT_EQ(dir_.names(), std::vector<std::string>{"out.txt"});
}

TEST_F(OutputFileTest, TemporaryNamesCannotBeGuessedAndArePrivateUntilComplete) {
  // Both are open for the same target at once, so neither may take or overwrite the other's
  // temporary file.
  std::unique_ptr<OutputFile> first = open(dir_ / "show.gif");
  std::unique_ptr<OutputFile> second = open(dir_ / "show.gif");
  ASSERT_TRUE(first && second);
  const std::vector<std::string> names = dir_.names();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0], names[1]) << "two at once never share a name";
  for (const std::string& name : names) {
    // rfind with position 0 can match only at the start, so this checks that the temporary's name
    // begins with the target's.
    EXPECT_EQ(name.rfind("show.gif.", 0), 0u) << name;
    EXPECT_EQ(name.find(std::to_string(::getpid())), std::string::npos) << "no pid: " << name;
    EXPECT_EQ(modeOf(dir_ / name) & 07777, 0600u) << name;
  }
  ASSERT_TRUE(first->commit());
  // The temporary's 0600 must not stay on the finished file. With a umask of 022, for example,
  // 0666 & ~022 gives 0644.
  EXPECT_EQ(modeOf(dir_ / "show.gif") & 07777, 0666 & ~currentUmask()) << "a new file's mode";
  // Discarding drops only the second writer's temporary; what the first has committed stays.
  second->discard();
  EXPECT_EQ(dir_.names(), std::vector<std::string>{"show.gif"});

  // A file replaced keeps its mode.
  fs::permissions(dir_ / "show.gif",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::unique_ptr<OutputFile> again = open(dir_ / "show.gif");
  ASSERT_TRUE(again && again->commit());
  // Owner read and write plus group read, 0400 + 0200 + 0040, carried over from the replaced file
  // rather than taken from the umask or the temporary.
  EXPECT_EQ(modeOf(dir_ / "show.gif") & 07777, 0640u);
}

TEST_F(OutputFileTest, AFailedWriteNamesTheSystemsReasonAndLeavesTheTargetAsItWas) {
  // With 0 the very first call fails and nothing is written. With 3, 300 of the 1000 bytes are
  // already in the temporary when the failure comes, so a partly filled file has to be cleared
  // away too.
  for (const int goodWrites : {0, 3}) {
    SCOPED_TRACE(goodWrites);
    writeFile(dir_ / "trace.txt", "complete\n");
    writesLeft = goodWrites;
    std::unique_ptr<OutputFile> file = open(dir_ / "trace.txt", TargetName::Given, writeUntilFull);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->write(std::string(1000, 'x')));
    EXPECT_EQ(file->error(),
              "cannot write " + (dir_ / "trace.txt").string() + ": No space left on device");
    // A failure is final: later writes and the commit are refused, so text with a hole in it can't
    // reach the target.
    EXPECT_FALSE(file->write("more")) << "nothing after a failure";
    EXPECT_FALSE(file->commit());
    EXPECT_EQ(readFile(dir_ / "trace.txt"), "complete\n");
    // The file object still exists here, so the temporary has to go at the failure or at the
    // refused commit, not only on destruction.
    EXPECT_EQ(dir_.names(), std::vector<std::string>{"trace.txt"}) << "no temporary left";
  }
}

TEST_F(OutputFileTest, DevicesFifosAndStandardOutputAreWrittenThroughNeverReplaced) {
  // This device can be opened but fails each write with ENOSPC, so the error comes from the real
  // ::write.
  std::unique_ptr<OutputFile> full = open("/dev/full");
  ASSERT_TRUE(full);
  EXPECT_TRUE(full->writesThrough());
  EXPECT_FALSE(full->write("x"));
  EXPECT_EQ(full->error(), "cannot write /dev/full: No space left on device");

  std::unique_ptr<OutputFile> null = open("/dev/null");
  ASSERT_TRUE(null && null->write("x") && null->commit()) << null->error();
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // "-" stands for standard output, and messages use that name instead of the dash.
  std::unique_ptr<OutputFile> out = open("-");
  ASSERT_TRUE(out);
  EXPECT_EQ(out->name(), "standard output");
  EXPECT_TRUE(out->writesThrough());

  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for writing waits until someone opens it for reading, so the reader needs a
  // thread of its own, started before open().
  std::thread reader([&] { received = readFile(fifo); });
  std::unique_ptr<OutputFile> piped = open(fifo);
  ASSERT_TRUE(piped && piped->write("through the fifo\n") && piped->commit());
  // The reader sees the end only when the last writer closes. `piped` is still alive here, so
  // commit() itself has to close the FIFO or this join would wait forever. Joining first also
  // makes `received` ready to read.
  reader.join();
  EXPECT_EQ(received, "through the fifo\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(dir_.names(), std::vector<std::string>{"fifo"});
}

TEST_F(OutputFileTest, ADeviceNodeIsNeverReplaced) {
  const fs::path node = dir_ / "null";
  // Major 1, minor 3 is the null device on Linux, so what is written to the node vanishes. The
  // mode puts it in the test's own folder, where a replacement would show as a changed file type.
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "making a device node needs root";
  std::unique_ptr<OutputFile> file = open(node);
  ASSERT_TRUE(file && file->write("GIF89a") && file->commit()) << file->error();
  EXPECT_TRUE(fs::is_character_file(node));
  EXPECT_EQ(dir_.names(), std::vector<std::string>{"null"});
  // A snapshot's name is the program's: a device there is refused, not written to.
  EXPECT_NE(refusal(node, TargetName::Made).find("not a regular file"), std::string::npos);
}

TEST_F(OutputFileTest, TargetsThatCannotBeReplacedAreRefusedUpFront) {
  writeFile(dir_ / "readonly.txt", "mine\n");
  // The mode becomes 0400. Renaming over a file needs write permission on its folder, not on the
  // file, so without a check of the file itself it could still be replaced.
  fs::permissions(dir_ / "readonly.txt", fs::perms::owner_read);
  fs::create_directories(dir_ / "folder");
  ::mkfifo((dir_ / "fifo").c_str(), 0600);
  struct Case {
    fs::path path;
    TargetName name;
    std::string reason;
  };
  // The FIFO is refused only as a Made name; as a Given one it would be written through, as the
  // test above shows.
  const Case cases[] = {
      {dir_ / "readonly.txt", TargetName::Given, "it is read-only"},
      {dir_ / "readonly.txt", TargetName::Made, "it is read-only"},
      {dir_ / "folder", TargetName::Given, "it is a folder"},
      {dir_ / "missing" / "out.txt", TargetName::Given, "No such file or directory"},
      {dir_ / "fifo", TargetName::Made, "it is not a regular file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal(c.path, c.name), "cannot write " + c.path.string() + ": " + c.reason);
  }
  // A refusal changes nothing: the content is as before, and the listing holds just what was set
  // up, with no temporary.
  EXPECT_EQ(readFile(dir_ / "readonly.txt"), "mine\n");
  EXPECT_EQ(dir_.names(), (std::vector<std::string>{"fifo", "folder", "readonly.txt"}));
}

TEST_F(OutputFileTest, AnImmutableFileIsRefusedUpFront) {
  const fs::path path = dir_ / "kept.txt";
  writeFile(path, "kept\n");
  // The flag is set through an open descriptor, for which reading is enough.
  const int fd = ::open(path.c_str(), O_RDONLY);
  int flags = FS_IMMUTABLE_FL;
  const bool made = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  if (!made) {
    ::close(fd);
    GTEST_SKIP() << "this file system or user cannot make a file immutable";
  }
  const std::string error = refusal(path);
  // The flag is cleared before the message is compared, since an immutable file can't be deleted
  // and the test's folder could not be removed.
  flags = 0;
  ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  EXPECT_EQ(error, "cannot write " + path.string() + ": it is immutable");
}

TEST_F(OutputFileTest, AnotherUsersFileInAStickyFolderIsRefusedUpFront) {
  if (::geteuid() != 0) GTEST_SKIP() << "two users are needed: run as root";
  // The other user must reach the shared folder through the test's own (made 0700).
  fs::permissions(dir_.path(), fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add);
  // In a sticky folder only a file's owner, the folder's owner or root may rename or delete it.
  // The file is made writable for everybody, so its mode gives no reason to refuse and only the
  // sticky rule is left.
  const fs::path sticky = dir_ / "shared";
  fs::create_directories(sticky);
  ::chmod(sticky.c_str(), 01777);
  const fs::path theirs = sticky / "out.txt";
  writeFile(theirs, "theirs\n");
  ::chmod(theirs.c_str(), 0666);
  ASSERT_EQ(::chown(theirs.c_str(), 4242, 4242), 0);
  // Giving up root can't be undone, so it happens in a child process and the test itself stays
  // root for the cleaning up.
  const pid_t child = test::startChild([&] {
    // The group goes first: after setuid the process may no longer change it. The exit code tells
    // the cases apart: 90 for a failed change of user, 1 for a wrong answer, 0 for the expected
    // refusal.
    if (::setgid(4243) != 0 || ::setuid(4243) != 0) return 90;
    std::string error;
    const bool refused = !OutputFile::open(theirs.string(), TargetName::Given, error);
    return refused && error.find("another user") != std::string::npos ? 0 : 1;
  });
  ASSERT_GE(child, 0);
  EXPECT_EQ(test::waitForExit(child, std::chrono::seconds(60)), 0) << "not refused up front";
  EXPECT_EQ(readFile(theirs), "theirs\n");
}

TEST_F(OutputFileTest, LinksPlantedUnderTheProgramsNamesAreReplacedNeverFollowed) {
  const fs::path victim = dir_ / "victim";
  writeFile(victim, "precious\n");
  fs::create_directories(dir_ / "shots");
  // One link leads to a real file and the other to nothing. Followed, the first would overwrite
  // the victim and the second would create "nowhere"; both are checked below.
  fs::create_symlink(victim, dir_ / "shots" / "01.txt");
  fs::create_symlink(dir_ / "nowhere", dir_ / "shots" / "02.txt");
  writeFileAtomically((dir_ / "shots" / "01.txt").string(), "snapshot text\n");
  writeFileAtomically((dir_ / "shots" / "02.txt").string(), "snapshot text\n");
  EXPECT_EQ(readFile(victim), "precious\n");
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  // symlink_status looks at the entry itself. A plain status would follow a link that was still
  // there and report the victim's type.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "shots" / "01.txt")));
  EXPECT_EQ(readFile(dir_ / "shots" / "02.txt"), "snapshot text\n");
}

TEST_F(OutputFileTest, ALinkTheUserNamesLeadsToTheFileItNames) {
  writeFile(dir_ / "real.txt", "old\n");
  fs::create_symlink(dir_ / "real.txt", dir_ / "link.txt");
  std::unique_ptr<OutputFile> file = open(dir_ / "link.txt");
  ASSERT_TRUE(file && file->write("new\n") && file->commit()) << file->error();
  // The link stays and the file behind it gets the new text, unlike the Made names above, where
  // the link itself is replaced.
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
  EXPECT_EQ(readFile(dir_ / "real.txt"), "new\n");
}

TEST_F(OutputFileTest, NamesAsLongAsTheFileSystemAllowsStillGetATemporaryName) {
  // 255 bytes is the usual limit for one name on Linux, so nothing can be appended to the longer
  // name and just five characters to the shorter. The temporary's name therefore has to cut the
  // target's short.
  for (const std::size_t length : {250u, 255u}) {
    const fs::path path = dir_ / std::string(length, 'n');
    std::unique_ptr<OutputFile> file = open(path);
    ASSERT_TRUE(file && file->write("long\n") && file->commit()) << length;
    EXPECT_EQ(readFile(path), "long\n");
  }
}

TEST_F(OutputFileTest, SameOutputFileSeesOneFileUnderTwoNames) {
  writeFile(dir_ / "a.txt", "a");
  fs::create_symlink(dir_ / "a.txt", dir_ / "link.txt");
  struct Case {
    std::string first, second;
    bool same;
  };
  const std::string d = dir_.path().string();
  // A file that exists can be recognised through a link, but one still to be made has only its
  // path to go by. "sub" doesn't exist either, so "sub/../new.txt" has to be reduced without
  // looking the folder up.
  const Case cases[] = {
      {d + "/a.txt", d + "/a.txt", true},
      {d + "/a.txt", d + "/./a.txt", true},
      {d + "/a.txt", d + "/link.txt", true},
      {d + "/new.txt", d + "/sub/../new.txt", true},
      {d + "/new.txt", d + "/other.txt", false},
      {d + "/a.txt", d + "/new.txt", false},
      {"-", "-", true},
      {"-", d + "/a.txt", false},
      {"/dev/null", "/dev/null", false},  // nothing is lost there
      // Names the system cannot look up are no known file: opening them says why.
      {d + "/" + std::string(300, 'n'), d + "/" + std::string(300, 'n') + ".gif", false},
      {d + "/" + std::string(300, 'n'), d + "/" + std::string(300, 'n'), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sameOutputFile(c.first, c.second), c.same) << c.first << " " << c.second;
}

// ---------------------------------------------------------------------------
// The outputs on top of it.

TEST_F(OutputFileTest, AFailedPngWriteGivesTheSystemsReasonAndLeavesNothing) {
  Screen screen;
  screen.SetMode(7);
  // One call of up to 100 bytes succeeds and the next fails, so the error comes with part of the
  // picture already in the temporary.
  writesLeft = 1;
  try {
    // This function reports a failure by throwing OutputError, so a normal return has to be marked
    // as a failure on the next line.
    writeScreenPng(screen, (dir_ / "01.png").string(), writeUntilFull);
    FAIL() << "no error";
  } catch (const OutputError& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot write " + (dir_ / "01.png").string() + ": No space left on device");
  }
  EXPECT_TRUE(dir_.names().empty());
}

TEST_F(OutputFileTest, SavedPicturesTakeTheFirstFreeNameAndNeverReplaceALink) {
  const fs::path victim = dir_ / "victim";
  writeFile(victim, "precious\n");
  fs::create_symlink(dir_ / "nowhere", dir_ / "mathgallery-001.png");  // dangling
  fs::create_symlink(victim, dir_ / "mathgallery-002.png");
  writeFile(dir_ / "mathgallery-003.png", "an earlier picture");
  Screen screen;
  // The caller supplies the names and the writer the numbers. The fixed "00" gives three digits
  // only up to 9; this test gets as far as 4.
  const auto name = [](int n) { return "mathgallery-00" + std::to_string(n) + ".png"; };
  // Numbers 1 to 3 are taken. The dangling link counts as taken as well, although an ordinary
  // existence check, which follows links, would call that name free.
  EXPECT_EQ(writeScreenPngAsNew(screen, dir_.path().string(), name),
            (dir_ / "mathgallery-004.png").string());
  EXPECT_FALSE(fs::exists(dir_ / "nowhere")) << "the dangling link was followed";
  EXPECT_EQ(readFile(victim), "precious\n");
  EXPECT_EQ(readFile(dir_ / "mathgallery-003.png"), "an earlier picture");
  // A PNG file starts with one byte that isn't text, followed by the letters PNG, hence the offset
  // of 1.
  EXPECT_EQ(readFile(dir_ / "mathgallery-004.png").substr(1, 3), "PNG");
  // The five are the victim, the two links, the earlier picture and the new one.
  EXPECT_EQ(dir_.names().size(), 5u) << "no temporary left";
}

TEST_F(OutputFileTest, SavedPicturesAreFourByThreeAsTheWindowShowsThem) {
  Screen screen;
  screen.SetMode(7);
  // World y runs upwards while picture rows run downwards, so y = 197 in a window up to 199 is row
  // 199 - 197 = 2.
  screen.SetWorldWindow(0, 0, 319, 199);
  screen.PlotPoint(10, 197);  // column 10, row 2
  const auto name = [](int) { return std::string("saved.png"); };
  const std::optional<test::RgbPicture> saved =
      test::readPng(writeScreenPngAsNew(screen, dir_.path().string(), name));
  ASSERT_TRUE(saved);
  // 320 columns are doubled to 640, and 200 rows are stretched by 2.4 to 480. Row n then starts at
  // 2.4 n rounded: 2.4, 4.8 and 7.2 give 2, 5 and 7, so the rows differ in height.
  ASSERT_EQ(saved->width, 640);
  ASSERT_EQ(saved->height, 480);
  // Rows 0 and 1 take 2 and 3 rows: row 2 is rows 5 and 6; column 10 is 20 and 21.
  const auto lit = [&](int x, int y) { return saved->rgb[3 * (y * 640 + x)] != 0; };
  const std::pair<int, int> on[] = {{20, 5}, {21, 5}, {20, 6}, {21, 6}};
  // One pixel just outside each edge of the block: above, below, left and right.
  const std::pair<int, int> off[] = {{20, 4}, {20, 7}, {19, 5}, {22, 6}};
  for (auto [x, y] : on) EXPECT_TRUE(lit(x, y)) << x << ", " << y;
  for (auto [x, y] : off) EXPECT_FALSE(lit(x, y)) << x << ", " << y;
}

TEST_F(OutputFileTest, ATraceThatCannotBeWrittenSaysSoAndStops) {
  std::string error;
  TraceWriter trace(OutputFile::open("/dev/full", TargetName::Given, error));
  // Enough text that some of it is written out during the loop, so failure() already has the
  // reason before finish() is called.
  for (int i = 0; i < 20000; ++i) trace.paused(1000);  // more than a block
  EXPECT_EQ(trace.failure(), "cannot write /dev/full: No space left on device");
  // finish() gives the same reason as failure(), so a caller who asks only at the end still learns
  // why.
  EXPECT_FALSE(trace.finish(error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
}

TEST_F(OutputFileTest, ATraceIsPutInPlaceWhenFinished) {
  writeFile(dir_ / "trace.txt", "the earlier run's\n");
  std::string error;
  TraceWriter trace(OutputFile::open((dir_ / "trace.txt").string(), TargetName::Given, error));
  trace.screenCleared();
  trace.ended();
  // The events so far are held back from the target; only finish() puts them there.
  EXPECT_EQ(readFile(dir_ / "trace.txt"), "the earlier run's\n");
  ASSERT_TRUE(trace.finish(error)) << error;
  EXPECT_EQ(readFile(dir_ / "trace.txt"), "cls\nend\n");
}

TEST_F(OutputFileTest, TheSnapshotFolderEndsWithThisRunsSnapshotsOnly) {
  const fs::path shots = dir_ / "shots";
  fs::create_directories(shots);
  for (const char* name : {"01.png", "01.txt", "02.png", "02.txt", "03.png", "03.txt", "05.png"})
    writeFile(shots / name, "earlier");
  writeFile(shots / "notes.txt", "the user's");
  std::string error;
  std::unique_ptr<SnapshotWriter> writer = SnapshotWriter::open(shots.string(), error);
  ASSERT_TRUE(writer) << error;
  Screen screen;
  screen.SetMode(7);
  // One wipe makes one snapshot, a picture and a text both numbered 01, which replace the earlier
  // pair. This run is thus shorter than the earlier one, whose 02 and 03 would otherwise look like
  // part of it.
  writer->aboutToWipe(screen);
  ASSERT_TRUE(writer->finish(error)) << error;
  // 02 and 03 were the earlier run's; 05, after a gap, and the user's file are not.
  EXPECT_EQ(namesIn(shots), (std::vector<std::string>{"01.png", "01.txt", "05.png", "notes.txt"}));
  EXPECT_NE(readFile(shots / "01.txt"), "earlier");
}

TEST_F(OutputFileTest, AFailedSnapshotStopsTheSnapshotsAndIsNotKept) {
  const fs::path shots = dir_ / "shots";
  std::string error;
  // Enough for 100,000 bytes at 100 a call, so that the first snapshot succeeds.
  writesLeft = 1000;
  std::unique_ptr<SnapshotWriter> writer =
      SnapshotWriter::open(shots.string(), error, writeUntilFull);
  ASSERT_TRUE(writer) << error;
  Screen screen;
  screen.SetMode(7);
  writer->aboutToWipe(screen);
  EXPECT_EQ(writer->taken(), 1);
  writesLeft = 1;  // the second fails: its PNG, or its text after a small PNG
  writer->aboutToWipe(screen);
  // Once a snapshot has failed, further wipes take none, and the count stays at the one that was
  // completed.
  writer->aboutToWipe(screen);
  EXPECT_EQ(writer->taken(), 1);
  EXPECT_NE(writer->failure().find("No space left on device"), std::string::npos);
  EXPECT_FALSE(writer->finish(error));
  EXPECT_EQ(error, writer->failure());
  // Neither file of snapshot 02 remains, even if its picture was complete before its text failed.
  // The finished pair 01 is kept.
  EXPECT_EQ(namesIn(shots), (std::vector<std::string>{"01.png", "01.txt"}));
}

TEST_F(OutputFileTest, EarlierSnapshotsThatCannotBeReplacedAreRefusedUpFront) {
  const fs::path shots = dir_ / "shots";
  fs::create_directories(shots);
  writeFile(shots / "01.png", "earlier");
  // The file that can't be replaced has another number and another type than the first, so the
  // check has to cover pictures and texts alike and go past 01.
  writeFile(shots / "02.txt", "earlier");
  fs::permissions(shots / "02.txt", fs::perms::owner_read);
  std::string error;
  EXPECT_FALSE(SnapshotWriter::open(shots.string(), error));
  EXPECT_EQ(error, "cannot write " + (shots / "02.txt").string() + ": it is read-only");
  // The replaceable 01.png is still there as well: the refusal comes before anything in the folder
  // is removed.
  EXPECT_EQ(namesIn(shots), (std::vector<std::string>{"01.png", "02.txt"}));
}

}  // namespace
}  // namespace mg
