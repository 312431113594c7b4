#pragma once

namespace zeltra {

class Form1;

// What each single-value control of the window does when the user changes it.
class Handlers {
public:
    explicit Handlers(Form1& form);
    Handlers(const Handlers&) = delete;
    Handlers& operator=(const Handlers&) = delete;

private:
    Form1& f_;
};

} // namespace zeltra
