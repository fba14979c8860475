#include "cli/Run.h"
#include "model/ZelDocument.h"
#include "platform/Console.h"
#include "platform/SpeedKit.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    QorZel::PrepareStandardOutput();
    QorZel::SpeedKit kit = QorZel::SpeedKit::Fast(QorZel::SpeedKit::WorkAsSet());
    QorZel::CZelDocument document(kit);
    int code = QorZel::RunZelCli(argc, argv, document);
    // The process ends with the document and its kit in place: a big document is millions of
    // small records, whose memory the system takes back at once, where destroying them one by
    // one adds a few per cent to a run.
    std::exit(code);
}
