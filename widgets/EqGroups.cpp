#include "widgets/EqGroups.h"

#include "form/Form1.h"
#include "link/LinkState.h"
#include "params/Catalogue.h"

#include <cassert>
#include <cstddef>
#include <span>
#include <vector>

namespace zeltra {

// What the catalogue does not say about a group: how its edits are sent.
struct EqGroupWiring {
    int bandCode; // names the group in the catalogue
    // The microphone graph leaves the poll timer alone when it may not send.
    bool keepsTimerWhenBlocked;
};

namespace {

constexpr double StartGain = 0;
constexpr double StartQ = 10.4;

// In the order the graphs get their bands at start-up.
constexpr EqGroupWiring Wirings[] = {
    {2, true},   // microphone
    {9, false},  // music
    {36, false}, // echo
    {17, false}, // reverb: the device's bands 3..6
    {24, false}, // centre
    {30, false}, // surround
    {19, false}, // subwoofer, the low-range graph
};

const EqGroup& groupOf(const EqGroupWiring& wiring)
{
    const EqGroup* group = eqGroupOfCode(wiring.bandCode);
    assert(group != nullptr);
    return *group;
}

} // namespace

EqGroups::EqGroups(Form1& form) : f_(form)
{
    for (const EqGroupWiring& wiring : Wirings) bind(wiring);
}

void EqGroups::bind(const EqGroupWiring& wiring)
{
    const EqGroup& group = groupOf(wiring);
    ucEQLine& graph = group.graph(f_);
    const std::span<ucSlider> bands = group.bands(f_);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const int index = static_cast<int>(i);
        bands[i].DBChanged = [&graph, index](double db) { graph.setDB(index, db); };
        bands[i].FChanged = [&graph, index](double f) { graph.setF(index, f); };
        bands[i].QChanged = [&graph, index](double q) { graph.setQ(index, q); };
    }
    graph.Changed = [this, &wiring, &group](int index, double f, double db, double q) {
        bandChanged(wiring, group, index, f, db, q);
    };
    group.reset(f_).onClick = [this, &group] { resetGains(group); };
}

void EqGroups::bandChanged(const EqGroupWiring& wiring, const EqGroup& group, int index, double f, double db,
                           double q)
{
    f_.CommandIndex = index + group.firstDeviceBand;
    const std::span<ucSlider> bands = group.bands(f_);
    if (index >= 0 && static_cast<std::size_t>(index) < bands.size())
        bands[static_cast<std::size_t>(index)].setVal(f, db, q);

    if (canSend(f_) && f_.EqSendEnabled)
        startTransaction(f_, group.bandCode);
    else if (!wiring.keepsTimerWhenBlocked)
        stopPollingUnlessConnecting(f_);
    // The link's ticks and the serial input keep running during a long drag.
    f_.scheduler.processPendingEvents();
}

void EqGroups::resetGains(const EqGroup& group)
{
    ucEQLine& graph = group.graph(f_);
    // One reset command replaces the band commands the graph's Changed would start.
    f_.EqSendEnabled = false;
    const std::span<ucSlider> bands = group.bands(f_);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        bands[i].setDb(0);
        graph.setDB(static_cast<int>(i), bands[i].db());
    }
    f_.EqSendEnabled = true;
    startTransaction(f_, group.resetCode);
}

void EqGroups::initialise()
{
    for (const EqGroupWiring& wiring : Wirings) {
        const EqGroup& group = groupOf(wiring);
        ucEQLine& graph = group.graph(f_);
        const int count = static_cast<int>(group.bands(f_).size());
        graph.InitEQ(count);
        const std::vector<double> v = graph.getAverX();
        for (int i = 0; i < count && static_cast<std::size_t>(i) < v.size(); ++i)
            graph.setVal(i, v[static_cast<std::size_t>(i)], StartGain, StartQ);
    }
}

} // namespace zeltra
