// The transform library: loads and unloads, holds no state and offers no functions or data.
//
// Loading needs no entry point on this platform, so the library is this empty unit; its export
// list is emptied by transform.map.
