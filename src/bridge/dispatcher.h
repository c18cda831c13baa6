#pragma once
// The host's command handler: looks the name up in the command table and does what the row says: takes
// the argument, runs the handler (at once, or as a task on the runtime) and settles the page's promise with
// its outcome.

#include "bridge/commands.h"
#include "framework/invocation.h"
#include "framework/task_runtime.h"

namespace corvela::bridge {

// True for each name of the table, whatever then happens to the command; false for any other name, which
// the caller answers with "Command {} not found".
bool dispatch_command(framework::Invocation& invocation, const CommandTable& table, framework::TaskRuntime& runtime);

// The program's handler: the real table on the process-wide runtime.
bool dispatch_command(framework::Invocation& invocation);

}  // namespace corvela::bridge
