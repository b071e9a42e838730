#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "cli/member_process.hpp"
#include "platform/process_tree.hpp"
#include "platform/sigpipe_guard_posix.hpp"
#include "platform/spawn.hpp"

namespace cli {

namespace {

// Killed processes end at once unless the system is stuck.
constexpr std::chrono::seconds kReapBound{5};

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

MemberProcess::MemberProcess(const std::filesystem::path& program,
                             const std::vector<std::string>& args) {
  int in[2] = {-1, -1};
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    start_error_ = std::string("pipe: ") + std::strerror(errno);
  } else {
    platform::LaunchOptions options;
    options.fds_to_remap = {{in[0], 0}, {out[1], 1}, {err[1], 2}};
    const platform::SpawnedProcess spawned = platform::spawn(program, args, options);
    if (spawned.started()) {
      pid_ = spawned.pid;
    } else {
      start_error_ = std::strerror(spawned.error);
    }
  }
  // The child's ends are its own now: its streams end when it (and whatever
  // it passed them to) closes them.
  close_fd(in[0]);
  close_fd(out[1]);
  close_fd(err[1]);
  input_ = in[1];
  output_ = out[0];
  error_ = err[0];
  if (!started()) {
    close_fd(input_);
    close_fd(output_);
    close_fd(error_);
  }
}

MemberProcess::~MemberProcess() {
  close_fd(input_);
  if (pid_ > 0 && !reaped_) {
    kill_tree();
    wait();
  }
  close_fd(output_);
  close_fd(error_);
}

bool MemberProcess::write_input(std::string_view bytes) {
  platform::SigpipeGuard guard;
  while (!bytes.empty() && input_ >= 0) {
    const ssize_t n = ::write(input_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) guard.raised();
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return bytes.empty();
}

void MemberProcess::close_input() {
  close_fd(input_);
}

std::size_t MemberProcess::read(Stream stream, char* buffer, std::size_t size) {
  const int fd = stream == Stream::kOut ? output_ : error_;
  if (fd < 0) return 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

int MemberProcess::wait() {
  if (pid_ <= 0 || reaped_) return -1;
  int status = 0;
  pid_t got = -1;
  do {
    got = ::waitpid(static_cast<pid_t>(pid_), &status, 0);
  } while (got < 0 && errno == EINTR);
  reaped_ = true;
  if (got < 0) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void MemberProcess::kill_tree() {
  if (pid_ <= 0 || reaped_) return;
  // The browsers it started lead groups of their own: found through the
  // parent links. Unreaped, its id (and its group's) is still its own.
  platform::ProcessTree tree(pid_);
  tree.kill(false);
  tree.reap(kReapBound);
}

}  // namespace cli
