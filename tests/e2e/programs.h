#pragma once

#include <string>

namespace Testing {

struct ProgramOutput {
  int status;  // Of its exit.
  std::string out;
  std::string err;
};

// Runs a command line of the shell in a new empty directory.
ProgramOutput RunProgram(const std::string& command_line);

}  // namespace Testing
