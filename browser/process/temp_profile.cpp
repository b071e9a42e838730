#include "browser/process/temp_profile.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "browser/errors.hpp"
#include "browser/idle_hook.hpp"
#include "browser/process/process.hpp"
#include "platform/processes.hpp"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace browser::detail {
namespace {

constexpr std::size_t kSuffixChars = 12;

std::string random_suffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out(kSuffixChars, 'x');
  for (auto& c : out) c = kAlphabet[rng() % (sizeof(kAlphabet) - 1)];
  return out;
}

// The process that made a profile, as its owner file records it.
struct OwnerRecord {
  long pid = 0;
  std::uint64_t start = 0;
  std::string host;
};

const OwnerRecord& this_process() {
  static const OwnerRecord self{
      platform::current_process_id(),
      platform::process_start_time(platform::current_process_id()).value_or(0),
      platform::host_name()};
  return self;
}

// Written whole under another name, then renamed: a sweep never reads half
// a record. A profile without one falls under the age rule.
void write_owner_file(const std::filesystem::path& profile) noexcept {
  try {
    const OwnerRecord& self = this_process();
    const auto partial = profile / (std::string(kOwnerFileName) + ".new");
    {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      out << "pid=" << self.pid << "\nstart=" << self.start << "\nhost=" << self.host << "\n";
      if (!out.flush()) return;
    }
    std::error_code ec;
    std::filesystem::rename(partial, profile / kOwnerFileName, ec);
  } catch (...) {
  }
}

std::optional<OwnerRecord> read_owner_file(const std::filesystem::path& profile) {
  const auto file = profile / kOwnerFileName;
  std::error_code ec;
  if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::regular ||
      std::filesystem::file_size(file, ec) > 4096) {
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  OwnerRecord record;
  bool pid = false;
  bool start = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    std::istringstream value(line.substr(equals + 1));
    if (key == "pid") pid = static_cast<bool>(value >> record.pid) && record.pid > 0;
    if (key == "start") start = static_cast<bool>(value >> record.start);
    if (key == "host") record.host = line.substr(equals + 1);
  }
  if (!pid || !start) return std::nullopt;
  return record;
}

// The profiles this process's TempProfile objects hold now, by their names
// (random, so unique whichever base they are in and however it is spelt).
struct HeldProfiles {
  std::mutex mutex;
  std::set<std::filesystem::path> names;
};

HeldProfiles& held_profiles() {
  static HeldProfiles held;
  return held;
}

void hold(const std::filesystem::path& path, bool held) {
  HeldProfiles& h = held_profiles();
  std::lock_guard lock(h.mutex);
  if (held) {
    h.names.insert(path.filename());
  } else {
    h.names.erase(path.filename());
  }
}

bool held_here(const std::filesystem::path& path) {
  HeldProfiles& h = held_profiles();
  std::lock_guard lock(h.mutex);
  return h.names.count(path.filename()) > 0;
}

enum class Owner {
  kUnknown,  // no owner file, or one from another machine
  kLive,
  kEnded,
};

Owner owner_of(const std::filesystem::path& profile) {
  const std::optional<OwnerRecord> owner = read_owner_file(profile);
  const OwnerRecord& self = this_process();
  if (!owner || owner->host != self.host) return Owner::kUnknown;
  if (owner->pid == self.pid && owner->start == self.start) {
    return held_here(profile) ? Owner::kLive : Owner::kEnded;
  }
  if (platform::process_state(owner->pid) != platform::ProcessState::kRunning) return Owner::kEnded;
  // Another process may have its id now. Either start time unknown: unsure,
  // so alive.
  const std::optional<std::uint64_t> start = platform::process_start_time(owner->pid);
  return start && owner->start != 0 && *start != owner->start ? Owner::kEnded : Owner::kLive;
}

}  // namespace

bool profile_base_fits(const std::filesystem::path& base) {
#ifdef _WIN32
  (void)base;
  return true;
#else
  // $TMPDIR/<the browser's folder>/SingletonSocket, with TMPDIR our
  // <profile>/Temp. The longest folder name of the browsers we drive is
  // Chromium's "org.chromium.Chromium.XXXXXX" (Chrome's and Edge's are
  // shorter). A Unix socket's path holds at most 107 bytes.
  constexpr std::size_t kBrowserFolderChars = 28;
  constexpr std::size_t kSocketPathMax = 107;
  const std::size_t socket = base.native().size() + 1 + std::strlen(kProfilePrefix) + kSuffixChars +
                             1 + std::strlen(kBrowserTempFolder) + 1 + kBrowserFolderChars +
                             std::strlen("/SingletonSocket");
  return socket <= kSocketPathMax;
#endif
}

