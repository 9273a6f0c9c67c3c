#pragma once
// glyphex-cli's words for a Problem (types/problem.h), and the exit status it
// gives: the one place the core's failures become English.
#include <string>

#include "types/file_role.h"
#include "types/problem.h"

// The sentence that says it, with the path or value it concerns, without the
// command's prefix ("glyphex-cli: ") that the caller adds with its context.
std::string problemText(const Problem& problem);

// The words for a role, as a problem names it: "the source", "the decoder".
const char* roleText(FileRole role);

// The exit status for a command that ends on it: 2 where the input or the
// asking is refused (the user can change it), 1 where the system or a file
// failed, kExitReaderClosed where the reader of the output left.
int exitCodeOf(const Problem& problem);
