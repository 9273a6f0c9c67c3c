#pragma once
// The man page's option lists and the bash completion, made from the command
// line itself at build time, so neither can miss an option or go stale.
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}

// The fixed set of values an option takes, for the completion to offer.
void offerValues(CLI::Option* option, std::vector<std::string> values);
const std::vector<std::string>* offeredValues(const CLI::Option* option);

// The template's @OPTIONS@ line replaced by every command's options, as roff.
std::string manPage(const CLI::App& app, const std::string& pageTemplate);
// A bash completion script for glyphex-cli.
std::string bashCompletion(const CLI::App& app);
