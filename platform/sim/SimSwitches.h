#pragma once
// Failure injection of the simulated vendor libraries: switches named in an environment
// variable as a comma-separated list, read at each call so that tests can change them.

#include <cstdlib>
#include <string>

namespace ardeno::sim {

// Whether the list in `variable` names `name`.
inline bool switchSet(const char* variable, const char* name)
{
    const char* env = std::getenv(variable);
    if (!env)
        return false;
    const std::string all = std::string(",") + env + ",";
    return all.find(std::string(",") + name + ",") != std::string::npos;
}

} // namespace ardeno::sim
