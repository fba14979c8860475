/*
 * Passes each reported step to one process-wide watcher, synchronously on the caller's thread.
 */
#include "platform/FileSteps.h"

#include <utility>

namespace QorZel {
namespace {

std::function<void(const SFileStep&)> g_watcher;

} // namespace

void WatchFileSteps(std::function<void(const SFileStep&)> watcher)
{
    g_watcher = std::move(watcher);
}

void ReportFileStep(const SFileStep& step)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (g_watcher)
        g_watcher(step);
}

} // namespace QorZel
