#include <gtest/gtest.h>

// Suites written against the POSIX API for what only POSIX systems have; the Windows build
// leaves them out and says so here. Windows' own counterparts are in DocumentTest.win.cpp.
namespace {

TEST(PosixOnly, Document)
{
    GTEST_SKIP() << "not on Windows: format/DocumentTest.cpp (permission bits, umask, symbolic "
                    "links, FIFOs, /dev devices, file size limits)";
}

TEST(PosixOnly, DocumentStreams)
{
    GTEST_SKIP() << "not on Windows: format/DocumentStreamsTest.cpp (open streams named "
                    "/dev/stdout and /dev/fd/N)";
}

TEST(PosixOnly, FileOutput)
{
    GTEST_SKIP() << "not on Windows: platform/FileOutputTest.cpp (owner, mode and folder steps "
                    "of the POSIX replace, ending signals)";
}

TEST(PosixOnly, Browser)
{
    GTEST_SKIP() << "not on Windows: draw/BrowserTest.posix.cpp (Debian's chromium renders the "
                    "drawings)";
}

} // namespace
