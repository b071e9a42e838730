#pragma once
// What the Windows tests of the browser search and its policy share: a
// private registry standing for both hives, and stand-in browser files.
// Windows only.
#include "platform/windows_api.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "host/pc_lookup.hpp"
#include "host/windows_registry.hpp"
#include "platform/wide_text.hpp"
#include "tests/support/temp_dir.hpp"

namespace test_support {

// HKLM\<key> and HKCU\<key> as HKCU\Software\TavemirTest\<pid>\HKLM\<key>
// and ...\HKCU\<key>, removed at the end of the scope.
class PrivateRegistry {
 public:
  PrivateRegistry() : base_(L"Software\\TavemirTest\\" + std::to_wstring(GetCurrentProcessId())) {
    clear();
  }
  PrivateRegistry(const PrivateRegistry&) = delete;
  PrivateRegistry& operator=(const PrivateRegistry&) = delete;
  // The empty parent key stays: another test process may be creating its
  // own key beneath it.
  ~PrivateRegistry() { clear(); }

  void clear() { RegDeleteTreeW(HKEY_CURRENT_USER, base_.c_str()); }
  void set_dword(host::Hive hive, const std::string& key, const std::string& name, DWORD value) {
    set(hive, key, name, REG_DWORD, &value, sizeof value);
  }
  void set_text(host::Hive hive, const std::string& key, const std::string& name,
                const std::string& value, DWORD type = REG_SZ) {
    const std::wstring wide = platform::widen_utf8(value);
    set(hive, key, name, type, wide.c_str(),
        static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  }
  host::PcLookup lookup() const { return host::pc_lookup(host::WindowsRegistry::beneath(base_)); }

 private:
  void set(host::Hive hive, const std::string& key, const std::string& name, DWORD type,
           const void* data, DWORD size) {
    const std::wstring path = base_ +
                              (hive == host::Hive::LocalMachine ? L"\\HKLM\\" : L"\\HKCU\\") +
                              platform::widen_utf8(key);
    HKEY opened = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &opened, nullptr) != ERROR_SUCCESS) {
      throw std::runtime_error("cannot create the test's registry key " + key);
    }
    const LSTATUS status = RegSetValueExW(opened, platform::widen_utf8(name).c_str(), 0, type,
                                          static_cast<const BYTE*>(data), size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS) throw std::runtime_error("cannot set " + key + "\\" + name);
  }

  std::wstring base_;
};

// Stand-in files for Edge and Chrome in a folder of the test's own.
struct StandIns {
  TempDir dir{"policy"};
  std::filesystem::path edge = dir.path() / "msedge.exe";
  std::filesystem::path chrome = dir.path() / "chrome.exe";
  StandIns() {
    std::ofstream(edge) << "stand-in";
    std::ofstream(chrome) << "stand-in";
  }
};

}  // namespace test_support
