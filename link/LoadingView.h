#pragma once

#include <string>

namespace zeltra {

class Form1;

// While the device's whole parameter set travels (a connect load, a mode recall, a file
// import) the pages are hidden behind a progress caption and EQ edits are not sent.
void enterLoadingView(Form1& form, const std::string& caption);
// The pages back, the progress caption cleared, EQ edits sent again.
void leaveLoadingView(Form1& form);

} // namespace zeltra
