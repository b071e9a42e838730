/*
 * Runs one child process per printer and gathers their output on a single thread. Two reader
 * threads per child and the stop listener do nothing but queue events; the main loop takes these
 * one at a time, so the log, the output stream and the table of members need no lock. A child
 * leaves the table when both its streams have ended, which frees a place for the next printer. A
 * stop request bars new starts, goes to the running children and sets a deadline, after which they
 * are killed.
 */
#include "cli/fleet.hpp"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "automation/run_report.hpp"
#include "cli/interrupt.hpp"
#include "cli/member_output.hpp"
#include "cli/member_process.hpp"

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;
using Stream = MemberProcess::Stream;

// Far more than any log line; the result line of a 2000-entry book is some
// hundred kilobytes.
constexpr std::size_t kMaxLogLine = 16 * 1024;
constexpr std::size_t kMaxResultLine = 64 * 1024 * 1024;

// The largest size_t, which no index into the printers can reach.
constexpr std::size_t kStopEvent = static_cast<std::size_t>(-1);

// What the reader threads and the stop listener tell the main thread, which
// alone writes output and starts or ends members.
struct Event {
  std::size_t member = kStopEvent;  // a printer's index, or kStopEvent
  Stream stream = Stream::kOut;
  std::string bytes;  // empty: the stream has ended
};

// Many threads push, one takes. The queue has no bound, so a reader never waits for the main
// thread and goes on draining its child's pipe.
class Events {
 public:
  void push(Event event) {
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(std::move(event));
    }
    ready_.notify_one();
  }
  // The next event; nothing when `deadline` passes first.
  std::optional<Event> next(std::optional<Clock::time_point> deadline) {
    std::unique_lock lock(mutex_);
    const auto has_event = [this] { return !queue_.empty(); };
    if (deadline) {
      // An event already queued is returned even when the deadline has passed; nothing comes back
      // only when the queue is empty too.
      if (!ready_.wait_until(lock, *deadline, has_event)) return std::nullopt;
    } else {
      ready_.wait(lock, has_event);
    }
    Event event = std::move(queue_.front());
    queue_.pop_front();
    return event;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Event> queue_;
};

// The reader threads hold a reference to `process`, so a Member must stay at one address while
// they run: it lives behind a unique_ptr and can't be copied.
struct Member {
  Member(const std::filesystem::path& program, const std::vector<std::string>& args)
      : process(program, args) {}
  ~Member() {
    // Reads end once the process and its tree have.
    process.kill_tree();
    for (std::thread* reader : {&out_reader, &err_reader}) {
      // Not joinable when the start failed before the threads were made, or when end() has joined
      // them. Destroying a thread that is still joinable would terminate the program.
      if (reader->joinable()) reader->join();
    }
  }
  Member(const Member&) = delete;
  Member& operator=(const Member&) = delete;

  MemberProcess process;
  std::thread out_reader;
  std::thread err_reader;
  LineSplitter out_lines{kMaxResultLine};
  LineSplitter err_lines{kMaxLogLine};
  std::optional<PrinterOutcome> result;
  int open_streams = 2;
  Clock::time_point started = Clock::now();
};

// Each stream has a thread of its own, so a child that fills one pipe is not stalled while the
// other is being read. The empty read is pushed as well before returning: it is the end mark that
// take() counts.
void read_stream(MemberProcess& process, Stream stream, std::size_t index, Events& events) {
  char buffer[8192];
  for (;;) {
    const std::size_t got = process.read(stream, buffer, sizeof buffer);
    events.push({index, stream, std::string(buffer, got)});
    if (got == 0) return;
  }
}

// The volatile writes keep the compiler from dropping the loop as dead stores to a string about to
// be destroyed.
void wipe(std::string& secret) {
  volatile char* byte = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) byte[i] = '\0';
}

class Fleet {
 public:
  // Keeps references to all arguments but `jobs`, so they must outlive the Fleet. A `jobs` below 1
  // counts as 1; with 0 no member could start.
  Fleet(const std::filesystem::path& program, const RunInputs& inputs,
        const std::vector<std::string>& printers, int jobs, automation::Log& log, std::ostream& out)
      : program_(program),
        inputs_(inputs),
        printers_(printers),
        jobs_(static_cast<std::size_t>(jobs < 1 ? 1 : jobs)),
        log_(log),
        out_(out),
        members_(printers.size()),
        outcomes_(printers.size()) {}

