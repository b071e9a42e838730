#include <cstdlib>
#include <cstring>

#include "cli/password.hpp"

extern char** environ;

namespace cli {

std::optional<std::string> take_password_from_environment() {
  const char* value = std::getenv(kPasswordVariable);
  if (value == nullptr) return std::nullopt;
  std::string password = value;
  // unsetenv only drops the pointer: the bytes stay in the block the process
  // started with, which /proc/<pid>/environ shows to anyone who may read it.
  // Every copy of the variable is overwritten there first.
  const std::size_t name_length = std::strlen(kPasswordVariable);
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, kPasswordVariable, name_length) != 0 || (*entry)[name_length] != '=') {
      continue;
    }
    volatile char* byte = *entry + name_length + 1;
    while (*byte != '\0') *byte++ = '\0';
  }
  unsetenv(kPasswordVariable);
  return password;
}

}  // namespace cli
