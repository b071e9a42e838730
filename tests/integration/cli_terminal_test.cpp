// tavemir-cli with an operator at a terminal: the deletion's question and the
// password prompt, on a pseudo-terminal the test types into.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "printer_sim/simulator.hpp"
#include "tests/support/automation_sim_fixture.hpp"
#include "tests/support/printer_sim_process.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using automation_test::kAdminPassword;
using Clock = std::chrono::steady_clock;

// The program on the slave side of a pseudo-terminal: standard input, output
// and error are all that terminal.
class TerminalCli {
 public:
  TerminalCli(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    const std::string program = printer_sim_test::test_bin_dir() + "/tavemir-cli";
    // Built before the fork: the child may only exec.
    std::vector<std::string> env_storage;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (name != "TAVEMIR_PASSWORD" && env.count(name) == 0) env_storage.push_back(entry);
    }
    for (const auto& [name, value] : env) env_storage.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : env_storage) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_storage{program};
    arg_storage.insert(arg_storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : arg_storage) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
  }
  ~TerminalCli() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Reads what the terminal shows until it holds `text`, the program closes
  // it, or `limit` passes.
  bool wait_for(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (seen_.find(text) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0 || !read_some(left)) return seen_.find(text) != std::string::npos;
    }
    return true;
  }

  void type(const std::string& text) {
    const ssize_t n = write(master_, text.data(), text.size());
    ASSERT_EQ(n, static_cast<ssize_t>(text.size()));
  }

  // Reads to the end, then returns the exit status (-1 if it had to be killed).
  int wait(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0 || !read_some(left)) break;
    }
    // The terminal closes as the program exits, a moment before its exit
    // can be collected: wait for that, within the bound.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd >= 0) {
      pollfd exited{pidfd, POLLIN, 0};
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() > 0) poll(&exited, 1, static_cast<int>(left.count()));
      close(pidfd);
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const std::string& seen() const { return seen_; }

 private:
  // False once the slave side is closed (the program ended).
  bool read_some(std::chrono::milliseconds limit) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) return true;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  std::string seen_;
};

printer_sim::Options with_password() {
  printer_sim::Options options;
  options.password = kAdminPassword;
  return options;
}

TEST(CliTerminal, DeleteAsksOnceNamingEntryAndPrintersAndNoKeepsEverything) {
  printer_sim::Simulator sim(with_password());
  sim.start();
  TerminalCli cli({"delete", "--target", "scan", "--printer", sim.address()},
                  {{"TAVEMIR_PASSWORD", kAdminPassword}});
  ASSERT_TRUE(cli.wait_for("[y/N]", 60s)) << cli.seen();
  EXPECT_NE(cli.seen().find("정말 삭제할까요?"), std::string::npos);
  EXPECT_NE(cli.seen().find("이름: scan"), std::string::npos);
  EXPECT_NE(cli.seen().find("프린터: " + sim.address()), std::string::npos);
  cli.type("n\n");
  EXPECT_EQ(cli.wait(60s), 1) << cli.seen();
  EXPECT_EQ(sim.logins(), 0);
  EXPECT_EQ(sim.entries(), printer_sim::Simulator::seed_entries());
}

TEST(CliTerminal, PasswordAskedWithoutEchoAndTheYesDeletesOnlyTheNamedEntry) {
  printer_sim::Simulator sim(with_password());
  sim.start();
  TerminalCli cli({"delete", "--target", "scan", "--printer", sim.address()}, {});
  ASSERT_TRUE(cli.wait_for("[y/N]", 60s)) << cli.seen();
  cli.type("y\n");
  ASSERT_TRUE(cli.wait_for("관리자 PW: ", 60s)) << cli.seen();
  cli.type(std::string(kAdminPassword) + "\n");
  EXPECT_EQ(cli.wait(240s), 0) << cli.seen();
  // The terminal never showed it: not as typed, not in the log.
  EXPECT_EQ(cli.seen().find(kAdminPassword), std::string::npos) << cli.seen();
  EXPECT_EQ(sim.entries(),
            automation_test::without_entry(printer_sim::Simulator::seed_entries(), "scan"));
  EXPECT_EQ(sim.logouts(), 1);
}

}  // namespace
