// Records its arguments in "install-args.txt" of its working folder; with
// QVSETUP_TEST_SET_DEFAULT it makes that printer the default.
#include "platform/gdi/Winspool.h"

#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    std::ofstream out("install-args.txt", std::ios::app);
    for (int i = 1; i < argc; ++i)
        out << argv[i] << '\n';
    out << "--\n";
    if (const char* printer = std::getenv("QVSETUP_TEST_SET_DEFAULT"))
        SetDefaultPrinterA(printer);
    return 0;
}
