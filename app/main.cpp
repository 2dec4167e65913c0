// The program's entry: creates the application object and runs it.
#include "CQuelmarkApp.h"

int main(int argc, char* argv[])
{
    CQuelmarkApp app(argc, argv);
    return app.Run();
}
