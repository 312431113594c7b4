// The command-line tool's NAME=VALUE: any text against the controls after start-up, offline or
// online. What it accepts, applied step by step, leaves the control as the setting says.
//
// Input: [mode][text...]; mode bit 0: online.

#include "EditorRig.h"
#include "fuzz_check.h"

#include "cli/Settings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zeltra;
    if (size < 1) return 0;
    static fuzzing::EditorRig rig;
    Form1& f = rig.f;
    if (data[0] & 1) rig.goOnline();
    struct ResetAfter {
        fuzzing::EditorRig& rig;
        ~ResetAfter() { rig.reset(); }
    } resetAfter{rig};

    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto resolved = cli::resolveSetting(f, text);
    if (const auto* refusal = std::get_if<std::string>(&resolved)) {
        FUZZ_CHECK(!refusal->empty(), "a refusal says nothing");
        return 0;
    }
    const cli::Setting& s = std::get<cli::Setting>(resolved);
    FUZZ_CHECK(text.substr(0, text.find('=')) == s.name, "the setting names another control than the text");
    int step = 0;
    while (cli::applyStep(f, s, step)) FUZZ_CHECK(++step <= 64, "a setting never runs out of steps");

    using Kind = cli::Setting::Kind;
    switch (s.kind) {
    case Kind::Slider:
        FUZZ_CHECK(s.parameter->slider(f).value() == s.number, "the slider stands elsewhere than set");
        break;
    case Kind::List:
        FUZZ_CHECK(s.parameter->list(f).selectedIndex() == s.number, "the list selects another entry than set");
        break;
    case Kind::Check:
    case Kind::Switch: FUZZ_CHECK(cli::settingReached(f, s), "the setting was not reached"); break;
    case Kind::Click:
    case Kind::Band: break;
    }
    return 0;
}
