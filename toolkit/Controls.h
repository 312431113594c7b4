/*
 * Plain models of window controls. Each holds its state and, through Control::set, notifies its
 * Observable listeners only when a value really changes. The set methods stand for changes made
 * from code and never run handlers. The user methods stand for user actions: they change state
 * through the same setters and then call the matching handler if one is set. A Frame's raises are
 * counted requests for a view to act on.
 */
#pragma once

#include "toolkit/Observable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zeltra {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    // Defaulted equality lets Label::setColor compare colors and skip an unchanged one.
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

namespace colors {
inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb Red{255, 0, 0};
inline constexpr Rgb Green{0, 128, 0};
inline constexpr Rgb Blue{0, 0, 255};
} // namespace colors

// Enabled and visible, shared by every control kind.
class Control : public Observable {
public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { set(enabled_, on); }
    bool visible() const { return visible_; }
    void setVisible(bool on) { set(visible_, on); }

protected:
    // Assigns and notifies only on a real change, so setting the same value twice notifies once.
    template <class T> void set(T& field, const T& value)
    {
        if (field == value) return;
        field = value;
        notify();
    }

private:
    bool enabled_ = true;
    bool visible_ = true;
};

// The bought slider: an integer position with a range and an upper limit that the
// window moves. Setting the value from code does not run the change handler.
class Slider : public Control {
public:
    Slider(int min = 0, int max = 100, int value = 0) : min_(min), max_(max), value_(value) {}

    int value() const { return value_; }
    int min() const { return min_; }
    int max() const { return max_; }
    void setValue(int v) { set(value_, v); }
    void setMin(int v) { set(min_, v); }
    // Like the bought slider, a lowered upper end pulls the position down with it.
    void setMax(int v)
    {
        set(max_, v);
        // With value 80, setMax(50) sets max to 50 and then value to 50, notifying twice; setValue
        // itself never clamps.
        if (value_ > max_) setValue(max_);
    }

    std::function<void()> onChange;
    // What the user's drag or click does: the position is kept within the range.
    void userSetValue(int v)
    {
        // Out-of-range input is clamped: with range 0..100, 150 becomes 100.
        if (v < min_) v = min_;
        if (v > max_) v = max_;
        setValue(v);
        // The handler runs even when the clamped value equals the current one and nothing was
        // notified.
        if (onChange) onChange();
    }

private:
    int min_, max_, value_;
};

class TextBox : public Control {
public:
    explicit TextBox(std::string text = {}) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    void setText(const std::string& t) { set(text_, t); }

private:
    std::string text_;
};

class Label : public Control {
public:
    explicit Label(std::string caption = {}, Rgb color = colors::Black)
        : caption_(std::move(caption)), color_(color) {}
    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& c) { set(caption_, c); }
    Rgb color() const { return color_; }
    void setColor(Rgb c) { set(color_, c); }

private:
    std::string caption_;
    Rgb color_;
};

class Button : public Control {
public:
    explicit Button(std::string caption = {}) : caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& c) { set(caption_, c); }

    std::function<void()> onClick;
    void userClick()
    {
        if (onClick) onClick();
    }

private:
    std::string caption_;
};

// An option button: selected or not; the user's click selects it and runs the handler.
class OptionButton : public Button {
public:
    using Button::Button;
    bool selected() const { return selected_; }
    void setSelected(bool on) { set(selected_, on); }
    void userClick()
    {
        // This hides Button::userClick rather than overriding it, so a call made through a Button
        // reference does not select the option.
        setSelected(true);
        Button::userClick();
    }

private:
    bool selected_ = false;
};

class CheckBox : public Control {
public:
    explicit CheckBox(std::string caption = {}) : caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    bool checked() const { return checked_; }
    void setChecked(bool on) { set(checked_, on); }

    std::function<void()> onClick;
    void userClick()
    {
        // Each click flips the state before the handler reads it.
        setChecked(!checked_);
        if (onClick) onClick();
    }

private:
    std::string caption_;
    bool checked_ = false;
};

class ListBox : public Control {
public:
    explicit ListBox(std::vector<std::string> items = {}) : items_(std::move(items)) {}
    const std::vector<std::string>& items() const { return items_; }
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int i) { set(selected_, i); }

    std::function<void()> onClick;
    void userSelect(int i)
    {
        // An index outside the items is ignored: the selection stays and no handler runs.
        if (i < 0 || i >= static_cast<int>(items_.size())) return;
        setSelectedIndex(i);
        if (onClick) onClick();
    }

private:
    std::vector<std::string> items_;
    int selected_ = -1;
};

// The port list: fixed entries, and a text that also serves as a display.
class ComboBox : public Control {
public:
    explicit ComboBox(std::vector<std::string> items = {}) : items_(std::move(items)) {}
    const std::vector<std::string>& items() const { return items_; }
    const std::string& text() const { return text_; }
    void setText(const std::string& t) { set(text_, t); }
    int listIndex() const { return index_; }

    std::function<void()> onClick;
    void userChoose(int i)
    {
        if (i < 0 || i >= static_cast<int>(items_.size())) return;
        set(index_, i);
        // Index and text each notify when they change, so one choice can notify twice; setText
        // alone leaves the index as it was.
        setText(items_[static_cast<std::size_t>(i)]);
        if (onClick) onClick();
    }

private:
    std::vector<std::string> items_;
    std::string text_;
    int index_ = -1;
};

class MenuItem : public Control {
public:
    explicit MenuItem(std::string caption = {}) : caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }

    std::function<void()> onClick;
    void userClick()
    {
        // Unlike the other controls, a disabled menu item ignores the click.
        if (enabled() && onClick) onClick();
    }

private:
    std::string caption_;
};

class TabStrip : public Control {
public:
    explicit TabStrip(std::vector<std::string> captions = {}) : captions_(std::move(captions)) {}
    const std::vector<std::string>& captions() const { return captions_; }
    int selected() const { return selected_; }
    void setSelected(int i) { set(selected_, i); }

private:
    std::vector<std::string> captions_;
    // The first tab starts selected, whereas the list and combo boxes start at -1, with nothing
    // chosen.
    int selected_ = 0;
};

// A panel. Bringing it to the front is a request the view carries out.
class Frame : public Control {
public:
    explicit Frame(std::string caption = {}) : caption_(std::move(caption)) {}
    const std::string& caption() const { return caption_; }
    unsigned raiseCount() const { return raise_; }
    void bringToFront()
    {
        // Each call counts and notifies even though nothing else changes, so a view can tell a new
        // request by a changed count.
        ++raise_;
        notify();
    }

private:
    std::string caption_;
    unsigned raise_ = 0;
};

} // namespace zeltra
