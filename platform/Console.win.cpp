#include "platform/Console.h"

namespace QorZel {

void PrepareStandardOutput()
{
    // Writing to a pipe whose reader is gone fails with an error here; nothing ends the process.
}

} // namespace QorZel
