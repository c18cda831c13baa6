#include "bridge/dispatcher.h"

#include <exception>
#include <utility>

#include "bridge/messages.h"

namespace corvela::bridge {

namespace {

using framework::Invocation;

void settle(const framework::Reply& reply, const HandlerResult& result) {
  if (result) {
    reply.resolve_json(*result);
  } else {
    reply.reject(result.error());
  }
}

// The argument the row names, taken from the invocation; nothing for a row without a key.
std::expected<Argument, std::string> take_argument(const Invocation& invocation, const HostCommand& row) {
  if (row.decode == nullptr) return Argument{};
  return row.decode(invocation, row.name, row.key);
}

// What the framework supplies, in the order of the command's parameters: the window or the application
// handle comes before the payload's argument.
std::expected<Supplied, std::string> supply(const Invocation& invocation, const HostCommand& row) {
  Supplied supplied{invocation.window.get(), invocation.app};
  if (row.supplies == Supplies::CallingWindow && supplied.window == nullptr) {
    return std::unexpected(std::string(messages::kNotAWindow));
  }
  return supplied;
}

void run_on_main_thread(const Invocation& invocation, const HostCommand& row) {
  auto supplied = supply(invocation, row);
  if (!supplied) return invocation.reply.reject(supplied.error());
  auto argument = take_argument(invocation, row);
  if (!argument) return invocation.reply.reject(argument.error());
  settle(invocation.reply, row.handler(std::move(*argument), *supplied));
}

// The task of a TaskRuntime row: takes the argument, then runs the handler on the blocking pool and settles
// the reply when it ends. Every way out settles the reply: a page left waiting would wait for ever.
void run_as_task(const Invocation& invocation, const HostCommand& row, framework::TaskRuntime& runtime) {
  const framework::Reply& reply = invocation.reply;
  try {
    auto supplied = supply(invocation, row);
    if (!supplied) return reply.reject(supplied.error());
    auto argument = take_argument(invocation, row);
    if (!argument) return reply.reject(argument.error());
    runtime.spawn_blocking<HandlerResult>(
        [handler = row.handler, argument = std::move(*argument), supplied = *supplied]() mutable {
          return handler(std::move(argument), supplied);
        },
        [reply, failed = row.failed](std::expected<HandlerResult, std::string> done) {
          if (done) return settle(reply, *done);
          reply.reject(failed ? failed(done.error()) : done.error());
        });
  } catch (const std::exception& e) {
    reply.reject(row.failed ? row.failed(e.what()) : std::string(e.what()));
  } catch (...) {
    reply.reject(row.failed ? row.failed(messages::kUnknownFailure) : std::string(messages::kUnknownFailure));
  }
}

}  // namespace

bool dispatch_command(Invocation& invocation, const CommandTable& table, framework::TaskRuntime& runtime) {
  const HostCommand* row = find_command(table, invocation.command);
  if (row == nullptr) return false;
  if (row->runs == Runs::MainThread) {
    run_on_main_thread(invocation, *row);
    return true;
  }
  // The whole invocation becomes one task that settles its own reply; nothing awaits it. The row is copied
  // into the task, which may outlive the table it came from.
  runtime.spawn([invocation = std::move(invocation), row = *row, &runtime] { run_as_task(invocation, row, runtime); });
  return true;
}

bool dispatch_command(Invocation& invocation) {
  return dispatch_command(invocation, host_commands(), framework::TaskRuntime::global());
}

}  // namespace corvela::bridge
