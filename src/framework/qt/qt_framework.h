#pragma once
// The framework on Qt: the entry that builds and runs the application on a Qt window system.

#include <expected>
#include <string>

#include "framework/builder.h"
#include "manifest/manifest.h"

namespace corvela::framework::qt {

// Builds the application from the builder on Qt and runs its event loop until an exit is requested.
std::expected<int, std::string> run_application(Builder& builder, const manifest::Manifest& manifest);

}  // namespace corvela::framework::qt
