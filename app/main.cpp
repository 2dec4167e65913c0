// The program's entry: creates the application object and runs it.
#include "CQuelmarkApp.h"
#include "RuntimeFolder.h"

int main(int argc, char* argv[])
{
    PrepareRuntimeFolder();  // before Qt looks up a standard path for the first time
    CQuelmarkApp app(argc, argv);
    return app.Run();
}
