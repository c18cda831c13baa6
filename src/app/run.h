#pragma once
// The program's whole life: the registrations, the manifest built on its own thread, the framework's
// event loop, and the process's exit status.

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "framework/builder.h"
#include "manifest/manifest.h"

namespace corvela::app {

// Exit statuses of the process.
inline constexpr int kExitOk = 0;
inline constexpr int kExitStartFailed = 101;

// The manifest is large enough to need more than a default thread stack to build.
inline constexpr std::size_t kManifestThreadStack = std::size_t{8} * 1024 * 1024;
inline constexpr std::string_view kManifestThreadName = "build-manifest";

inline constexpr std::string_view kThreadFailedMessage = "unable to create thread with 8MiB stack";
inline constexpr std::string_view kManifestFailedMessage = "failed to create the application manifest: ";
// The line a failed start is reported with, followed by the error's description.
inline constexpr std::string_view kStartFailedMessage = "error al iniciar Corvela Up+ Ruzudev: ";

// Builds the application from the builder and the manifest and runs its event loop: the framework's
// Builder::run on a window system. Fails with the error's description only before the loop starts.
using FrameworkEntry =
    std::function<std::expected<int, std::string>(framework::Builder& builder, const manifest::Manifest& manifest)>;
using ManifestBuild = std::function<std::expected<manifest::Manifest, std::string>()>;
// Runs body on a thread with the given stack and joins it; fails only when the thread cannot be made.
using ThreadRunner = std::function<std::expected<void, std::string>(std::string_view name, std::size_t stack_bytes,
                                                                    std::function<void()> body)>;

struct StartUp {
  FrameworkEntry framework;
  ManifestBuild build_manifest;  // empty: manifest::build_manifest()
  ThreadRunner run_thread;       // empty: platform::run_on_thread_with_stack
};

// Registers everything in order, builds the manifest, hands both to the framework and gives the status
// the process ends with. Failures are written to standard error as one line each.
int run(const StartUp& start_up);

// The registrations alone, in their order, on a fresh builder.
void register_application(framework::Builder& builder);

}  // namespace corvela::app
