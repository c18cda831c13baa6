// The application as the framework runs it, on a fake window system: the order of the start, its
// failures, the invocation path and the window-event path, and the exit.
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/application.h"
#include "framework/builder.h"
#include "framework/page_call.h"
#include "manifest/manifest.h"
#include "support/fake_window.h"

namespace corvela::framework {
namespace {

using test::FakeWindowSystem;
using ::testing::ElementsAre;

const manifest::Manifest& the_manifest() {
  static const manifest::Manifest manifest = *manifest::build_manifest();
  return manifest;
}

// A service that writes what happens to it into a shared log.
Service logging_service(std::string name, std::vector<std::string>& log, Status setup_result = {}) {
  Service service;
  service.name = name;
  service.setup = [&log, name, setup_result](AppHandle&) {
    log.push_back(name + ".setup");
    return setup_result;
  };
  service.window_created = [&log, name](AppHandle&, Window& w) {
    log.push_back(name + ".window_created(" + w.label() + ")");
  };
  service.window_event = [&log, name](AppHandle&, Window&, WindowEvent&) { log.push_back(name + ".window_event"); };
  service.exit = [&log, name](AppHandle&) { log.push_back(name + ".exit"); };
  return service;
}

TEST(BuilderRun, RunsTheStartInOrderAndEndsWithTheRequestedStatus) {
  std::vector<std::string> log;
  Builder builder;
  builder.service(logging_service("a", log)).service(logging_service("b", log));
  builder.setup([&](AppHandle& app) {
    log.push_back(app.window("main") ? "setup(main exists)" : "setup(no main)");
    return Status{};
  });
  FakeWindowSystem system;
  system.while_running = [&](FakeWindowSystem& s) {
    log.push_back("loop");
    s.hooks.invoke(Invocation{}, nullptr);  // keeps the loop busy with one call; nothing handles it
  };
  builder.command_handler([&](Invocation& invocation) {
    invocation.app->request_exit(0);
    return true;
  });

  auto status = builder.run(the_manifest(), system);
  ASSERT_TRUE(status.has_value()) << status.error();
  EXPECT_EQ(*status, 0);
  EXPECT_THAT(log, ElementsAre("a.setup", "b.setup", "a.window_created(main)", "b.window_created(main)",
                               "setup(main exists)", "loop", "a.exit", "b.exit"));
  EXPECT_THAT(system.calls,
              ElementsAre("start", "start_web_engine", "exec", "create_window(main)", "quit(0)", "shutdown"));
}

TEST(BuilderRun, TheWindowGetsTheServicesPageScriptsInTheirOrder) {
  std::vector<std::string> log;
  Service first = logging_service("a", log);
  first.page_script = "/* a */";
  Service second = logging_service("b", log);  // no page API of its own
  Service third = logging_service("c", log);
  third.page_script = "/* c */";
  Builder builder;
  builder.service(std::move(first)).service(std::move(second)).service(std::move(third));
  FakeWindowSystem system;
  system.while_running = [](FakeWindowSystem& s) { s.quit(0); };
  ASSERT_TRUE(builder.run(the_manifest(), system).has_value());
  EXPECT_THAT(system.hooks.page_scripts, ElementsAre("/* a */", "/* c */"));
}

TEST(BuilderRun, FailsBeforeTheLoopWhenTheWindowSystemCannotStart) {
  std::vector<std::string> log;
  Builder builder;
  builder.service(logging_service("a", log));
  FakeWindowSystem system;
  system.start_failure = "no se pudo abrir la pantalla";
  auto status = builder.run(the_manifest(), system);
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error(), "no se pudo abrir la pantalla");
  EXPECT_TRUE(log.empty());
  EXPECT_THAT(system.calls, ElementsAre("start"));
}

TEST(BuilderRun, AFailingServiceStopsTheStartAndTheServicesAfterIt) {
  std::vector<std::string> log;
  Builder builder;
  builder.service(logging_service("a", log))
      .service(logging_service("b", log, std::unexpected(std::string("lock busy"))))
      .service(logging_service("c", log));
  FakeWindowSystem system;
  auto status = builder.run(the_manifest(), system);
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error(), "lock busy");
  EXPECT_THAT(log, ElementsAre("a.setup", "b.setup"));
  EXPECT_THAT(system.calls, ElementsAre("start", "shutdown"));
}

