#pragma once

namespace zeltra {

class Form1;

// The seven equalisers: each band slider and its graph follow each other, an EQ edit is sent
// while online, REST resets a group's gains, and start-up gives every group its bands.
class EqGroups {
public:
    explicit EqGroups(Form1& form);
    EqGroups(const EqGroups&) = delete;
    EqGroups& operator=(const EqGroups&) = delete;

    // Once at start-up, while the splash is shown.
    void initialise();

private:
    Form1& f_;
};

} // namespace zeltra
