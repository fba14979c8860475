#include "platform/Console.h"

#include <csignal>

namespace QorZel {

void PrepareStandardOutput()
{
    // Writing to a closed pipe then fails with an error instead of raising SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace QorZel
