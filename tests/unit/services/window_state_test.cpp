#include "services/window_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/app_data.h"
#include "services/window_state_service.h"
#include "support/fake_window.h"
#include "support/roaming_folder.h"
#include "support/system_probe.h"
#include "support/temp_env.h"

namespace corvela::services {
namespace {

namespace fs = std::filesystem;
using framework::Monitor;
using framework::Position;
using framework::Size;
using framework::WindowEvent;
using test::FakeAppHandle;
using test::FakeWindow;
using ::testing::ElementsAre;
using ::testing::Not;

nlohmann::ordered_json record_json(const SavedWindowRecord& r) {
  return {{"width", r.width},
          {"height", r.height},
          {"x", r.x},
          {"y", r.y},
          {"prev_x", r.prev_x},
          {"prev_y", r.prev_y},
          {"maximized", r.maximized},
          {"visible", r.visible},
          {"decorated", r.decorated},
          {"fullscreen", r.fullscreen}};
}

const SavedWindowRecord kSample{1024, 700, 100, 50, 90, 40, false, true, false, false};

// ---- The file form. ----

TEST(WindowStateFile, ReadsEveryRecordAndSkipsUnknownKeys) {
  nlohmann::ordered_json main = record_json(kSample);
  main["zoom"] = {1, 2};
  const std::string text = nlohmann::ordered_json{{"main", main}, {"other", record_json({})}}.dump();
  auto table = parse_window_state(text);
  ASSERT_TRUE(table) << table.error();
  EXPECT_EQ(table->size(), 2u);
  EXPECT_EQ(table->at("main"), kSample);
  EXPECT_EQ(table->at("other"), SavedWindowRecord{});
}

TEST(WindowStateFile, ARecordLackingAnyOneKeyIsRefused) {
  for (const char* key :
       {"width", "height", "x", "y", "prev_x", "prev_y", "maximized", "visible", "decorated", "fullscreen"}) {
    nlohmann::ordered_json main = record_json(kSample);
    main.erase(key);
    EXPECT_FALSE(parse_window_state(nlohmann::ordered_json{{"main", main}}.dump())) << key;
  }
}

TEST(WindowStateFile, ValuesMustHaveTheirTypeAndRange) {
  struct Case {
    const char* key;
    nlohmann::json value;
    bool accepted;
  };
  const Case cases[] = {
      {"width", 4294967295u, true}, {"width", 4294967296u, false}, {"width", -1, false},        {"width", 800.0, false},
      {"height", "600", false},     {"x", -2147483648LL, true},    {"x", -2147483649LL, false}, {"x", 2147483647, true},
      {"y", 2147483648LL, false},   {"prev_x", 1.5, false},        {"prev_y", nullptr, false},  {"maximized", 1, false},
      {"visible", "true", false},   {"decorated", nullptr, false}, {"fullscreen", false, true},
  };
  for (const Case& c : cases) {
    nlohmann::ordered_json main = record_json(kSample);
    main[c.key] = c.value;
    EXPECT_EQ(parse_window_state(nlohmann::ordered_json{{"main", main}}.dump()).has_value(), c.accepted)
        << c.key << " = " << c.value.dump();
  }
}

TEST(WindowStateFile, DuplicatesTrailingTextAndOtherShapesAreRefused) {
  const std::string record = record_json(kSample).dump();
  const std::string cases[] = {
      // The tree parser alone would keep the second "width" or the second "main" silently.
      R"({"main": {"width": 1, )" + record.substr(1) + "}",
      R"({"main": )" + record + R"(, "main": )" + record + "}",
      R"({"main": )" + record + "} x",
      R"({"main": )" + record + "} {}",
      R"({"main": )" + record,
      R"([)" + record + "]",
      R"({"main": [1, 2]})",
      "",
      "null",
  };
  for (const std::string& text : cases) EXPECT_FALSE(parse_window_state(text)) << text;
  EXPECT_TRUE(parse_window_state("{}\n  "));
}

TEST(WindowStateFile, WritesTwoSpaceIndentWithoutTrailingLineBreak) {
  const WindowStateTable table{{"main", SavedWindowRecord{1024, 768, -8, 20, 5, 6, true, false, true, false}}};
  EXPECT_EQ(encode_window_state(table),
            "{\n"
            "  \"main\": {\n"
            "    \"width\": 1024,\n"
            "    \"height\": 768,\n"
            "    \"x\": -8,\n"
            "    \"y\": 20,\n"
            "    \"prev_x\": 5,\n"
            "    \"prev_y\": 6,\n"
            "    \"maximized\": true,\n"
            "    \"visible\": false,\n"
            "    \"decorated\": true,\n"
            "    \"fullscreen\": false\n"
            "  }\n"
            "}");
  auto back = parse_window_state(encode_window_state(table));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, table);
}

// ---- The service over a fake window and a temporary roaming folder. ----

struct WindowStateService : ::testing::Test {
  test::TempFolder temp;
  test::ScopedEnv env;
  test::PrivateRoamingFolder roaming{env, temp, "com.corvela.upplus.ruzudev"};
  FakeAppHandle app;
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>("main");
  std::shared_ptr<WindowStateStore> store = std::make_shared<WindowStateStore>();
  framework::Service service = window_state_service(store);
  fs::path file;

