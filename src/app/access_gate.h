#pragma once
// The gate every page invocation passes before any handler: the manifest's access table, asked with the
// caller's origin and window.

#include <memory>

#include "framework/builder.h"
#include "manifest/access.h"

namespace corvela::app {

framework::AccessGate make_access_gate(std::shared_ptr<const manifest::AccessTable> table);

}  // namespace corvela::app
