/*
 * Builds the full path of PowerShell under the Windows system directory and has it list the
 * printer ports, with a bounded wait.
 */
#include "platform/windows_api.hpp"

#include "host/host_discovery.hpp"
#include "host/printer_ports.hpp"

namespace host {

std::filesystem::path default_powershell_path() {
  std::wstring folder(MAX_PATH, L'\0');
  UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  if (length >= folder.size()) {  // too small: `length` is the size needed
    folder.resize(length);
    length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  }
  // On success the length leaves out the terminator, so it stays below the buffer's size.
  if (length == 0 || length >= folder.size()) return {};
  folder.resize(length);
  return std::filesystem::path(folder + L"\\WindowsPowerShell\\v1.0\\powershell.exe");
}

PortQuery look_up_installed_printer_ips() {
  return query_printer_ports_powershell(default_powershell_path(), kPortQueryWait);
}

}  // namespace host
