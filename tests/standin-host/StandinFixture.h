#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QorZel::Test {

// The built programs run with settings, host state and temporary folder of the test's own.
class StandinFixture : public ::testing::Test
{
protected:
    void SetUp() override { WriteLanguageSetting(m_dir.File("config"), "English"); }

    SRunResult Standin(const std::vector<std::string>& arguments) const
    {
        return RunProgram(StandinCommandPath(), arguments, Settings(), m_dir.Path());
    }

    SRunResult Zel(const std::vector<std::string>& arguments) const
    {
        return RunProgram(ZelCliPath(), arguments, Settings(), m_dir.Path());
    }

    std::vector<std::string> Settings() const
    {
        return {"XDG_CONFIG_HOME=" + m_dir.File("config"), "XDG_DATA_HOME=" + m_dir.File("data"),
                "TMPDIR=" + m_temp.Path()};
    }

    TempDir m_dir;
    TempDir m_temp;
};

// The lines of a program's output.
inline std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace QorZel::Test
