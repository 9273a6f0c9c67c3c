#pragma once
// The window's words for a Problem (types/problem.h), translated like every
// other window text: one Chinese source text a code, its figures as %n.
#include <QString>

#include "types/file_role.h"
#include "types/problem.h"

// The text for problem, in the installed language.
QString problemWindowText(const Problem& problem);
// The source text a code's words are made from (before its figures are
// filled in): what a table over the codes checks for a translation.
const char* problemSourceText(ProblemCode code);
// The words for a file's role, in the installed language.
QString roleWindowText(FileRole role);
const char* roleSourceText(FileRole role);
