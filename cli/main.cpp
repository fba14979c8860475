#include "cli/Run.h"
#include "model/ZelDocument.h"
#include "platform/Console.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    QorZel::PrepareStandardOutput();
    QorZel::CZelDocument document;
    int code = QorZel::RunZelCli(argc, argv, document);
    // The process ends with the document in place: a big one is millions of small records, whose
    // memory the system takes back at once, where freeing them one by one adds a few per cent
    // to a run.
    std::exit(code);
}
