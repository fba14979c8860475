#include "platform/EndingSignals.h"

// Windows ends a process at Ctrl-C or a closed console without a handler of the program's: a
// temporary file may stay there, and the README says so.
namespace QorZel {

EndingSignalsBlocked::EndingSignalsBlocked() : m_old{} {}

EndingSignalsBlocked::~EndingSignalsBlocked() = default;

void RemovedOnEndingSignal::Record(const std::string&) {}

void RemovedOnEndingSignal::Record(int, const std::string&) {}

void RemovedOnEndingSignal::Forget() {}

} // namespace QorZel
