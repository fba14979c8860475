#include "cli/Run.h"

int main(int argc, char** argv)
{
    return QorZel::RunZelCli(argc, argv);
}
