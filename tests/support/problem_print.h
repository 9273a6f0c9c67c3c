#pragma once
// A Problem as a failed test prints it: its code's number, subject and errno.
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>

#include "types/problem.h"

inline std::ostream& operator<<(std::ostream& os, const Problem& p) {
    os << "problem " << static_cast<int>(p.code) << " (" << p.subject << ")";
    if (p.sysError != 0) os << ": " << std::strerror(p.sysError);
    return os;
}

// Nothing for a result that holds its value, else its problem.
template <typename T>
std::string whyNot(const Result<T>& r) {
    if (r) return {};
    std::ostringstream os;
    os << r.problem();
    return os.str();
}
