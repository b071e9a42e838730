#include "browser/process/abort.hpp"

#include <array>
#include <atomic>

#include "browser/process/abort_registry.hpp"

namespace browser {
namespace {

// Slots rather than a container: a signal handler may neither lock nor
// allocate. 0 marks a free slot.
constexpr int kSlots = 64;
std::array<std::atomic<detail::AbortHandle>, kSlots> slots{};
std::atomic<bool> aborted{false};

static_assert(std::atomic<detail::AbortHandle>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void abort_all_browsers() noexcept {
  // The flag first: a browser registered after this sweep sees it and ends
  // itself (register_for_abort), one registered before is swept here.
  aborted.store(true);
  for (auto& slot : slots) {
    const detail::AbortHandle handle = slot.load();
    if (handle != 0) detail::kill_for_abort(handle);
  }
}

bool browsers_aborted() noexcept {
  return aborted.load();
}

namespace detail {

int register_for_abort(AbortHandle handle) noexcept {
  int taken = -1;
  for (int i = 0; i < kSlots && taken < 0; ++i) {
    AbortHandle expected = 0;
    if (slots[static_cast<std::size_t>(i)].compare_exchange_strong(expected, handle)) taken = i;
  }
  if (aborted.load()) kill_for_abort(handle);
  return taken;
}

void withdraw_from_abort(int slot) noexcept {
  if (slot >= 0 && slot < kSlots) slots[static_cast<std::size_t>(slot)].store(0);
}

}  // namespace detail
}  // namespace browser