// A second start hands over during its services' set-up and leaves before anything of the web engine exists.
TEST(BuilderRun, AServiceThatAsksToExitEndsTheStartWithoutAWindowOrTheWebEngine) {
  std::vector<std::string> log;
  Service second_start = logging_service("single", log);
  second_start.setup = [&](AppHandle& app) {
    log.push_back("single.setup");
    app.request_exit(0);
    return Status{};
  };
  Builder builder;
  builder.service(second_start).service(logging_service("later", log));
  builder.setup([&](AppHandle&) {
    log.push_back("setup");
    return Status{};
  });
  FakeWindowSystem system;
  auto status = builder.run(the_manifest(), system);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  EXPECT_THAT(log, ElementsAre("single.setup"));
  EXPECT_THAT(system.calls, ElementsAre("start", "shutdown"));
}

TEST(BuilderRun, AWebEngineThatCannotStartFailsTheStartAfterTheServicesAndBeforeTheLoop) {
  std::vector<std::string> log;
  Builder builder;
  builder.service(logging_service("a", log));
  FakeWindowSystem system;
  system.engine_failure = "no se puede iniciar el motor web: falta /x/QtWebEngineProcess";
  auto status = builder.run(the_manifest(), system);
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error(), "no se puede iniciar el motor web: falta /x/QtWebEngineProcess");
  EXPECT_THAT(log, ElementsAre("a.setup"));
  EXPECT_THAT(system.calls, ElementsAre("start", "start_web_engine", "shutdown"));
}

TEST(BuilderRun, AWindowThatCannotBeCreatedOrAFailingSetupHookEndWith101) {
  struct Case {
    bool window_fails;
    bool hook_fails;
    std::string line;
  };
  const Case cases[] = {
      {true, false, "failed to set up the application: no WebView runtime\n"},
      {false, true, "failed to set up the application: no tray\n"},
  };
  for (const Case& c : cases) {
    bool hook_ran = false;
    Builder builder;
    builder.setup([&](AppHandle&) -> Status {
      hook_ran = true;
      if (c.hook_fails) return std::unexpected(std::string("no tray"));
      return {};
    });
    FakeWindowSystem system;
    if (c.window_fails) system.window_failure = "no WebView runtime";
    testing::internal::CaptureStderr();
    auto status = builder.run(the_manifest(), system);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 101);
    EXPECT_EQ(hook_ran, !c.window_fails);
  }
}

TEST(BuilderRun, AWindowWhoseEngineFailsEndsWith101Once) {
  FakeWindowSystem system;
  system.while_running = [](FakeWindowSystem& s) {
    s.hooks.failed("el motor web no pudo mostrar la ventana main");
    s.hooks.failed("again");
  };
  Builder builder;
  testing::internal::CaptureStderr();
  auto status = builder.run(the_manifest(), system);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "failed to set up the application: el motor web no pudo mostrar la ventana main\n");
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 101);
}

// The invocation path on a running application with the handler and gate a test gives.
class InvocationPath : public ::testing::Test {
 protected:
  Outcome run_one(std::string command, Payload args = JsonText{"{}"},
                  std::string sender = "ruzudev://localhost/index.html") {
    Outcome outcome;
    system.while_running = [&](FakeWindowSystem& s) {
      outcome = s.invoke(command, std::move(args), sender);
      s.quit(0);
    };
    auto status = builder.run(the_manifest(), system);
    EXPECT_TRUE(status.has_value());
    return outcome;
  }

  Builder builder;
  FakeWindowSystem system;
  std::vector<std::string> handled;
};

TEST(ExitPath, CallsAndExitRequestsThatArriveDuringTheTeardownChangeNothing) {
  Builder builder;
  int handled = 0;
  builder.command_handler([&](Invocation& invocation) {
    ++handled;
    invocation.app->request_exit(0);
    invocation.reply.resolve_json("null");
    return true;
  });
  builder.on_window_event([](Window&, WindowEvent&, AppHandle& app) { app.request_exit(3); });
  FakeWindowSystem system;
  Outcome late;
  system.while_running = [](FakeWindowSystem& s) { s.invoke("exit_ruzudev_app"); };
  system.during_shutdown = [&](FakeWindowSystem& s) {
    late = s.invoke("exit_ruzudev_app");  // a second exit queued behind the first
    s.close_window();                     // an exit asked for from a window event
  };
  auto status = builder.run(the_manifest(), system);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(late.ok);
  EXPECT_EQ(late.body, "command exit_ruzudev_app refused: the application is exiting");
  EXPECT_EQ(std::count(system.calls.begin(), system.calls.end(), "shutdown"), 1);
}

TEST(InvocationNames, ANameNoHandlerTakesIsNotFoundAsSent) {
  for (const std::string name : {"Known", "known ", "unknown", ""}) {
    Builder fresh;
    fresh.command_handler([&](Invocation& invocation) { return invocation.command == "known"; });
    FakeWindowSystem s;
    Outcome outcome;
    s.while_running = [&](FakeWindowSystem& fs) {
      outcome = fs.invoke(name);
      fs.quit(0);
    };
    ASSERT_TRUE(fresh.run(the_manifest(), s).has_value());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.body, "Command " + name + " not found");
  }
}

