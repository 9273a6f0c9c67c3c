#pragma once
// The binarisation algorithms as the front ends list, name and label them:
// the table alone, without the frames it runs on.
#include "imaging/algorithm_table.h"
