#include "services/window_state.h"

#include <limits>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvela::services {

namespace {

using nlohmann::json;

// The file is small and flat; anything nested deeper is not one of ours.
constexpr std::size_t kMaxDepth = 64;

// A first pass over the text that refuses what the tree parser would let through silently: a key given
// twice in one object (the tree keeps the last), and nesting past kMaxDepth.
class DuplicateKeyCheck final : public nlohmann::json_sax<json> {
 public:
  std::string fault;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    if (!levels_.back().keys.insert(name).second) {
      fault = "duplicate key `" + name + "`";
      return false;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    fault = e.what();
    return false;
  }

 private:
  struct Level {
    bool object = false;
    std::set<std::string> keys;
  };
  bool open(bool object) {
    if (levels_.size() >= kMaxDepth) {
      fault = "nested too deeply";
      return false;
    }
    levels_.push_back(Level{object, {}});
    return true;
  }
  bool close() {
    levels_.pop_back();
    return true;
  }
  std::vector<Level> levels_;
};

std::expected<void, std::string> read_unsigned(const json& record, const char* key, std::uint32_t& out) {
  const auto it = record.find(key);
  if (it == record.end()) return std::unexpected(std::string("missing field `") + key + "`");
  if (!it->is_number_unsigned() || it->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(std::string("`") + key + "` is not an unsigned 32-bit integer");
  }
  out = static_cast<std::uint32_t>(it->get<std::uint64_t>());
  return {};
}

std::expected<void, std::string> read_signed(const json& record, const char* key, std::int32_t& out) {
  const auto it = record.find(key);
  if (it == record.end()) return std::unexpected(std::string("missing field `") + key + "`");
  bool in_range = false;
  if (it->is_number_unsigned()) {
    in_range = it->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  } else if (it->is_number_integer()) {
    const std::int64_t n = it->get<std::int64_t>();
    in_range = n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
  }
  if (!in_range) return std::unexpected(std::string("`") + key + "` is not a signed 32-bit integer");
  out = static_cast<std::int32_t>(it->get<std::int64_t>());
  return {};
}

std::expected<void, std::string> read_bool(const json& record, const char* key, bool& out) {
  const auto it = record.find(key);
  if (it == record.end()) return std::unexpected(std::string("missing field `") + key + "`");
  if (!it->is_boolean()) return std::unexpected(std::string("`") + key + "` is not a boolean");
  out = it->get<bool>();
  return {};
}

std::expected<SavedWindowRecord, std::string> read_record(const json& value) {
  if (!value.is_object()) return std::unexpected(std::string("a record is not an object"));
  SavedWindowRecord r;
  std::expected<void, std::string> steps[] = {
      read_unsigned(value, "width", r.width),
      read_unsigned(value, "height", r.height),
      read_signed(value, "x", r.x),
      read_signed(value, "y", r.y),
      read_signed(value, "prev_x", r.prev_x),
      read_signed(value, "prev_y", r.prev_y),
      read_bool(value, "maximized", r.maximized),
      read_bool(value, "visible", r.visible),
      read_bool(value, "decorated", r.decorated),
      read_bool(value, "fullscreen", r.fullscreen),
  };
  for (auto& step : steps) {
    if (!step) return std::unexpected(std::move(step.error()));
  }
  return r;
}

}  // namespace

std::expected<WindowStateTable, std::string> parse_window_state(std::string_view text) {
  DuplicateKeyCheck check;
  if (!json::sax_parse(text, &check, json::input_format_t::json, true, false)) {
    return std::unexpected(check.fault.empty() ? std::string("not JSON") : check.fault);
  }
  const json document = json::parse(text, nullptr, false, false);
  if (document.is_discarded()) return std::unexpected(std::string("not JSON"));
  if (!document.is_object()) return std::unexpected(std::string("the file is not an object of records"));
  WindowStateTable table;
  for (const auto& [label, value] : document.items()) {
    auto record = read_record(value);
    if (!record) return std::unexpected("window `" + label + "`: " + record.error());
    table.emplace(label, *record);
  }
  return table;
}

std::string encode_window_state(const WindowStateTable& table) {
  nlohmann::ordered_json document = nlohmann::ordered_json::object();
  for (const auto& [label, r] : table) {
    nlohmann::ordered_json& record = document[label];
    record["width"] = r.width;
    record["height"] = r.height;
    record["x"] = r.x;
    record["y"] = r.y;
    record["prev_x"] = r.prev_x;
    record["prev_y"] = r.prev_y;
    record["maximized"] = r.maximized;
    record["visible"] = r.visible;
    record["decorated"] = r.decorated;
    record["fullscreen"] = r.fullscreen;
  }
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace corvela::services
