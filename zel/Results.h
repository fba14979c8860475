#pragma once

#include "platform/FileOutput.h"

#include <memory>
#include <string>
#include <string_view>

namespace QorZel::Zel {

// Where a command's results go: standard output, or a file that replaces its target only once
// complete. The file is made at the first byte, so a command that fails before it leaves the
// target as it was.
class Results
{
public:
    Results(std::string target, ByteSink& standardOutput)
        : m_target(std::move(target)), m_standardOutput(standardOutput)
    {
    }

    void Write(std::string_view text);
    // Everything written reaches its target. Throws SFailure when it cannot.
    void Finish();

    // Standard output keeps what it got. So, here, does a file not yet made: a fault of its
    // making would come before a refusal of what was to go into it.
    bool WritesInPlace() const { return m_target == "-" || !m_file || m_file->WritesInPlace(); }

    // The target as messages name it.
    std::string TargetName() const;

private:
    void Flush();

    std::string m_target; // "-": standard output
    ByteSink& m_standardOutput;
    std::unique_ptr<FileOutput> m_file;
    std::string m_buffer;
};

// Results as the sink of a writer.
class ResultsSink : public ByteSink
{
public:
    explicit ResultsSink(Results& results) : m_results(results) {}
    void Write(std::string_view bytes) override { m_results.Write(bytes); }
    bool WritesInPlace() const override { return m_results.WritesInPlace(); }

private:
    Results& m_results;
};

} // namespace QorZel::Zel