  WindowStateService() {
    file = roaming.path() / "com.corvela.upplus.ruzudev" / ".window-state.json";
    app.add_window(window);
  }

  void write_file(const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  void write_records(const WindowStateTable& table) { write_file(encode_window_state(table)); }
  std::string read_file() const {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  SavedWindowRecord record(const std::string& label = "main") {
    std::lock_guard lock(store->table_mutex);
    return store->table.at(label);
  }
  // Set-up and window creation, as the framework runs them; the calls of the restore are kept.
  void start() {
    ASSERT_TRUE(service.setup(app));
    service.window_created(app, *window);
  }
  void send(WindowEvent event) { service.window_event(app, *window, event); }
  static WindowEvent moved(std::int32_t x, std::int32_t y) {
    WindowEvent e;
    e.kind = WindowEvent::Kind::Moved;
    e.position = {x, y};
    return e;
  }
  static WindowEvent resized(std::uint32_t w, std::uint32_t h) {
    WindowEvent e;
    e.kind = WindowEvent::Kind::Resized;
    e.size = {w, h};
    return e;
  }
  framework::Outcome call(const std::string& command, nlohmann::json payload = nlohmann::json::object()) {
    framework::Outcome outcome;
    framework::Invocation invocation;
    invocation.command = command;
    invocation.payload = framework::JsonText{payload.dump()};
    invocation.app = &app;
    invocation.reply = framework::Reply([&](framework::Outcome o) { outcome = std::move(o); });
    EXPECT_TRUE(service.command(invocation)) << command;
    return outcome;
  }
};

TEST_F(WindowStateService, WithoutAFileTheWindowIsRecordedAsItIsAndShown) {
  window->visible = false;
  window->position = {30, 40};
  start();
  EXPECT_THAT(window->calls, ElementsAre("inner_size", "outer_position", "is_maximized", "is_visible", "is_decorated",
                                         "is_fullscreen", "show", "set_focus"));
  EXPECT_EQ(record(), (SavedWindowRecord{1366, 860, 30, 40, 0, 0, false, false, true, false}));
  EXPECT_TRUE(window->visible);
  EXPECT_TRUE(window->focused);
}

TEST_F(WindowStateService, ARecordEqualToTheDefaultCountsAsNone) {
  write_records({{"main", SavedWindowRecord{}}});
  start();
  EXPECT_THAT(window->calls, Not(::testing::Contains("set_inner_size")));
  EXPECT_THAT(window->calls, ::testing::IsSupersetOf({"show", "set_focus"}));
  EXPECT_EQ(record().width, 1366u);
}

TEST_F(WindowStateService, AnUnusableFileLeavesTheWindowAsTheManifestMadeIt) {
  nlohmann::ordered_json main = record_json(kSample);
  main.erase("fullscreen");
  write_file(nlohmann::ordered_json{{"main", main}}.dump(2));
  start();
  EXPECT_THAT(window->calls, Not(::testing::Contains("set_inner_size")));
  EXPECT_EQ(window->size, (Size{1366, 860}));
}

TEST_F(WindowStateService, ASavedRecordIsAppliedInOrder) {
  write_records({{"main", kSample}});
  start();
  EXPECT_THAT(window->calls, ElementsAre("set_decorations(false)", "monitors", "set_outer_position", "set_inner_size",
                                         "set_fullscreen(false)", "show", "set_focus"));
  EXPECT_EQ(window->position, (Position{100, 50}));
  EXPECT_EQ(window->size, (Size{1024, 700}));
  EXPECT_FALSE(window->decorated);
  EXPECT_EQ(record(), kSample);
}

TEST_F(WindowStateService, ThePositionIsUsedOnlyWhenACornerLiesOnAMonitor) {
  struct Case {
    const char* what;
    std::int32_t x, y;
    std::vector<Monitor> monitors;
    bool moved;
  };
  const std::vector<Monitor> one{{{0, 0}, {1920, 1080}}};
  const Case cases[] = {
      {"every corner off every monitor", 5000, 5000, one, false},
      {"only the bottom-right corner on it", -1000, -700, one, true},
      {"left edge exactly at the monitor's right edge", 1920, 10, one, false},
      {"top edge exactly at the monitor's bottom edge", 10, 1080, one, false},
      {"on the second monitor", 2000, 100, {{{0, 0}, {1920, 1080}}, {{1920, 0}, {1280, 1024}}}, true},
      {"on a monitor left of the primary", -1800, 100, {{{-1920, 0}, {1920, 1080}}, {{0, 0}, {1920, 1080}}}, true},
      {"no monitors at all", 10, 10, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto fresh = std::make_shared<FakeWindow>("main");
    fresh->monitor_list = c.monitors;
    fresh->position = {7, 7};
    SavedWindowRecord saved = kSample;
    saved.x = c.x;
    saved.y = c.y;
    {
      std::lock_guard lock(store->table_mutex);
      store->table["main"] = saved;
    }
    ASSERT_TRUE(restore_window(*store, *fresh, kStateAll));
    EXPECT_EQ(fresh->position, (c.moved ? Position{c.x, c.y} : Position{7, 7}));
    EXPECT_EQ(fresh->size, (Size{1024, 700}));  // the size is applied either way
  }
}

TEST_F(WindowStateService, AMaximizedRecordComesBackAtItsPreviousPositionThenMaximized) {
  write_records({{"main", SavedWindowRecord{1200, 800, -8, -8, 200, 100, true, true, true, false}}});
  start();
  EXPECT_EQ(window->position, (Position{200, 100}));
  EXPECT_EQ(window->size, (Size{1200, 800}));
  EXPECT_TRUE(window->maximized);
  EXPECT_THAT(window->calls, ElementsAre("set_decorations(true)", "monitors", "set_outer_position", "set_inner_size",
                                         "maximize", "set_fullscreen(false)", "show", "set_focus"));
}

TEST_F(WindowStateService, AHiddenRecordDoesNotHideTheWindowAndAFailureStopsTheRestore) {
  SavedWindowRecord hidden = kSample;
  hidden.visible = false;
  write_records({{"main", hidden}});
  window->fail("set_inner_size", "sin ventana nativa");
  start();
  EXPECT_THAT(window->calls, ElementsAre("set_decorations(false)", "monitors", "set_outer_position", "set_inner_size"));
  EXPECT_TRUE(window->visible);
  window->clear_failure("set_inner_size");
  window->calls.clear();
  ASSERT_TRUE(restore_window(*store, *window, kStateAll));
  EXPECT_THAT(window->calls, Not(::testing::Contains("show")));
  EXPECT_THAT(window->calls, Not(::testing::Contains("hide")));
}

TEST_F(WindowStateService, MovesAndResizesUpdateTheRecordOnlyInANormalState) {
  struct Case {
    const char* what;
    bool maximized, minimized;
    WindowEvent event;
    SavedWindowRecord expected;
  };
  const SavedWindowRecord base{1024, 700, 100, 50, 90, 40, false, true, true, false};
  auto with = [&](auto change) {
    SavedWindowRecord r = base;
    change(r);
    return r;
  };
  const Case cases[] = {
      {"resize", false, false, resized(800, 600), with([](auto& r) { r.width = 800, r.height = 600; })},
      {"resize while maximized", true, false, resized(1920, 1080), base},
      {"resize while minimized", false, true, resized(0, 0), base},
      {"move", false, false, moved(300, 200),
       with([](auto& r) { r.prev_x = 100, r.prev_y = 50, r.x = 300, r.y = 200; })},
      {"move while maximized", true, false, moved(-8, -8),
       with([](auto& r) { r.prev_x = 100, r.prev_y = 50, r.x = -8, r.y = -8; })},
      {"move while minimized", false, true, moved(-32000, -32000), base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_records({{"main", base}});
    start();
    window->maximized = c.maximized;
    window->minimized = c.minimized;
    send(c.event);
    EXPECT_EQ(record(), c.expected);
    window->maximized = window->minimized = false;
  }
}

TEST_F(WindowStateService, EventsThatTheRestoreItselfCausesChangeNothing) {
  write_records({{"main", kSample}});
  // The window reports a move and a resize, as a real window does, while the restore moves and sizes it.
  window->on_change = [&](const std::string& op) {
    WindowEvent report;
    if (op == "set_inner_size")
      report = WindowStateService::resized(window->size.width + 16, window->size.height + 39);
    else if (op == "set_outer_position")
      report = WindowStateService::moved(window->position.x - 8, window->position.y - 31);
    else
      return;
    service.window_event(app, *window, report);
  };
  ASSERT_TRUE(service.setup(app));
  service.window_created(app, *window);
  window->on_change = nullptr;
  EXPECT_EQ(record(), kSample);
  // Once it is over, the same events count again.
  send(moved(10, 20));
  EXPECT_EQ(record().prev_x, kSample.x);
}

TEST_F(WindowStateService, ACloseRequestRefreshesTheRecordFromTheWindow) {
  write_records({{"main", kSample}});
  start();
  window->position = {333, 222};
  window->size = {900, 650};
  window->visible = false;
  window->fullscreen = true;
  WindowEvent close;
  close.kind = WindowEvent::Kind::CloseRequested;
  close.cancel_close = [] {};
  send(close);
  EXPECT_EQ(record(), (SavedWindowRecord{900, 650, 333, 222, 90, 40, false, false, false, true}));

  // Maximized or minimized, only the flags are taken; a zero size is never taken.
  window->maximized = true;
  window->position = {-8, -8};
  send(close);
  EXPECT_EQ(record().x, 333);
  EXPECT_TRUE(record().maximized);
  window->maximized = false;
  window->size = {0, 0};
  window->position = {1, 2};
  send(close);
  EXPECT_EQ(record().width, 900u);
  EXPECT_EQ(record().x, 1);
}

TEST_F(WindowStateService, TheExitSaveWritesEveryRecordAndKeepsOtherWindowsRecords) {
  const SavedWindowRecord other{640, 480, 5, 6, 7, 8, false, true, true, true};
  write_records({{"main", kSample}, {"settings", other}});
  start();
  send(moved(300, 200));
  window->position = {300, 200};
  service.exit(app);
  EXPECT_EQ(read_file(),
            "{\n"
            "  \"main\": {\n"
            "    \"width\": 1024,\n"
            "    \"height\": 700,\n"
            "    \"x\": 300,\n"
            "    \"y\": 200,\n"
            "    \"prev_x\": 100,\n"
            "    \"prev_y\": 50,\n"
            "    \"maximized\": false,\n"
            "    \"visible\": true,\n"
            "    \"decorated\": false,\n"
            "    \"fullscreen\": false\n"
            "  },\n"
            "  \"settings\": {\n"
            "    \"width\": 640,\n"
            "    \"height\": 480,\n"
            "    \"x\": 5,\n"
            "    \"y\": 6,\n"
            "    \"prev_x\": 7,\n"
            "    \"prev_y\": 8,\n"
            "    \"maximized\": false,\n"
            "    \"visible\": true,\n"
            "    \"decorated\": true,\n"
            "    \"fullscreen\": true\n"
            "  }\n"
            "}");
  // Nothing but the file is left in the folder: the temporary copy was renamed over it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    names.push_back(entry.path().filename().string());
  EXPECT_THAT(names, ElementsAre(".window-state.json"));

  // The next start reads back what was written.
  auto next_store = std::make_shared<WindowStateStore>();
  framework::Service next = window_state_service(next_store);
  ASSERT_TRUE(next.setup(app));
  EXPECT_EQ(next_store->table.at("main"), (SavedWindowRecord{1024, 700, 300, 200, 100, 50, false, true, false, false}));
  EXPECT_EQ(next_store->table.at("settings"), other);
}

TEST_F(WindowStateService, ASaveWhoseRefreshFailsWritesNothing) {
  write_file("{\"main\": \"the file as it was\"}");
  ASSERT_TRUE(service.setup(app));
  {
    std::lock_guard lock(store->table_mutex);
    store->table["main"] = kSample;
  }
  window->fail("is_maximized", "sin ventana nativa");
  service.exit(app);
  EXPECT_EQ(read_file(), "{\"main\": \"the file as it was\"}");
  EXPECT_FALSE(save_window_state(*store, app, kStateAll));
}

TEST_F(WindowStateService, ASaveCreatesTheMissingFolders) {
  start();
  ASSERT_TRUE(save_window_state(*store, app, kStateAll));
  auto table = parse_window_state(read_file());
  ASSERT_TRUE(table);
  EXPECT_EQ(table->at("main").width, 1366u);
}

TEST_F(WindowStateService, ASaveRemovesTheTemporaryCopiesThatKilledSavesLeftAndNothingElse) {
  write_records({{"main", kSample}});
  const fs::path folder = file.parent_path();
  for (int i = 0; i < 2; ++i) {
    const std::string why = test::leave_a_killed_save_behind(file);
    if (why == test::kNoKilledSaveHere) GTEST_SKIP() << why;
    ASSERT_EQ(why, "");
  }
  std::vector<std::string> stale;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != ".window-state.json") stale.push_back(entry.path().filename().string());
  }
  ASSERT_EQ(stale.size(), 2u);
  // Look-alikes that are not such copies: other lengths, other characters, other files' copies, names
  // without the leading dot or the ending, and a folder and a link that carry a copy's name.
  const std::string copy = "." + file.filename().string();
  const std::vector<std::string> kept{copy + ".Ab3xZ.tmp",
                                      copy + ".Ab3xZ99.tmp",
                                      copy + ".Ab-xZ9.tmp",
                                      copy + ".Ab3xZ9",
                                      copy + ".Ab3xZ9.tmp~",
                                      file.filename().string() + ".Ab3xZ9.tmp",
                                      "..other-state.json.Ab3xZ9.tmp",
                                      copy + ".backup",
                                      "notes.txt"};
  for (const auto& name : kept) std::ofstream(folder / name) << "mine";
  fs::create_directory(folder / (copy + ".Fold3r.tmp"));
  fs::create_symlink(folder / "notes.txt", folder / (copy + ".L1nk00.tmp"));

  start();
  service.exit(app);

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {".window-state.json", copy + ".Fold3r.tmp", copy + ".L1nk00.tmp"});
  EXPECT_THAT(names, ::testing::UnorderedElementsAreArray(expected));
  for (const auto& name : kept) {
    std::ifstream in(folder / name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine") << name;
  }
  EXPECT_TRUE(parse_window_state(read_file()).has_value());
}

// The same sweep with copies made by hand under the name replace_file gives them, so that it also runs
// where no save can be killed half-way by the test (Windows, where the copies have that same name).
TEST_F(WindowStateService, ASaveRemovesHandMadeCopiesOfItsFileOnly) {
  write_records({{"main", kSample}});
  const fs::path folder = file.parent_path();
  const std::string copy = "." + file.filename().string();
  for (const auto& name : {copy + ".Ab3xZ9.tmp", copy + ".zzzzzz.tmp"}) std::ofstream(folder / name) << "{";
  const std::vector<std::string> kept{copy + ".Ab3xZ9", copy + ".Ab3x_9.tmp", "..settings.json.Ab3xZ9.tmp"};
  for (const auto& name : kept) std::ofstream(folder / name) << "mine";
  start();
  service.exit(app);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::vector<std::string> expected = kept;
  expected.push_back(".window-state.json");
  EXPECT_THAT(names, ::testing::UnorderedElementsAreArray(expected));
}

TEST_F(WindowStateService, PageCommandsAnswerWithTheirTexts) {
  write_records({{"main", kSample}});
  start();
  struct Case {
    std::string command;
    nlohmann::json payload;
    bool ok;
    std::string body;
  };
  const Case cases[] = {
      {"ruzudev:window-state|filename", nlohmann::json::object(), true, "\".window-state.json\""},
      {"ruzudev:window-state|restore_state",
       {{"label", "main"}, {"flags", 64u}},
       false,
       "Invalid state flags bits: 64"},
      {"ruzudev:window-state|restore_state", {{"label", "nope"}}, false, "Couldn't find window with label: nope"},
      {"ruzudev:window-state|restore_state", {{"label", "main"}, {"flags", nullptr}}, true, "null"},
      {"ruzudev:window-state|restore_state",
       {{"flags", 1u}},
       false,
       "invalid args `label` for command `restore_state`: command restore_state missing required key label"},
      {"ruzudev:window-state|restore_state",
       {{"label", 5}},
       false,
       "invalid args `label` for command `restore_state`: invalid type: integer `5`, expected a string"},
      {"ruzudev:window-state|save_window_state",
       {{"flags", 4294967295u}},
       false,
       "Invalid state flags bits: 4294967295"},
      {"ruzudev:window-state|save_window_state", nlohmann::json::object(), true, "null"},
  };
  for (const Case& c : cases) {
    const framework::Outcome outcome = call(c.command, c.payload);
    EXPECT_EQ(outcome.ok, c.ok) << c.command << " " << c.payload.dump();
    EXPECT_EQ(outcome.body, c.body) << c.command << " " << c.payload.dump();
  }
  EXPECT_FALSE(read_file().empty());

  framework::Invocation other;
  other.command = "ruzudev:window-state|other";
  EXPECT_FALSE(service.command(other));
}

TEST_F(WindowStateService, ARestoreWithFlagsAppliesOnlyThoseParts) {
  start();
  {
    std::lock_guard lock(store->table_mutex);
    store->table["main"] = kSample;
  }
  window->calls.clear();
  const framework::Outcome outcome = call("ruzudev:window-state|restore_state", {{"label", "main"}, {"flags", 1u}});
  EXPECT_TRUE(outcome.ok) << outcome.body;
  EXPECT_THAT(window->calls, ElementsAre("set_inner_size"));
}

}  // namespace
}  // namespace corvela::services
