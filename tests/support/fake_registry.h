/*
 * Keeps one state per hive and key pair, and a handed-out handle carries only that pair, so later
 * calls through it reach the state a test set up with at(). Each registry call is logged before
 * its outcome is decided, so refused and failed calls show in the log too. Access is checked when
 * a key is created or opened; the value calls afterwards look only at their own failure settings
 * and the stored values.
 */
#pragma once
// A registry of two hives kept in memory, for driving every branch of the start-with-session code: each
// key can be missing, refused for reading or writing, or made to fail with any error; every call is
// recorded ("create Run LM", "set Run CU Corvela Up+", ...).

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/autostart.h"

namespace corvela::test {

class FakeRegistry final : public platform::StartupRegistry {
 public:
  using Hive = platform::RegistryHive;
  using Key = platform::StartupKey;
  using Error = platform::RegistryError;

  struct KeyState {
    bool exists = false;
    bool deny_read = false;
    bool deny_write = false;
    std::optional<Error> fail_open;  // any other failure of opening or creating
    std::optional<Error> fail_set;
    std::optional<Error> fail_delete;
    std::map<std::string, platform::RegistryValue> values;
  };

  // Adds a default state, with exists false, for a pair not seen before. The reference stays valid
  // as other pairs are added, since map insertion moves no entries.
  KeyState& at(Hive hive, Key key) { return keys_[{hive, key}]; }
  std::vector<std::string> calls;

  static Error denied() { return Error{platform::kRegistryAccessDenied, "Acceso denegado."}; }
  static Error not_found() {
    return Error{platform::kRegistryFileNotFound, "El sistema no puede encontrar el archivo especificado."};
  }

  platform::RegistryResult<platform::RegistryKey> create_key(Hive hive, Key key, std::uint32_t access) override {
    record("create", hive, key);
    KeyState& state = at(hive, key);
    // Checked before exists is set, so a refused create leaves a missing key missing. Creating a
    // key that exists keeps its values.
    if (auto refused = check(state, access)) return std::unexpected(*refused);
    state.exists = true;
    ++open_keys;
    return platform::RegistryKey{hive, key, 0};
  }
  platform::RegistryResult<platform::RegistryKey> open_key(Hive hive, Key key, std::uint32_t access) override {
    record("open", hive, key);
    KeyState& state = at(hive, key);
    // A missing key is reported ahead of any refusal: with fail_open set on it, open_key still
    // answers not found, while create_key gives the fail_open error.
    if (!state.exists) return std::unexpected(not_found());
    if (auto refused = check(state, access)) return std::unexpected(*refused);
    ++open_keys;
    return platform::RegistryKey{hive, key, 0};
  }
  platform::RegistryResult<void> set_value(const platform::RegistryKey& key, std::string_view name,
                                           const platform::RegistryValue& value) override {
    record("set", key.hive, key.key, name);
    KeyState& state = at(key.hive, key.key);
    if (state.fail_set) return std::unexpected(*state.fail_set);
    state.values[std::string(name)] = value;
    return {};
  }
  platform::RegistryResult<platform::RegistryValue> query_value(const platform::RegistryKey& key,
                                                                std::string_view name) override {
    record("query", key.hive, key.key, name);
    KeyState& state = at(key.hive, key.key);
    auto it = state.values.find(std::string(name));
    if (it == state.values.end()) return std::unexpected(not_found());
    return it->second;
  }
  platform::RegistryResult<void> delete_value(const platform::RegistryKey& key, std::string_view name) override {
    record("delete", key.hive, key.key, name);
    KeyState& state = at(key.hive, key.key);
    if (state.fail_delete) return std::unexpected(*state.fail_delete);
    // erase gives the number of entries removed, so 0 means the name was not there.
    if (state.values.erase(std::string(name)) == 0) return std::unexpected(not_found());
    return {};
  }
  void close_key(const platform::RegistryKey& key) override {
    record("close", key.hive, key.key);
    --open_keys;
  }

  // Keys opened and not closed yet.
  int open_keys = 0;

 private:
  // fail_open wins over both denials. With access 0x3 and only deny_write set, the read test
  // passes, then 0x3 & 0x6 is 0x2 and the call is denied.
  std::optional<Error> check(const KeyState& state, std::uint32_t access) const {
    if (state.fail_open) return state.fail_open;
    if ((access & 0x1) && state.deny_read) return denied();
    if ((access & 0x6) && state.deny_write) return denied();
    return std::nullopt;
  }
  void record(const char* what, Hive hive, Key key, std::string_view name = {}) {
    std::string call =
        std::string(what) + (key == Key::Run ? " Run" : " Approved") + (hive == Hive::LocalMachine ? " LM" : " CU");
    // An empty name adds nothing, so such a query is logged as "query Run CU".
    if (!name.empty()) call += " " + std::string(name);
    calls.push_back(std::move(call));
  }
  std::map<std::pair<Hive, Key>, KeyState> keys_;
};

}  // namespace corvela::test
