#pragma once

#include <string>

// Files that a signal ending the process (interrupt, terminate, hang-up) removes before the
// process ends. Windows ends such a process at once, without a handler: there nothing is
// recorded, and these do nothing.
namespace QorZel {

// Holds back the ending signals of this thread while it lives, so that a file is made and
// recorded, or renamed or removed and forgotten, in one step the handler never sees half-done.
class EndingSignalsBlocked
{
public:
    EndingSignalsBlocked();
    ~EndingSignalsBlocked();
    EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
    EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

private:
    alignas(8) unsigned char m_old[128]; // the signal mask before, as the system keeps it
};

// One file recorded for removal at an ending signal, until Forget or the object goes.
class RemovedOnEndingSignal
{
public:
    RemovedOnEndingSignal() = default;
    ~RemovedOnEndingSignal() { Forget(); }
    RemovedOnEndingSignal(const RemovedOnEndingSignal&) = delete;
    RemovedOnEndingSignal& operator=(const RemovedOnEndingSignal&) = delete;

    // Records the file at path, or name in the open folder (a descriptor). Called with the ending
    // signals blocked, right after the file was made, so that no file exists unrecorded. Past a
    // few files at once, a file goes unrecorded.
    void Record(const std::string& path);
    void Record(int folder, const std::string& name);
    void Forget();

private:
    int m_slot = -1;
};

} // namespace QorZel
