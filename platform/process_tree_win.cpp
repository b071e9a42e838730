#include "platform/windows_api.hpp"
// tlhelp32.h needs windows.h first.
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/handle.hpp"
#include "platform/process_tree.hpp"
#include "platform/processes.hpp"

namespace platform {
namespace {

// Time left of a bound taken at `start`; kWaitForever stays so.
class Bound {
 public:
  explicit Bound(unsigned long wait_ms) : wait_ms_(wait_ms), start_(GetTickCount64()) {}
  DWORD left() const {
    if (wait_ms_ == kWaitForever) return INFINITE;
    const ULONGLONG spent = GetTickCount64() - start_;
    return spent >= wait_ms_ ? 0 : static_cast<DWORD>(wait_ms_ - spent);
  }

 private:
  unsigned long wait_ms_;
  ULONGLONG start_;
};

// A process of the tree, held open: while we hold it, its id is not given to
// another process, so parent links to it stay true.
struct Member {
  DWORD pid;
  Handle handle;
  std::uint64_t created;
};

std::vector<Member> root_only(HANDLE process) {
  std::vector<Member> members;
  HANDLE copy = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &copy, 0, FALSE,
                      DUPLICATE_SAME_ACCESS)) {
    members.push_back({GetProcessId(process), Handle(copy), process_creation_time(process)});
  }
  return members;
}

// Adds every process whose parent is a member and that was created after
// it. Returns how many it added.
std::size_t add_descendants(std::vector<Member>& members, DWORD access) {
  const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return 0;
  std::vector<std::pair<DWORD, DWORD>> links;  // a process, its parent
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    links.emplace_back(entry.th32ProcessID, entry.th32ParentProcessID);
  }
  const auto member = [&](DWORD pid) {
    return std::find_if(members.begin(), members.end(),
                        [pid](const Member& m) { return m.pid == pid; });
  };
  std::size_t added = 0;
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, parent] : links) {
      if (pid == 0 || pid == parent || member(pid) != members.end()) continue;
      const auto parent_member = member(parent);
      if (parent_member == members.end()) continue;
      const std::uint64_t parent_created = parent_member->created;
      Handle process(OpenProcess(access, FALSE, pid));
      if (!process.valid()) continue;
      const std::uint64_t created = process_creation_time(process.get());
      // Younger than its supposed parent or unknown: the id was reused.
      if (created == 0 || created < parent_created) continue;
      members.push_back({pid, std::move(process), created});
      grew = true;
      ++added;
    }
  }
  return added;
}

bool wait_until_job_is_empty(HANDLE job, const Bound& bound) {
  DWORD pause = 1;
  for (;;) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                   sizeof accounting, nullptr)) {
      return false;
    }
    if (accounting.ActiveProcesses == 0) return true;
    const DWORD left = bound.left();
    if (left == 0) return false;
    // No event tells a job's last process ended unless a completion port
    // was tied to the job from its start; a short, growing pause will do
    // for a wait that ends within milliseconds of the kill.
    Sleep(std::min({pause, left, DWORD{50}}));
    pause *= 2;
  }
}

// No job holds the tree: the parent links are all there is. Terminated
// processes keep their children's parent links true while we hold them,
// so each round finds what the last one's processes started before they
// ended.
bool kill_by_parent_links(HANDLE process, const Bound& bound) {
  std::vector<Member> members = root_only(process);
  TerminateProcess(process, 1);
  constexpr int kRounds = 16;
  for (int round = 0; round < kRounds; ++round) {
    const std::size_t added = add_descendants(
        members, PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION);
    for (const auto& m : members) TerminateProcess(m.handle.get(), 1);
    if (added == 0) break;
  }
  bool ended = WaitForSingleObject(process, bound.left()) == WAIT_OBJECT_0;
  for (const auto& m : members) {
    ended = WaitForSingleObject(m.handle.get(), bound.left()) == WAIT_OBJECT_0 && ended;
  }
  return ended;
}

}  // namespace

bool kill_process_tree(void* job, void* process, unsigned long wait_ms) noexcept {
  const Bound bound(wait_ms);
  try {
    if (job == nullptr) return kill_by_parent_links(process, bound);
  } catch (...) {
    // Out of memory for the walk: the main process at least.
    TerminateProcess(process, 1);
    return false;
  }
  TerminateJobObject(job, 1);
  TerminateProcess(process, 1);
  const bool ended = WaitForSingleObject(process, bound.left()) == WAIT_OBJECT_0;
  // Renderers and the crash handler may still hold the profile's files when
  // the main process is gone.
  return wait_until_job_is_empty(job, bound) && ended;
}

std::vector<unsigned long> descendant_processes(void* process) {
  std::vector<Member> members = root_only(process);
  if (members.empty()) return {};
  add_descendants(members, PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE);
  std::vector<unsigned long> running;
  for (std::size_t i = 1; i < members.size(); ++i) {
    if (WaitForSingleObject(members[i].handle.get(), 0) == WAIT_TIMEOUT) {
      running.push_back(members[i].pid);
    }
  }
  return running;
}

}  // namespace platform
