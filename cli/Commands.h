#pragma once

#include <vector>

namespace zeltra::cli {

// What a shell may offer for an option's value or an argument.
enum class Completes {
    Nothing,
    Files,
    Ports, // COM1..COM16, and files for a device path
};

struct OptionForm {
    const char* name;
    const char* valueName; // null for a switch
    const char* description;
    bool required = false;
    Completes completes = Completes::Nothing;
};

struct ArgumentForm {
    const char* name;
    const char* description;
    Completes completes = Completes::Nothing;
};

struct Invocation;

struct CommandForm {
    const char* name;
    const char* synopsis; // what follows "zeltra "
    const char* summary;
    const char* details;
    bool device; // takes --port, --timeout, --deadline and --trace
    std::vector<OptionForm> options;
    std::vector<ArgumentForm> arguments;
    int minArguments;
    int maxArguments; // -1: no limit
    int (*run)(Invocation&);
};

// The commands of `zeltra`, in the order the overview lists them. The parser, the help texts
// and the shell completion all read this one table.
const std::vector<CommandForm>& commands();

// Every option a command takes, the device options included, in the order its help lists them.
std::vector<OptionForm> optionsOf(const CommandForm& command);

} // namespace zeltra::cli
