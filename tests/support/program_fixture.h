// The fixture of the tests that run the whole program (tests/program_*_test.cpp): a
// folder of each test's own to run it in, and what its outputs look like when a run
// has ended.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/program_runner.h"

namespace mg::test {

class ProgramTest : public ::testing::Test {
 protected:
  // Runs the program in the test's folder: see runProgram.
  ProgramRun run(const std::string& arguments) { return runProgram(arguments, dir_); }

  const TempFolder dir_{"program"};
};

// A child's preparation for startProgram: standard input and output on /dev/null,
// standard error into the file `err`.
std::function<void()> quietly(const std::filesystem::path& err);

// The outputs' temporary files (named *.part) left anywhere under `folder`.
std::vector<std::string> partFiles(const std::filesystem::path& folder);

// Whether a temporary file under `folder` holds something yet: the show has begun
// writing it.
bool anyPartFileWithBytes(const std::filesystem::path& folder);

// The last line of `text`, without its line end; empty when there is none.
std::string lastLine(const std::string& text);

// Whole lines only, each one a trace line.
bool wellFormedTrace(const std::string& text);

// A GIF with its header and its trailer.
bool completeGif(const std::filesystem::path& path);

}  // namespace mg::test