  std::vector<PrinterOutcome> run() {
    // The default Event carries kStopEvent. The listener is destroyed when run() returns, before
    // `events_`, which its thread pushes to.
    const StopListener listener([this] { events_.push({}); });
    start_members();
    while (running_ > 0) {
      std::optional<Event> event = events_.next(stop_deadline_);
      if (!event) {
        // The loop goes on after the kill: the ended streams still arrive as events and bring
        // `running_` down to 0.
        kill_running();
        continue;
      }
      if (event->member == kStopEvent) {
        pass_on_stop();
      } else {
        take(event->member, event->stream, event->bytes);
      }
      start_members();
    }
    // `next_` is the first printer not started. With five printers and `next_` at 3, the line
    // names the fourth and fifth.
    if (const char* request = stop_request(); request != nullptr && next_ < printers_.size()) {
      log_.log(not_started_line(
          request, {printers_.begin() + static_cast<std::ptrdiff_t>(next_), printers_.end()}));
    }
    std::vector<PrinterOutcome> outcomes;
    for (std::optional<PrinterOutcome>& outcome : outcomes_) {
      if (outcome) outcomes.push_back(std::move(*outcome));
    }
    return outcomes;
  }

 private:
  void start_members() {
    // Asks for the request itself, not `stopping_`, so nothing starts while the stop event still
    // waits in the queue. A failed start leaves `running_` as it was, and the loop moves straight
    // on to the next printer.
    while (running_ < jobs_ && next_ < printers_.size() && !stop_requested()) {
      start(next_++);
    }
  }

  void start(std::size_t index) {
    const std::string& printer = printers_[index];
    auto member = std::make_unique<Member>(program_, member_arguments(inputs_, printer));
    if (!member->process.started()) {
      PrinterOutcome outcome;
      outcome.printer = printer;
      outcome.error = "실행 프로세스를 시작하지 못했습니다: " + member->process.start_error();
      log_.log(printer + " | " + automation::failure_line(false, outcome.error));
      finish(index, std::move(outcome));
      return;
    }
    std::string password_line = inputs_.password + "\n";
    // Written by the main thread before the member enters the table, so a stop line can't get
    // ahead of the password.
    member->process.write_input(password_line);
    wipe(password_line);
    // Moving the unique_ptr leaves the object where it is, so this reference stays good for the
    // threads.
    Member& started = *member;
    members_[index] = std::move(member);
    ++running_;
    started.out_reader =
        std::thread(read_stream, std::ref(started.process), Stream::kOut, index, std::ref(events_));
    started.err_reader =
        std::thread(read_stream, std::ref(started.process), Stream::kErr, index, std::ref(events_));
  }

  void take(std::size_t index, Stream stream, const std::string& bytes) {
    Member& member = *members_[index];
    LineSplitter& lines = stream == Stream::kOut ? member.out_lines : member.err_lines;
    // A chunk may end in the middle of a line or hold several; the splitter keeps the rest for the
    // next chunk. Each stream has its own, so their pieces never mix.
    std::vector<std::string> complete = lines.add(bytes);
    if (bytes.empty()) {
      if (std::optional<std::string> rest = lines.finish()) complete.push_back(std::move(*rest));
    }
    for (const std::string& line : complete) {
      if (stream == Stream::kErr) {
        log_.log(member_log_message(printers_[index], line));
      } else if (auto result = read_member_record(printers_[index], line)) {
        member.result = std::move(result);
      }
    }
    // Must stay last: end() destroys the member that `member` and `lines` refer to. No event for
    // this index can follow, as each reader pushes its end mark last.
    if (bytes.empty() && --member.open_streams == 0) end(index);
  }

