#include "cli/Run.h"
#include "platform/Console.h"

int main(int argc, char** argv)
{
    QorZel::PrepareStandardOutput();
    return QorZel::RunZelCli(argc, argv);
}
