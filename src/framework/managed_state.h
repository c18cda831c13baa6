#pragma once
// Values kept for the life of the application and looked up by their type.

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace corvela::framework {

class ManagedState {
 public:
  // Stores value under its type; a type already held keeps its first value (returns false then).
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return values_.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(value))).second;
  }
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    if (it == values_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace corvela::framework
