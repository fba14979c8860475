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
        return {"XDG_CONFIG_HOME=" + m_dir.File("config"),
                std::string(kDataFolderVariable) + "=" + m_dir.File("data"),
                std::string(kTempFolderVariable) + "=" + m_temp.Path()};
    }

    // Registers the stand-in host where ZelCli's COM runtime finds it: for this user through
    // the control command; on Windows for every user through regsvr32, since Wine's COM reads
    // only the machine's classes. True when that worked.
    bool RegisterHost() const
    {
        if (OnWindows())
            return RunProgram("regsvr32", {"/s", StandinLibraryPath()}, {}).exitCode == 0;
        return Standin({"register"}).exitCode == 0;
    }

    bool UnregisterHost() const
    {
        if (OnWindows())
            return RunProgram("regsvr32", {"/u", "/s", StandinLibraryPath()}, {}).exitCode == 0;
        return Standin({"unregister"}).exitCode == 0;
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
