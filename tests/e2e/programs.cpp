/*
 * Runs a shell command line in a temporary directory, sending both output streams to files there
 * and reading them back before the directory is removed.
 */
#include "e2e/programs.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/files.h"

namespace Testing {

ProgramOutput RunProgram(const std::string& command_line) {
  const TempDir dir;
  const std::string script =
      "cd '" + dir.Path().string() + "' && (" + command_line + ") >.out 2>.err";
  const int status = std::system(script.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir / ".out"),
          ReadFile(dir / ".err")};
}

}  // namespace Testing
