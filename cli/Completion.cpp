/*
 * Prints a bash completion script for zeltra that is built from the command table. Fixed script
 * text surrounds one case branch per command, written by printCommandCase, and the port names up
 * to ComPortMap::highestPort. When bash calls it, the script offers the first word from the
 * command names. After that it completes an option's value by that option's kind, offers options
 * when the word starts with a dash, and otherwise completes by the kind of argument at that word's
 * position.
 */
#include "cli/Completion.h"

#include "cli/Commands.h"
#include "toolkit/ComPortMap.h"

#include <string>
#include <vector>

namespace zeltra::cli {

namespace {

std::string joined(const std::vector<std::string>& words)
{
    std::string out;
    // Joins the words with single spaces and none at the ends, e.g. {"a","b"} gives "a b". The
    // script splits these strings on spaces and matches whole words padded with spaces.
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

const char* kindOf(Completes completes)
{
    switch (completes) {
    case Completes::Files: return "files";
    case Completes::Ports: return "ports";
    case Completes::Nothing: break;
    }
    // Nothing maps to "none", which matches no branch of the script's final case, so nothing is
    // offered.
    return "none";
}

// What the script knows of one command: its options, which of them take a value and what that
// value completes to, and what each argument completes to.
void printCommandCase(std::ostream& out, const CommandForm& c)
{
    std::vector<std::string> options, valued, files, ports, arguments;
    for (const OptionForm& o : optionsOf(c)) {
        const std::string option = std::string("--") + o.name;
        options.push_back(option);
        // Switches stop here: they are offered as options but never consume the next word, so they
        // stay out of valued and of the value kinds.
        if (!o.valueName) continue;
        valued.push_back(option);
        if (o.completes == Completes::Files) files.push_back(option);
        if (o.completes == Completes::Ports) ports.push_back(option);
    }
    // There is one word per argument position, in order, because the script indexes this array by
    // the number of arguments before the cursor; e.g. a files argument followed by a ports
    // argument gives arguments=(files ports).
    for (const ArgumentForm& a : c.arguments) arguments.push_back(kindOf(a.completes));
    out << "    " << c.name << ")\n"
        << "        options='" << joined(options) << "' valued='" << joined(valued) << "'\n"
        << "        files='" << joined(files) << "' ports='" << joined(ports) << "'\n"
        << "        arguments=(" << joined(arguments) << ")" << (c.maxArguments < 0 ? " repeat=1" : "") << "\n"
        << "        ;;\n";
}

} // namespace

void printBashCompletion(std::ostream& out)
{
    std::vector<std::string> names, ports;
    for (const CommandForm& c : commands()) names.push_back(c.name);
    // COM1 through COM<highestPort> are the fixed words offered where a port is expected, and file
    // names are added after them for device paths.
    for (int n = 1; n <= ComPortMap::highestPort; ++n) ports.push_back("COM" + std::to_string(n));

    out << "# bash completion for zeltra: source <(zeltra completion bash)\n"
           "_zeltra()\n"
           "{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    # --out=FILE: bash splits the word at the =\n"
           "    [[ $cur == = ]] && cur=\n"
           "    [[ $prev == = ]] && prev=${COMP_WORDS[COMP_CWORD-2]}\n"
           "    local commands='"
        << joined(names)
        << "'\n"
           "    COMPREPLY=()\n"
           "    if ((COMP_CWORD == 1)); then\n"
           "        mapfile -t COMPREPLY < <(compgen -W \"$commands help --help --version\" -- \"$cur\")\n"
           "        return 0\n"
           "    fi\n"
           "    local options valued files ports arguments=() repeat=\n"
           "    case ${COMP_WORDS[1]} in\n"
           "    help)\n"
           "        ((COMP_CWORD == 2)) && mapfile -t COMPREPLY < <(compgen -W \"$commands\" -- \"$cur\")\n"
           "        return 0\n"
           "        ;;\n";
    // Each command becomes a case branch that sets options, valued, files, ports, arguments and
    // repeat; an unknown command ends completion through the * branch.
    for (const CommandForm& c : commands()) printCommandCase(out, c);
    // While counting, a valued option skips its value word and also an "=" word that bash split
    // off. So for `--out = f.syx x` only x counts as an argument, and an unlimited command
    // (repeat=1) reuses the last argument kind past the listed ones.
    out << "    *) return 0 ;;\n"
           "    esac\n"
           "    local kind\n"
           "    if [[ \" $valued \" == *\" $prev \"* ]]; then\n"
           "        if [[ \" $ports \" == *\" $prev \"* ]]; then kind=ports\n"
           "        elif [[ \" $files \" == *\" $prev \"* ]]; then kind=files\n"
           "        else return 0\n"
           "        fi\n"
           "    else\n"
           "        # Which argument the word is: options and their values do not count, and after --\n"
           "        # every word is an argument.\n"
           "        local i word n=0 after=\n"
           "        for ((i = 2; i < COMP_CWORD; i++)); do\n"
           "            word=${COMP_WORDS[i]}\n"
           "            if [[ $after ]]; then ((n++)); continue; fi\n"
           "            case $word in\n"
           "            --) after=1 ;;\n"
           "            -) ((n++)) ;;\n"
           "            -*)\n"
           "                if [[ \" $valued \" == *\" $word \"* ]]; then\n"
           "                    [[ ${COMP_WORDS[i+1]} == = ]] && ((i++))\n"
           "                    ((i++))\n"
           "                fi\n"
           "                ;;\n"
           "            *) ((n++)) ;;\n"
           "            esac\n"
           "        done\n"
           "        if [[ ! $after && $cur == -* ]]; then\n"
           "            mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
           "            return 0\n"
           "        fi\n"
           "        kind=${arguments[n]}\n"
           "        [[ -z $kind && $repeat ]] && kind=${arguments[-1]}\n"
           "    fi\n"
           "    case $kind in\n"
           "    ports)\n"
           "        mapfile -t COMPREPLY < <(compgen -W '"
        << joined(ports)
        << "' -- \"$cur\")\n"
           "        mapfile -t -O \"${#COMPREPLY[@]}\" COMPREPLY < <(compgen -f -- \"$cur\")\n"
           "        ;;\n"
           "    files) mapfile -t COMPREPLY < <(compgen -f -- \"$cur\") ;;\n"
           "    esac\n"
           "}\n"
           "complete -o filenames -F _zeltra zeltra\n";
}

} // namespace zeltra::cli