TEST_F(InvocationPath, AHandlerThatTakesTheNameAnswersItself) {
  builder.command_handler([&](Invocation& invocation) {
    handled.push_back(invocation.command);
    invocation.reply.resolve_json("true");
    return true;
  });
  Outcome outcome = run_one("hide_to_tray");
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.body, "true");
  EXPECT_THAT(handled, ElementsAre("hide_to_tray"));
}

TEST_F(InvocationPath, TheHandlerGetsTheCallingWindowTheAppAndThePayload) {
  Invocation seen;
  bool app_finds_the_window = false;
  builder.command_handler([&](Invocation& invocation) {
    seen.command = invocation.command;
    seen.payload = invocation.payload;
    seen.window = invocation.window;
    // The handle lives as long as the running application; it is looked at here, while it runs.
    app_finds_the_window = invocation.app != nullptr && invocation.app->window("main") == invocation.window;
    seen.sender_url = invocation.sender_url;
    invocation.reply.resolve_json("null");
    return true;
  });
  run_one("cmd", RawBytes{1, 2, 3}, "https://corvela.example/panel");
  ASSERT_NE(seen.window, nullptr);
  EXPECT_EQ(seen.window->label(), "main");
  EXPECT_TRUE(app_finds_the_window);
  EXPECT_EQ(std::get<RawBytes>(seen.payload), (RawBytes{1, 2, 3}));
  EXPECT_EQ(seen.sender_url, "https://corvela.example/panel");
}

TEST_F(InvocationPath, TheGateRunsFirstAndItsRefusalIsTheAnswer) {
  std::vector<std::string> gate_saw;
  builder.access_gate([&](const Invocation& invocation) -> std::optional<std::string> {
    gate_saw.push_back(invocation.command + " from " + invocation.sender_url + " in " + invocation.window->label());
    return "Command " + invocation.command + " not allowed by ACL";
  });
  builder.command_handler([&](Invocation& invocation) {
    handled.push_back(invocation.command);
    return true;
  });
  Outcome outcome = run_one("print_escpos_silent", JsonText{"{}"}, "https://evil.example/");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.body, "Command print_escpos_silent not allowed by ACL");
  EXPECT_TRUE(handled.empty());
  EXPECT_THAT(gate_saw, ElementsAre("print_escpos_silent from https://evil.example/ in main"));
}

// A refused page's arguments are never read, so they cost nothing however large or broken they are; the
// same arguments from an admitted page get the admission's own answers.
TEST(InvocationGate, ARefusedCallsArgumentsAreNeverRead) {
  struct Case {
    Payload args;
    std::string admitted_answer;
  };
  const std::string prefix = "invalid IPC payload for command `print_escpos_silent`: ";
  const Case cases[] = {
      {JsonText{"{"}, prefix + "the payload is not valid JSON"},
      {JsonText{std::string(200, '[')}, prefix + "JSON nested deeper than 128 levels"},
      {JsonText{std::string(kMaxArgsBytes + 1, ' ')}, prefix + "the JSON payload is larger than 33554432 bytes"},
      {RawBytes(kMaxArgsBytes + 1), prefix + "the bytes payload is larger than 33554432 bytes"},
  };
  for (const std::string sender : {"https://evil.example/", "ruzudev://localhost/index.html"}) {
    const bool refused = sender == "https://evil.example/";
    for (const Case& c : cases) {
      Builder builder;
      builder.access_gate([](const Invocation& invocation) -> std::optional<std::string> {
        if (invocation.sender_url.starts_with("ruzudev:")) return std::nullopt;
        return "Command " + invocation.command + " not allowed by ACL";
      });
      bool handled = false;
      builder.command_handler([&](Invocation&) { return handled = true; });
      FakeWindowSystem system;
      Outcome outcome;
      system.while_running = [&](FakeWindowSystem& s) {
        outcome = s.invoke("print_escpos_silent", c.args, sender);
        s.quit(0);
      };
      ASSERT_TRUE(builder.run(the_manifest(), system).has_value());
      EXPECT_FALSE(outcome.ok);
      EXPECT_EQ(outcome.body, refused ? "Command print_escpos_silent not allowed by ACL" : c.admitted_answer);
      EXPECT_EQ(system.args_read, refused ? 0 : 1);
      EXPECT_FALSE(handled);
    }
  }
}

