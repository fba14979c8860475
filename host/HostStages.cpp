#include "host/HostStages.h"

#include "platform/Console.h"

namespace QorZel {

// No host application is registered on this machine yet, so both stages fail the way they do
// where the host is not installed: creating its first object fails with a COM error.
bool ReadFromHost(CZelDocument&)
{
    PrintLine("Failure.");
    return false;
}

bool WriteToHost(const CZelDocument&)
{
    PrintLine("Write ZEL data to Quarvel...");
    PrintLine("Failure.");
    return false;
}

} // namespace QorZel
