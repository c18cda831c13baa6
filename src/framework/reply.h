#pragma once
// The page's side of one invocation: a promise that settles exactly once, from any thread.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace corvela::framework {

// What goes back to the page: a JSON value (as JSON text) or a rejection message.
struct Outcome {
  bool ok = false;
  std::string body;  // JSON text when ok; the rejection message (plain text) otherwise
};

class Reply {
 public:
  using Sink = std::function<void(Outcome)>;

  Reply() = default;
  explicit Reply(Sink sink) : shared_(std::make_shared<Shared>(std::move(sink))) {}

  // Resolves with a JSON value given as JSON text. Later calls are ignored.
  void resolve_json(std::string json_text) const { settle(Outcome{true, std::move(json_text)}); }
  // Rejects with a message. Later calls are ignored.
  void reject(std::string message) const { settle(Outcome{false, std::move(message)}); }
  bool settled() const { return shared_ && shared_->done.load(); }

 private:
  struct Shared {
    explicit Shared(Sink s) : sink(std::move(s)) {}
    std::atomic<bool> done{false};
    Sink sink;
  };
  void settle(Outcome outcome) const {
    if (!shared_ || shared_->done.exchange(true)) return;
    if (shared_->sink) shared_->sink(std::move(outcome));
  }
  std::shared_ptr<Shared> shared_;
};

}  // namespace corvela::framework
