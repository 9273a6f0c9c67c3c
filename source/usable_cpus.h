#pragma once
// How many CPUs this process may run on: those its affinity mask allows
// (taskset, a cpuset, a container's CPU set), not all the machine has. Every
// pool of threads sized by the machine takes its size from here, so that two
// allowed cores do not get fifteen threads, each with its own buffers.
int usableCpus();
