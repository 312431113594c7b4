// zeltra completion bash: the script bash reads, and what it offers, asked of bash itself.
#include "CliFixture.h"

#include <cstdio>
#include <set>

namespace zeltra::testing {
namespace {

// Single quotes for bash.
std::string quotedForShell(const std::string& text)
{
    // Each embedded quote becomes '\'' (close the quote, an escaped quote, reopen), so it's turns
    // into 'it'\''s'. Everything else passes literally, including spaces and $.
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// SetUp stops the test at once if "completion bash" does not succeed. It saves the printed script
// as zeltra.bash in the fixture's directory so that each test can source it.
struct CliCompletion : CliFixture {
    std::string script;

    void SetUp() override
    {
        CliFixture::SetUp();
        ASSERT_EQ(run({"completion", "bash"}), cli::Success) << err.str();
        script = path("zeltra.bash");
        writeFile(script, out.str());
    }

    // What the completion offers for the words typed so far, the last one being completed.
    std::set<std::string> offered(const std::vector<std::string>& words)
    {
        // The command does what bash does on a Tab press. It moves into the fixture directory so
        // file completion sees the files the tests write there, sources the script, sets
        // COMP_WORDS and COMP_CWORD, calls _zeltra, and prints each COMPREPLY entry on its own
        // line.
        std::string line = "cd " + quotedForShell(dir.string()) + " && source " + quotedForShell(script) +
                           " && COMP_WORDS=(";
        for (const std::string& w : words) line += quotedForShell(w) + " ";
        // COMP_CWORD indexes the last word: for {"zeltra", "pu"} it is 1.
        line += ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
                " && _zeltra && printf '%s\\n' \"${COMPREPLY[@]}\"";
        // Merging stderr into the pipe lets any bash error appear in the pclose failure message.
        // If popen fails, the result is an empty set, which then fails the callers' comparisons.
        std::FILE* bash = ::popen(("bash -c " + quotedForShell(line) + " 2>&1").c_str(), "r");
        std::set<std::string> result;
        if (!bash) return result;
        char buf[4096];
        std::string text;
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, bash)) > 0;) text.append(buf, n);
        // pclose returns bash's exit status, so a failed source or a failed _zeltra call is
        // reported together with all of bash's output.
        EXPECT_EQ(::pclose(bash), 0) << text;
        std::istringstream lines(text);
        // printf with no arguments still prints one bare newline, so skipping blank lines turns an
        // empty COMPREPLY into an empty set.
        for (std::string l; std::getline(lines, l);)
            if (!l.empty()) result.insert(l);
        return result;
    }
};

using Offers = std::set<std::string>;

TEST_F(CliCompletion, TheScriptIsValidBash)
{
    // bash -n parses the script without running it. The find checks that the script registers
    // _zeltra for the zeltra command with filename handling. Asking for any shell but bash is a
    // usage error.
    EXPECT_EQ(std::system(("bash -n " + quotedForShell(script)).c_str()), 0);
    EXPECT_NE(out.str().find("complete -o filenames -F _zeltra zeltra"), std::string::npos);
    EXPECT_EQ(run({"completion", "zsh"}), cli::UsageError);
}

TEST_F(CliCompletion, CommandsOptionsFilesAndPortsAreOfferedFromTheCommandTable)
{
    writeFile(path("room.ktv3"), "");
    writeFile(path("rock.ktv3"), "");

    EXPECT_EQ(offered({"zeltra", "pu"}), (Offers{"pull", "push"}));
    EXPECT_EQ(offered({"zeltra", "help", "p"}), (Offers{"pull", "push", "ports", "probe"}));
    const Offers pullOptions = offered({"zeltra", "pull", "--"});
    for (const char* option : {"--port", "--out", "--timeout", "--trace"}) EXPECT_TRUE(pullOptions.count(option));
    // Option completion must offer only options, never file names or commands.
    for (const std::string& option : pullOptions) EXPECT_TRUE(option.starts_with("--")) << option;
    EXPECT_FALSE(offered({"zeltra", "push", "--"}).count("--out"));

    // File arguments and file options, wherever they stand.
    EXPECT_EQ(offered({"zeltra", "show", "ro"}), (Offers{"rock.ktv3", "room.ktv3"}));
    EXPECT_EQ(offered({"zeltra", "diff", "rock.ktv3", "roo"}), (Offers{"room.ktv3"}));
    EXPECT_EQ(offered({"zeltra", "pull", "--port", "COM8", "--out", "roc"}), (Offers{"rock.ktv3"}));
    // The "=" stands as its own word because bash splits "--trace=roc" at "=" when it fills
    // COMP_WORDS.
    EXPECT_EQ(offered({"zeltra", "pull", "--trace", "=", "roc"}), (Offers{"rock.ktv3"}));
    EXPECT_EQ(offered({"zeltra", "push", "--port", "COM8", "--", "roc"}), (Offers{"rock.ktv3"}));
    // Not files: a slot, a setting, the --timeout value, a third diff argument.
    EXPECT_EQ(offered({"zeltra", "store", "--port", "COM8", "ro"}), Offers{});
    EXPECT_EQ(offered({"zeltra", "set", "--port", "COM8", "ro"}), Offers{});
    EXPECT_EQ(offered({"zeltra", "pull", "--timeout", "ro"}), Offers{});
    EXPECT_EQ(offered({"zeltra", "diff", "a", "b", "ro"}), Offers{});

    // COM numbers, and files for a device path.
    EXPECT_EQ(offered({"zeltra", "probe", "--port", "COM1"}),
              (Offers{"COM1", "COM10", "COM11", "COM12", "COM13", "COM14", "COM15", "COM16"}));
    // A --port value that matches no COM name falls back to file completion.
    EXPECT_EQ(offered({"zeltra", "probe", "--port", "roo"}), (Offers{"room.ktv3"}));
}

} // namespace
} // namespace zeltra::testing
