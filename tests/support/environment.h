#pragma once
// Setting and removing the process's environment variables, for the tests that point the program's folders
// somewhere private (one implementation per system: linux/environment.cpp, windows/environment.cpp).

#include <string>

namespace corvela::test {

void set_environment(const std::string& name, const std::string& value);
void unset_environment(const std::string& name);

}  // namespace corvela::test