std::vector<std::filesystem::path> profile_bases() {
  std::vector<std::filesystem::path> bases;
  std::error_code ec;
  const auto temp = std::filesystem::temp_directory_path(ec);
  if (!ec) bases.push_back(temp);
#ifndef _WIN32
  const std::filesystem::path short_base = "/tmp";
  const bool known = !bases.empty() && std::filesystem::equivalent(bases.front(), short_base, ec);
  if (!known && std::filesystem::is_directory(short_base, ec)) bases.push_back(short_base);
#endif
  return bases;
}

TempProfile::TempProfile() {
  std::error_code ec;
  const auto bases = profile_bases();
  if (bases.empty()) {
    [[maybe_unused]] const auto none = std::filesystem::temp_directory_path(ec);
    throw Error("no temporary folder: " + ec.message());
  }
  const auto fitting = std::find_if(bases.begin(), bases.end(), profile_base_fits);
  const auto& base = fitting != bases.end() ? *fitting : bases.front();
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto candidate = base / (kProfilePrefix + random_suffix());
    // create_directory is atomic: false means the name was taken.
    if (std::filesystem::create_directory(candidate, ec)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, ec);
      path_ = std::move(candidate);
      hold(path_, true);
      write_owner_file(path_);
      return;
    }
    if (ec) throw Error("cannot create a profile folder: " + ec.message());
  }
  throw Error("cannot create a profile folder under " + base.string());
}

TempProfile::~TempProfile() {
  const auto path = path_;
  remove();
  // One left behind is the sweep's, even while this process lives on.
  if (!path.empty()) hold(path, false);
}

void TempProfile::remove() noexcept {
  if (path_.empty()) return;
#ifdef _WIN32
  // Files of processes that have just ended can stay locked for a moment,
  // and an antivirus scanner holds a new file for longer: a few seconds in
  // all, with growing pauses.
  constexpr auto kGiveUpAfter = std::chrono::seconds(5);
#else
  // Nothing holds a folder here once its processes are gone: a failure is
  // lasting.
  constexpr auto kGiveUpAfter = std::chrono::seconds(1);
#endif
  const auto give_up = std::chrono::steady_clock::now() + kGiveUpAfter;
  auto pause = std::chrono::milliseconds(10);
  for (;;) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (!ec && !std::filesystem::exists(path_, ec)) {
      path_.clear();
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= give_up) return;
    detail::idle_sleep(
        std::min(pause, std::chrono::ceil<std::chrono::milliseconds>(give_up - now)));
    pause = std::min(pause * 2, std::chrono::milliseconds(500));
  }
}

namespace {

// A real folder (not a link) that this user owns. On Windows the temporary
// folder is the user's own already.
bool own_real_folder(const std::filesystem::path& path) {
#ifdef _WIN32
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::directory;
#else
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
#endif
}

}  // namespace

void sweep_stale_profiles(const std::filesystem::path& base, std::chrono::seconds min_age) {
  try {
    std::error_code ec;
    std::vector<std::filesystem::path> stale;
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
      const auto name = entry.path().filename().string();
      if (name.rfind(kProfilePrefix, 0) != 0 || !own_real_folder(entry.path())) continue;
      const Owner owner = owner_of(entry.path());
      if (owner == Owner::kLive) continue;
      if (owner == Owner::kUnknown) {
        const auto changed = std::filesystem::last_write_time(entry.path(), ec);
        if (ec || std::filesystem::file_time_type::clock::now() - changed < min_age) continue;
      }
      stale.push_back(entry.path());
    }
    for (const auto& path : stale) {
      if (profile_in_use(path)) continue;
      // remove_all deletes links inside, never what they point to.
      std::filesystem::remove_all(path, ec);
    }
  } catch (...) {
    // A sweep that fails leaves folders behind; the launch goes on.
  }
}

}  // namespace browser::detail
