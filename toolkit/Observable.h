#pragma once

#include <functional>
#include <vector>

namespace zeltra {

// Lets a view follow a model without the model knowing the view. Changes made by
// code notify views only; they never run the control's user handler.
class Observable {
public:
    using Listener = std::function<void()>;

    void subscribe(Listener listener) { listeners_.push_back(std::move(listener)); }

protected:
    void notify() const
    {
        for (const auto& listener : listeners_) listener();
    }

private:
    std::vector<Listener> listeners_;
};

} // namespace zeltra
