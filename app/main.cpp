// The program's entry: creates the application object and runs it.
#include "CQuelmarkApp.h"
#include "RuntimeFolder.h"
#include "ZkImage.h"

int main(int argc, char* argv[])
{
    zkKeepFrameMemory();     // frames come and go at camera rate
    PrepareRuntimeFolder();  // before Qt looks up a standard path for the first time
    CQuelmarkApp app(argc, argv);
    return app.Run();
}
