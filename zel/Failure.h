#pragma once

#include <string>

namespace QorZel::Zel {

// What stops a command: its message for standard error, and exit status 2.
struct SFailure
{
    std::string message;
};

[[noreturn]] inline void Fail(std::string message)
{
    throw SFailure{std::move(message)};
}

} // namespace QorZel::Zel
