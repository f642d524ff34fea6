#pragma once

namespace kestrovan {

// Hands the memory the allocator keeps free back to the system. Freed memory
// otherwise stays with the process: in the main heap below whatever is still
// in use, and in the extra heaps the allocator made for other threads. Call
// it after work that allocated much and freed it again (a threaded reading
// pass, writing a large file); it costs a walk over the free memory.
void returnFreeMemory();

// Lets go of the pages of code and constants of the program and of every
// library it loaded that the process has touched so far. They stay in the
// system's file cache: a page comes back on its next use as a minor fault,
// without reading the disk. Call it after a part of the program that ran
// much code has gone for a while (the panel's views), so that the resident
// size counts again only what is used. Only segments the loader mapped
// read-only are let go, whose pages are the file's own; what a relocation
// wrote, the data and the heaps stay.
void returnCodePages();

}  // namespace kestrovan
