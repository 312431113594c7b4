#pragma once

namespace zeltra {

class Form1;

// The five lock groups (microphone volume, music volume, effect volume, parametric EQ,
// effect parameters): enables or disables every control of group `flag`. The echo and
// reverb EQ belong to both of the last two groups, so the group applied last decides them.
void setLockGroupEnabled(Form1& form, int flag, bool enabled);

} // namespace zeltra
