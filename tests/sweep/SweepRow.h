#pragma once

#include "sweep/SweepFault.h"
#include "sweep/SweepShown.h"

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

// One (screen, path) of the sweep: how to reach the screen, how to make it send the request,
// and what it shows for each fault. `Fixture` is the area's sweep fixture, whose helpers the
// functions use.
template <class Fixture>
struct SweepRow {
    std::string screen{};   // the class of the screen that sends the request
    std::string path{};     // as the simulator's data folder names it
    // Set for a path no screen sends: why (the row then only declares the path covered).
    std::string notSentBecause{};
    // The sample reply the faulty ones are made of, relative to the data folder; empty: the
    // path's own ("P.json", else "P.html", else the first "P.V.json").
    std::string sample{};
    // Stores the state the screen starts from and brings it up (may be empty when the trigger
    // does both, as for a request sent at launch).
    std::function<void(Fixture&)> reach{};
    // Makes the screen send the request (a tap, a launch, a pull).
    std::function<void(Fixture&)> trigger{};
    // What the screen shows once the fault was handled.
    std::function<SweepShown(Fixture&, SweepFault)> shows{};
    // Files (paths inside the data folder, prefixes) a failure may legitimately change.
    std::vector<std::string> mayChange{};
    // The attempts the request makes after a time-out (2 for a GET, ServerRequest::download).
    int retriesOnTimeOut = 0;
    // Faults left out, with the reason in a comment at the row.
    std::set<SweepFault> skip{};

    friend void PrintTo(const SweepRow& row, std::ostream* out) { *out << row.screen << " " << row.path; }
};
