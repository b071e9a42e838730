#include "browser/temp_profile.hpp"

#include <chrono>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "browser/errors.hpp"

namespace browser::detail {
namespace {

std::string random_suffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out(12, 'x');
  for (auto& c : out) c = kAlphabet[rng() % (sizeof(kAlphabet) - 1)];
  return out;
}

}  // namespace

TempProfile::TempProfile() {
  std::error_code ec;
  const auto base = std::filesystem::temp_directory_path(ec);
  if (ec) throw Error("no temporary folder: " + ec.message());
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto candidate = base / ("tavemir-profile-" + random_suffix());
    // create_directory is atomic: false means the name was taken.
    if (std::filesystem::create_directory(candidate, ec)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, ec);
      path_ = std::move(candidate);
      return;
    }
    if (ec) throw Error("cannot create a profile folder: " + ec.message());
  }
  throw Error("cannot create a profile folder under " + base.string());
}

TempProfile::~TempProfile() { remove(); }

void TempProfile::remove() noexcept {
  if (path_.empty()) return;
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (!ec && !std::filesystem::exists(path_, ec)) {
      path_.clear();
      return;
    }
    // On Windows the files of a process that has just exited can stay locked
    // for a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace browser::detail