TEST_F(InvocationPath, TheFrameworkAnswersItsOwnApplicationCommands) {
  struct Case {
    std::string command;
    Outcome outcome;
  };
  const Case cases[] = {
      {"ruzudev:app|name", {true, "\"Corvela Up+\""}},
      {"ruzudev:app|version", {true, "\"2.0.0\""}},
      {"ruzudev:app|identifier", {true, "\"com.corvela.upplus.ruzudev\""}},
      {"ruzudev:app|framework_version", {true, "\"6.4.2\""}},
      {"ruzudev:app|Name", {false, "Command ruzudev:app|Name not found"}},
      {"ruzudev:window|close", {false, "Command ruzudev:window|close not found"}},
  };
  for (const Case& c : cases) {
    Builder fresh;
    bool handler_called = false;
    fresh.command_handler([&](Invocation&) {
      handler_called = true;
      return true;
    });
    FakeWindowSystem s;
    Outcome outcome;
    s.while_running = [&](FakeWindowSystem& fs) {
      outcome = fs.invoke(c.command);
      fs.quit(0);
    };
    ASSERT_TRUE(fresh.run(the_manifest(), s).has_value());
    EXPECT_EQ(outcome.ok, c.outcome.ok) << c.command;
    EXPECT_EQ(outcome.body, c.outcome.body) << c.command;
    EXPECT_FALSE(handler_called) << "framework names never reach the host's handler";
  }
}

TEST_F(InvocationPath, AServiceMayTakeAFrameworkCommand) {
  Service window_state;
  window_state.command = [](Invocation& invocation) {
    if (invocation.command != "ruzudev:window-state|filename") return false;
    invocation.reply.resolve_json("\".window-state.json\"");
    return true;
  };
  builder.service(window_state);
  Outcome outcome = run_one("ruzudev:window-state|filename");
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.body, "\".window-state.json\"");
}

TEST_F(InvocationPath, AHandlerThatThrowsIsAnsweredAndTheLoopGoesOn) {
  builder.command_handler([](Invocation&) -> bool { throw std::runtime_error("boom"); });
  Outcome outcome = run_one("cmd");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.body, "command cmd failed: boom");
}

TEST(WindowEvents, ServicesThenHandlersSeeEveryEventAndACloseCanBeCancelled) {
  std::vector<std::string> log;
  Builder builder;
  builder.service(logging_service("state", log));
  builder.on_window_event([&](Window& window, WindowEvent& event, AppHandle& app) {
    log.push_back("handler(" + window.label() + ")");
    if (event.kind == WindowEvent::Kind::CloseRequested && app.window("main")) event.cancel_close();
  });
  FakeWindowSystem system;
  bool cancelled = false;
  system.while_running = [&](FakeWindowSystem& s) {
    cancelled = s.close_window();
    s.quit(0);
  };
  ASSERT_TRUE(builder.run(the_manifest(), system).has_value());
  EXPECT_TRUE(cancelled);
  EXPECT_THAT(log, ElementsAre("state.setup", "state.window_created(main)", "state.window_event", "handler(main)",
                               "state.exit"));
}

TEST(ManagedStateOfTheApp, ValuesRegisteredOnTheBuilderAreFoundByType) {
  struct Flag {
    int value = 7;
  };
  Builder builder;
  builder.manage(std::make_shared<Flag>());
  builder.manage(std::make_shared<Flag>(Flag{9}));  // the first value stays
  int seen = 0;
  builder.setup([&](AppHandle& app) {
    seen = app.state().get<Flag>()->value;
    app.request_exit(0);
    return Status{};
  });
  FakeWindowSystem system;
  ASSERT_TRUE(builder.run(the_manifest(), system).has_value());
  EXPECT_EQ(seen, 7);
}

}  // namespace
}  // namespace corvela::framework

namespace corvela::framework {
namespace {

TEST(PostToMain, TasksFromOtherThreadsRunOnTheLoopAndNoneAfterItEnded) {
  std::vector<std::string> ran;
  AppHandle* handle = nullptr;
  Builder builder;
  Service listener;
  listener.setup = [&](AppHandle& app) {
    handle = &app;
    std::thread([&app, &ran] { app.post_to_main([&ran] { ran.push_back("posted during set-up"); }); }).join();
    return Status{};
  };
  builder.service(listener);
  FakeWindowSystem system;
  system.while_running = [&](FakeWindowSystem& s) {
    std::thread([&] { handle->post_to_main([&ran] { ran.push_back("posted while running"); }); }).join();
    s.run_posted();
    handle->post_to_main([&ran] { ran.push_back("queued when the loop ends"); });
    s.quit(0);
  };
  ASSERT_TRUE(builder.run(the_manifest(), system).has_value());
  system.run_posted();  // whatever is still queued after the loop
  handle = nullptr;
  EXPECT_THAT(ran, ElementsAre("posted during set-up", "posted while running"));
}

}  // namespace
}  // namespace corvela::framework
