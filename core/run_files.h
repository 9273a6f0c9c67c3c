#pragma once
// What a run reads and writes, checked against each other before anything is
// written (RunFiles), and how each file it writes lands whole or not at all
// (StagedFile, the staging a stop signal removes): for the front ends, which
// list the files they add (standard input, the settings files) and write
// beside a run (a view's pictures, an unpacked stream).
#include "encode/run_files.h"
#include "encode/staged_file.h"
