#pragma once

#include "TestSupport.h"
#include "model/ZelDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

// What the load and save tests of each system share.
namespace QorZel::Test {

inline const char* const kContentA =
    "<objects Version=\"1.2\">"
    "<LastModified time=\"10:20:30\" date=\"2020-01-31\"/>"
    "<Source filename=\"a.zel\" UID=\"7\"/><Infrastructure/></objects>";

// The hour 24 loads, but no writer accepts it.
inline const char* const kUnwritable =
    "<objects Version=\"1.0\"><LastModified time=\"24:00:00\" date=\"01.01.2020\"/></objects>";

// The message of what work throws, or "(no error)".
inline std::string ErrorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

// A test with a folder of its own and a document that can hold content A.
class DocumentWithContentA : public ::testing::Test
{
protected:
    // A document holding content A, and the text a save of A gives.
    void LoadA()
    {
        m_document.Load(m_dir.Write("a.zel", kContentA));
        m_savedA = SaveText(m_document);
        ASSERT_NE(m_savedA, std::string(kSavedHead) + "<objects/>\n");
    }

    TempDir m_dir;
    CZelDocument m_document;
    std::string m_savedA;
};

} // namespace QorZel::Test
