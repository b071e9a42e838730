/*
 * Runs the simulator as a child process held by two pipes, and talks to it over HTTP once it is
 * up. The constructor returns only after the child's first output line has supplied the address
 * that the later requests use. Both pipes stay open for the object's lifetime: closing the child's
 * input asks it to end, and end of file on its output shows that it has.
 */
#include "bench/printer_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include <httplib.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// Reads up to the first line break, waiting at most until `deadline`.
std::string read_first_line(int fd, Clock::time_point deadline) {
  std::string line;
  for (;;) {
    // Recomputed on each pass, so a poll that times out or is interrupted does not extend the
    // total wait.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) throw std::runtime_error("printer-sim did not report its address");
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char c = 0;
    // One byte at a time, so nothing after the line break is taken from the pipe.
    const ssize_t n = ::read(fd, &c, 1);
    if (n <= 0) throw std::runtime_error("printer-sim ended before reporting its address");
    if (c == '\n') return line;
    line.push_back(c);
  }
}

nlohmann::json get_json(const std::string& address, const std::string& method,
                        const std::string& path) {
  httplib::Client client("http://" + address);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(5, 0);
  const auto reply = method == "POST" ? client.Post(path) : client.Get(path);
  // A reply tests false when no response arrived at all; otherwise only status 200 reaches the
  // parser.
  if (!reply || reply->status != 200) {
    throw std::runtime_error("printer-sim did not answer " + method + " " + path);
  }
  return nlohmann::json::parse(reply->body);
}

}  // namespace

PrinterProcess::PrinterProcess(const std::filesystem::path& program, const std::string& password) {
  int in[2];
  int out[2];
  // Close-on-exec keeps the parent's ends out of the child. If the child inherited in[1], closing
  // ours would not give it end of file. The copies made by dup2 below lack the flag and survive
  // the exec.
  if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  const std::string path = program.string();
  std::vector<std::string> args = {path, "--host", "127.0.0.1", "--port", "0"};
  if (!password.empty()) {
    args.push_back("--password");
    args.push_back(password);
  }
  // These pointers refer into the strings of args, which must stay unchanged until the spawn. The
  // null pointer ends the list.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  // The child's ends are given up whether or not the spawn worked: while this process held out[1],
  // stdout_fd_ could never reach end of file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  stdin_fd_ = in[1];
  stdout_fd_ = out[0];
  if (spawned != 0) {
    ::close(stdin_fd_);
    ::close(stdout_fd_);
    throw std::runtime_error("cannot start " + path);
  }
  pid_ = pid;
  // The destructor does not run for a constructor that throws, so the handler itself kills and
  // reaps the child and closes both pipes.
  try {
    const std::string line = read_first_line(stdout_fd_, Clock::now() + std::chrono::seconds(10));
    const std::string prefix = "listening on http://";
    if (line.rfind(prefix, 0) != 0) throw std::runtime_error("printer-sim said: " + line);
    address_ = line.substr(prefix.size());
  } catch (...) {
    ::kill(static_cast<pid_t>(pid_), SIGKILL);
    ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
    ::close(stdin_fd_);
    ::close(stdout_fd_);
    throw;
  }
}

PrinterProcess::~PrinterProcess() {
  ::close(stdin_fd_);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  bool ended = false;
  while (!ended && Clock::now() < deadline) {
    // Its end closes its standard output: wait for that, not a fixed time.
    pollfd p{stdout_fd_, POLLIN, 0};
    ::poll(&p, 1, 100);
    char buffer[256];
    // Remaining output is read and dropped, which keeps the child from blocking on a full pipe; a
    // result of 0 is end of file.
    if ((p.revents & (POLLIN | POLLHUP)) && ::read(stdout_fd_, buffer, sizeof buffer) <= 0) {
      ended = true;
    }
  }
  if (!ended) ::kill(static_cast<pid_t>(pid_), SIGKILL);
  ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
  ::close(stdout_fd_);
}

void PrinterProcess::reset() {
  get_json(address_, "POST", "/__sim/reset");
}

std::vector<printer_sim::Entry> PrinterProcess::entries() {
  std::vector<printer_sim::Entry> entries;
  const nlohmann::json state = get_json(address_, "GET", "/__sim/state");
  for (const auto& e : state.at("entries")) {
    entries.push_back({e.at("name"), e.at("protocol"), e.at("server"), e.at("path")});
  }
  return entries;
}

bool PrinterProcess::admin_logged_in() {
  return get_json(address_, "GET", "/__sim/state").at("admin_logged_in").get<bool>();
}

std::filesystem::path sibling_program(const std::string& name) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  // If the link cannot be read, the bare name is returned, which posix_spawn takes relative to the
  // working directory.
  return error ? std::filesystem::path(name) : self.parent_path() / name;
}

}  // namespace bench
