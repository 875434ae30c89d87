#include "toolbox/standard_streams.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace {

bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

// Each death-test child closes some of its standard descriptors, guards them,
// and exits with 0 only when all three are open again, a newly opened file
// lands above them, and SIGPIPE is ignored.
TEST(StandardStreams, ReopensClosedDescriptorsBeforeAnyFileTakesThem) {
  const int cases[][3] = {{1, -1, -1}, {0, 1, 2}, {2, -1, -1}, {0, 2, -1}};
  for (const auto& closed : cases) {
    EXPECT_EXIT(
        {
          for (const int fd : closed) {
            if (fd >= 0) {
              close(fd);
            }
          }
          std::signal(SIGPIPE, SIG_DFL);
          rpcover::guard_standard_streams();
          const int file = open("/dev/null", O_RDONLY);
          struct sigaction action {};
          sigaction(SIGPIPE, nullptr, &action);
          const bool ok =
              is_open(0) && is_open(1) && is_open(2) && file > 2 && action.sa_handler == SIG_IGN;
          std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << closed[0] << ' ' << closed[1] << ' ' << closed[2];
  }
}

}  // namespace
