/*
 * Walks the subcommands and options registered on a CLI::App and writes them out as roff sections
 * for a man page and as a bash completion script. Both generators list options through optionsOf,
 * so they agree on what is shown and in which order. Fixed value lists live in one process-wide
 * table keyed by the option's address. offerValues therefore has to run on the same option objects
 * before a generator does, or the values are missing from its output.
 */
#include "cli/cli_docs.h"

#include <CLI/CLI.hpp>
#include <map>

namespace {

std::map<const CLI::Option*, std::vector<std::string>>& offered() {
    static std::map<const CLI::Option*, std::vector<std::string>> values;
    return values;
}

// Text as roff sets it: a backslash and a leading dot or quote are its own.
std::string roff(const std::string& text) {
    // The hyphen is escaped as well, so that roff sets a plain minus sign: --size becomes
    // \-\-size.
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // \& has no width but keeps the dot or quote from being the first character, so .5 is printed
    // and not run as a roff request.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The options of a command in their order, help and the positionals left out.
std::vector<const CLI::Option*> optionsOf(const CLI::App& command) {
    std::vector<const CLI::Option*> options;
    for (const CLI::Option* option : command.get_options()) {
        // get_name() prefers the long name, so this also catches a help option that has a short
        // form.
        if (option->get_name() == "--help" || option->get_name() == "--version") continue;
        options.push_back(option);
    }
    return options;
}

std::string namesOf(const CLI::Option* option) {
    std::string names;
    // Short names come first, as in "-q, --quiet". A pure positional has neither kind and gives an
    // empty string, which is why manPage treats it separately.
    for (const std::string& s : option->get_snames()) names += (names.empty() ? "-" : ", -") + s;
    for (const std::string& l : option->get_lnames()) names += (names.empty() ? "--" : ", --") + l;
    return names;
}

}  // namespace

void offerValues(CLI::Option* option, std::vector<std::string> values) {
    offered()[option] = std::move(values);
}

// Null means that nothing was offered. The pointer leads into the table and stays valid while
// other options are added, since std::map does not move its entries.
const std::vector<std::string>* offeredValues(const CLI::Option* option) {
    const auto found = offered().find(option);
    return found == offered().end() ? nullptr : &found->second;
}

std::string manPage(const CLI::App& app, const std::string& pageTemplate) {
    std::string options;
    // The empty filter selects every registered subcommand; the call without an argument would
    // give only those met while parsing.
    for (const CLI::App* command : app.get_subcommands({})) {
        const std::vector<const CLI::Option*> list = optionsOf(*command);
        if (list.empty()) continue;
        options += ".SH " + upper(command->get_name()) + " OPTIONS\n";
        for (const CLI::Option* option : list) {
            // .TP takes the next line as the tag and what follows as its indented text, so the
            // names must be written before the description.
            options += ".TP\n";
            if (option->get_positional() && option->get_lnames().empty()) {
                options += ".I " + option->get_name() + "\n";
            } else {
                // A type size of 0 marks a flag, which takes no value and so gets no placeholder.
                const std::string type =
                    option->get_type_size() != 0 ? option->get_type_name() : std::string();
                // .BI sets the names bold and the value's placeholder in italics.
                options += type.empty() ? ".B " + roff(namesOf(option)) + "\n"
                                        : ".BI \"" + roff(namesOf(option)) + " \" " + roff(type) + "\n";
            }
            options += roff(option->get_description()) + "\n";
            if (const auto* values = offeredValues(option)) {
                std::string list;
                for (const std::string& v : *values) list += (list.empty() ? "" : ", ") + v;
                // The values are added only if the help does not already hold the same joined
                // list. For --decoder the help has both names but not "ffmpeg, opencv", so "One of
                // ffmpeg, opencv." is written.
                if (option->get_description().find(list) == std::string::npos)
                    options += "One of " + roff(list) + ".\n";
            }
        }
    }
    std::string page = pageTemplate;
    // 10 is the length of the marker with its newline. A template without the marker is returned
    // unchanged.
    const size_t at = page.find("@OPTIONS@\n");
    if (at != std::string::npos) page.replace(at, 10, options);
    return page;
}

std::string bashCompletion(const CLI::App& app) {
    std::string commands, alternatives, values, perCommand;
    for (const CLI::App* command : app.get_subcommands({})) {
        // Each name brings its separator in front; substr(1) and substr(3) cut the first one off
        // below. They throw on an empty string, so the app needs at least one subcommand.
        commands += " " + command->get_name();
        alternatives += " | " + command->get_name();
        std::string names;
        for (const CLI::Option* option : optionsOf(*command)) {
            for (const std::string& s : option->get_snames()) names += " -" + s;
            for (const std::string& l : option->get_lnames()) names += " --" + l;
            // Positionals and flags have no value to complete after a long name.
            if (option->get_lnames().empty() || option->get_type_size() == 0) continue;
            // The script matches this against $command:$prev, for example convert:--decoder, so
            // two commands can treat the same option differently.
            const std::string key = command->get_name() + ":--" + option->get_lnames().front();
            const auto* offered = offeredValues(option);
            if (!offered) {
                // A value to type, or a path.
                const std::string type = option->get_type_name();
                const bool path = type == "FILE" || type == "DIR" || type == "OUTPUT" ||
                                  option->get_lnames().front() == "output";
                // A value that is not a path returns with no suggestions, which keeps file names
                // from being offered where a number is expected.
                values += "            " + key + (path ? ") _filedir; return ;;\n" : ") return ;;\n");
                continue;
            }
            std::string words;
            for (const std::string& v : *offered) words += (words.empty() ? "" : " ") + v;
            // The words sit in single quotes and compgen splits them at blanks, so an offered
            // value must contain neither.
            values += "            " + key + ") COMPREPLY=($(compgen -W '" + words + "' -- \"$cur\")); return ;;\n";
        }
        // For a command without options names is empty and substr(1) would throw, hence the 0.
        // --help is added by hand because optionsOf leaves it out.
        perCommand += "            " + command->get_name() + ") options='" + names.substr(names.empty() ? 0 : 1) +
                      " --help' ;;\n";
    }
    // The script finds the command first, then completes a value, then option names, then files.
    // The value arms return, while a flag matches none of them and falls through to the later
    // steps.
    return "# bash completion for glyphex-cli, made from its options when it was built.\n"
           "\n"
           "_glyphex_cli() {\n"
           "    local cur prev words cword\n"
           "    _init_completion || return\n"
           "\n"
           "    local command=\"\" i\n"
           "    for ((i = 1; i < cword; i++)); do\n"
           "        case ${words[i]} in\n"
           "            " + alternatives.substr(3) + ")\n"
           "                command=${words[i]}\n"
           "                break\n"
           "                ;;\n"
           "        esac\n"
           "    done\n"
           "    if [[ -z $command ]]; then\n"
           "        COMPREPLY=($(compgen -W '" + commands.substr(1) + " --help --version' -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "\n"
           "    if [[ $prev == -* ]]; then\n"
           "        case $command:$prev in\n" +
           values +
           "            *:-o) _filedir; return ;;\n"
           "        esac\n"
           "    fi\n"
           "\n"
           "    if [[ $cur == -* ]]; then\n"
           "        local options\n"
           "        case $command in\n" +
           perCommand +
           "        esac\n"
           "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    [[ $command == presets ]] || _filedir\n"
           "}\n"
           "complete -F _glyphex_cli glyphex-cli\n";
}
