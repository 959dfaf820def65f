// A pseudo-terminal for tests and benchmarks: the program side (the slave) to open
// the terminal display on, a user side that types keys and resizes, and a thread
// that reads everything written so that the writer never blocks. Header-only and
// free of GoogleTest, so that the benchmarks can use it too.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace mg::test {

// True when two terminal modes agree in every flag and control character.
inline bool sameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class PseudoTerminal {
 public:
  // What the reading thread keeps of the output: all of it, or only its length
  // (for benchmarks that write megabytes).
  enum class Keep { Output, CountOnly };

  PseudoTerminal(int columns, int rows, Keep keep = Keep::Output) : keep_(keep) {
    winsize size = sizeOf(columns, rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      throw std::system_error(errno, std::generic_category(), "openpty");
    }
    tcgetattr(slave_, &original_);
  }
  ~PseudoTerminal() {
    stopReading();
    ::close(master_);
    ::close(slave_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }
  // The mode the terminal had when it was opened, and the mode it has now.
  const termios& original() const { return original_; }
  termios now() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  bool modeRestored() const { return sameMode(now(), original_); }

  // Types `keys` as a user would; false when they could not all be written.
  bool type(std::string_view keys) {
    return ::write(master_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  }
  void resize(int columns, int rows) {
    winsize size = sizeOf(columns, rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Reads everything the program writes, on a thread of its own. Start it after any
  // fork: a child gets no copy of the thread.
  void startReading() {
    if (reading_) return;
    reading_ = true;
    reader_ = std::thread([this] { readUntilStopped(); });
  }
  // Lets the reader catch up with what was written, then stops it.
  void stopReading() {
    if (!reading_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reading_ = false;
    reader_.join();
  }

  std::string output() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }
  long long bytes() const { return bytes_; }

  // Waits until the output holds `text`, at most `timeout`; true when it does.
  bool waitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (output().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

 private:
  static winsize sizeOf(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    return size;
  }

  void readUntilStopped() {
    char buffer[65536];
    while (reading_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      bytes_ += n;
      if (keep_ == Keep::Output) {
        std::lock_guard<std::mutex> lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(n));
      }
    }
  }

  Keep keep_;
  int master_ = -1;
  int slave_ = -1;
  termios original_{};
  std::atomic<bool> reading_{false};
  std::atomic<long long> bytes_{0};
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
};

}  // namespace mg::test
