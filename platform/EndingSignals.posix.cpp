#include "platform/EndingSignals.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace QorZel {
namespace {

static_assert(sizeof(sigset_t) <= 128 && alignof(sigset_t) <= 8);

// The recorded files and the handlers change only while the ending signals are blocked, so the
// handler never sees them half-changed; a slot is marked used only once its name is complete.
// Threads that record files at once take turns.
constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};

struct SPendingFile
{
    std::atomic<bool> used{false};
    int folder = AT_FDCWD;
    char name[PATH_MAX] = {};
};

// Process-wide by nature: a signal's handler belongs to the process and is called with nothing
// but the signal, so what it removes must be where it can find it. Nothing else lives here.
constexpr size_t kPendingSlots = 8;
SPendingFile g_pending[kPendingSlots];
std::mutex g_pendingMutex;
struct sigaction g_previous[kEndingSignals.size()];

// Under g_pendingMutex.
bool AnyPending()
{
    return std::any_of(std::begin(g_pending), std::end(g_pending), [](const SPendingFile& file) {
        return file.used.load(std::memory_order_relaxed);
    });
}

extern "C" void RemovePendingAndEnd(int signal)
{
    for (const SPendingFile& file : g_pending) {
        if (file.used.load(std::memory_order_acquire))
            unlinkat(file.folder, file.name, 0);
    }
    // The default action ends the process once the handler returns and the signal unblocks.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// Watches the ending signals that would otherwise end the process at once; an ignored signal
// or someone else's handler is left alone.
void InstallHandlers()
{
    for (size_t i = 0; i < kEndingSignals.size(); ++i) {
        sigaction(kEndingSignals[i], nullptr, &g_previous[i]);
        if (g_previous[i].sa_handler != SIG_DFL || (g_previous[i].sa_flags & SA_SIGINFO))
            continue;
        struct sigaction handler = {};
        handler.sa_handler = RemovePendingAndEnd;
        for (int signal : kEndingSignals)
            sigaddset(&handler.sa_mask, signal);
        sigaction(kEndingSignals[i], &handler, nullptr);
    }
}

void RestoreHandlers()
{
    for (size_t i = 0; i < kEndingSignals.size(); ++i) {
        struct sigaction current;
        sigaction(kEndingSignals[i], nullptr, &current);
        if (current.sa_handler == RemovePendingAndEnd)
            sigaction(kEndingSignals[i], &g_previous[i], nullptr);
    }
}

} // namespace

EndingSignalsBlocked::EndingSignalsBlocked()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals)
        sigaddset(&set, signal);
    pthread_sigmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t*>(m_old));
}

EndingSignalsBlocked::~EndingSignalsBlocked()
{
    pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(m_old), nullptr);
}

void RemovedOnEndingSignal::Record(const std::string& path)
{
    Record(AT_FDCWD, path);
}

void RemovedOnEndingSignal::Record(int folder, const std::string& name)
{
    Forget();
    if (name.size() >= PATH_MAX)
        return;
    std::lock_guard lock(g_pendingMutex);
    for (size_t slot = 0; slot < kPendingSlots; ++slot) {
        SPendingFile& file = g_pending[slot];
        if (file.used.load(std::memory_order_relaxed))
            continue;
        if (!AnyPending())
            InstallHandlers();
        file.folder = folder;
        std::memcpy(file.name, name.c_str(), name.size() + 1);
        file.used.store(true, std::memory_order_release);
        m_slot = static_cast<int>(slot);
        return;
    }
}

void RemovedOnEndingSignal::Forget()
{
    if (m_slot < 0)
        return;
    EndingSignalsBlocked blocked;
    std::lock_guard lock(g_pendingMutex);
    g_pending[m_slot].used.store(false, std::memory_order_release);
    m_slot = -1;
    if (!AnyPending())
        RestoreHandlers();
}

} // namespace QorZel
