#include "platform/FileOutput.h"
#include "platform/SpeedKit.h"
#include "zel/Zel.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Standard output and standard error through stdio.
class StreamSink : public QorZel::ByteSink
{
public:
    explicit StreamSink(std::FILE* stream) : m_stream(stream) {}
    void Write(std::string_view bytes) override
    {
        if (std::fwrite(bytes.data(), 1, bytes.size(), m_stream) != bytes.size())
            throw QorZel::FileWriteError{};
    }

private:
    std::FILE* m_stream;
};

} // namespace

int main(int argc, char** argv)
{
    StreamSink out(stdout);
    StreamSink err(stderr);
    // The same speed as ZelCli's: the same switch runs every task in line.
    QorZel::SpeedKit kit = QorZel::SpeedKit::Fast(QorZel::SpeedKit::WorkAsSet());
    QorZel::CZelPtr<QorZel::CZelObjects> document;
    int code = QorZel::Zel::RunZel(std::vector<std::string>(argv + 1, argv + argc), out, err, kit,
                                   document);
    if (std::fflush(stdout) != 0 && code != QorZel::Zel::kExitFailure) {
        std::fputs("zel: cannot write to standard output\n", stderr);
        code = QorZel::Zel::kExitFailure;
    }
    // The document and its kit stay in place as the process ends: a big document is millions of
    // small records, whose memory the system takes back at once.
    std::exit(code);
}
