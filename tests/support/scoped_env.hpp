#pragma once
// Sets (or, with nothing, unsets) an environment variable for the scope and
// puts back what was there before. Children started meanwhile inherit it.
#include <optional>
#include <string>

namespace test_support {

class ScopedEnv {
 public:
  // `value` is UTF-8 text; on Windows it reaches the variable as UTF-16.
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace test_support
