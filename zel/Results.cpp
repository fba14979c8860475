/*
 * Collects a command's output in a buffer and passes it on in large pieces, turning write errors
 * into a failure that names the target.
 */
#include "zel/Results.h"

#include "zel/Failure.h"

namespace QorZel::Zel {
namespace {

constexpr size_t kFlushSize = 1 << 16;

} // namespace

void Results::Write(std::string_view text)
{
    m_buffer.append(text);
    if (m_buffer.size() >= kFlushSize)
        Flush();
}

void Results::Flush()
{
    try {
        if (m_target == "-") {
            m_standardOutput.Write(m_buffer);
        } else {
            if (!m_file)
                m_file = std::make_unique<FileOutput>(m_target);
            m_file->Write(m_buffer);
        }
    } catch (const FileWriteError&) {
        Fail(m_target == "-" ? std::string("cannot write to standard output")
                             : m_target + ": cannot write the file");
    }
    // Reached only after a successful write.
    m_buffer.clear();
}

std::string Results::TargetName() const
{
    return m_target == "-" ? std::string("standard output") : m_target;
}

void Results::Finish()
{
    // This makes the file even if nothing was written, so an empty result still gives a file to
    // commit.
    Flush();
    if (!m_file)
        return;
    try {
        m_file->Commit();
    } catch (const FileWriteError&) {
        Fail(m_target + ": cannot write the file");
    }
}

} // namespace QorZel::Zel
