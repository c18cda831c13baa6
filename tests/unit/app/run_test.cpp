// Start-up and exit without a display: the registrations the program makes, the manifest's own thread, and
// every exit status with its line on standard error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "app/run.h"
#include "shell/app_quit_flag.h"
#include "support/fake_window.h"
#include "support/system_probe.h"

namespace corvela::app {
namespace {

using test::FakeWindowSystem;

// Runs the program's start-up on a fake window system; `script` runs inside its event loop.
struct Harness {
  FakeWindowSystem system;
  std::string stderr_text;
  int status = -1;

  // The capture must wrap exactly one run, since GoogleTest allows a single stderr capture at a
  // time. The text and status stay in the harness for later checks.
  int run_with(StartUp start_up) {
    testing::internal::CaptureStderr();
    status = run(start_up);
    stderr_text = testing::internal::GetCapturedStderr();
    return status;
  }
  // The returned start-up captures this harness, so it must not outlive it. Hooks other than the
  // framework keep their defaults until a test replaces them.
  StartUp on_fake() {
    StartUp start_up;
    start_up.framework = [this](framework::Builder& builder, const manifest::Manifest& manifest) {
      return builder.run(manifest, system);
    };
    return start_up;
  }
};

TEST(Run, AFailingManifestBuildEndsWith101AndOneLine) {
  Harness h;
  bool framework_started = false;
  StartUp start_up;
  // Would end with status 0 if it were called, so both the status and the flag show that a failed
  // build stops before the framework.
  start_up.framework = [&](framework::Builder&, const manifest::Manifest&) -> std::expected<int, std::string> {
    framework_started = true;
    return 0;
  };
  start_up.build_manifest = []() -> std::expected<manifest::Manifest, std::string> {
    return std::unexpected(std::string("versión \"2.0\" no válida"));
  };
  EXPECT_EQ(h.run_with(start_up), 101);
  EXPECT_EQ(h.stderr_text, "failed to create the application manifest: versión \"2.0\" no válida\n");
  EXPECT_FALSE(framework_started);
}

TEST(Run, AManifestBuildThatThrowsIsAFailedBuildToo) {
  Harness h;
  StartUp start_up = h.on_fake();
  // Thrown on the manifest's thread, where an escaping exception would terminate the process; the
  // test expects its what() text after the usual prefix instead.
  start_up.build_manifest = []() -> std::expected<manifest::Manifest, std::string> { throw std::bad_alloc(); };
  EXPECT_EQ(h.run_with(start_up), 101);
  EXPECT_EQ(h.stderr_text, "failed to create the application manifest: std::bad_alloc\n");
  EXPECT_TRUE(h.system.calls.empty());
}

TEST(Run, AManifestThreadThatCannotBeCreatedEndsWith101) {
  Harness h;
  StartUp start_up = h.on_fake();
  // Refuses without calling the function it was given, so no manifest is built. The expected line
  // names the stack size and leaves this error text out.
  start_up.run_thread = [](std::string_view, std::size_t, std::function<void()>) -> std::expected<void, std::string> {
    return std::unexpected(std::string("Resource temporarily unavailable (os error 11)"));
  };
  EXPECT_EQ(h.run_with(start_up), 101);
  EXPECT_EQ(h.stderr_text, "unable to create thread with 8MiB stack\n");
  EXPECT_TRUE(h.system.calls.empty());
}

TEST(Run, TheManifestIsBuiltOnItsOwnThreadWithAnEightMebibyteStack) {
  Harness h;
  StartUp start_up = h.on_fake();
  const std::thread::id main_thread = std::this_thread::get_id();
  std::thread::id build_thread;
  std::size_t stack = 0;
  std::string name;
  // Thread id, stack and name must be read in here, because they describe the calling thread. The
  // real builder then runs, so start-up goes on as usual.
  start_up.build_manifest = [&]() {
    build_thread = std::this_thread::get_id();
    stack = test::current_thread_stack_size();
    name = test::current_thread_name();
    return manifest::build_manifest();
  };
  h.system.while_running = [](FakeWindowSystem& s) { s.quit(0); };
  EXPECT_EQ(h.run_with(start_up), 0);
  EXPECT_NE(build_thread, main_thread);
  // 8 * 1024 * 1024 is 8388608 bytes, compared exactly: a stack rounded up or left at another
  // default fails.
  EXPECT_EQ(stack, std::size_t{8} * 1024 * 1024);
  EXPECT_EQ(name, "build-manifest");
}

TEST(Run, AWindowSystemThatCannotStartEndsWith101AndTheStartMessage) {
  Harness h;
  h.system.start_failure = "no se pudo abrir la pantalla (DISPLAY=\"\", plataforma xcb)";
  EXPECT_EQ(h.run_with(h.on_fake()), 101);
  EXPECT_EQ(h.stderr_text,
            "error al iniciar Corvela Up+ Ruzudev: no se pudo abrir la pantalla (DISPLAY=\"\", plataforma xcb)\n");
  // Failures that the window system must report itself begin with the same words.
  EXPECT_EQ(h.system.start_failure_prefix, "error al iniciar Corvela Up+ Ruzudev: ");
}

TEST(Run, AServiceThatFailsToSetUpEndsWith101AndTheStartMessage) {
  Harness h;
  StartUp start_up;
  // Replaces the framework hook instead of using on_fake(), because the failing service has to be
  // added to the builder before it runs.
  start_up.framework = [&](framework::Builder& builder, const manifest::Manifest& manifest) {
    framework::Service failing;
    failing.name = "window-state";
    failing.setup = [](framework::AppHandle&) -> framework::Status {
      return std::unexpected(std::string("no se pudo leer .window-state.json"));
    };
    builder.service(failing);
    return builder.run(manifest, h.system);
  };
  EXPECT_EQ(h.run_with(start_up), 101);
  EXPECT_EQ(h.stderr_text, "error al iniciar Corvela Up+ Ruzudev: no se pudo leer .window-state.json\n");
  // The window system starts before the services are set up, and is still shut down after one
  // fails.
  EXPECT_THAT(h.system.calls, testing::ElementsAre("start", "shutdown"));
}

TEST(Run, AWindowThatCannotBeCreatedEndsWith101WithTheError) {
  Harness h;
  h.system.window_failure = "no WebView runtime";
  EXPECT_EQ(h.run_with(h.on_fake()), 101);
  // A window failure has its own prefix, unlike the two start failures above.
  EXPECT_EQ(h.stderr_text, "failed to set up the application: no WebView runtime\n");
}

TEST(Run, ThePageReachesTheDispatcherAndExitRequestedByTheCommandEndsWith0) {
  Harness h;
  framework::Outcome unknown, info, exit;
  // Both start at the opposite of what is expected, so a setup hook or loop script that never ran
  // fails the test.
  bool quit_flag_before = true, quit_flag_after = false;
  StartUp start_up = h.on_fake();
  // Copied before the hook is replaced; calling start_up.framework from inside the new hook would
  // call itself.
  auto on_fake = start_up.framework;
  start_up.framework = [&](framework::Builder& builder, const manifest::Manifest& manifest) {
    // Watches the quit flag through the handle the dispatcher uses (the tray's setup hook comes later).
    builder.setup([&](framework::AppHandle& app) -> framework::Status {
      auto flag = app.state().get<shell::AppQuitFlag>();
      quit_flag_before = flag && flag->value.load();
      // The flag is captured by value because it is local to the setup hook, which has returned by
      // the time the loop runs this script. The outcomes belong to the test body and can be
      // captured by reference.
      h.system.while_running = [&, flag](FakeWindowSystem& s) {
        // Differs from the real command only in its capital E, which shows that names are matched
        // by case.
        unknown = s.invoke("Exit_ruzudev_app");
        info = s.invoke("get_ruzudev_hardware_info");
        exit = s.invoke("exit_ruzudev_app");
        quit_flag_after = flag && flag->value.load();
      };
      return {};
    });
    return on_fake(builder, manifest);
  };
  EXPECT_EQ(h.run_with(start_up), 0);
  EXPECT_EQ(h.stderr_text, "");
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.body, "Command Exit_ruzudev_app not found");
  EXPECT_TRUE(info.ok);
  EXPECT_TRUE(exit.ok);
  EXPECT_EQ(exit.body, "null");
  EXPECT_FALSE(quit_flag_before);
  EXPECT_TRUE(quit_flag_after);
}

// The program's own gate and command table: a page of another origin is refused before its arguments are
// read, however broken they are, while the launcher page gets the admission's and the decoders' answers.
TEST(Run, ARefusedPageIsAnsweredBeforeItsArgumentsAreRead) {
  Harness h;
  // Keeps an answer together with how many times the arguments were read to produce it.
  struct Seen {
    framework::Outcome outcome;
    int reads = 0;
  };
  std::vector<Seen> seen;
  h.system.while_running = [&](FakeWindowSystem& s) {
    for (const char* sender : {"http://127.0.0.2/panel", "https://corvela.example.evil.example/"}) {
      // One text is broken JSON. The other parses, but its number is above the largest 64-bit
      // unsigned value, 18446744073709551615, and far above the 255 that a u8 holds.
      for (const char* text : {"{", R"({"req":{"mode":"tcp","copies":18446744073709552000}})"}) {
        const int before = s.args_read;
        // Braced initialisers are evaluated from left to right, so the invoke has finished before
        // the counter is read for the difference.
        seen.push_back({s.invoke("print_escpos_silent", framework::JsonText{text}, sender), s.args_read - before});
      }
    }
    const int before = s.args_read;
    seen.push_back({s.invoke("print_escpos_silent", framework::JsonText{"{"}), s.args_read - before});
    // Shares `before` with the call above, so that call's one read is taken off: a counter going
    // from 4 to 6 gives 6 - 4 - 1 = 1.
    seen.push_back({s.invoke("print_escpos_silent",
                             framework::JsonText{R"({"req":{"mode":"tcp","copies":18446744073709552000}})"}),
                    s.args_read - before - 1});
    s.invoke("exit_ruzudev_app");
  };
  EXPECT_EQ(h.run_with(h.on_fake()), 0);
  ASSERT_EQ(seen.size(), 6u);
  // Two senders times two texts fill entries 0 to 3; the launcher page's two answers follow at 4
  // and 5.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i].outcome.body, "Command print_escpos_silent not allowed by ACL") << i;
    EXPECT_EQ(seen[i].reads, 0) << i;
  }
  EXPECT_EQ(seen[4].outcome.body,
            "invalid IPC payload for command `print_escpos_silent`: the payload is not valid JSON");
  EXPECT_EQ(seen[4].reads, 1);
  EXPECT_EQ(seen[5].outcome.body,
            "invalid args `req` for command `print_escpos_silent`: invalid value: integer `18446744073709552000`, "
            "expected u8");
  EXPECT_EQ(seen[5].reads, 1);
}

TEST(Run, AClosedWindowIsHiddenUntilTheQuitFlagIsSet) {
  Harness h;
  // Each starts at the value its check rejects, so a script that never ran cannot pass.
  bool first_cancelled = false, second_cancelled = true;
  h.system.while_running = [&](FakeWindowSystem& s) {
    // The same close request is made twice, with only the exit command in between, so the changed
    // answer comes from that command.
    first_cancelled = s.close_window();
    s.invoke("exit_ruzudev_app");
    second_cancelled = s.close_window();
  };
  EXPECT_EQ(h.run_with(h.on_fake()), 0);
  EXPECT_TRUE(first_cancelled);
  EXPECT_FALSE(h.system.window->visible);
  EXPECT_FALSE(second_cancelled);
}

}  // namespace
}  // namespace corvela::app
