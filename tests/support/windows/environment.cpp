#include "support/environment.h"

#include <stdlib.h>

namespace corvela::test {

// The C runtime's copy is what getenv reads; _putenv_s passes the change on to the system's as well.
void set_environment(const std::string& name, const std::string& value) { _putenv_s(name.c_str(), value.c_str()); }
// An empty value removes the variable.
void unset_environment(const std::string& name) { _putenv_s(name.c_str(), ""); }

}  // namespace corvela::test
