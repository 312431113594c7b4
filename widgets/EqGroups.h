#pragma once

namespace zeltra {

class Form1;
struct EqGroup;
struct EqGroupWiring;

// The seven equalisers: each band slider and its graph follow each other, an EQ edit is sent
// while online, REST resets a group's gains, and start-up gives every group its bands.
//
// The constructor binds the band sliders' events, the graphs' Changed and the REST buttons'
// Click of the form; the form must outlive this object.
class EqGroups {
public:
    explicit EqGroups(Form1& form);
    EqGroups(const EqGroups&) = delete;
    EqGroups& operator=(const EqGroups&) = delete;

    // Once at start-up, while the splash is shown: every graph gets its bands at the default
    // frequencies, 0 dB and Q 10.4, and the band sliders follow.
    void initialise();

private:
    void bind(const EqGroupWiring& wiring);
    void bandChanged(const EqGroupWiring& wiring, const EqGroup& group, int index, double f, double db,
                     double q);
    void resetGains(const EqGroup& group);

    Form1& f_;
};

} // namespace zeltra
