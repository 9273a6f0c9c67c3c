#pragma once
// Frames of megabytes are allocated and freed by a run's threads all the
// time. glibc raises its mmap threshold after the first such block is freed
// and from then on keeps them on the heap, whose pages stay with the process
// once freed; held at 1 MiB, every frame buffer goes back to the system when
// freed, so a run's peak memory is what it holds at once (about 15 % less on
// a 1080p clip). Called once, first thing, by each program.
void returnFreedFramesToTheSystem();
