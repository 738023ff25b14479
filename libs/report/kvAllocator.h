#pragma once

// The C library's allocator set up for a program that writes long reports.
// By default glibc gives the top of its heap back to the system as soon as
// a little is free there and takes it again with the next allocation; a PDF
// writer that builds and compresses each page in buffers of its own then
// spends most of its time in those calls and in the kernel's page faults.
// Called once at start-up by the program and by each program that writes
// PDFs; elsewhere (another C library, a sanitizer's allocator) it does
// nothing.
void kvSetUpAllocator();
