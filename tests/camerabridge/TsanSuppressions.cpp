// ThreadSanitizer suppressions for the libraries the bridge calls that are built without it.
//
// GLib, GIO and Aravis synchronise with their own atomics, which the sanitizer cannot see, so their
// stream threads look racy; GDAL (loaded by the image decoder) takes two locks in either order at
// start-up. The hook is read only by ThreadSanitizer builds.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libaravis-0.8.so.0\n"
           "called_from_lib:libgio-2.0.so.0\n"
           "called_from_lib:libglib-2.0.so.0\n"
           "called_from_lib:libgobject-2.0.so.0\n"
           "deadlock:libgdal.so\n";
}