  // Both of its streams have ended: so has the member, or it is about to.
  void end(std::size_t index) {
    // Leaves a null entry in the table, which pass_on_stop() and kill_running() skip.
    std::unique_ptr<Member> member = std::move(members_[index]);
    --running_;
    member->out_reader.join();
    member->err_reader.join();
    const int status = member->process.wait();
    const std::string& printer = printers_[index];
    PrinterOutcome outcome;
    if (member->result) {
      outcome = std::move(*member->result);
    } else {
      outcome.printer = printer;
      outcome.elapsed =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - member->started);
    }
    // 130: the member stopped on our word (or on a signal of its own); no
    // result after our word: it had to be killed.
    const char* request = stop_request();
    if (!outcome.ok && (status == 130 || (!member->result && request != nullptr))) {
      outcome.interrupted = true;
      outcome.names.clear();
      if (!member->result) outcome.error = "중단됨(" + std::string(request) + ")";
    } else if (!member->result) {
      // Exit status 0 comes here too: without a result record the run counts as failed.
      outcome.error =
          "실행 프로세스가 결과 없이 끝났습니다(종료 상태 " + std::to_string(status) + ")";
      log_.log(printer + " | " + automation::failure_line(false, outcome.error));
    }
    finish(index, std::move(outcome));
  }

  // Failed starts and ended runs both pass through here. Results are written in the order the runs
  // end, while `outcomes_` keeps the printers' order. The write comes first because the move
  // empties `outcome`.
  void finish(std::size_t index, PrinterOutcome outcome) {
    write_result(inputs_, outcome, true, out_);
    outcomes_[index] = std::move(outcome);
  }

  void tell_stop(Member& member) {
    // The line has to go before the close: an end of input without it tells the member that its
    // parent has gone.
    member.process.write_input(std::string(stop_request()) + "\n");
    member.process.close_input();
  }

  void pass_on_stop() {
    // A second stop event must not move the deadline.
    if (stopping_) return;
    stopping_ = true;
    stop_deadline_ = Clock::now() + kMemberStopGrace;
    for (const std::unique_ptr<Member>& member : members_) {
      if (member) tell_stop(*member);
    }
  }

  void kill_running() {
    // With the passed deadline left in place, next() would return at once on an empty queue, and
    // the loop would spin until the streams end.
    stop_deadline_.reset();
    for (const std::unique_ptr<Member>& member : members_) {
      if (member) member->process.kill_tree();
    }
  }

  const std::filesystem::path& program_;
  const RunInputs& inputs_;
  const std::vector<std::string>& printers_;
  const std::size_t jobs_;
  automation::Log& log_;
  std::ostream& out_;
  // Declared before `members_` and so destroyed after it: the readers that push here are joined by
  // then.
  Events events_;
  std::vector<std::unique_ptr<Member>> members_;  // by printer, while running
  std::vector<std::optional<PrinterOutcome>> outcomes_;
  std::size_t next_ = 0;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::optional<Clock::time_point> stop_deadline_;
};

}  // namespace

// For kEntries neither --target nor --server-ip is given; kDelete gets --target and --yes. --jobs
// is not passed on, so the member keeps the default of 1.
std::vector<std::string> member_arguments(const RunInputs& inputs, const std::string& printer) {
  // name=value: a value that starts with "-" stays a value.
  std::vector<std::string> args = {action_name(inputs.command), "--printer=" + printer,
                                   "--admin=" + inputs.admin_id};
  if (inputs.command != Command::kEntries) args.push_back("--target=" + inputs.target_name);
  if (inputs.command == Command::kUpdate) args.push_back("--server-ip=" + inputs.server_ip);
  if (inputs.command == Command::kDelete) args.push_back("--yes");
  if (inputs.headful) args.push_back("--headful");
  for (const std::string& fingerprint : inputs.trusted_certificates) {
    args.push_back("--trust-cert=" + fingerprint);
  }
  for (const char* flag : {"--json", "--password-stdin", "--fleet-member"}) args.push_back(flag);
  return args;
}

std::vector<PrinterOutcome> run_fleet(const std::filesystem::path& program, const RunInputs& inputs,
                                      const std::vector<std::string>& printers, int jobs,
                                      automation::Log& log, std::ostream& out) {
  // If run() throws, destroying the temporary still kills and joins the members left in its table.
  return Fleet(program, inputs, printers, jobs, log, out).run();
}

}  // namespace cli
