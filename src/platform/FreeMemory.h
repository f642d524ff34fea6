#pragma once

// Hands the memory the allocator keeps free back to the system. Freed memory
// otherwise stays with the process: in the main heap below whatever is still
// in use, and in the extra heaps the allocator made for other threads. Call
// it after work that allocated much and freed it again (a threaded reading
// pass, writing a large file); it costs a walk over the free memory.
namespace kestrovan {

void returnFreeMemory();

}  // namespace kestrovan
